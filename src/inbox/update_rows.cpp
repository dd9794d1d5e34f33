/*
 * Turns a list of update reports into clickable rows, built lazily from the column inwards. The
 * column asks for a key, a hash and a widget by index, and hands a spare widget a new report where
 * it can. Each row passes its report on to a title, a body preview and a bottom line that places
 * its pills and date by hand. Reports travel down through the setReport methods and clicks travel
 * up through the opened signals. The look functions keep the pills, the preview and the hash in
 * step, since the rows and the hash both draw on them.
 */
#include "inbox/update_rows.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHashFunctions>
#include <QLabel>
#include <QLocale>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "core/dates.h"
#include "core/lang.h"
#include "core/word.h"
#include "kit/card.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

// The length caps the text handed to the body widget, while the line limit caps what it displays.
constexpr qsizetype previewLength = 480;
constexpr int previewLines = 3;
constexpr int pillGap = 6;
constexpr int rowGap = 12;

// The status words that earn a pill of their own.
bool alarming(const QString &status)
{
    // Built once and matched exactly, case included, so an empty or unfamiliar status gets no
    // pill.
    static const QStringList words {u"failed"_s, u"error"_s, u"blocked"_s, u"at_risk"_s, u"off_track"_s};
    return words.contains(status);
}

int pillsHeight(const QList<Pill *> &pills)
{
    // Stays 0 for an empty list, which is the state of a bottom line before its first report.
    int height = 0;
    for (const Pill *pill : pills)
        height = std::max(height, pill->sizeHint().height());
    return height;
}

} // namespace

namespace UpdateLook {

bool pending(const UpdateReport &report)
{
    // The action is optional, so its presence is tested before its fields are read.
    return report.action && report.action->kind == u"workspace_approval"_s
        && report.action->state == u"pending"_s;
}

QString pendingText()
{
    return L::t(u"ממתין לאישורך"_s, u"Waiting for you"_s, u"Ждёт вашего решения"_s);
}

QList<PillLook> pills(const UpdateReport &report)
{
    // The order counts because UpdateMetaLine reuses pills by position. A pending approval with
    // status "blocked" gives three looks: type, waiting, status. One with no action and a status
    // outside the alarming words gives just the type.
    QList<PillLook> out {{UpdateReport::categoryName(report.category), Skins::current().accent}};
    if (pending(report))
        out.append({pendingText(), Ink::amber()});
    if (alarming(report.status))
        out.append({Word::of(report.status), Ink::state(report.status)});
    return out;
}

QString rowDate(double seconds, const QLocale &locale)
{
    return Dates::fixed(seconds, u"MMM d, "_s + Dates::shortTimeFormat(locale), locale);
}

QString preview(const QString &body)
{
    return body.left(previewLength);
}

} // namespace UpdateLook

// ---- the bottom line

