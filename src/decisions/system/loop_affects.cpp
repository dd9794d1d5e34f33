/*
 * Builds the card that shows what a system is connected to. section() puts the connection line
 * first, then sorts the affects once through group() and adds a block for a group only when that
 * group holds something. Places and automations become lazy lists whose rows come from row(),
 * while scripts collapse into one line of titles. The table of place kinds drives both the sorting
 * and the symbol and name of a row, so a kind added there takes effect in both.
 */
#include "decisions/system/loop_affects.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/cards/rux_connection_line.h"
#include "decisions/cards/symbol_disc.h"
#include "kit/card.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/lazy_rows.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace loop_affects {

// The symbol and the three names of one place kind. Raw UTF-16 pointers let the table below be
// constexpr; row() turns them into strings with QString::fromUtf16, which relies on the literals
// ending in a null.
struct KindLook
{
    const char16_t *kind;
    const char16_t *symbol;
    const char16_t *he;
    const char16_t *en;
    const char16_t *ru;
};

constexpr KindLook placeKinds[] = {
    {u"procedure", u"list.bullet.clipboard", u"נוהל", u"Procedure", u"Процедура"},
    {u"machine", u"iphone", u"מכשיר", u"Machine", u"Устройство"},
    {u"plugin", u"puzzlepiece.extension", u"תוסף", u"Plugin", u"Плагин"},
    {u"process", u"gearshape.2", u"תהליך", u"Process", u"Процесс"},
};

// The result points into the static table, so it stays valid for the whole run and must not be
// deleted. Null means the kind is no place, which group() and row() both use as their test.
const KindLook *placeKind(const QString &kind)
{
    for (const KindLook &look : placeKinds) {
        if (kind == QStringView(look.kind))
            return &look;
    }
    return nullptr;
}

QLabel *caption(const QString &text, bool semibold, Tone Skin::*tone)
{
    const QFont font = semibold ? TextStyle::semibold(TextStyle::caption()) : TextStyle::caption();
    return LoopLines::text(text, font, tone);
}

// A loop may be connected to thousands of places: only the rows in sight are made.
QWidget *rows(const QList<RuxImpact::Affect> &affects, int badge, const QString &id)
{
    // The column keeps the row builder and calls it after this function has returned, when the
    // caller's list may be gone, so the builder holds a shared list of its own instead of the
    // reference.
    auto held = std::make_shared<const QList<RuxImpact::Affect>>(affects);
    auto *column = new LazyRows;
    column->setObjectName(id);
    column->setSpacing(8);
    column->setFirstGuess(48);
    // A row is keyed by its position, not by its id, so two affects with the same id remain two
    // rows.
    QList<LazyRows::Row> keys;
    keys.reserve(held->size());
    for (int row = 0; row < int(held->size()); ++row)
        keys.append({QString::number(row), qHash(row), {}});
    column->setRows(
        std::move(keys), [held, badge](int row) { return LoopAffects::row(held->at(row), badge); });
    return column;
}

} // namespace loop_affects

