#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QAbstractScrollArea;

// The versions of keyed records across a column's reloads, for its rowHash: a record unlike the
// one its key had before is a new version, so its row is measured again, and an unchanged one
// keeps its height; a key that leaves is forgotten. Versions are drawn from one count that only
// grows, so a key that comes back never takes a version it had before: the column may still hold
// the height measured for that one.
template <typename Record> class RowVersions
{
public:
    template <typename KeyOf> void take(const QList<Record> &records, KeyOf keyOf)
    {
        QHash<QString, Record> shown;
        shown.reserve(records.size());
        for (const Record &record : records) {
            const QString key = keyOf(record);
            const auto before = m_before.constFind(key);
            if (before == m_before.cend() || !(*before == record))
                m_versions[key] = ++m_last;
            shown.insert(key, record);
        }
        for (auto it = m_versions.begin(); it != m_versions.end();)
            it = shown.contains(it.key()) ? std::next(it) : m_versions.erase(it);
        m_before = std::move(shown);
    }
    size_t hash(const QString &key) const { return qHashMulti(0, key, m_versions.value(key)); }

private:
    QHash<QString, Record> m_before;
    QHash<QString, quint64> m_versions;
    quint64 m_last = 0;
};

// A column of rows for a list of any length: only the rows in or near the visible part of the
// enclosing scroll area exist as widgets (reused as the list scrolls, refilled in place when a
// row changes), and the column's height is the sum of the rows' heights, measured for rows that
// have been shown and estimated for the rest. Tab goes through the rows in the order they stand.
//
// A subclass says how many rows there are, who each one is, what its height depends on, and
// makes or refills the widget of a row; it calls reload() when the rows change and refresh()
// when some keep their place but change their content.
class LazyColumn : public QWidget
{
    Q_OBJECT
public:
    explicit LazyColumn(QWidget *parent = nullptr);
    ~LazyColumn() override;

    // Where row `row` stands in the column.
    QRect rowRect(int row) const;
    // Scrolls the enclosing scroll area until row `row` stands at the top of the visible part (or
    // as near as the end of the list allows), made and measured, whatever its place was guessed to
    // be; answers whether it stands in sight.
    bool scrollToRow(int row);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    virtual int rowCount() const = 0;
    // Who the row is, the same across reloads while it shows the same thing. A key that comes
    // again further down is a row of its own.
    virtual QString rowKey(int row) const = 0;
    // What the row's height depends on besides the width: an unchanged hash keeps the height
    // measured for the row.
    virtual size_t rowHash(int row) const = 0;
    // Makes the widget of `row` (parented to the column) when `reused` is null, else brings
    // `reused`, which showed this row or another, to show `row`; answers the widget.
    virtual QWidget *fillRow(int row, QWidget *reused) = 0;
    // The height of a row never measured at `width`; -1 takes the rows measured at this width
    // as the guess.
    virtual int estimateRow(int row, int width) const;
    // The exact height of `row` in its widget at `width`.
    virtual int measureRow(const QWidget *widget, int row, int width) const;
    // A widget's height at `width`, or its size hint's height when its height does not follow its
    // width: what measureRow answers for rows whose widgets lay themselves out.
    static int naturalHeight(const QWidget *widget, int width);

    // The rows were replaced: widgets of rows that are gone are set aside for reuse, the others
    // are refilled as they are placed.
    void reload();
    // Rows `first` to `last` show new content in the same places.
    void refresh(int first, int last);

    // The widget of the row known by `key` while it exists.
    QWidget *rowWidget(const QString &key) const;
    // The row widgets that exist now.
    QList<QWidget *> rowWidgets() const;
    // The same in the order the rows stand.
    QList<QWidget *> rowWidgetsInOrder() const;

    // Between two rows.
    void setSpacing(int spacing);
    // Above the first row and below the last; an empty column has no height at all.
    void setPadding(int top, int bottom);
    // A row's height before any row has been measured at the column's width.
    void setFirstGuess(int height);

    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Measure
    {
        size_t hash = 0;
        int width = 0;
        int height = 0;
    };
    // The row the reader looks at and where it stands: kept there while rows around it are
    // measured and the guess for the others changes.
    struct Anchor
    {
        QString key;
        int row = 0;
        int top = 0; // in the column: the scroll value follows what moves it there
        bool end = false; // the view stands at the end of the list, and stays there (a log)
    };

    // While the reader holds the scroll bar, its value stands for a place among the rows (a row
    // and how far into it) rather than a pixel: rows measured on the way change nothing under the
    // pointer, and the bar keeps its range until it is let go.
    struct Drag
    {
        int height = 0; // the column's height when the bar was pressed, kept until it is let go
        int value = 0; // the bar's value and maximum then
        int maximum = 0;
        double start = 0; // the places at the top of the view with the bar at 0 and where pressed
        double pressed = 0;
        int fromEnd = 0; // from the top of the view at the bar's end to the column's end
        int unit = 1; // pixels per place above and below the rows
    };

    void pressBar();
    void releaseBar();
    // Sets where the rows stand so that the bar's place is at the top of the view.
    void followBar();
    // A place among the rows for `y` in the column as the rows' heights put them, and back.
    double placeOf(int y) const;
    int yOf(double place) const;
    int known(int row) const;
    // A key that comes again further down gets the number of its coming: "key\n1", "key\n2"; its
    // hash in `hashes` becomes that of the numbered key.
    void nameRepeats(QList<size_t> &hashes);
    int guess() const;
    void restack();
    // The rows in or near the visible part, in order.
    QList<int> rowsNear() const;
    // Sets aside the widgets of all rows but these.
    void keepOnly(const QList<int> &rows);
    void place();
    void place(std::optional<Anchor> anchor);
    // The first row in sight, or the end of the list when the view stands there and `end` allows.
    std::optional<Anchor> anchorInSight(bool end = true) const;
    std::optional<Anchor> anchorAt(int row) const;
    // Brings the anchor's row back to where it stood.
    void keepAnchor(Anchor &anchor);
    // Lays out what stands between the column and the scroll area at once, so that the column's new
    // height is the scroll area's range before a value is set in it.
    void settleHeight();
    bool dragging() const;
    // Spares leave the screen; a few are kept for reuse.
    void hideSpares();
    // Whether a row near sight now measures otherwise than it stands, or has no widget yet.
    bool rowsResized() const;
    void schedulePlace();
    void findScroller();
    QRect visibleSpan() const;
    QWidget *take(int row);
    QHash<QString, QWidget *>::iterator setAside(QHash<QString, QWidget *>::iterator it);

    QStringList m_keys;
    QList<int> m_heights;
    QList<int> m_tops; // m_tops[i] is where row i starts; one more entry for the end of the last
    QHash<QString, Measure> m_measures; // by key
    QHash<QString, QWidget *> m_shown; // by key
    QList<QWidget *> m_spare;
    QStringList m_spareKeys; // the key each spare showed last
    QPointer<QAbstractScrollArea> m_scroller;
    QList<QPointer<QWidget>> m_between; // from the parent up to the scroll area's viewport
    int m_spacing = 0;
    int m_padTop = 0;
    int m_padBottom = 0;
    int m_firstGuess = 60;
    int m_total = 0; // the column's height
    int m_width = 0;
    std::optional<Drag> m_drag;
    int m_offset = 0; // where the rows stand in the column, from where their heights put them
    bool m_placing = false;
    bool m_placeDue = false;
};
