#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "kit/lazy_column.h"

class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

// The rows of a call log, told by the card that owns them.
struct CallLogRows
{
    std::function<int()> count;
    std::function<QString(int row)> key;
    // What a row's height depends on besides the width.
    std::function<size_t(int row)> hash;
    // Makes the widget of `row` when `reused` is null (parented to `parent`), else refills `reused`.
    std::function<QWidget *(int row, QWidget *reused, QWidget *parent)> fill;
};

// The lazily built column inside a call log. A row is measured once per text and width.
class CallLogColumn final : public LazyColumn
{
    Q_OBJECT
public:
    explicit CallLogColumn(CallLogRows rows, QWidget *parent = nullptr);

    using LazyColumn::refresh;
    using LazyColumn::reload;
    using LazyColumn::rowWidget;
    using LazyColumn::rowWidgets;
    using LazyColumn::setSpacing;

protected:
    int rowCount() const override;
    QString rowKey(int row) const override;
    size_t rowHash(int row) const override;
    QWidget *fillRow(int row, QWidget *reused) override;
    int measureRow(const QWidget *widget, int row, int width) const override;

private:
    struct Measured
    {
        size_t hash = 0;
        int width = 0;
        int height = 0;
    };

    static constexpr qsizetype widthsKept = 3;

    CallLogRows m_rows;
    // Heights by row key, the width measured last first: a row's height follows its hash and the
    // width alone, and the column places its rows again at every scroll step and layout.
    mutable QHash<QString, QList<Measured>> m_measured;
};

// A terminal-like box of a fixed height on the skin's shell colour: a scrolling log whose rows
// exist as widgets only while they are in or near view, with an optional line above them (a
// placeholder), and a way to bring its end into view.
class CallLog final : public QWidget
{
    Q_OBJECT
public:
    CallLog(CallLogRows rows, int spacing, int padding, QWidget *parent = nullptr);

    void setBoxHeight(int height);
    // Shown above the rows while set visible.
    void setHead(QWidget *head);

    // The rows were replaced, or some changed in place.
    void reload() { m_column->reload(); }
    void refresh(int first, int last) { m_column->refresh(first, last); }

    // Brings the last row into view once the column has taken its new height: eased over 0.2 s,
    // or at once when `animated` is false or motion is reduced.
    void scrollToEnd(bool animated);
    // Back to the first row, without easing.
    void scrollToStart();
    // How many times it was asked for its end.
    int follows() const { return m_follows; }

    QScrollArea *scroller() const { return m_scroller; }
    CallLogColumn *column() const { return m_column; }
    QWidget *rowWidget(const QString &key) const { return m_column->rowWidget(key); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void settleEnd();

    QScrollArea *m_scroller;
    CallLogColumn *m_column;
    QVBoxLayout *m_stack;
    QVariantAnimation *m_ease;
    bool m_endDue = false;
    bool m_pinned = false; // the end was asked for and the user has not moved since
    bool m_endAnimated = false;
    int m_follows = 0;
};
