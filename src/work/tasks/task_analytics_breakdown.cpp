/*
 * Turns the analytics of a task page into a column of text lines and thin bars. Two static steps
 * shape the data without touching widgets: one scales groups into lines, the other gathers single
 * facts as label and value pairs. The constructor then lays out a note, a block for each non-empty
 * group list and the facts, in that order. Dividers and blocks are appended to the widget's own
 * layout, so it has to exist before either is added.
 */
#include "work/tasks/task_analytics_breakdown.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "core/bidi.h"
#include "core/lang.h"
#include "kit/divider.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "work/tasks/task_text.h"

using namespace Qt::StringLiterals;

namespace {

// Caps the lines of a block, not the groups that set the scale of its bars.
constexpr int linesShown = 6;
constexpr double thinnestBar = 4;

// An absent count reads as "0", the same as a real zero.
QString count(std::optional<qint64> value)
{
    return QString::number(value.value_or(0));
}

// Starts with a space in each language, so callers append it straight to the number.
QString tasksUnit()
{
    return L::t(u" משימות"_s, u" tasks"_s, u" задач"_s);
}

// A group's bar: a capsule from the leading edge, as long as its share of the line.
class ShareBar : public QWidget
{
public:
    ShareBar(double share, QWidget *parent)
        : QWidget(parent)
        , m_share(share)
    {
        setFixedHeight(4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const double width = TaskAnalyticsBreakdown::barWidth(m_share, this->width());
        // The leading edge is on the right in a right-to-left layout: a 50 px bar in a 200 px line
        // then starts at 150.
        const double left = layoutDirection() == Qt::RightToLeft ? this->width() - width : 0;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(left, 0, width, height()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, Skins::current().accent.opacity(0.75).resolve());
    }

private:
    double m_share;
};

} // namespace

// A wrapping label takes its direction from its first letter: "6m the week before" in Hebrew
// would run left to right. The mark sets every line in the interface's direction.
QString AnalyticsText::directed(const QString &text)
{
    // Empty text stays empty rather than becoming a lone invisible mark.
    if (QGuiApplication::layoutDirection() != Qt::RightToLeft || text.isEmpty())
        return text;
    return Bidi::mark(true) + text;
}

// The direction mark is added once, here, and becomes part of the label's text. Text set on the
// label later has to go through directed() again.
QLabel *AnalyticsText::label(const QString &text, const QFont &font, Tone Skin::*role, QWidget *parent)
{
    auto *out = new QLabel(directed(text), parent);
    out->setFont(font);
    out->setTextFormat(Qt::PlainText);
    Tint::text(out, role);
    return out;
}

// The smallest size is a fraction of the label's own font size, held between 0.1 and 1. At 1 the
// text never shrinks and is only cut with an ellipsis.
FittedLabel::FittedLabel(const QString &text, double smallest, QWidget *parent)
    : QLabel(text, parent)
    , m_smallest(std::clamp(smallest, 0.1, 1.0))
{
    setTextFormat(Qt::PlainText);
}

// Room for the ellipsis is enough, so a layout may squeeze the label well below the width of its
// text.
QSize FittedLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(u"…"_s), QLabel::minimumSizeHint().height()};
}

// Replaces QLabel's own painting, so the text is drawn as one line and word wrap has no effect.
void FittedLabel::paintEvent(QPaintEvent *)
{
    QFont font = this->font();
    // A font sized in points reports a pixel size of -1, so the size is read, and later written
    // back, in the unit the font uses.
    const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    const double needed = QFontMetricsF(font).horizontalAdvance(text());
    if (needed > width() && needed > 0) {
        // Shrinks in proportion to the missing room, down to the floor. A 16 px text needing 200
        // px in a width of 150 gets 12 px; in a width of 50 it would get 4, but a fraction of 0.5
        // stops it at 8.
        const double scaled = std::max(size * m_smallest, size * width() / needed);
        if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, int(std::floor(scaled))));
        else
            font.setPointSizeF(scaled);
    }
    QPainter painter(this);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    // Measured with the reduced font, so the ellipsis appears only when shrinking was not enough.
    const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, width());
    painter.drawText(rect(), int(QStyle::visualAlignment(layoutDirection(), alignment())), shown);
}

