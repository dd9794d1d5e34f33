/*
 * Shows the skills a Shelf holds as a card with a search field, status pills, a sort menu and a
 * list of rows that grows on request. User input goes to the shelf, and its changed signal runs
 * render(), which rereads the shelf and hands the rows to the model. The model's signals make the
 * list drop or extend its cached measurements and set its own height again, while a delegate
 * paints the rows. Measuring and painting are separate code that must agree to the pixel, so both
 * draw on the same constants, fonts, text flattening and two-line rule.
 */
#include "knowledge/skills/skill_browser.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

#include <QCoroTask>

#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/spinner.h"
#include "core/bidi.h"
#include "core/lang.h"
#include "core/plural.h"
#include "kit/ink.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"

using namespace Qt::StringLiterals;

namespace {

// The row's geometry.
constexpr int rowPad = 5; // above and below the row's content
constexpr int lineGap = 4; // between the row's lines
constexpr int titleGap = 8; // between the title and the pull count
// Between two pills, and also between the room for pills and the creation date.
constexpr int pillGap = 6;
constexpr int pillPadX = 8;
constexpr int pillPadY = 3;
// Counted once in each row's height through Faces::fixed; the hover fill leaves this strip out.
constexpr int dividerWidth = 1;
constexpr int rowTextLines = 2; // the title and the summary stop at two lines

// Both the delegate and SkillRowsList::faces() take the row fonts from these functions. A font
// changed on one side alone would make rows clip their text or leave gaps.
QFont titleFont()
{
    return TextStyle::weighted(TextStyle::caption(), QFont::Medium);
}
QFont reuseFont()
{
    return TextStyle::weighted(TextStyle::caption(), QFont::Bold);
}
QFont summaryFont()
{
    return TextStyle::system(11);
}
QFont pillFont()
{
    return TextStyle::weighted(TextStyle::caption2(), QFont::DemiBold);
}
QFont createdFont()
{
    return TextStyle::system(10);
}

// Two lines of the widest row hold far fewer characters than this: a longer server text is cut
// here before it is measured or laid out, so a text of megabytes costs a row what a line does.
constexpr qsizetype textKeep = 2000;

// Server text on one paragraph (line breaks would only spend the two lines a row allows), with
// its white space run together as QString::simplified does, and cut after textKeep characters,
// an ellipsis standing for the rest. Only what it keeps is read.
QString flat(const QString &text)
{
    QString out;
    out.reserve(std::min(text.size(), textKeep + 2));
    // White space is only remembered here and written when another character follows. "  a \n b "
    // gives "a b": the leading run is dropped because out is still empty, the middle run becomes
    // one space, and the trailing run is never written.
    bool gap = false; // white space since the last character kept
    for (const QChar c : text) {
        if (c.isSpace()) {
            gap = !out.isEmpty();
            continue;
        }
        // Never between the two halves of a character.
        if (out.size() >= textKeep && !c.isLowSurrogate()) {
            // Reached only when a further character that is not white space arrives, so 2000 kept
            // characters followed by blanks alone end without an ellipsis.
            out.append(QChar(0x2026));
            return out;
        }
        if (gap) {
            out.append(u' ');
            gap = false;
        }
        out.append(c);
    }
    return out;
}

// How many lines a text of `advance` on one line takes at `width`, at most two; none for no
// text (0). Wrapping never puts more than `width` on a line, so a text wider than one line takes
// two: no layout is needed to know it, which keeps measuring thousands of rows cheap.
int lineCount(int advance, int width)
{
    // At a width of 200, an advance of 0 gives 0 lines, 200 gives 1, and 201 or 5000 gives 2. The
    // answer must match the number of lines wrapped() returns, or the row height and the painted
    // text drift apart.
    if (advance <= 0)
        return 0;
    return advance <= width ? 1 : rowTextLines;
}

// What `text` takes on one line at most, without shaping it: each character as wide as the
// font's widest glyph. Only for the scripts the row fonts hold themselves; a character drawn from
// another font, or one outside the basic plane, may be wider, and leaves the text to be measured.
int mostAdvance(const QString &text, const QFontMetrics &metrics)
{
    constexpr char16_t ownScripts = 0x0590; // Latin, Greek, Cyrillic and Armenian
    for (const QChar c : text) {
        // One such character makes the bound larger than any real width, so linesOf() measures the
        // text. This covers Hebrew, and also a text cut by flat(), since its ellipsis U+2026 lies
        // above the limit.
        if (c.unicode() >= ownScripts)
            return std::numeric_limits<int>::max();
    }
    // Multiplied in 64 bits and then capped, so the bound cannot wrap round to a small number and
    // pass for a text that fits.
    const qint64 most = qint64(text.size()) * metrics.maxWidth();
    return int(std::min<qint64>(most, std::numeric_limits<int>::max()));
}

// The lines of `text` wrapped at `width`, the second one cut with an ellipsis when more follows.
QStringList wrapped(const QString &text, const QFont &font, int width)
{
    // A text that fits is returned whole without building a layout. Otherwise the first line comes
    // from QTextLayout, and whatever follows is elided into the second. An empty text or a width
    // of zero or less gives no lines, which is why callers keep the title width at 1 or more.
    QStringList lines;
    if (text.isEmpty() || width <= 0)
        return lines;
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return {text};
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaking inside a word when it has to is what lets lineCount() assume that no line exceeds
    // the width, even for one long word without spaces.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // True on the second pass, when one line is already held: the rest of the text from this
        // line's start is taken, not just what the layout would put on it.
        if (lines.size() == rowTextLines - 1) {
            // The last line allowed takes the rest, cut at the end.
            lines.append(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        // The space at which the line broke belongs to the line's text; trimming keeps it from
        // shifting a line aligned to the right.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// A pill as it is painted and read aloud. The tone is resolved to a colour only at painting time.
struct RowPill
{
    QString text;
    Tone tone;
};

QString demotedText()
{
    return L::t(u"הורד"_s, u"Demoted"_s, u"Понижен"_s);
}

QString heldBackText()
{
    return L::t(u"מעוכב"_s, u"Held back"_s, u"Придержан"_s);
}

// The Hebrew singular is a whole phrase without a number, so it has no %1. Russian needs three
// forms, as in 1 удача, 2 удачи, 5 удач.
QString winsText(qint64 wins)
{
    return Plural::text(wins, {.one = u"הצלחה אחת"_s, .other = u"%1 הצלחות"_s},
        {.one = u"%1 win"_s, .other = u"%1 wins"_s},
        {.one = u"%1 удача"_s, .few = u"%1 удачи"_s, .many = u"%1 удач"_s});
}

QString clusteredText()
{
    return L::t(u"באשכול"_s, u"Clustered"_s, u"В кластере"_s);
}

// The order matters: paint() fills the line from the leading edge and stops when the room runs
// out, so the first pills here are the last to be lost. The model also reads this list for the
// accessible text, where every pill is named even if it was not painted.
QList<RowPill> rowPills(const SkillRow &row)
{
    const Skin &skin = Skins::current();
    QList<RowPill> pills;
    if (row.demoted)
        pills.append({demotedText(), Ink::pink()});
    if (!row.injectable)
        pills.append({heldBackText(), skin.dim});
    if (row.wins > 0)
        pills.append({winsText(row.wins), Ink::green()});
    if (!row.pattern.isEmpty())
        pills.append({clusteredText(), skin.accent2});
    return pills;
}

// The same for every pill whatever its text, so a row's height does not depend on which pills it
// carries.
int pillHeight()
{
    return QFontMetrics(pillFont()).height() + 2 * pillPadY;
}

// Paints one shelf row: the title with its pull count, the summary, the pills with the date,
// and the divider under it. Laid out left to right, then mirrored for a right-to-left interface.
class ShelfRowDelegate final : public QStyledItemDelegate
{
public:
    explicit ShelfRowDelegate(SkillRowsList *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    { }

    // The height comes from the list's cache, and a width of 0 keeps long texts from asking for
    // more than the viewport offers.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return {0, m_list->rowHeight(index.row())};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QList<SkillRow> &rows = m_list->rows()->rows();
        if (index.row() >= rows.size())
            return;
        const SkillRow &row = rows.at(index.row());
        const Skin &skin = Skins::current();
        const Qt::LayoutDirection direction = option.direction;
        const QRect box = option.rect;
        // Every rectangle below is computed as if for left to right, and this mirrors it inside
        // the row. In a row 300 wide starting at 0, a pull count 20 wide at x = 280 lands at x = 0
        // when the interface runs right to left.
        auto place = [&](const QRect &rect) { return QStyle::visualRect(direction, box, rect); };
        // visualAlignment() returns an absolute side. The painter's layout direction changes from
        // text to text below, and without the absolute side it would flip the alignment a second
        // time.
        const int leading = int(QStyle::visualAlignment(direction, Qt::AlignLeading));
        const int trailing = int(QStyle::visualAlignment(direction, Qt::AlignTrailing));

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The current row is lit like a hovered one only while the list itself has the keyboard
        // focus.
        const bool keyboard = option.state.testFlag(QStyle::State_HasFocus) && m_list->hasFocus();
        if (option.state.testFlag(QStyle::State_MouseOver) || keyboard)
            painter->fillRect(box.adjusted(0, 0, 0, -dividerWidth), skin.raised.opacity(0.6).resolve());

        const int width = box.width();
        // From here y moves down by the same amounts that heightAt() adds up. A change to one of
        // the two has to be made in the other as well.
        int y = box.top() + rowPad;

        // The title beside its pull count, at their tops.
        const QString reuse = QString::number(row.reuse);
        const QFontMetrics reuseMetrics(reuseFont());
        const int reuseWidth = reuseMetrics.horizontalAdvance(reuse);
        painter->setLayoutDirection(Qt::LeftToRight);
        painter->setFont(reuseFont());
        painter->setPen((row.reuse > 0 ? Ink::amber() : skin.faint).resolve());
        painter->drawText(place(QRect(box.left() + width - reuseWidth, y, reuseWidth, reuseMetrics.height())),
            trailing | Qt::AlignTop | Qt::TextSingleLine, reuse);
        const QFontMetrics titleMetrics(titleFont());
        // The same formula as in heightAt(): a row 300 wide with a count 20 wide leaves 300 - 20 -
        // 8 = 272 for the title.
        const int titleWidth = std::max(1, width - reuseWidth - titleGap);
        const QString titleText = flat(row.title);
        const QStringList title = wrapped(titleText, titleFont(), titleWidth);
        painter->setFont(titleFont());
        painter->setPen(skin.text.resolve());
        // Each server text runs in its own direction; where it stands follows the interface.
        painter->setLayoutDirection(Bidi::direction(titleText));
        for (qsizetype k = 0; k < title.size(); ++k)
            painter->drawText(place(QRect(box.left(), y + int(k) * titleMetrics.height(), titleWidth,
                                  titleMetrics.height())),
                leading | Qt::AlignTop | Qt::TextSingleLine, title.at(k));
        // An empty title still takes one line, and the count may be taller than the title, so the
        // larger of the two decides where the next line starts.
        y += std::max(
            int(std::max<qsizetype>(1, title.size())) * titleMetrics.height(), reuseMetrics.height());

        // The summary, when there is one.
        const QString summary = flat(row.summary);
        // Without a summary its gap goes too, so the row is shorter by both.
        if (!summary.isEmpty()) {
            const QFontMetrics metrics(summaryFont());
            const QStringList lines = wrapped(summary, summaryFont(), width);
            painter->setFont(summaryFont());
            painter->setPen(skin.dim.resolve());
            painter->setLayoutDirection(Bidi::direction(summary));
            y += lineGap;
            for (const QString &line : lines) {
                painter->drawText(place(QRect(box.left(), y, width, metrics.height())),
                    leading | Qt::AlignTop | Qt::TextSingleLine, line);
                y += metrics.height();
            }
        }

        // The pills from the leading edge, the creation date at the trailing edge.
        y += lineGap;
        // This line takes its height even in a row with neither pills nor a date, which is why
        // faces() can count it as fixed.
        const int lineHeight = std::max(pillHeight(), QFontMetrics(createdFont()).height());
        const QFontMetrics createdMetrics(createdFont());
        const int createdWidth = createdMetrics.horizontalAdvance(row.created);
        if (!row.created.isEmpty()) {
            painter->setLayoutDirection(Bidi::direction(row.created));
            painter->setFont(createdFont());
            painter->setPen(skin.faint.resolve());
            painter->drawText(place(QRect(box.left() + width - createdWidth, y, createdWidth, lineHeight)),
                trailing | Qt::AlignVCenter | Qt::TextSingleLine, row.created);
        }
        // Where the pills must stop. In a row 300 wide starting at 0, a date 60 wide leaves them
        // up to 300 - 66 = 234; with no date they may use the whole width.
        const int pillsEnd = box.left() + width - (row.created.isEmpty() ? 0 : createdWidth + pillGap);
        const QFontMetrics pillMetrics(pillFont());
        const int pillTop = y + (lineHeight - pillHeight()) / 2;
        int x = box.left();
        // Pill labels are interface text, so the painter goes back from the date's direction to
        // the interface's.
        painter->setLayoutDirection(direction);
        painter->setFont(pillFont());
        for (const RowPill &pill : rowPills(row)) {
            // The width left for the text alone, after the padding on both sides. With pillsEnd at
            // 234 and x at 102 it is 234 - 102 - 16 = 116, and a longer label is elided to that.
            const int room = pillsEnd - x - 2 * pillPadX;
            if (room < pillMetrics.horizontalAdvance(QChar(0x2026)))
                break; // no room for even a cut pill
            const QString text = pillMetrics.elidedText(pill.text, Qt::ElideRight, room);
            const int pillWidth = pillMetrics.horizontalAdvance(text) + 2 * pillPadX;
            const QRectF capsule = place(QRect(x, pillTop, pillWidth, pillHeight()));
            const QColor tone = pill.tone.resolve();
            QColor ground = tone;
            // Scaled from the tone's own alpha, so a tone that is already translucent gets an
            // equally lighter ground.
            ground.setAlphaF(tone.alphaF() * 0.16f);
            painter->setPen(Qt::NoPen);
            painter->setBrush(ground);
            painter->drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
            painter->setPen(tone);
            painter->drawText(capsule, Qt::AlignCenter | Qt::TextSingleLine, text);
            x += pillWidth + pillGap;
        }

        // QRect::bottom() is the last row of pixels inside the box: a box from 0 with height 40
        // has its bottom at 39, and the one-pixel divider is drawn at y = 39.
        painter->fillRect(place(QRect(box.left(), box.bottom() - dividerWidth + 1, width, dividerWidth)),
            skin.line.resolve());
        painter->restore();
    }

private:
    SkillRowsList *m_list;
};

// A status filter: a capsule, tinted with the accent while it is the shelf's status.
class FilterPill final : public QAbstractButton
{
public:
    FilterPill(const QString &text, QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        // Checkable only so that isChecked() can carry the selection. render() sets it on each
        // pill from the shelf's status, and a click by itself changes nothing here.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFont(face());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        Tint::repaint(this);
    }

    static QFont face() { return TextStyle::weighted(TextStyle::caption2(), QFont::DemiBold); }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(face());
        // The text is centred, so this leaves 10 pixels at each side and 5 above and below.
        return {metrics.horizontalAdvance(text()) + 20, metrics.height() + 10};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = rect();
        painter.setPen(Qt::NoPen);
        painter.setBrush((isChecked() ? skin.accent.opacity(0.22) : skin.raised).resolve());
        painter.drawRoundedRect(area, area.height() / 2, area.height() / 2);
        painter.setFont(face());
        painter.setPen((isChecked() ? skin.accent : skin.dim).resolve());
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text());
        // Ended before the focus ring is drawn, since a widget takes only one active painter at a
        // time.
        painter.end();
        paintFocusRing(this, height() / 2.0);
    }
    // A press never unselects a pill: the shelf decides what is selected.
    void nextCheckState() override { }
};

// "N more": the accent text centred on a raised, rounded ground across the width.
class MoreButton final : public QAbstractButton
{
public:
    explicit MoreButton(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Tint::repaint(this);
    }

    static QFont face() { return TextStyle::weighted(TextStyle::caption(), QFont::Medium); }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(face());
        return {metrics.horizontalAdvance(text()) + 24, metrics.height() + 16};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(skin.raised.resolve());
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        painter.setFont(face());
        QColor tone = skin.accent.resolve();
        // The button paints itself without a style, so this dimming is the only sign of a press.
        if (isDown())
            tone.setAlphaF(tone.alphaF() * 0.6f);
        painter.setPen(tone);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
        painter.end();
        paintFocusRing(this, 10);
    }
};

// The value is what the shelf stores and what object names are built from, so it stays the same in
// every language; the label is what the user reads.
struct Choice
{
    QString value;
    QString label;
};

QList<Choice> statusChoices()
{
    // The empty value stands for no filter. The constructor names its pill "all", since an empty
    // value would leave the object name unfinished.
    return {{QString(), L::t(u"הכל"_s, u"All"_s, u"Все"_s)},
        {u"used"_s, L::t(u"נשלפו"_s, u"Retrieved"_s, u"Извлечённые"_s)},
        {u"unused"_s, L::t(u"אף פעם"_s, u"Never"_s, u"Ни разу"_s)},
        {u"clustered"_s, L::t(u"באשכולות"_s, u"In a cluster"_s, u"В кластерах"_s)},
        {u"orphan"_s, L::t(u"לבד"_s, u"On their own"_s, u"Сами по себе"_s)},
        {u"demoted"_s, L::t(u"הורדו"_s, u"Demoted"_s, u"Понижены"_s)}};
}

// The first entry is also what sortLabel() falls back to for a value it does not know, so moving
// it changes that fallback.
QList<Choice> sortChoices()
{
    return {{u"reuse"_s, L::t(u"לפי שליפות"_s, u"By pulls"_s, u"По извлечениям"_s)},
        {u"new"_s, L::t(u"החדשים"_s, u"Newest"_s, u"Новые"_s)},
        {u"wins"_s, L::t(u"לפי הצלחות"_s, u"By wins"_s, u"По удачам"_s)},
        {u"title"_s, L::t(u"לפי שם"_s, u"By name"_s, u"По имени"_s)}};
}

} // namespace

