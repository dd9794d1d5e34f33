#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <optional>

#include "chat/search/search_hits.h"

// The hits of one search in the service's order, with the phrase that found them.
class SearchHitModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { SeqRole = Qt::UserRole + 1, TaskRole };

    using QAbstractListModel::QAbstractListModel;

    // Resets only when the hits or the phrase differ, so a repeated answer keeps the scroll place.
    void setHits(QList<SearchHit> hits, QString searched);
    const QList<SearchHit> &hits() const { return m_hits; }
    const QString &searched() const { return m_searched; }
    // -1 when no hit has this seq.
    int rowOf(qint64 seq) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<SearchHit> m_hits;
    QString m_searched;
};

// Draws one hit as a framed card: the author and the time over the text with the phrase marked,
// at most five lines of it, and for a task's message the button that opens the task's thread.
// A hit's text may be very long: only what five lines can show is ever laid out, and a row's
// height is measured once per width.
class SearchHitRow final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // A part of a row that responds to a click; `identifier` is what screen readers and tests
    // know it by.
    struct Control
    {
        QString identifier;
        QString label;
        QRect rect;
    };

    explicit SearchHitRow(SearchHitModel *model, QObject *parent = nullptr);

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The controls of a row drawn in `rowRect` with the given layout direction.
    QList<Control> controls(
        const QModelIndex &index, const QRect &rowRect, Qt::LayoutDirection direction) const;

    // "You" for the role "user" exactly, "Assistant" for any other.
    static QString author(const QString &role);
    // "Whole thread of task #42".
    static QString threadText(qint64 number);

Q_SIGNALS:
    void openHit(int row);
    void openThread(qint64 number);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    // The part of a hit's text that can show, with the phrase's marks inside it.
    struct Shown
    {
        QString text;
        bool more = false; // text was cut before its end
        bool rightToLeft = false;
    };
    struct Parts
    {
        QRect card;
        QRect header;
        QRect text;
        std::optional<QRect> thread;
    };

    Shown shown(const SearchHit &hit) const;
    // The phrase marked in `text`, bold in `ink`.
    QList<QTextLayout::FormatRange> marks(const QString &text, const QColor &ink) const;
    int textHeight(const SearchHit &hit, int width) const;
    Parts partsOf(const SearchHit &hit, const QRect &rowRect, Qt::LayoutDirection direction) const;

    SearchHitModel *m_model;
    // Row → (width, text height); emptied whenever the model changes.
    mutable QHash<int, std::pair<int, int>> m_heights;
};
