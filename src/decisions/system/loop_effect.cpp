/*
 * Builds the cards for a system's measured effect, its log of recent decisions and its four
 * working stages, and defines the number and day formats that LearningLoopDetail declares.
 * effect() feeds the metrics through those formats into tiles, then adds a chart and a
 * last-decision line when there is data for them. effectLog() hands a shared copy of the log to a
 * row list that builds each row with logRow(). stages() depends on the loop record alone. Absent
 * figures turn into the common "unknown" text inside the formats, so the card builders need no
 * checks of their own for them.
 */
#include "decisions/system/loop_effect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/bidi.h"
#include "core/device_region.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/numbers.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/system/learning_loop_detail.h"
#include "decisions/system/loop_rows.h"
#include "decisions/system/loop_tiles.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/loop_metric.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace loop_effect {

// Zero is a real count and prints as 0; only an absent value becomes the unknown text.
QString regionCount(std::optional<qint64> value)
{
    return value ? Numbers::regionInteger(*value, DeviceRegion::locale()) : LoopText::unknown();
}

// A symbol before a text, both in one tone.
QWidget *effectMarked(
    const QString &symbol, const QString &text, const QFont &font, std::function<Tone()> tone)
{
    // The symbol and the label receive the same tone function, so they can't drift apart in
    // colour. The symbol is sized from the font's resolved pixel size to match the text, and the
    // row is named by the text alone, since the symbol only repeats its meaning.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    layout->setSpacing(4);
    layout->addWidget(new SymbolView(symbol, QFontInfo(font).pixelSize(), tone), 0, Qt::AlignVCenter);
    QLabel *label = LoopLines::text(text, font, nullptr);
    Tint::text(label, tone);
    label->setWordWrap(false);
    layout->addWidget(label);
    row->setAccessibleName(text);
    return row;
}

// The number on a round badge in the skin's raised colour.
class StageBadge : public QWidget
{
public:
    // The side is fixed here, so the layout can't stretch the circle into an oval; both the
    // ellipse and the centred number are drawn from rect().
    StageBadge(const QString &number, int side)
        : m_number(number)
    {
        setFixedSize(side, side);
        setFont(TextStyle::semibold(TextStyle::monospaced(TextStyle::subheadline())));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Colours are read from the current skin on each paint and not stored, so a repaint after
        // a skin change picks up the new ones.
        painter.setBrush(Skins::current().raised.resolve());
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(Skins::current().accent.resolve());
        painter.drawText(rect(), Qt::AlignCenter, m_number);
    }

private:
    QString m_number;
};

// One decision of the log: the choice, its verdict if it was checked and the time it took on the
// first line, then the caller if known, then the date. The texts are gathered in spoken in the
// same order to form the row's accessible name.
QWidget *logRow(const RuxImpact::Entry &entry)
{
    auto *row = new QWidget;
    row->setObjectName(u"learning-loop.log-row"_s);
    auto *lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 4, 0, 4);
    lines->setSpacing(5);
    QStringList spoken;
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    // An entry without a choice still gets a row, with "?" in its place. The isolate keeps the
    // choice left to right inside a Hebrew line.
    const QString choice = Bidi::isolated(entry.choice.value_or(u"?"_s), false);
    QLabel *choiceLabel = LoopLines::text(
        choice, TextStyle::semibold(TextStyle::monospaced(TextStyle::subheadline())), &Skin::accent);
    choiceLabel->setWordWrap(false);
    choiceLabel->setObjectName(u"learning-loop.log-choice"_s);
    first->addWidget(choiceLabel);
    spoken << choice;
    // An unchecked entry yields no value, so it shows neither mark; only a checked one gets a word
    // and a symbol.
    if (const std::optional<bool> right = LoopEffect::right(entry)) {
        const QString word
            = *right ? L::t(u"נכון"_s, u"Right"_s, u"Верно"_s) : L::t(u"שגוי"_s, u"Wrong"_s, u"Ошибка"_s);
        // The verdict is captured by value because the tone function outlives the optional it is
        // read from.
        QWidget *mark = effectMarked(*right ? u"checkmark.circle.fill"_s : u"xmark.circle.fill"_s, word,
            TextStyle::semibold(TextStyle::caption()),
            [r = *right] { return r ? Ink::green() : Ink::red(); });
        mark->setObjectName(*right ? u"learning-loop.log-right"_s : u"learning-loop.log-wrong"_s);
        first->addWidget(mark);
        spoken << word;
    }
    // Takes up the free width, so the time stands at the far end of the line whether or not there
    // is a verdict mark.
    first->addStretch(1);
    const QString took = LearningLoopDetail::seconds(entry.latencyS);
    QLabel *time = LoopLines::text(took, TextStyle::caption(), &Skin::dim);
    time->setWordWrap(false);
    time->setObjectName(u"learning-loop.log-time"_s);
    first->addWidget(time);
    spoken << took;
    lines->addLayout(first);
    if (entry.caller && !entry.caller->isEmpty()) {
        auto *caller = new ClampedText(TextStyle::caption(), &Skin::text, 3);
        caller->setShrinkLimit(1.0);
        caller->setObjectName(u"learning-loop.log-caller"_s);
        caller->setText(LoopText::autoDirection(*entry.caller));
        lines->addWidget(caller);
        spoken << caller->text();
    }
    const QString at = LoopText::date(entry.at);
    lines->addWidget(LoopLines::text(at, TextStyle::caption2(), &Skin::dim));
    spoken << at;
    row->setAccessibleName(spoken.join(u", "_s));
    return row;
}

} // namespace loop_effect