// ---- the model

void SkillRowsModel::setRows(const QList<SkillRow> &rows)
{
    // render() calls this on every change of the shelf, including ones that leave the rows alone.
    // Returning without a signal keeps the view's layout and the list's measurements.
    if (rows == m_rows)
        return;
    // More rows behind the ones already held are announced as an insertion, so only those need
    // measuring. With 50 rows held and 80 given, rows 50 to 79 are inserted. Going from no rows to
    // some counts as an insertion too, because an empty beginning always matches.
    if (rows.size() > m_rows.size() && std::equal(m_rows.cbegin(), m_rows.cend(), rows.cbegin())) {
        beginInsertRows({}, int(m_rows.size()), int(rows.size()) - 1);
        m_rows = rows;
        endInsertRows();
        return;
    }
    // Any other difference, such as a new order, fewer rows or one edited row, resets the model,
    // and the list then measures everything again.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int SkillRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SkillRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const SkillRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    // Reads as "Title, 3, Demoted, summary": the title, the pull count, the pill texts and then
    // the summary if there is one. The texts are given in full here, without the cuts made for
    // painting.
    case Qt::AccessibleTextRole: {
        QStringList said {row.title, QString::number(row.reuse)};
        for (const RowPill &pill : rowPills(row))
            said.append(pill.text);
        if (!row.summary.isEmpty())
            said.append(row.summary);
        return said.join(u", "_s);
    }
    case IdRole:
        return row.id;
    default:
        return {};
    }
}

