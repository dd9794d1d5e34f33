/*
 * Builds the card of one system from its record and opens that system's page on a click. The
 * constructor and give() both keep the record, have build() make a fresh column of widgets from
 * it, and pass that to showLink() with the on/off state. The static helpers turn a record into
 * phrases, or into nothing when a line has no content, and build() adds a line just where there is
 * one. The widgets hold no link back to the record, so a change shows up only through another
 * build().
 */
#include "decisions/loop_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/device_region.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/plural.h"
#include "decisions/system/learning_loop_detail.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/cards/rux_connection_line.h"
#include "decisions/cards/rux_meter_line.h"
#include "decisions/cards/rux_on_off.h"
#include "decisions/cards/side_or_stack.h"
#include "kit/card.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/loop_metric.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/whole_button.h"

using namespace Qt::StringLiterals;

namespace loop_row {

// U+2066 opens a left-to-right isolate and U+2069 closes it. Around a model name they keep its
// digits and punctuation in order inside a right-to-left Hebrew line; each opening mark needs its
// closing one.
const QChar ltrIsolate(0x2066);
const QChar popIsolate(0x2069);

// The beginning of a text of megabytes is what a card can show: a wrapped label lays out all it
// holds.
constexpr qsizetype longestRowLine = 4000;

} // namespace loop_row

LoopRow::LoopRow(const LearningLoop &loop, RuxFlip *flip, QWidget *parent)
    : SystemCard(loop.name, loop.enabled.value_or(true), flip, parent)
    , m_loop(loop)
{
    setObjectName(u"system."_s + loop.name);
    // A record that doesn't say whether the system is enabled counts as on here, while build()
    // leaves the pill out for it.
    showLink(build(loop), loop.enabled.value_or(true));
}

void LoopRow::give(const LearningLoop &loop)
{
    // Comparing whole records spares the widgets a rebuild on a reload that brought the same data.
    if (loop == m_loop)
        return;
    m_loop = loop;
    showLink(build(loop), loop.enabled.value_or(true));
}

QWidget *LoopRow::build(const LearningLoop &loop)
{
    using namespace loop_row;
    // Made without a parent: build() only returns it, and both callers hand it straight to
    // showLink().
    auto *button = new WholeButton;
    button->setObjectName(u"learning-loop."_s + loop.name);
    // The cut happens here and not in title(), which returns the text at full length.
    const QString heading = title(loop).left(longestRowLine);
    button->setAccessibleName(heading);
    connect(button, &QAbstractButton::clicked, this, &LoopRow::open);
    QVBoxLayout *lines = linkLines(button, LoopLines::text(heading, TextStyle::headline(), &Skin::text));

    if (loop.enabled) {
        auto *pillRow = new QHBoxLayout;
        pillRow->addWidget(RuxKind::onOff(loop.enabled));
        pillRow->addStretch(1);
        lines->addLayout(pillRow);
    }
    if (loop.activity && !loop.activity->isEmpty()) {
        // Cut first, wrapped second: cutting afterwards could drop the mark that closes the
        // isolate. For that reason activity(), which wraps the whole text, is not used here.
        const QString doing = LoopText::autoDirection(loop.activity->left(longestRowLine));
        lines->addWidget(LoopLines::text(doing, TextStyle::subheadline(), &Skin::dim));
    }

    const bool watching = loop.monitoring();
    auto *state = new QHBoxLayout;
    state->setSpacing(6);
    // One tone colours both the icon and the state's text, so they agree: green while monitoring,
    // the accent otherwise.
    const Tone stateTone = watching ? Ink::green() : Skins::current().accent;
    auto *icon = new SymbolView(
        stateIcon(loop), QFontMetrics(TextStyle::subheadline()).height(), [stateTone] { return stateTone; });
    icon->setObjectName(u"learning-loop.state-icon"_s);
    state->addWidget(icon, 0, Qt::AlignTop);
    QLabel *stateText = LoopLines::inked(LoopText::state(loop.status), TextStyle::subheadline(), stateTone);
    stateText->setObjectName(u"learning-loop.state"_s);
    state->addWidget(stateText, 1);
    lines->addLayout(state);
    if (const std::optional<QString> phase = phaseLine(loop)) {
        QLabel *label = LoopLines::text(*phase, TextStyle::caption(), &Skin::dim);
        label->setObjectName(u"learning-loop.phase"_s);
        lines->addWidget(label);
    }

    if (const std::optional<QStringList> parts = system2Line(loop)) {
        auto *row = new QWidget;
        row->setObjectName(u"learning-loop.system2"_s);
        row->setAccessibleName(parts->join(u' '));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins({});
        layout->setSpacing(6);
        layout->addWidget(
            LoopLines::text(parts->at(0), TextStyle::semibold(TextStyle::caption()), &Skin::dim));
        // Walks the optional parts in the order system2Line() appended them, so the two conditions
        // below must stay the same as there. With a model and a flag the model is part 1 and the
        // flag part 2; without a model the flag is part 1.
        qsizetype next = 1;
        if (loop.system2Model && !loop.system2Model->isEmpty()) {
            layout->addWidget(
                LoopLines::text(parts->at(next++), TextStyle::monospaced(TextStyle::caption()), &Skin::dim));
        }
        if (loop.system2Active) {
            const QFont font = TextStyle::weighted(TextStyle::caption(), QFont::Medium);
            layout->addWidget(*loop.system2Active ? LoopLines::text(parts->at(next), font, &Skin::accent)
                                                  : LoopLines::text(parts->at(next), font, &Skin::faint));
        }
        // Wrapping is turned off to keep the label, model and flag each on one line; the stretch
        // after them takes the spare width.
        for (QLabel *label : row->findChildren<QLabel *>())
            label->setWordWrap(false);
        layout->addStretch(1);
        lines->addWidget(row);
    }

    if (loop.impact) {
        lines->addWidget(
            new RuxConnectionLine(loop.impact->connection, loop.impact->live, loop.impact->note, false));
        if (const std::optional<QString> decisions = decisionsLine(*loop.impact)) {
            QLabel *label = LoopLines::text(*decisions, TextStyle::caption(), &Skin::dim);
            label->setObjectName(u"learning-loop.decisions"_s);
            lines->addWidget(label);
        }
    }
    lines->addWidget(Divider::make());

    auto *score = new LoopMetric(LoopText::score(loop.bestScore), bestScoreLabel(), Ink::green());
    score->setObjectName(u"learning-loop.best-score"_s);
    // Absent rounds read as unknown, which keeps them apart from a real count of 0.
    auto *rounds = new LoopMetric(loop.rounds ? QString::number(*loop.rounds) : LoopText::unknown(),
        roundsLabel(), Skins::current().text);
    rounds->setObjectName(u"learning-loop.rounds"_s);
    auto *figures = new SideOrStack(score, rounds, {20, 0, 12, Qt::AlignVCenter, true});
    figures->setObjectName(u"learning-loop.figures"_s);
    lines->addWidget(figures);

    if (loop.meter)
        lines->addWidget(new RuxMeterLine(loop.meter, std::nullopt, false));
    QLabel *date = LoopLines::text(LoopText::date(loop.updatedAt), TextStyle::caption(), &Skin::dim);
    date->setObjectName(u"learning-loop.date"_s);
    lines->addWidget(date);
    return button;
}