// ---- formats

QString LearningLoopDetail::seconds(std::optional<double> value)
{
    // NaN and infinity count as absent. The test must come first, because NaN fails the comparison
    // below and would go on to the number formatting.
    if (!value || !std::isfinite(*value))
        return LoopText::unknown();
    // Tested on the raw value before any rounding, so 0.97 reads "<1 s" and not "1 s".
    if (*value < 1)
        return L::t(u"פחות משנייה"_s, u"<1 s"_s, u"<1 с"_s);
    const QLocale region = DeviceRegion::locale();
    // One digit, dropped when it rounds to 0: 2.0 is "2", 1.25 is "1.2" (ties to even).
    const std::optional<QString> one = Numbers::usFixed(*value, 1);
    // The US form serves only to decide whether the fraction digit is worth showing; the region's
    // own format may use another decimal sign, so it can't be tested for ".0". For 1.96 it is
    // "2.0", so the region format gets 0 digits and gives 2; for 2.34 it is "2.3", so the digit
    // stays.
    const bool whole = one && one->endsWith(u".0"_s);
    const std::optional<QString> text = Numbers::regionFixed(*value, whole ? 0 : 1, region);
    return text.value_or(LoopText::unknown()) + L::t(u" שנ׳"_s, u" s"_s, u" с"_s);
}

QString LearningLoopDetail::dollars(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return LoopText::unknown();
    const std::optional<QString> digits = Numbers::usSignificant(*value, 2);
    if (!digits)
        return LoopText::unknown();
    QString plain = *digits;
    plain.remove(u',');
    // The decimals are counted from the rounded text and passed on, because the currency format
    // would otherwise use the currency's usual number of digits. "0.012" has its point at index 1
    // and a length of 5, so 5 - 1 - 1 = 3 decimals; with the usual two it would shrink to 0.01. A
    // text without a point gives 0.
    const qsizetype point = plain.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(plain.size() - point - 1);
    // Isolated: the sign stays before the digits inside a right-to-left line.
    return Bidi::isolated(DeviceRegion::locale().toCurrencyString(plain.toDouble(), u"$"_s, decimals), false);
}

QString LearningLoopDetail::accuracyLabel(const std::optional<RuxImpact::Metrics> &metrics)
{
    // A count of 0 is treated like an absent one, so the label never shows "(0/0)". If only the
    // number of right ones is absent it counts as 0, as in "(0/40)".
    if (metrics && metrics->verified && *metrics->verified > 0) {
        const QLocale region = DeviceRegion::locale();
        // The closing bracket is part of the counts; the opening one belongs to the translated
        // texts below.
        const QString counts = Numbers::regionInteger(metrics->verifiedRight.value_or(0), region) + u"/"_s
            + Numbers::regionInteger(*metrics->verified, region) + u")"_s;
        return L::t(u"דיוק שנבדק ("_s, u"Checked accuracy ("_s, u"Проверенная точность ("_s) + counts;
    }
    return L::t(u"דיוק שנבדק"_s, u"Checked accuracy"_s, u"Проверенная точность"_s);
}