// ---- the list

SkillRowsList::SkillRowsList(SkillRowsModel *model, QWidget *parent)
    : QListView(parent)
    , m_model(model)
{
    setModel(model);
    setItemDelegate(new ShelfRowDelegate(this));
    // Rows differ in height with their line counts, so the view has to ask for the size of each
    // one.
    setUniformItemSizes(false);
    setLayoutMode(QListView::SinglePass);
    // Row heights depend on the width, so the view must lay the rows out again when it is resized.
    setResizeMode(QListView::Adjust);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // A reset may put different texts at any row number, so no measurement can be kept. The font
    // metrics go as well and are built again on the next use.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_measured.clear();
        m_advances.clear();
        m_faces.reset();
        m_reuseAdvances.clear();
        fit();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        // Only the new rows are unmeasured; the ones held keep their heights.
        for (Measured &measured : m_measured) {
            // An unmeasured height is -1. Inserting at the position of the new rows keeps the
            // others matched to their row numbers; a cache too short to reach that position is
            // left for heightAt() to extend.
            if (measured.heights.size() >= first)
                measured.heights.insert(first, last - first + 1, -1);
        }
        if (m_advances.size() >= first)
            m_advances.insert(first, last - first + 1, Advances());
        fit();
    });
    // A click opens its row; a keyboard "activate" goes through keyPressEvent, so a style that
    // activates on a single click cannot open one row twice.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT pressed(index.data(SkillRowsModel::IdRole).toString());
    });
}