UpdateMetaLine::UpdateMetaLine(QWidget *parent)
    : QWidget(parent)
    , m_date(new QLabel(this))
{
    m_date->setObjectName(u"updates.row.date"_s);
    m_date->setFont(TextStyle::caption());
    Tint::text(m_date, &Skin::faint);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // sizePolicy() returns a copy, so the height-for-width flag takes effect only when the policy
    // is set again.
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void UpdateMetaLine::setReport(const UpdateReport &report)
{
    const QList<UpdateLook::PillLook> looks = UpdateLook::pills(report);
    // Pills are matched to looks by index: surplus ones go from the end, the rest are changed in
    // place. Going from three looks to one deletes the last two pills and rewrites the first.
    while (m_pills.size() > looks.size())
        delete m_pills.takeLast();
    for (qsizetype i = 0; i < looks.size(); ++i) {
        if (i < m_pills.size()) {
            m_pills[i]->setText(looks[i].text);
            m_pills[i]->setTone(looks[i].tone);
        } else {
            auto *pill = new Pill(looks[i].text, looks[i].tone, this);
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            pill->show();
            m_pills.append(pill);
        }
    }
    m_date->setText(UpdateLook::rowDate(report.createdAt, QLocale::system()));
    // The new texts may change the size hint, so the enclosing layout is told. Placing at once is
    // needed too, because a line that keeps its size gets no resize event.
    updateGeometry();
    place();
}

int UpdateMetaLine::pillsWidth() const
{
    int width = 0;
    for (const Pill *pill : m_pills)
        width += pill->sizeHint().width();
    // There is one gap fewer than there are pills: widths 60 and 90 give 60 + 90 + 6 = 156. The
    // lower bound of 0 keeps an empty list from yielding a negative width.
    return width + pillGap * int(std::max<qsizetype>(0, m_pills.size() - 1));
}

bool UpdateMetaLine::fitsOneLine(int width) const
{
    // One more gap separates the pills from the date. With pills of 156 and a date of 70 the line
    // needs 232, so it fits at 232 and breaks at 231.
    return pillsWidth() + pillGap + m_date->sizeHint().width() <= width;
}

int UpdateMetaLine::heightForWidth(int width) const
{
    const int pills = pillsHeight(m_pills);
    const int date = m_date->sizeHint().height();
    // Has to agree with place(), which makes the same fitsOneLine() choice. Pills 20 high and a
    // date 15 high need 20 on one line, and 20 + 6 + 15 = 41 stacked.
    return fitsOneLine(width) ? std::max(pills, date) : pills + pillGap + date;
}

QSize UpdateMetaLine::sizeHint() const
{
    // This is exactly the width at which fitsOneLine() turns true, so the preferred height is that
    // of a single line.
    const int width = pillsWidth() + pillGap + m_date->sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize UpdateMetaLine::minimumSizeHint() const
{
    // At width 0 the line never fits, so the minimum height is the stacked one, and the column may
    // still narrow the row freely.
    return {0, heightForWidth(0)};
}

void UpdateMetaLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the pills and the date, so each new size has to be applied by hand.
    place();
}

void UpdateMetaLine::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A direction change mirrors the line, and a font change may alter the sizes it was computed
    // from.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        place();
}

void UpdateMetaLine::place()
{
    const int width = this->width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool oneLine = fitsOneLine(width);
    const int pills = pillsHeight(m_pills);
    const QSize date = m_date->sizeHint();
    // When stacked, this first line holds the pills alone, so the date's height does not enter
    // their centring.
    const int line = oneLine ? std::max(pills, date.height()) : pills;
    // Lays out from the leading edge; a right-to-left line is the mirror image.
    auto put = [&](QWidget *widget, int x, int y, QSize size) {
        // At width 300, a pill 60 wide placed at x 0 lands at 300 - 0 - 60 = 240 in a
        // right-to-left line.
        widget->setGeometry(rtl ? width - x - size.width() : x, y, size.width(), size.height());
    };
    int x = 0;
    for (Pill *pill : std::as_const(m_pills)) {
        const QSize size = pill->sizeHint();
        put(pill, x, (line - size.height()) / 2, size);
        x += size.width() + pillGap;
    }
    // On one line the date ends at the far edge: 300 wide with a date of 70 puts it at 230, which
    // mirrors to 0. Stacked, it starts at the leading edge and is cut to the available width.
    if (oneLine)
        put(m_date, width - date.width(), (line - date.height()) / 2, date);
    else
        put(m_date, 0, pills + pillGap, QSize(std::min(date.width(), width), date.height()));
}

// ---- a row

UpdateRowLink::UpdateRowLink(const UpdateReport &report, QWidget *parent)
    : QAbstractButton(parent)
    , m_card(new Card(this))
    , m_title(new QLabel)
    , m_body(new DirectedText)
    , m_meta(new UpdateMetaLine)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_card);

    auto *top = new QHBoxLayout;
    top->setContentsMargins({});
    top->setSpacing(8);
    m_title->setObjectName(u"updates.row.title"_s);
    m_title->setWordWrap(true);
    m_title->setFont(TextStyle::headline());
    m_title->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_title->setTextFormat(Qt::PlainText);
    Tint::text(m_title, &Skin::text);
    // The mouse passes over the title and the other pieces marked this way, so they do not take a
    // press meant for the row.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(m_title, 1);
    auto *chevron = new SymbolView(u"chevron.forward"_s, 14, [] { return Skins::current().faint; });
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(chevron, 0, Qt::AlignTop);
    m_card->content()->addLayout(top);

    m_body->setObjectName(u"updates.row.body"_s);
    m_body->setFont(TextStyle::subheadline());
    m_body->setTone([] { return Skins::current().dim; });
    m_body->setLineLimit(previewLines);
    m_body->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_card->content()->addWidget(m_body);
    m_meta->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_card->content()->addWidget(m_meta);

    // Reads m_report at the time of the click, so a reused row opens the report it shows now, not
    // the one it was built with.
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT opened(m_report); });
    setReport(report);
}