namespace LoopAffects {

// One pass, so the incoming order survives inside each group: script, machine, automation, plugin
// gives the places machine and plugin, one automation and one script.
Groups group(const QList<RuxImpact::Affect> &affects)
{
    Groups groups;
    for (const RuxImpact::Affect &affect : affects) {
        if (loop_affects::placeKind(affect.kind))
            groups.places << affect;
        else if (affect.kind == u"automation")
            groups.automations << affect;
        else if (affect.kind == u"script")
            groups.scripts << affect;
    }
    return groups;
}

QString automationsHeader(std::optional<qint64> on)
{
    // The count is the figure handed in, not a tally of the listed rows: three automations with 2
    // passed in still read "2 on".
    const QString n = QString::number(on.value_or(0));
    return L::t(u"אוטומציות שמשתמשות בה · "_s + n + u" פעילות"_s,
        u"Automations that use it · "_s + n + u" on"_s,
        u"Автоматизации, которые её используют · включено: "_s + n);
}

QString scriptsLine(const QList<RuxImpact::Affect> &scripts)
{
    QStringList titles;
    for (const RuxImpact::Affect &script : scripts) {
        // A script without a title adds nothing, so the separator never stands beside a gap: "a",
        // none, "b" becomes "a · b".
        if (script.title)
            titles << *script.title;
    }
    return Bidi::isolated(titles.join(u" · "_s), false);
}

QString connectionId(const RuxImpact &impact)
{
    // A missing connection counts as not live. The result only names a widget in section(); the
    // line itself is drawn from the connection record.
    const bool live = impact.connection && impact.connection->status == u"connected"_s;
    return live ? u"learning-loop.connected"_s : u"learning-loop.not-live"_s;
}

QString title(const RuxImpact::Affect &affect)
{
    return LoopText::autoDirection(affect.title.value_or(affect.id));
}

QWidget *row(const RuxImpact::Affect &affect, int badge)
{
    using namespace loop_affects;
    // Null for an automation, which then gets the clock symbol and an on/off line in place of the
    // kind's symbol and name.
    const KindLook *look = placeKind(affect.kind);
    const bool automation = affect.kind == u"automation";
    auto *row = new QWidget;
    row->setObjectName(u"learning-loop.affect."_s + affect.kind + u'.' + affect.id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    layout->setSpacing(12);
    // The symbol's size comes from the font's resolved pixel size, so it follows the subheadline
    // text, while badge sets the disc around it. Mouse events pass through the disc to the widgets
    // beneath.
    auto *disc = new SymbolDisc(
        look ? QString::fromUtf16(look->symbol) : u"clock.arrow.circlepath"_s,
        QFontInfo(TextStyle::subheadline()).pixelSize(), [] { return Skins::current().accent; }, badge);
    disc->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(disc, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    // Collects the row's texts in the order they are shown; joined at the end, they let a screen
    // reader read the row as one item.
    QStringList spoken;
    const QString name = title(affect);
    column->addWidget(LoopLines::text(name, TextStyle::semibold(TextStyle::subheadline()), &Skin::text));
    spoken << name;
    if (automation) {
        auto *state = new QHBoxLayout;
        state->setSpacing(8);
        // An automation whose state is absent shows as off.
        const bool on = affect.enabled.value_or(false);
        const QString word
            = on ? L::t(u"פעילה"_s, u"On"_s, u"Вкл."_s) : L::t(u"כבויה"_s, u"Off"_s, u"Выкл."_s);
        // The green is an Ink tone and no member of Skin, so an "on" label is made without a tone
        // and tinted afterwards.
        QLabel *onOff
            = LoopLines::text(word, TextStyle::semibold(TextStyle::caption()), on ? nullptr : &Skin::dim);
        onOff->setObjectName(u"learning-loop.affect.on-off"_s);
        if (on)
            Tint::text(onOff, Ink::green());
        // Keeps the word at its own width, so the rest of the line goes to the schedule or,
        // without one, to the stretch.
        onOff->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        state->addWidget(onOff);
        spoken << word;
        if (affect.schedule && !affect.schedule->isEmpty()) {
            QLabel *schedule = LoopLines::text(Bidi::isolated(*affect.schedule, false),
                TextStyle::monospaced(TextStyle::caption()), &Skin::dim);
            schedule->setObjectName(u"learning-loop.affect.schedule"_s);
            state->addWidget(schedule, 1);
            spoken << *affect.schedule;
        } else {
            state->addStretch(1);
        }
        column->addLayout(state);
        if (affect.via && !affect.via->isEmpty()) {
            // Only the joined names are isolated; the translated prefix keeps the direction of the
            // line. The names "a" and "b" give "via a, b".
            const QString via
                = L::t(u"דרך "_s, u"via "_s, u"через "_s) + Bidi::isolated(affect.via->join(u", "_s), false);
            QLabel *line = caption(via, false, &Skin::dim);
            line->setObjectName(u"learning-loop.affect.via"_s);
            column->addWidget(line);
            spoken << via;
        }
    } else if (look) {
        const QString kind
            = L::t(QString::fromUtf16(look->he), QString::fromUtf16(look->en), QString::fromUtf16(look->ru));
        column->addWidget(caption(kind, true, &Skin::dim));
        spoken << kind;
    }
    // Outside the branches above, so a place and an automation can both carry this line.
    if (affect.how && !affect.how->isEmpty()) {
        const QString how = LoopText::autoDirection(*affect.how);
        QLabel *line = caption(how, false, &Skin::dim);
        line->setObjectName(u"learning-loop.affect.how"_s);
        column->addWidget(line);
        spoken << how;
    }
    layout->addLayout(column, 1);
    row->setAccessibleName(spoken.join(u", "_s));
    return row;
}

QWidget *section(const RuxImpact &impact, int badge)
{
    using namespace loop_affects;
    auto *card = new Card;
    card->setObjectName(u"learning-loop.affects"_s);
    QVBoxLayout *lines = card->content();
    lines->addWidget(
        LoopLines::text(L::t(u"לאן היא מחוברת"_s, u"Where it is connected"_s, u"Куда она подключена"_s),
            TextStyle::headline(), &Skin::text));
    // A plain wrapper whose object name carries the connection state, so the state can be found
    // without reading the text.
    auto *connected = new QWidget;
    connected->setObjectName(connectionId(impact));
    auto *holder = new QVBoxLayout(connected);
    holder->setContentsMargins({});
    holder->addWidget(new RuxConnectionLine(impact.connection, impact.live, impact.note, true));
    lines->addWidget(connected);
    const Groups groups = group(impact.affects);
    if (!groups.places.isEmpty())
        lines->addWidget(rows(groups.places, badge, u"learning-loop.affect-places"_s));
    // Each divider is added together with its group, so an empty group leaves no stray line
    // behind.
    if (!groups.automations.isEmpty()) {
        lines->addWidget(Divider::make());
        QLabel *header = caption(automationsHeader(impact.automationsOn), true, &Skin::dim);
        header->setObjectName(u"learning-loop.automations"_s);
        lines->addWidget(header);
        lines->addWidget(rows(groups.automations, badge, u"learning-loop.affect-automations"_s));
    }
    if (!groups.scripts.isEmpty()) {
        lines->addWidget(Divider::make());
        lines->addWidget(caption(L::t(u"תהליכי קוד שקוראים לה"_s, u"Code processes that call it"_s,
                                     u"Процессы кода, которые её вызывают"_s),
            true, &Skin::dim));
        QLabel *scripts = LoopLines::text(
            scriptsLine(groups.scripts), TextStyle::monospaced(TextStyle::caption()), &Skin::dim);
        scripts->setObjectName(u"learning-loop.scripts"_s);
        lines->addWidget(scripts);
    }
    return card;
}

} // namespace LoopAffects