// Uses the viewport's width, as fit() does, so the row heights given to the view add up to the
// list's fixed height.
int SkillRowsList::rowHeight(int row) const
{
    return heightAt(row, viewport()->width());
}

// Returns a row's height at a width, computing it on first need and caching it per width and row.
// m_measured is kept with the latest used width first, so the oldest one is dropped when
// widthsKept is reached. A row number outside the model gives 0.
int SkillRowsList::heightAt(int row, int width) const
{
    const QList<SkillRow> &rows = m_model->rows();
    if (row < 0 || row >= rows.size())
        return 0;
    // The page settles its width over a few layouts, and may come back to one it had: each of the
    // last few widths keeps its heights.
    const auto found = std::find_if(m_measured.begin(), m_measured.end(),
        [width](const Measured &measured) { return measured.width == width; });
    if (found == m_measured.end()) {
        if (m_measured.size() >= widthsKept)
            m_measured.removeLast();
        m_measured.prepend({width, {}});
    } else if (found != m_measured.begin()) {
        // Moves the width just found to the front and keeps the order of the rest: [A, B, C] with
        // C found becomes [C, A, B].
        std::rotate(m_measured.begin(), found, found + 1);
    }
    QList<int> &heights = m_measured.first().heights;
    if (heights.size() != rows.size())
        heights.resize(rows.size(), -1);
    // This reference into m_measured is written at the end, so nothing called in between may add
    // or remove entries there. advancesOf(), linesOf() and faces() touch only the other caches.
    int &height = heights[row];
    if (height >= 0)
        return height;

    const Advances &advances = advancesOf(row);
    const Faces &metrics = faces();
    const int titleWidth = std::max(1, width - advances.reuse - titleGap);
    int total = rowPad
        + std::max(
            std::max(1, linesOf(row, false, titleWidth)) * metrics.title.height(), metrics.reuse.height());
    // Zero means no summary; -1, not measured yet, must pass this test as well.
    if (advances.summary != 0)
        total += lineGap + linesOf(row, true, std::max(1, width)) * metrics.summary.height();
    total += metrics.fixed;
    height = total;
    return height;
}