QList<TaskAnalyticsBreakdown::Line> TaskAnalyticsBreakdown::lines(
    const QList<TaskAnalytics::Group> &groups, const std::function<QString(const QString &)> &naming)
{
    // The largest total fills the line: totals of 8, 4 and 0 give shares of 1, 0.5 and 0. Starting
    // at 1 avoids dividing by zero when no group has tasks. Groups beyond the shown ones count
    // too, so the longest visible bar may fall short of the full width.
    qint64 scale = 1;
    for (const TaskAnalytics::Group &group : groups)
        scale = std::max(scale, group.total.value_or(0));
    QList<Line> out;
    for (const TaskAnalytics::Group &group : groups.mid(0, linesShown)) {
        // A missing rate shows as a dash, so it is not mistaken for 0%.
        const QString rate = group.successPct ? QString::number(*group.successPct) + u'%' : u"—"_s;
        out.append(
            {naming(group.name), count(group.total), rate + u" · "_s + TaskText::duration(group.medianSec),
                double(group.total.value_or(0)) / double(scale)});
    }
    return out;
}

double TaskAnalyticsBreakdown::barWidth(double share, double lineWidth)
{
    // In a 200 px line a share of 0.5 gives 100 px, and a share of 0 still gives a 4 px dot.
    // Shares above 1 stop at the full line.
    return std::max(thinnestBar, lineWidth * std::min(share, 1.0));
}

// The daily average and the all-time count are always listed; the other facts appear only when
// their data allows it.
QList<TaskAnalyticsBreakdown::Fact> TaskAnalyticsBreakdown::facts(const TaskAnalytics &page)
{
    QList<Fact> out;
    // An hour outside the day names no hour: the fact is left out rather than read "99:00".
    if (page.busiestHour && *page.busiestHour >= 0 && *page.busiestHour <= 23) {
        // The hour is padded to two digits, so 7 reads "07:00".
        out.append({L::t(u"השעה העמוסה"_s, u"Busiest hour"_s, u"Самый загруженный час"_s),
            u"%1:00"_s.arg(*page.busiestHour, 2, 10, QChar(u'0')) + u" · "_s + count(page.busiestHourTasks)
                + tasksUnit()});
    }
    // A missing week counts as zero tasks. A total of 24 averages 3.43 and shows 3; 25 averages
    // 3.57 and shows 4.
    const qint64 weekTotal = page.week ? page.week->total.value_or(0) : 0;
    // std::round halves away from zero; the division is in doubles, so no count overflows it.
    // Adding 0 turns a rounded -0 into 0.
    const double average = std::round(double(weekTotal) / 7.0) + 0.0;
    out.append({L::t(u"ממוצע ליום"_s, u"Average per day"_s, u"В среднем в день"_s),
        QString::number(average, 'f', 0) + tasksUnit()});
    if (page.longest && page.longest->number) {
        out.append({L::t(u"המשימה הארוכה השבוע"_s, u"Longest task this week"_s, u"Самая долгая за неделю"_s),
            u"#"_s + QString::number(*page.longest->number) + u" · "_s
                + TaskText::duration(page.longest->elapsedSec)});
    }
    // Listed only while some task lacks full proof: 3 of 5 reads "3/5", 5 of 5 is left out, and a
    // missing verified count reads "0/5".
    if (page.verified && page.verified->total && *page.verified->total >= 1
        && (!page.verified->verified || *page.verified->verified < *page.verified->total)) {
        out.append({L::t(u"הושלמו עם הוכחה מלאה"_s, u"Completed with full proof"_s,
                        u"Завершено с полным подтверждением"_s),
            count(page.verified->verified) + u'/' + QString::number(*page.verified->total)});
    }
    if (page.month) {
        // A missing success rate prints as 0 here, unlike the dash on a group's line.
        out.append({L::t(u"30 ימים"_s, u"30 days"_s, u"30 дней"_s),
            count(page.month->total) + L::t(u" משימות, "_s, u" tasks, "_s, u" задач, "_s)
                + count(page.month->successPct) + L::t(u"% הצלחה"_s, u"% success"_s, u"% успешно"_s)});
    }
    out.append({L::t(u"מאז ההתחלה"_s, u"All time"_s, u"За всё время"_s), count(page.allTime) + tasksUnit()});
    return out;
}

