#pragma once

#include <QAbstractListModel>
#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <QListView>
#include <QPointer>

#include <optional>

#include "kit/card.h"
#include "knowledge/skills/skill_shelf.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class Spinner;
class SymbolButton;

// The shelf's rows as the browser lists them. Rows are told apart by their place, never by
// their id: the service may send one id twice, and both rows stay.
class SkillRowsModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int IdRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    // A further page joins as inserted rows, so the rows held keep their measured heights;
    // anything else replaces the rows.
    void setRows(const QList<SkillRow> &rows);
    const QList<SkillRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<SkillRow> m_rows;
};

// The list of shelf rows, as tall as its rows: the page scrolls, not the list. Row heights are
// measured once per width and kept, so a page appended to thousands of rows measures forty, and
// over the few hundred characters two lines can show, however long the text.
class SkillRowsList final : public QListView
{
    Q_OBJECT
public:
    explicit SkillRowsList(SkillRowsModel *model, QWidget *parent = nullptr);

    SkillRowsModel *rows() const { return m_model; }
    // The height of `row` at the list's current width, divider included.
    int rowHeight(int row) const;
    // The height of every row together at `width`.
    int contentHeight(int width) const;

Q_SIGNALS:
    void pressed(const QString &id);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fit();
    int heightAt(int row, int width) const;

    // The rows' heights at one width, by row; -1 not measured yet.
    struct Measured
    {
        int width = 0;
        QList<int> heights;
    };
    static constexpr qsizetype widthsKept = 3;
    // What a row's texts take on one line, whatever the width: a width the page has not had
    // before costs each row some arithmetic, not its texts measured again.
    struct Advances
    {
        bool known = false;
        int title = 0; // 0: no title; -1: not measured, as titleMost stands for it
        int titleMost = 0; // what the title takes at most
        int reuse = 0;
        int summary = 0; // 0: no summary; -1: not measured, as summaryMost stands for it
        int summaryMost = 0;
    };
    const Advances &advancesOf(int row) const;
    // How many lines the title (or the summary) of `row` takes at `width`: a text surely
    // narrower than the width is not measured.
    int linesOf(int row, bool summary, int width) const;
    // The row fonts' metrics, the same for every row: made once for a list of rows rather than
    // looked up anew by each of thousands of rows.
    struct Faces
    {
        QFontMetrics title;
        QFontMetrics reuse;
        QFontMetrics summary;
        int fixed = 0; // the padding, the gaps, the pills' line and the divider
    };
    const Faces &faces() const;

    SkillRowsModel *m_model;
    mutable QList<Measured> m_measured; // the width measured last first
    mutable QList<Advances> m_advances; // by row
    mutable std::optional<Faces> m_faces;
    mutable QHash<qint64, int> m_reuseAdvances; // by pull count: rows share a few counts
};

// The "Every skill" section: the search field, the status pills, the count and sort menu, the
// shelf's failure or "Nothing matches.", the rows and "N more". It lives with the page and
// follows the shelf: it only writes the shelf's filters (the shelf reloads after its pause) and
// asks for the next page; it never loads the first page itself.
class SkillBrowser : public Card
{
    Q_OBJECT
public:
    explicit SkillBrowser(Shelf *shelf, QWidget *parent = nullptr);

    // The label of a sort value; anything unknown reads as the default "By pulls".
    static QString sortLabel(const QString &sort);
    // How many rows the next page adds: up to a page, 0 when every row is held.
    static qint64 nextCount(qint64 total, qint64 held);
    static QString countText(qint64 total);
    static QString moreText(qint64 count);

    SkillRowsList *list() const { return m_list; }
    QLineEdit *searchField() const { return m_search; }

Q_SIGNALS:
    void openSkill(const QString &id);

private:
    struct Filter
    {
        QString value;
        QAbstractButton *button;
    };

    void render();
    void loadMore();

    QPointer<Shelf> m_shelf;
    QLineEdit *m_search;
    SymbolButton *m_clear;
    QScrollArea *m_strip;
    QList<Filter> m_filters;
    QLabel *m_count;
    QAbstractButton *m_sort;
    QLabel *m_sortText;
    QMenu *m_sortMenu;
    QLabel *m_status;
    SkillRowsModel *m_model;
    SkillRowsList *m_list;
    QWidget *m_spinnerRow;
    QAbstractButton *m_more;
};