// Builds the font metrics once and keeps them until the model resets. The fixed part is what every
// row has below its texts: the gap, the pill and date line, the lower padding and the divider.
const SkillRowsList::Faces &SkillRowsList::faces() const
{
    if (!m_faces)
        m_faces = Faces {QFontMetrics(titleFont()), QFontMetrics(reuseFont()), QFontMetrics(summaryFont()),
            lineGap + std::max(pillHeight(), QFontMetrics(createdFont()).height()) + rowPad + dividerWidth};
    return *m_faces;
}

// Fills a row's width-independent figures once, so a new width costs no new shaping of texts
// already measured. An advance of 0 means no text, -1 a text not measured yet, and a positive
// number the measured width.
const SkillRowsList::Advances &SkillRowsList::advancesOf(int row) const
{
    if (m_advances.size() != m_model->rows().size())
        m_advances.resize(m_model->rows().size());
    Advances &advances = m_advances[row];
    if (advances.known)
        return advances;
    const SkillRow &skill = m_model->rows().at(row);
    const Faces &metrics = faces();
    advances.known = true;
    const QString title = flat(skill.title);
    advances.title = title.isEmpty() ? 0 : -1;
    advances.titleMost = mostAdvance(title, metrics.title);
    // Many rows share the same pull count, so its width is kept per number and not per row.
    const auto reuse = m_reuseAdvances.constFind(skill.reuse);
    advances.reuse = reuse != m_reuseAdvances.cend()
        ? *reuse
        : *m_reuseAdvances.insert(skill.reuse, metrics.reuse.horizontalAdvance(QString::number(skill.reuse)));
    const QString summary = flat(skill.summary);
    advances.summary = summary.isEmpty() ? 0 : -1;
    advances.summaryMost = mostAdvance(summary, metrics.summary);
    return advances;
}

