/*
 * Builds a learning loop's status as one column of widgets, read once from the record passed in.
 * Nothing here keeps state, so a changed record needs a new card. The small text helpers decide by
 * their optional result whether a line exists, and card() leaves the line out or puts a substitute
 * in its place. The patience text and the bar's filling test the same conditions, and this lets
 * card() divide by the patience once it has the text.
 */
#include "decisions/system/loop_status_card.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "core/lang.h"
#include "core/loop_text.h"
#include "core/plural.h"
#include "core/rux_kind.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/system/loop_history.h"
#include "decisions/system/loop_tiles.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/loop_metric.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/thin_bar.h"
#include "kit/tint.h"
#include "kit/written_text.h"

using namespace Qt::StringLiterals;

namespace LoopStatus {

std::optional<QString> phaseLine(const LearningLoop &loop)
{
    // The two phrases are compared, not the words: "improving" and "evaluating" may read alike.
    const QString phase = LoopText::state(loop.phase);
    // An equal phrase would only repeat the state row, which card() places right above this line.
    if (phase == LoopText::state(loop.status))
        return std::nullopt;
    return phase;
}

std::optional<QString> patienceText(const LearningLoop &loop)
{
    // A patience of 0 or less is treated like a missing one, because card() divides by this number
    // as soon as a text is returned.
    if (!loop.staleRounds || !loop.patience || *loop.patience < 1)
        return std::nullopt;
    // The rounds' word agrees with the patience, the number it follows.
    const QString stale = QString::number(*loop.staleRounds);
    // The stale count is joined in beforehand and %1 is left for the patience, so 2 stale rounds
    // with a patience of 5 read "2 of 5 rounds without improvement". The Hebrew singular spells
    // out its number and has no %1. Two Russian forms are enough, since the genitive plural after
    // "из" serves 2 as well as 5.
    return Plural::text(*loop.patience,
        {.one = stale + u" מתוך סבב אחד ללא שיפור"_s, .other = stale + u" מתוך %1 סבבים ללא שיפור"_s},
        {.one = stale + u" of %1 round without improvement"_s,
            .other = stale + u" of %1 rounds without improvement"_s},
        {.one = stale + u" из %1 раунда без улучшений"_s,
            .other = stale + u" из %1 раундов без улучшений"_s});
}

QString notMeasured()
{
    return L::t(u"התקדמות ללא שיפור: טרם נמדדה"_s, u"No-gain progress: not measured"_s,
        u"Раунды без улучшений: нет данных"_s);
}

qint64 patienceFilled(const LearningLoop &loop)
{
    if (!loop.staleRounds || !loop.patience || *loop.patience < 1)
        return 0;
    // With 7 stale rounds and a patience of 5 this gives 5, and a negative count gives 0.
    // std::clamp needs its lower bound not above the upper, which the test for a patience of at
    // least 1 ensures.
    return std::clamp<qint64>(*loop.staleRounds, 0, *loop.patience);
}

QWidget *card(const LearningLoop &loop)
{
    auto *card = new Card;
    card->setObjectName(u"learning-loop.status-card"_s);
    QVBoxLayout *lines = card->content();
    const bool watched = loop.monitoring();
    // Captures by value, because the widgets that receive the tone outlive this call. The skin is
    // looked up at each call of the lambda, not when it is made.
    auto stateTone = [watched] { return watched ? Ink::green() : Skins::current().accent; };

    auto *state = new QWidget;
    state->setObjectName(u"learning-loop.status"_s);
    auto *stateRow = new QHBoxLayout(state);
    stateRow->setContentsMargins({});
    stateRow->setSpacing(8);
    const QFont title = TextStyle::semibold(TextStyle::title2());
    // QFontInfo gives the pixel size in use even when the font was set in points, where
    // QFont::pixelSize() would return -1.
    stateRow->addWidget(new SymbolView(watched ? u"eye.fill"_s : u"arrow.triangle.2.circlepath"_s,
                            QFontInfo(title).pixelSize(), stateTone),
        0, Qt::AlignVCenter);
    const QString stateText = LoopText::state(loop.status);
    QLabel *stateLabel = LoopLines::text(stateText, title, nullptr);
    Tint::text(stateLabel, stateTone);
    stateRow->addWidget(stateLabel, 1);
    state->setAccessibleName(stateText);
    lines->addWidget(state);

    if (const std::optional<QString> phase = phaseLine(loop)) {
        QLabel *label = LoopLines::text(*phase, TextStyle::headline(), &Skin::text);
        label->setObjectName(u"learning-loop.phase"_s);
        lines->addWidget(label);
    }
    // An empty text counts as absent, so it leaves no blank line in the column; the reason below
    // follows the same rule.
    if (loop.activity && !loop.activity->isEmpty()) {
        QLabel *label
            = LoopLines::text(LoopText::autoDirection(*loop.activity), TextStyle::subheadline(), &Skin::text);
        label->setObjectName(u"learning-loop.activity"_s);
        lines->addWidget(label);
    }
    if (loop.reason && !loop.reason->isEmpty()) {
        QLabel *label
            = LoopLines::text(LoopText::autoDirection(*loop.reason), TextStyle::subheadline(), &Skin::dim);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setObjectName(u"learning-loop.reason"_s);
        lines->addWidget(label);
    }
    if (const std::optional<QString> patience = patienceText(loop)) {
        auto *block = new QWidget;
        block->setObjectName(u"learning-loop.patience"_s);
        block->setAccessibleName(*patience);
        auto *column = new QVBoxLayout(block);
        column->setContentsMargins({});
        column->setSpacing(8);
        column->addWidget(LoopLines::text(
            *patience, TextStyle::weighted(TextStyle::subheadline(), QFont::Medium), &Skin::text));
        auto *bar = new ThinBar(stateTone);
        bar->setObjectName(u"learning-loop.patience-bar"_s);
        bar->setFixedHeight(6);
        // The divisor is at least 1 here, since patienceText() gave a text. Three stale rounds of
        // 4 fill 0.75; 7 of 5 fill the whole bar while the text still says 7.
        bar->setFraction(double(patienceFilled(loop)) / double(*loop.patience));
        column->addWidget(bar);
        lines->addWidget(block);
    } else {
        // Without both counts there is no bar at all: an empty one would look like zero stale
        // rounds.
        QLabel *label = LoopLines::text(notMeasured(), TextStyle::subheadline(), &Skin::dim);
        label->setObjectName(u"learning-loop.patience-unmeasured"_s);
        lines->addWidget(label);
    }
    lines->addSpacing(8);
    lines->addWidget(LoopTiles::grid(
        {
            new LoopMetric(LoopHistory::label(loop.currentVersion),
                L::t(u"גרסה נוכחית"_s, u"Current version"_s, u"Текущая версия"_s), Skins::current().text),
            new LoopMetric(LoopHistory::label(loop.bestVersion),
                L::t(u"הגרסה הטובה ביותר"_s, u"Best version"_s, u"Лучшая версия"_s), Ink::green()),
            new LoopMetric(LoopHistory::count(loop.totalDecisions),
                L::t(u"החלטות"_s, u"Decisions"_s, u"Решения"_s), Skins::current().text),
            new LoopMetric(RuxKind::dollars(loop.totalCostUsd),
                L::t(u"עלות מצטברת"_s, u"Total cost"_s, u"Общие затраты"_s), Skins::current().text),
        },
        140, u"learning-loop.figures"_s));
    lines->addWidget(LoopLines::text(LoopText::date(loop.updatedAt), TextStyle::caption(), &Skin::dim));
    return card;
}

} // namespace LoopStatus