QString LearningLoopDetail::gain(const std::optional<RuxImpact::Metrics> &metrics)
{
    if (!metrics || !metrics->baselineHoldout || !metrics->bestHoldout)
        return LoopText::unknown();
    // The holdout is a fraction, so it is scaled before formatting: 0.62 becomes 62.0 and prints
    // as "62.0%". The isolate around the whole text keeps the baseline before the arrow in a
    // right-to-left line.
    const std::optional<QString> baseline = LoopText::percent(*metrics->baselineHoldout * 100, 1);
    return Bidi::isolated(
        baseline.value_or(LoopText::unknown()) + u" → "_s + LoopText::score(metrics->bestHoldout), false);
}

QString LearningLoopDetail::shortDay(const QString &day)
{
    // The pieces stay text, which is why "03" keeps its leading zero. For "2025-03-09" they are
    // 2025, 03 and 09; the first goes unused, and the third and second form the result.
    const QStringList pieces = day.split(u'-', Qt::SkipEmptyParts);
    if (pieces.size() == 3)
        return pieces.at(2) + u'/' + pieces.at(1);
    return day;
}

namespace LoopEffect {

// One day above zero is enough; an empty list or a list of zeros gives no chart. A true result
// also guarantees that metrics and perDay are present, which effect() relies on when it
// dereferences both.
bool hasChart(const std::optional<RuxImpact::Metrics> &metrics)
{
    if (!metrics || !metrics->perDay)
        return false;
    return std::any_of(metrics->perDay->cbegin(), metrics->perDay->cend(),
        [](const RuxImpact::Day &day) { return day.decisions > 0; });
}

BarChart::Data perDay(const QList<RuxImpact::Day> &days)
{
    BarChart::Data data;
    // The tone is a function, so the chart can ask for the accent of the current skin when it
    // needs it. Labels and values are appended in pairs in the loop below and must stay equal in
    // number. Days without decisions are kept as zeros, so they still have their place on the
    // axis.
    BarChart::Series decisions {u"Decisions"_s, [] { return Skins::current().accent; }, {}};
    for (const RuxImpact::Day &day : days) {
        data.labels << LearningLoopDetail::shortDay(day.day);
        decisions.values << double(day.decisions);
    }
    data.stacks = {decisions};
    // Decisions are whole numbers, hence a least step of 1.
    data.minStep = 1;
    data.height = 150;
    data.spoken = L::t(u"החלטות ביום"_s, u"Decisions per day"_s, u"Решения по дням"_s);
    return data;
}

// Judged by the separate qualityGain figure, not by the two holdout scores that gain() prints.
// Zero, a loss and an absent figure all leave the tile in the normal text tone.
bool gainIsGreen(const std::optional<RuxImpact::Metrics> &metrics)
{
    return metrics && metrics->qualityGain && *metrics->qualityGain > 0;
}

// Three results: none while there is no outcome, true for exactly "right", and false for every
// other outcome text.
std::optional<bool> right(const RuxImpact::Entry &entry)
{
    if (!entry.outcome)
        return std::nullopt;
    return *entry.outcome == u"right"_s;
}

// An empty model name is treated like an absent one, so the separator always has something after
// it. A model name is isolated as left-to-right text; the translated fallback follows the line's
// own direction.
QString system2Title(const LearningLoop &loop)
{
    const bool named = loop.system2Model && !loop.system2Model->isEmpty();
    return LoopText::system2() + u" · "_s
        + (named ? Bidi::isolated(*loop.system2Model, false)
                 : L::t(u"מוח חושב"_s, u"Thinking brain"_s, u"Думающий мозг"_s));
}

// An absent flag differs from false here: absent gives no line at all, while false says that it is
// resting.
std::optional<QString> system2Line(const LearningLoop &loop)
{
    if (!loop.system2Active)
        return std::nullopt;
    if (*loop.system2Active)
        return LoopText::improving();
    return L::t(u"מערכת 2 נחה"_s, u"System 2 is resting"_s, u"Система 2 отдыхает"_s);
}

QWidget *effect(const RuxImpact &impact)
{
    using namespace loop_effect;
    auto *card = new Card;
    card->setObjectName(u"learning-loop.effect"_s);
    QVBoxLayout *lines = card->content();
    lines->addWidget(LoopLines::text(L::t(u"ההשפעה במספרים"_s, u"Measured effect"_s, u"Эффект в цифрах"_s),
        TextStyle::headline(), &Skin::text));
    lines->addWidget(LoopLines::text(
        L::t(u"נמדד מההחלטות האמיתיות שהמערכת נתנה לתהליכים, בלי בדיקות QA ובנצ'מרק."_s,
            u"Measured from the real decisions the system gave to processes, without QA and benchmark runs."_s,
            u"Измерено по реальным решениям системы для процессов, без QA и бенчмарков."_s),
        TextStyle::caption(), &Skin::dim));
    const std::optional<RuxImpact::Metrics> &m = impact.metrics;
    // Stands in when there are no metrics, so the tiles below can read their fields without a
    // check and the grid keeps all its tiles. It has to live as long as f, which refers to it.
    // accuracyLabel() and gain() take the optional itself and handle its absence on their own.
    const RuxImpact::Metrics none;
    const RuxImpact::Metrics &f = m ? *m : none;
    lines->addWidget(LoopTiles::grid(
        {
            new LoopMetric(regionCount(f.liveDecisions),
                L::t(u"החלטות חיות"_s, u"Live decisions"_s, u"Живые решения"_s), Skins::current().accent),
            new LoopMetric(regionCount(f.last24h),
                L::t(u"ב-24 השעות האחרונות"_s, u"Last 24 hours"_s, u"За 24 часа"_s), Skins::current().text),
            new LoopMetric(regionCount(f.last7d),
                L::t(u"ב-7 הימים האחרונים"_s, u"Last 7 days"_s, u"За 7 дней"_s), Skins::current().text),
            new LoopMetric(LearningLoopDetail::seconds(f.latencyMedianS),
                L::t(
                    u"מהירות החלטה (חציון)"_s, u"Decision speed (median)"_s, u"Скорость решения (медиана)"_s),
                Ink::green()),
            new LoopMetric(LearningLoopDetail::seconds(f.latencyP90S),
                L::t(u"90% מההחלטות תוך"_s, u"90% of decisions within"_s, u"90% решений за"_s),
                Skins::current().text),
            new LoopMetric(LearningLoopDetail::dollars(f.costPerDecisionUsd),
                L::t(u"עלות להחלטה"_s, u"Cost per decision"_s, u"Цена решения"_s), Skins::current().text),
            new LoopMetric(
                LoopText::score(f.verifiedAccuracy), LearningLoopDetail::accuracyLabel(m), Ink::green()),
            new LoopMetric(LearningLoopDetail::gain(m),
                L::t(u"שיפור איכות (בסיס ← הטובה)"_s, u"Quality gain (baseline → best)"_s,
                    u"Рост качества (база → лучшая)"_s),
                gainIsGreen(m) ? Ink::green() : Skins::current().text),
        },
        140, u"learning-loop.effect-tiles"_s));
    // The chart and its header come or go together; the header reuses the chart's spoken text, so
    // the visible and the spoken title stay the same.
    if (hasChart(m)) {
        lines->addSpacing(4);
        const BarChart::Data data = perDay(*m->perDay);
        QLabel *header = LoopLines::text(data.spoken, TextStyle::semibold(TextStyle::caption()), &Skin::dim);
        header->setObjectName(u"learning-loop.effect-chart-header"_s);
        lines->addWidget(header);
        auto *chart = new BarChart;
        chart->setObjectName(u"learning-loop.effect-chart"_s);
        chart->setData(data);
        lines->addWidget(chart);
    }
    // Left out entirely when there is no time, unlike the tiles, which stay and show the unknown
    // text.
    if (m && m->lastLiveAt) {
        QLabel *last = LoopLines::text(
            L::t(u"החלטה חיה אחרונה: "_s, u"Last live decision: "_s, u"Последнее живое решение: "_s)
                + Bidi::isolated(LoopText::date(m->lastLiveAt), false),
            TextStyle::caption(), &Skin::dim);
        last->setObjectName(u"learning-loop.last-live"_s);
        lines->addWidget(last);
    }
    return card;
}

QWidget *effectLog(const RuxImpact &impact)
{
    using namespace loop_effect;
    auto *card = new Card;
    card->setObjectName(u"learning-loop.effect-log"_s);
    QVBoxLayout *lines = card->content();
    lines->addWidget(LoopLines::text(
        L::t(u"יומן ההשפעה"_s, u"Effect log"_s, u"Журнал влияния"_s), TextStyle::headline(), &Skin::text));
    lines->addWidget(LoopLines::text(
        L::t(u"ההחלטות האחרונות: מי ביקש, מה Rux החליט, כמה זמן זה לקח, והאם זה נבדק כנכון."_s,
            u"Latest decisions: who asked, what Rux decided, how long it took, and whether it was checked right."_s,
            u"Последние решения: кто спросил, что решил Rux, сколько заняло и проверено ли."_s),
        TextStyle::caption(), &Skin::dim));
    // An empty log ends the card here with one sentence, so no row list is created for it.
    if (impact.log.isEmpty()) {
        QLabel *empty = LoopLines::text(
            L::t(u"עדיין אין החלטות חיות."_s, u"No live decisions yet."_s, u"Живых решений пока нет."_s),
            TextStyle::subheadline(), &Skin::dim);
        empty->setObjectName(u"learning-loop.log-empty"_s);
        lines->addWidget(empty);
        return card;
    }
    // The row functions may run after this call has returned, so they share ownership of a copy of
    // the log rather than refer to impact.
    auto held = std::make_shared<const QList<RuxImpact::Entry>>(impact.log);
    // Position serves as both the key and the hash source: entries that look alike stay separate
    // rows, and a row's key says nothing about its content.
    auto *rows = new LoopRows(
        int(held->size()), [](int row) { return QString::number(row); },
        [held](int row) { return logRow(held->at(row)); }, [](int row) { return qHash(row); });
    rows->setObjectName(u"learning-loop.log-rows"_s);
    lines->addWidget(rows);
    return card;
}

// The badge and the text column are aligned at the top, so the number stays beside the title when
// the detail wraps over several lines. The number is also part of the object name, so it should be
// unique within a card.
QWidget *stage(const QString &number, const QString &title, const QString &detail, int badge)
{
    auto *row = new QWidget;
    row->setObjectName(u"learning-loop.stage."_s + number);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    layout->setSpacing(12);
    layout->addWidget(new loop_effect::StageBadge(number, badge), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(LoopLines::text(title, TextStyle::semibold(TextStyle::subheadline()), &Skin::text));
    column->addWidget(LoopLines::text(detail, TextStyle::caption(), &Skin::dim));
    layout->addLayout(column, 1);
    row->setAccessibleName(title + u", "_s + detail);
    return row;
}

// The four stages are fixed; of the loop record, only the System 2 model and its active flag
// change what is shown.
QWidget *stages(const LearningLoop &loop, int badge)
{
    auto *card = new Card;
    card->setObjectName(u"learning-loop.stages"_s);
    QVBoxLayout *lines = card->content();
    lines->addWidget(
        LoopLines::text(L::t(u"איך המערכת עובדת"_s, u"How the system works"_s, u"Как работает система"_s),
            TextStyle::headline(), &Skin::text));
    lines->addWidget(stage(u"1"_s, L::t(u"מערכת 1"_s, u"System 1"_s, u"Система 1"_s) + u" · RUX"_s,
        L::t(u"מבצע ואוסף ראיות"_s, u"Execute and collect evidence"_s, u"Выполнение и сбор данных"_s),
        badge));
    lines->addWidget(stage(u"2"_s, system2Title(loop),
        L::t(u"בוחן ומציע הוראות טובות יותר"_s, u"Review and revise instructions"_s,
            u"Проверка и улучшение инструкций"_s),
        badge));
    lines->addWidget(stage(u"3"_s, L::t(u"מדידה"_s, u"Evaluate"_s, u"Оценка"_s),
        L::t(u"בודק תוצאות והכללה"_s, u"Measure outcomes and holdout"_s,
            u"Измерение результатов и контрольной выборки"_s),
        badge));
    lines->addWidget(stage(u"4"_s, L::t(u"שיפור"_s, u"Improve"_s, u"Улучшение"_s),
        L::t(u"שומר את הגרסה שהוכיחה שיפור"_s, u"Keep the version that proves a gain"_s,
            u"Сохранение версии с доказанным улучшением"_s),
        badge));
    // system2Line() returns a text only when the flag is present, so the flag can be dereferenced
    // inside this block. It is copied into active because the tone function may run after loop is
    // gone.
    if (const std::optional<QString> line = system2Line(loop)) {
        const bool active = *loop.system2Active;
        QWidget *mark = loop_effect::effectMarked(u"brain"_s, *line,
            TextStyle::weighted(TextStyle::caption(), QFont::Medium),
            [active] { return active ? Skins::current().accent : Skins::current().dim; });
        mark->setObjectName(u"learning-loop.system2-line"_s);
        lines->addWidget(mark);
    }
    return card;
}

} // namespace LoopEffect