int SkillRowsList::linesOf(int row, bool summary, int width) const
{
    // Indexes m_advances directly, so advancesOf() must have run for this row first, as it does in
    // heightAt().
    Advances &advances = m_advances[row];
    int &advance = summary ? advances.summary : advances.title;
    if (advance == 0)
        return 0;
    if (advance < 0) {
        // If even the upper bound fits, the text takes one line and is not shaped. The advance
        // stays -1, because a narrower width may still need it: 20 characters of at most 12 pixels
        // fit in 272 unmeasured, but at 200 the text is measured.
        if ((summary ? advances.summaryMost : advances.titleMost) <= width)
            return 1;
        const SkillRow &skill = m_model->rows().at(row);
        const Faces &metrics = faces();
        // At least 1, since a text of characters without width would otherwise store 0 and be
        // taken for no text from then on.
        advance = std::max(1,
            summary ? metrics.summary.horizontalAdvance(flat(skill.summary))
                    : metrics.title.horizontalAdvance(flat(skill.title)));
    }
    return lineCount(advance, width);
}

// The first call for a width measures every row; later ones mostly add up cached heights.
int SkillRowsList::contentHeight(int width) const
{
    int total = 0;
    for (int row = 0; row < m_model->rows().size(); ++row)
        total += heightAt(row, width);
    return total;
}

void SkillRowsList::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // After the base class, and again for the resize that fit() itself causes. That second pass
    // finds the height already right and ends there.
    fit();
}