void UpdateRowLink::setReport(const UpdateReport &report)
{
    m_report = report;
    // The same text as UpdateRows::rowKey(), which fillRow() compares it with.
    setObjectName(u"updates.row."_s + QString::number(report.id));
    // A row shows a few lines of its title; the whole of it is the detail's. The label wraps and
    // measures what it holds at every width the column asks about.
    const QString title = MeasureCut::head(report.title);
    setAccessibleName(title);
    const Qt::LayoutDirection direction = report.layout();
    // The direction passes down to the card's children, and the bottom line mirrors itself in
    // changeEvent().
    m_card->setLayoutDirection(direction);
    // A Latin title in a right-to-left card still starts at the card's leading edge.
    m_title->setAlignment(
        Qt::AlignAbsolute | Qt::AlignTop | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    m_title->setText(title);
    m_body->setRaw(UpdateLook::preview(report.body));
    // An empty body is hidden so that it takes no space between the title and the bottom line.
    m_body->setVisible(!report.body.isEmpty());
    m_meta->setReport(report);
    updateGeometry();
}

int UpdateRowLink::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

QSize UpdateRowLink::sizeHint() const
{
    return layout()->sizeHint();
}

QSize UpdateRowLink::minimumSizeHint() const
{
    return layout()->minimumSize();
}

// QAbstractButton leaves painting pure virtual, so this override has to exist even though it draws
// nothing.
void UpdateRowLink::paintEvent(QPaintEvent *)
{
    // The card covers the whole row.
}

// ---- the column

UpdateRows::UpdateRows(QWidget *parent)
    : LazyColumn(parent)
{
    setObjectName(u"updates.list"_s);
    setSpacing(rowGap);
    setFirstGuess(140);
}

void UpdateRows::setReports(const QList<UpdateReport> &reports)
{
    // The page passes its list on every render, so equal lists must stop here to avoid needless
    // reloads.
    if (reports == m_reports)
        return;
    m_reports = reports;
    reload();
}

UpdateRowLink *UpdateRows::link(qint64 id) const
{
    // The cast holds because fillRow() creates no other kind of row widget.
    return static_cast<UpdateRowLink *>(rowWidget(u"updates.row."_s + QString::number(id)));
}

int UpdateRows::rowCount() const
{
    return int(m_reports.size());
}

QString UpdateRows::rowKey(int row) const
{
    // The key follows the report's id, not its position, so a report keeps its key when others
    // arrive above it. The row must be within 0 and rowCount() - 1.
    return u"updates.row."_s + QString::number(m_reports[row].id);
}

size_t UpdateRows::rowHash(int row) const
{
    // Covers the title, the shown part of the body and what decides the pills. The date is left
    // out, and a body change beyond the preview length leaves the hash as it was.
    const UpdateReport &report = m_reports[row];
    size_t seed = qHashMulti(0, report.title, UpdateLook::preview(report.body), report.category,
        report.status, UpdateLook::pending(report));
    return seed;
}

QWidget *UpdateRows::fillRow(int row, QWidget *reused)
{
    const UpdateReport &report = m_reports[row];
    // A reused row is already connected to opened, so connecting it again here would report each
    // click twice.
    if (auto *link = static_cast<UpdateRowLink *>(reused)) {
        if (!(link->report() == report))
            link->setReport(report);
        else if (link->objectName() != rowKey(row))
            link->setObjectName(rowKey(row)); // a spare lost its name
        return link;
    }
    auto *link = new UpdateRowLink(report, this);
    connect(link, &UpdateRowLink::opened, this, &UpdateRows::opened);
    return link;
}
