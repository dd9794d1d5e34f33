/*
 * Builds three cards out of records that come from the service and only displays them: there are
 * no buttons and no setters, so changed data needs a new card. Each constructor lays out its
 * widgets in one pass, while the wording, figures and colours come from static functions that need
 * no widget. Free text from the service passes through LoopText::autoDirection, and dates and code
 * paths through Bidi::isolated, because their direction can differ from the interface's. An absent
 * text drops its whole row, but the savings tiles keep their places even when a window is missing.
 */
#include "decisions/system/rux_system_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/rux_kind.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/system/loop_tiles.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/loop_metric.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"

using namespace Qt::StringLiterals;

namespace rux_system_cards {

// Treats an absent text and an empty one alike. Callers dereference the optional only after this
// has returned true.
bool written(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// The card as the one child of its holder, so the holder carries the card's name.
Card *framed(QWidget *holder, const QString &id)
{
    holder->setObjectName(id);
    auto *frame = new QVBoxLayout(holder);
    frame->setContentsMargins({});
    // Created without a parent: addWidget below reparents it to the holder, which then owns and
    // deletes it.
    auto *card = new Card;
    frame->addWidget(card);
    return card;
}

} // namespace rux_system_cards

// ---- about

RuxAboutCard::RuxAboutCard(const RuxSystemAbout &about, QWidget *parent)
    : QWidget(parent)
{
    using namespace rux_system_cards;
    Card *card = framed(this, u"learning-loop.about"_s);
    QVBoxLayout *lines = card->content();
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    // The stretch of 1 gives the heading all spare width, which pushes the pill to the trailing
    // edge.
    heading->addWidget(LoopLines::text(L::t(u"איך היא עובדת"_s, u"How it works"_s, u"Как она работает"_s),
                           TextStyle::headline(), &Skin::text),
        1);
    if (about.kindLabel) {
        auto *pill = new Pill(*about.kindLabel, pillTone(about.kind));
        pill->setObjectName(u"learning-loop.about.kind"_s);
        heading->addWidget(pill, 0, Qt::AlignVCenter);
    }
    lines->addLayout(heading);
    if (written(about.how)) {
        QLabel *how
            = LoopLines::text(LoopText::autoDirection(*about.how), TextStyle::subheadline(), &Skin::text);
        how->setObjectName(u"learning-loop.about.how"_s);
        lines->addWidget(how);
    }
    if (written(about.kindDefinition))
        lines->addWidget(LoopLines::text(
            LoopText::autoDirection(*about.kindDefinition), TextStyle::caption(), &Skin::dim));
    // The symbol and the text sit in a widget of their own, not a bare layout, because only a
    // widget can carry the object name and the accessible name.
    if (written(about.value)) {
        auto *value = new QWidget;
        value->setObjectName(u"learning-loop.value"_s);
        auto *row = new QHBoxLayout(value);
        row->setContentsMargins({});
        row->setSpacing(6);
        // QFontInfo reports the pixel size really in use; QFont::pixelSize() would be -1 for a
        // font set in points. The colour is a function, so the accent is looked up when the symbol
        // asks for it and not fixed here.
        row->addWidget(
            new SymbolView(u"chart.line.uptrend.xyaxis"_s, QFontInfo(TextStyle::subheadline()).pixelSize(),
                [] { return Skins::current().accent; }),
            0, Qt::AlignTop);
        const QString text = LoopText::autoDirection(*about.value);
        row->addWidget(LoopLines::text(text, TextStyle::subheadline(), &Skin::text), 1);
        value->setAccessibleName(text);
        lines->addWidget(value);
    }
    // The divider and the heading depend on the list as well, so neither is left standing above
    // nothing.
    if (about.code && !about.code->isEmpty()) {
        lines->addWidget(Divider::make());
        lines->addWidget(LoopLines::text(L::t(u"איפה הקוד"_s, u"Where the code lives"_s, u"Где код"_s),
            TextStyle::semibold(TextStyle::caption()), &Skin::dim));
        // A path is forced left to right, or its slashes and dots could change places inside a
        // Hebrew line. The lines all share one object name, so a search by name has to expect
        // several.
        for (const QString &path : *about.code) {
            QLabel *line = LoopLines::text(
                Bidi::isolated(path, false), TextStyle::monospaced(TextStyle::caption()), &Skin::dim);
            line->setObjectName(u"learning-loop.about.code"_s);
            lines->addWidget(line);
        }
    }
    if (const std::optional<QString> installed = installedLine(about.installedAt)) {
        QLabel *line = LoopLines::text(*installed, TextStyle::caption(), &Skin::faint);
        line->setObjectName(u"learning-loop.about.installed"_s);
        lines->addWidget(line);
    }
    if (written(about.note)) {
        auto *note = new ClampedText(TextStyle::caption(), &Skin::dim, 6);
        note->setObjectName(u"learning-loop.about.note"_s);
        note->setShrinkLimit(1.0);
        note->setText(LoopText::autoDirection(*about.note));
        lines->addWidget(note);
    }
}

// An empty optional compares unequal to any string, so a missing kind ends at the accent just like
// an unknown one.
Tone RuxAboutCard::pillTone(const std::optional<QString> &kind)
{
    if (kind == u"savings"_s)
        return Ink::green();
    if (kind == u"decision"_s)
        return Skins::current().accent2;
    return Skins::current().accent;
}

std::optional<QString> RuxAboutCard::installedLine(const std::optional<QString> &installedAt)
{
    if (!installedAt)
        return std::nullopt;
    // The isolate encloses the date alone; the words before it keep the direction of the
    // interface.
    return L::t(u"הותקנה מהחנות: "_s, u"Installed from the store: "_s, u"Установлена из магазина: "_s)
        + Bidi::isolated(LoopText::date(installedAt), false);
}

// ---- savings

RuxSavingsCard::RuxSavingsCard(const RuxSavings &savings, QWidget *parent)
    : QWidget(parent)
{
    using namespace rux_system_cards;
    Card *card = framed(this, u"learning-loop.savings"_s);
    QVBoxLayout *lines = card->content();
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    // One font sizes both the leaf and the title, so the two stay matched if the style changes.
    const QFont headline = TextStyle::headline();
    header->addWidget(
        new SymbolView(u"leaf.fill"_s, QFontInfo(headline).pixelSize(), [] { return Ink::green(); }), 0,
        Qt::AlignVCenter);
    // No colour is passed here because the title is tinted green right after, like the leaf.
    QLabel *title = LoopLines::text(
        L::t(u"חיסכון בטוקנים של Opus"_s, u"Opus tokens saved"_s, u"Экономия токенов Opus"_s), headline,
        nullptr);
    Tint::text(title, Ink::green());
    header->addWidget(title, 1);
    lines->addLayout(header);
    QList<LoopMetric *> metrics;
    for (const Tile &tile : tiles(savings)) {
        // Amber is tested before green and would win if both were set; a tile with neither takes
        // the skin's text colour.
        const Tone tone = tile.amber ? Ink::amber() : tile.green ? Ink::green() : Skins::current().text;
        metrics << new LoopMetric(tile.value, tile.label, tone);
    }
    lines->addWidget(LoopTiles::grid(metrics, 120, u"learning-loop.savings.tiles"_s));
    if (const std::optional<QString> method = methodLine(savings)) {
        QLabel *line = LoopLines::text(*method, TextStyle::caption(), &Skin::dim);
        line->setObjectName(u"learning-loop.savings.method"_s);
        lines->addWidget(line);
    }
}

// Returns the same six tiles in the same order whatever is missing. An absent window is replaced
// by a default one, whose fields then go through the same formatters.
QList<RuxSavingsCard::Tile> RuxSavingsCard::tiles(const RuxSavings &savings)
{
    const RuxSavingsWindow d30 = savings.d30.value_or(RuxSavingsWindow {});
    const RuxSavingsWindow all = savings.all.value_or(RuxSavingsWindow {});
    // Strictly below zero, and only for a known net: -1.5 makes the last tile amber, while 0 or no
    // figure at all leaves it green.
    const bool below = all.netUsd && *all.netUsd < 0;
    // The initialisers follow the field order value, label, green, amber. Tiles that give no flags
    // keep both false.
    return {
        {RuxKind::tokens(d30.savedTokens),
            L::t(u"טוקנים, 30 יום"_s, u"Tokens, 30 days"_s, u"Токены, 30 дней"_s), true},
        {RuxKind::dollars(d30.savedUsd),
            L::t(u"נחסך, 30 יום"_s, u"Saved, 30 days"_s, u"Сэкономлено, 30 дней"_s), true},
        {RuxKind::tokens(all.savedTokens),
            L::t(u"טוקנים מאז המדידה"_s, u"Tokens since measured"_s, u"Токены с начала замеров"_s)},
        {RuxKind::dollars(all.savedUsd),
            L::t(u"נחסך מאז המדידה"_s, u"Saved since measured"_s, u"Сэкономлено с начала замеров"_s)},
        {RuxKind::dollars(all.ruxCostUsd), L::t(u"עלות Rux"_s, u"Rux cost"_s, u"Затраты Rux"_s)},
        {RuxKind::dollars(all.netUsd), L::t(u"נטו"_s, u"Net"_s, u"Итого"_s), !below, below},
    };
}

std::optional<QString> RuxSavingsCard::methodLine(const RuxSavings &savings)
{
    if (!rux_system_cards::written(savings.method))
        return std::nullopt;
    // The method may be written in another language than the interface, so it gets its own
    // direction apart from the translated prefix.
    return L::t(u"איך זה נספר: "_s, u"How it is counted: "_s, u"Как считается: "_s)
        + LoopText::autoDirection(*savings.method);
}

// ---- statistics

RuxStatsCard::RuxStatsCard(const QList<RuxStat> &stats, QWidget *parent)
    : QWidget(parent)
{
    using namespace rux_system_cards;
    // The name is set before the early return, so the card can be found even when it has nothing
    // to show. The frame is made here and not by framed(), which would always add a Card.
    setObjectName(u"learning-loop.stats"_s);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    if (stats.isEmpty()) {
        // An explicit hide matters: Qt leaves a child hidden this way alone when its parent is
        // shown later.
        hide();
        return;
    }
    auto *card = new Card;
    frame->addWidget(card);
    QVBoxLayout *lines = card->content();
    lines->addWidget(LoopLines::text(
        L::t(u"סטטיסטיקות"_s, u"Statistics"_s, u"Статистика"_s), TextStyle::headline(), &Skin::text));
    const QFont figures = TextStyle::semibold(TextStyle::subheadline());
    for (const RuxStat &stat : stats) {
        auto *row = new QWidget;
        row->setObjectName(u"learning-loop.stat"_s);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins({});
        layout->setSpacing(12);
        // The class name is required: inside its own initialiser a plain label would already mean
        // the new variable and not the function. The same goes for value below.
        const QString label = RuxStatsCard::label(stat);
        const QString value = RuxStatsCard::value(stat);
        layout->addWidget(LoopLines::text(label, TextStyle::subheadline(), &Skin::dim), 1, Qt::AlignBaseline);
        // Adds to the layout's own spacing of 12, so label and value are at least 20 apart.
        layout->addSpacing(8);
        QLabel *shown = LoopLines::text(value, figures, &Skin::text);
        // Trailing is the right edge in a left-to-right interface and the left edge in Hebrew.
        // With no wrapping and no stretch the value stays on one line, and the label gives way
        // instead.
        shown->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        shown->setWordWrap(false);
        layout->addWidget(shown, 0, Qt::AlignBaseline);
        // Names the row as one phrase, "label: value", so the pair can be read together.
        row->setAccessibleName(label + u": "_s + value);
        lines->addWidget(row);
    }
}

QString RuxStatsCard::label(const RuxStat &stat)
{
    return LoopText::autoDirection(stat.label);
}

QString RuxStatsCard::value(const RuxStat &stat)
{
    // Only this kind is parsed; a value of any other kind is shown as the service wrote it.
    if (stat.kind == u"date"_s)
        return Bidi::isolated(LoopText::date(stat.value), false);
    return LoopText::autoDirection(stat.value);
}