void SkillRowsList::keyPressEvent(QKeyEvent *event)
{
    // Return, Enter and Space open the current row and stop here, so the base class does not
    // handle the same key. Without a current row they go on to the base class, as do all other
    // keys, such as the arrows.
    const QModelIndex current = currentIndex();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (current.isValid()) {
            Q_EMIT pressed(current.data(SkillRowsModel::IdRole).toString());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

// The list stands at its full height: the page scrolls, not the list.
void SkillRowsList::fit()
{
    const int height = contentHeight(viewport()->width());
    // Setting the height only when it differs keeps the resize it triggers from repeating without
    // end.
    if (this->height() != height || minimumHeight() != height)
        setFixedHeight(height);
}

// ---- the browser

SkillBrowser::SkillBrowser(Shelf *shelf, QWidget *parent)
    : Card(parent)
    , m_shelf(shelf)
    , m_search(new QLineEdit)
    , m_clear(new SymbolButton(u"xmark.circle.fill"_s, 12, [] { return Skins::current().faint; }))
    , m_strip(new QScrollArea)
    , m_count(new QLabel)
    , m_sort(new WholeButton)
    , m_sortText(new QLabel)
    , m_sortMenu(new QMenu(m_sort))
    , m_status(WrittenText::label(QString(), TextStyle::caption()))
    , m_model(new SkillRowsModel(this))
    , m_list(new SkillRowsList(m_model))
    , m_spinnerRow(new QWidget)
    , m_more(new MoreButton)
{
    setObjectName(u"skills.browser"_s);

    QLabel *title = WrittenText::label(
        L::t(u"כל הכישורים"_s, u"Every skill"_s, u"Все навыки"_s), TextStyle::headline(), &Skin::text);
    add(title);

    // The search field; every keystroke goes to the shelf, whose pause turns a burst into one load.
    auto *field = new RoundedPanel([] { return Skins::current().raised; }, 10);
    field->setObjectName(u"skills.search"_s);
    auto *fieldLine = new QHBoxLayout(field);
    fieldLine->setContentsMargins(9, 9, 9, 9);
    fieldLine->setSpacing(8);
    fieldLine->addWidget(new SymbolView(u"magnifyingglass"_s, 12, [] { return Skins::current().faint; }));
    m_search->setObjectName(u"skills.search.field"_s);
    const QString placeholder = L::t(u"חיפוש כישור"_s, u"Search a skill"_s, u"Найти навык"_s);
    m_search->setPlaceholderText(placeholder);
    m_search->setAccessibleName(placeholder);
    m_search->setFrame(false);
    m_search->setAlignment(WrittenText::edge());
    m_search->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_search->setFont(TextStyle::body());
    QPalette clear = m_search->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(clear);
    fieldLine->addWidget(m_search, 1);
    m_clear->setObjectName(u"skills.search.clear"_s);
    m_clear->setAccessibleName(L::t(u"ניקוי החיפוש"_s, u"Clear the search"_s, u"Очистить поиск"_s));
    m_clear->setFrame(QSize(18, 18));
    fieldLine->addWidget(m_clear);
    add(field);
    // textEdited fires for the user's typing but not for setText(), so the text render() writes
    // back does not return to the shelf as a new query.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_shelf)
            m_shelf->setQuery(text);
    });
    // The field itself is not touched: the shelf gets an empty query, and render() then empties
    // the field and hides this button.
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        if (m_shelf)
            m_shelf->setQuery(QString());
    });

    // The status pills, in a strip that scrolls sideways when the card is narrow.
    auto *pills = new QWidget;
    auto *pillLine = new QHBoxLayout(pills);
    pillLine->setContentsMargins(0, 2, 0, 2);
    pillLine->setSpacing(6);
    for (const Choice &choice : statusChoices()) {
        auto *pill = new FilterPill(choice.label);
        pill->setObjectName(u"skills.filter."_s + (choice.value.isEmpty() ? u"all"_s : choice.value));
        pillLine->addWidget(pill, 0, Qt::AlignVCenter);
        // Copied for the handler, since the list that choice refers to is gone once the loop ends.
        const QString value = choice.value;
        connect(pill, &QAbstractButton::clicked, this, [this, value] {
            if (m_shelf)
                m_shelf->setStatus(value);
        });
        m_filters.append({choice.value, pill});
    }
    pillLine->addStretch(1);
    m_strip->setObjectName(u"skills.filters"_s);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The pills widget fills a wide strip, but it cannot shrink below its pills' fixed sizes, so
    // in a narrow card it stays wider than the strip and can scroll.
    m_strip->setWidgetResizable(true);
    m_strip->setWidget(pills);
    pills->setAutoFillBackground(false); // the scroll area turned it on: the card shows through
    m_strip->viewport()->setAutoFillBackground(false);
    // Taken once all pills are in the line; before that the size hint would not include them.
    m_strip->setFixedHeight(pills->sizeHint().height());
    add(m_strip);

    // The count, and the sort menu at the trailing edge.
    auto *countLine = new QHBoxLayout;
    countLine->setContentsMargins({});
    m_count->setObjectName(u"skills.count"_s);
    m_count->setFont(TextStyle::caption2());
    Tint::text(m_count, &Skin::faint);
    countLine->addWidget(m_count, 0, Qt::AlignVCenter);
    countLine->addStretch(1);
    m_sort->setObjectName(u"skills.sort"_s);
    auto *sortLine = new QHBoxLayout(m_sort);
    sortLine->setContentsMargins(0, 2, 0, 2);
    sortLine->setSpacing(4);
    auto *sortIcon = new SymbolView(u"arrow.up.arrow.down"_s, 11, [] { return Skins::current().accent; });
    // The icon and the label lie on top of the button, so they must let mouse events through for a
    // click on them to reach it.
    sortIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    sortLine->addWidget(sortIcon);
    m_sortText->setFont(TextStyle::caption2());
    m_sortText->setAttribute(Qt::WA_TransparentForMouseEvents);
    Tint::text(m_sortText, &Skin::accent);
    sortLine->addWidget(m_sortText);
    countLine->addWidget(m_sort, 0, Qt::AlignVCenter);
    content()->addLayout(countLine);
    for (const Choice &choice : sortChoices()) {
        QAction *action = m_sortMenu->addAction(choice.label);
        action->setObjectName(u"skills.sort."_s + choice.value);
        const QString value = choice.value;
        connect(action, &QAction::triggered, this, [this, value] {
            if (m_shelf)
                m_shelf->setSort(value);
        });
    }
    connect(m_sort, &QAbstractButton::clicked, this, [this] {
        // The menu opens under the button's leading corner, which is the right one when the
        // interface runs right to left.
        const QPoint corner = layoutDirection() == Qt::RightToLeft ? m_sort->rect().bottomRight()
                                                                   : m_sort->rect().bottomLeft();
        m_sortMenu->popup(m_sort->mapToGlobal(corner));
    });

    m_status->setObjectName(u"skills.status"_s);
    add(m_status);

    m_list->setObjectName(u"skills.rows"_s);
    m_list->setAccessibleName(L::t(u"כל הכישורים"_s, u"Every skill"_s, u"Все навыки"_s));
    add(m_list);
    connect(m_list, &SkillRowsList::pressed, this, &SkillBrowser::openSkill);

    auto *spinnerLine = new QHBoxLayout(m_spinnerRow);
    spinnerLine->setContentsMargins(0, 4, 0, 4);
    auto *spinner = new Spinner(16, [] { return Skins::current().accent; });
    spinnerLine->addWidget(spinner, 0, Qt::AlignHCenter);
    m_spinnerRow->setObjectName(u"skills.loading"_s);
    add(m_spinnerRow);

    m_more->setObjectName(u"skills.more"_s);
    add(m_more);
    connect(m_more, &QAbstractButton::clicked, this, &SkillBrowser::loadMore);

    if (m_shelf)
        connect(m_shelf, &Shelf::changed, this, &SkillBrowser::render);
    // Shows what the shelf holds already, for which no changed signal will come.
    render();
}