void LoopRow::open()
{
    // Outside a page stack there is nowhere to push the page, so the click does nothing.
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    // The name is read from the record at the time of the click; the page gets only this name, not
    // the record.
    stack->push(
        new LearningLoopDetail(m_loop.name), m_loop.name, u"learning-loop"_s, PageStack::Bar::BackOnly);
}

QString LoopRow::title(const LearningLoop &loop)
{
    if (loop.title && !loop.title->isEmpty())
        return *loop.title;
    return loop.name;
}

std::optional<QString> LoopRow::activity(const LearningLoop &loop)
{
    if (!loop.activity || loop.activity->isEmpty())
        return std::nullopt;
    return LoopText::autoDirection(*loop.activity);
}

QString LoopRow::stateIcon(const LearningLoop &loop)
{
    return loop.monitoring() ? u"eye"_s : u"arrow.triangle.2.circlepath"_s;
}

std::optional<QString> LoopRow::phaseLine(const LearningLoop &loop)
{
    const QString phase = LoopText::state(loop.phase);
    // Compared as phrases: two words that read alike give no second line.
    if (phase == LoopText::state(loop.status))
        return std::nullopt;
    return phase;
}

std::optional<QStringList> LoopRow::system2Line(const LearningLoop &loop)
{
    using namespace loop_row;
    const bool model = loop.system2Model && !loop.system2Model->isEmpty();
    // A flag that is present but false still gives a line, ending in the resting phrase; only an
    // absent flag counts as missing.
    if (!model && !loop.system2Active)
        return std::nullopt;
    QStringList parts {LoopText::system2()};
    if (model)
        parts << ltrIsolate + *loop.system2Model + popIsolate;
    if (loop.system2Active)
        parts << (*loop.system2Active ? LoopText::improving() : LoopText::resting());
    return parts;
}

std::optional<QString> LoopRow::decisionsLine(const RuxImpactBrief &impact)
{
    // An unknown live state is treated as not live.
    if (!impact.live.value_or(false))
        return std::nullopt;
    const qint64 calls = impact.connection ? impact.connection->calls7d.value_or(0) : 0;
    // The larger of the two counts is shown, never their sum, and an absent one counts 0: 12 in
    // last7d and 1500 in calls7d give 1500.
    const qint64 decisions = std::max(impact.last7d.value_or(0), calls);
    const qint64 on = impact.automationsOn.value_or(0);
    // The decisions are passed twice, as the number that picks the plural form and as the text
    // with the locale's digit grouping. The Hebrew singular spells the number out and has no
    // placeholder; the Russian one keeps it, since 21 takes the same form as 1. The Russian
    // automations phrase puts its number after a colon, so one form fits every count.
    return Plural::text(decisions, DeviceRegion::locale().toString(decisions),
               {.one = u"החלטה אחת ב-7 ימים"_s, .other = u"%1 החלטות ב-7 ימים"_s},
               {.one = u"%1 decision in 7 days"_s, .other = u"%1 decisions in 7 days"_s},
               {.one = u"%1 решение за 7 дней"_s,
                   .few = u"%1 решения за 7 дней"_s,
                   .many = u"%1 решений за 7 дней"_s})
        + u" · "_s
        + Plural::text(on, {.one = u"אוטומציה אחת פעילה"_s, .other = u"%1 אוטומציות פעילות"_s},
            {.one = u"%1 automation on"_s, .other = u"%1 automations on"_s},
            {.other = u"автоматизаций включено: %1"_s});
}

QString LoopRow::bestScoreLabel()
{
    // The texts go in the order Hebrew, English, Russian.
    return L::t(u"הציון הטוב ביותר"_s, u"Best score"_s, u"Лучший результат"_s);
}

QString LoopRow::roundsLabel()
{
    return L::t(u"סבבים"_s, u"Rounds"_s, u"Раунды"_s);
}