TaskAnalyticsBreakdown::TaskAnalyticsBreakdown(const TaskAnalytics &page, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"tasks.analytics.breakdown"_s);
    setAccessibleName(objectName());
    // Installed first, because addDivider() and addBlock() fetch it through layout() and cast it
    // unchecked to a QVBoxLayout.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(10);

    addDivider();
    auto *note
        = AnalyticsText::label(L::t(u"בכל שורה: מספר המשימות השבוע, אחוז ההצלחה והזמן החציוני."_s,
                                   u"On every line: tasks this week, success rate and median time."_s,
                                   u"В каждой строке: задач за неделю, успешность и медиана времени."_s),
            TextStyle::caption(), &Skin::dim, this);
    note->setWordWrap(true);
    column->addWidget(note);

    // An absent list is treated as an empty one, and addBlock() then adds neither title nor
    // divider.
    addBlock(L::t(u"לפי מנוע"_s, u"By engine"_s, u"По движку"_s),
        page.engines.value_or(QList<TaskAnalytics::Group> {}), &TaskText::engine);
    addBlock(L::t(u"לפי רמת מאמץ"_s, u"By effort"_s, u"По усилию"_s),
        page.efforts.value_or(QList<TaskAnalytics::Group> {}),
        [](const QString &name) { return TaskText::effort(name, false); });
    addBlock(L::t(u"איך התחילו"_s, u"How they started"_s, u"Как начались"_s),
        page.sources.value_or(QList<TaskAnalytics::Group> {}), &TaskText::source);

    addDivider();
    for (const Fact &fact : facts(page)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *name = AnalyticsText::label(fact.label, TextStyle::footnote(), &Skin::dim, this);
        auto *value = AnalyticsText::label(
            fact.value, TextStyle::weighted(TextStyle::footnote(), QFont::DemiBold), &Skin::text, this);
        value->setWordWrap(true);
        value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        // The value takes the rest of the row, so it wraps only when the row is truly too narrow.
        row->addWidget(name, 0, Qt::AlignTop);
        row->addWidget(value, 1, Qt::AlignTop);
        column->addLayout(row);
    }
}

void TaskAnalyticsBreakdown::addDivider()
{
    static_cast<QVBoxLayout *>(layout())->addWidget(Divider::make());
}

void TaskAnalyticsBreakdown::addBlock(const QString &title, const QList<TaskAnalytics::Group> &groups,
    const std::function<QString(const QString &)> &naming)
{
    if (groups.isEmpty())
        return;
    auto *column = static_cast<QVBoxLayout *>(layout());
    addDivider();
    column->addWidget(AnalyticsText::label(
        title, TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), &Skin::text, this));
    for (const Line &line : lines(groups, naming)) {
        auto *box = new QWidget(this);
        auto *parts = new QVBoxLayout(box);
        parts->setContentsMargins({});
        parts->setSpacing(3);
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *name = new FittedLabel(line.name, 1.0, box);
        name->setFont(TextStyle::footnote());
        Tint::text(name, &Skin::text);
        // The name's own width is ignored, so a long name is cut instead of pushing the total and
        // figures out of the row.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *total = AnalyticsText::label(
            line.total, TextStyle::weighted(TextStyle::footnote(), QFont::Bold), &Skin::text, box);
        auto *figures = AnalyticsText::label(line.figures, TextStyle::caption2(), &Skin::dim, box);
        // A shared minimum width keeps the totals aligned from line to line while the figures fit
        // within it.
        figures->setMinimumWidth(86);
        figures->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        row->addWidget(name, 1, Qt::AlignBottom);
        row->addSpacing(6);
        row->addWidget(total, 0, Qt::AlignBottom);
        row->addWidget(figures, 0, Qt::AlignBottom);
        parts->addLayout(row);
        parts->addWidget(new ShareBar(line.share, box));
        // Carries the whole name even when the drawn one is cut short.
        box->setAccessibleName(line.name + u", "_s + line.total + u", "_s + line.figures);
        column->addWidget(box);
    }
}