// Finds the label in the current language. An unknown value gets the first choice's label, so the
// sort button is never left without text.
QString SkillBrowser::sortLabel(const QString &sort)
{
    const QList<Choice> choices = sortChoices();
    for (const Choice &choice : choices)
        if (choice.value == sort)
            return choice.label;
    return choices.first().label;
}

// How many rows the next load can add, at most Shelf::size. A total of 1000 with 995 held gives 5;
// if more rows are held than the total says, the result is 0 and render() hides the button.
qint64 SkillBrowser::nextCount(qint64 total, qint64 held)
{
    return std::clamp<qint64>(total - held, 0, Shelf::size);
}

QString SkillBrowser::countText(qint64 total)
{
    return Plural::text(total, {.one = u"תוצאה אחת"_s, .other = u"%1 תוצאות"_s},
        {.one = u"%1 result"_s, .other = u"%1 results"_s},
        {.one = u"%1 результат"_s, .few = u"%1 результата"_s, .many = u"%1 результатов"_s});
}

// The number follows the word in Hebrew and Russian and comes before it in English, as in "Ещё 20"
// and "20 more".
QString SkillBrowser::moreText(qint64 count)
{
    const QString n = QString::number(count);
    return L::t(u"עוד "_s + n, n + u" more"_s, u"Ещё "_s + n);
}

// Brings every part of the card in line with the shelf and may run any number of times. The search
// text is written only when it differs, because QLineEdit::setText() moves the cursor to the end
// and clears the undo history, which would disturb someone typing.
void SkillBrowser::render()
{
    if (!m_shelf)
        return;
    const Shelf &shelf = *m_shelf;

    // The shelf holds the text as typed; only a change from elsewhere is written back.
    if (m_search->text() != shelf.query())
        m_search->setText(shelf.query());
    m_clear->setVisible(!shelf.query().isEmpty());
    for (const Filter &filter : std::as_const(m_filters))
        filter.button->setChecked(filter.value == shelf.status());
    m_count->setText(countText(shelf.total()));
    const QString sorted = sortLabel(shelf.sort());
    m_sortText->setText(sorted);
    m_sort->setAccessibleName(sorted);

    // A failure stands above the rows still held.
    if (!shelf.failure().isEmpty()) {
        // A failure takes precedence over the message for no matches. That message waits until
        // loading has ended, so an empty shelf that is still loading shows the spinner alone.
        m_status->setText(shelf.failure());
        Tint::text(m_status, Ink::pink());
        m_status->show();
    } else if (shelf.rows().isEmpty() && !shelf.loading()) {
        m_status->setText(L::t(u"אין התאמות."_s, u"Nothing matches."_s, u"Ничего не найдено."_s));
        Tint::text(m_status, &Skin::dim);
        m_status->show();
    } else {
        m_status->hide();
    }

    m_model->setRows(shelf.rows());
    m_list->setVisible(!shelf.rows().isEmpty());

    // Counted from the rows the shelf holds now. The spinner and the button never show together,
    // since the button also needs loading to be over.
    const qint64 next = nextCount(shelf.total(), shelf.rows().size());
    m_spinnerRow->setVisible(shelf.loading());
    m_more->setText(moreText(next));
    m_more->setAccessibleName(m_more->text());
    m_more->setVisible(!shelf.loading() && next > 0);
}

void SkillBrowser::loadMore()
{
    // Ignores a click that arrives while a load is running. Nothing is done here when the load
    // ends: the card learns of new rows only through Shelf::changed.
    if (!m_shelf || m_shelf->loading())
        return;
    // Not tied to this card: the shelf guards itself, and the page may close meanwhile.
    QCoro::connect(m_shelf->load(true), m_shelf.data(), [] {});
}
