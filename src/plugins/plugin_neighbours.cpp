/*
 * Builds the hub's plain widgets: rows that push a page, a section with two counts, and a card
 * with a switch. Each is laid out once, in its constructor, from the values passed in. A click on
 * a row ends in open(), which looks up the PageStack around the row and pushes a fresh page. A
 * turn of the switch goes out through the caller's callback, and nothing here stores the new
 * state.
 */
#include "plugins/plugin_neighbours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/plugin_text.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/on_off_switch.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "app/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace {

QLabel *headingLabel(const QString &text, const QString &id)
{
    QLabel *label = WrittenText::label(text, TextStyle::headline(), &Skin::text);
    label->setObjectName(id);
    label->setAccessibleName(text);
    return label;
}

} // namespace

// ---- rows that open a page

PluginPageRow::PluginPageRow(
    const QString &id, const QString &icon, const QString &title, const QString &line, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_icon(icon)
    , m_title(title)
{
    auto *button = new WholeButton(this);
    // Derived from the page id, so the tracker row's button is "plugins.open.benchmarks"; changing
    // an id renames both the button and the page.
    button->setObjectName(u"plugins.open."_s + id);
    button->setAccessibleName(title);
    auto *card = new Card(button);
    // The card only shows; the button around it takes the click.
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new SymbolView(icon, 24, [] { return Skins::current().accent2; }), 0, Qt::AlignTop);
    auto *text = new QVBoxLayout;
    text->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(WrittenText::label(title, TextStyle::headline(), &Skin::text), 0);
    // Laid out now but hidden, so it takes no room beside the title until setPill fills it; the
    // dim tone only stands in until then.
    m_pill = new Pill(QString(), Skins::current().dim);
    m_pill->hide();
    head->addWidget(m_pill, 0, Qt::AlignVCenter);
    // Takes the leftover width, keeping the pill next to the title.
    head->addStretch(1);
    text->addLayout(head);
    // An empty line adds no label, so no blank gap is left under the title.
    if (!line.isEmpty())
        text->addWidget(WrittenText::label(line, TextStyle::subheadline(), &Skin::dim));
    row->addLayout(text, 1);
    row->addWidget(
        new SymbolView(u"chevron.forward"_s, 12, [] { return Skins::current().dim; }), 0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    // Zero margins here and in the frame below make button, card and row share the same edges, so
    // no strip of the row misses the click.
    auto *inside = new QVBoxLayout(button);
    inside->setContentsMargins({});
    inside->addWidget(card);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(button);
    connect(button, &QAbstractButton::clicked, this, &PluginPageRow::open);
}

// Can be called again to replace text and tone; an empty text still shows the pill.
void PluginPageRow::setPill(const QString &text, const Tone &tone)
{
    m_pill->setText(text);
    m_pill->setTone(tone);
    m_pill->show();
}

void PluginPageRow::open()
{
    // Looked up at click time, as the row may be built before it is placed inside a stack. Outside
    // one, the click does nothing.
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    stack->push(new PlaceholderPage(m_icon, m_title, m_id), m_title, m_id);
}

// title() is static, so it can be called here while the base class is still being constructed.
BenchmarkTrackerRow::BenchmarkTrackerRow(QWidget *parent)
    : PluginPageRow(u"benchmarks"_s, u"chart.line.uptrend.xyaxis"_s, title(),
        L::t(u"איך כל מודל מתקדם במבחנים לאורך זמן"_s, u"How each model scores on the benchmarks over time"_s,
            u"Как каждая модель проходит тесты со временем"_s),
        parent)
{
    setObjectName(u"plugins.benchmarks"_s);
}

QString BenchmarkTrackerRow::title()
{
    return L::t(u"מעקב מבחנים"_s, u"Benchmark tracker"_s, u"Трекер тестов"_s);
}

RuxRouterPluginRow::RuxRouterPluginRow(QWidget *parent)
    : PluginPageRow(u"rux-router"_s, u"point.3.connected.trianglepath.dotted"_s, title(),
        L::t(u"מנוע ההחלטות בוחר את המסלול של כל הודעה"_s,
            u"The decision engine picks the route of every message"_s,
            u"Движок решений выбирает маршрут каждого сообщения"_s),
        parent)
{
    // The row's own name is set apart from its id: the button inside is "plugins.open.rux-router".
    setObjectName(u"plugins.router"_s);
}

QString RuxRouterPluginRow::title()
{
    return L::t(u"נתב Rux"_s, u"Rux router"_s, u"Маршрутизатор Rux"_s);
}

// ---- model systems

ModelSystemsSection::ModelSystemsSection(const ModelSystems &payload, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"plugins.modelSystems"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(4);
    column->addWidget(headingLabel(title(), u"plugins.modelSystems.heading"_s));
    auto *card = new Card;
    QLabel *families
        = WrittenText::label(familiesLine(payload.families.size()), TextStyle::subheadline(), &Skin::text);
    families->setObjectName(u"plugins.modelSystems.families"_s);
    card->add(families);
    // An absent list counts as 0, like an empty one, and then the card carries the families line
    // alone.
    const qsizetype unplaced = payload.unplaced ? payload.unplaced->size() : 0;
    if (unplaced > 0) {
        QLabel *line = WrittenText::label(unplacedLine(unplaced), TextStyle::caption(), &Skin::dim);
        line->setObjectName(u"plugins.modelSystems.unplaced"_s);
        card->add(line);
    }
    column->addSpacing(4);
    column->addWidget(card);
}

QString ModelSystemsSection::title()
{
    return L::t(u"מערכות מודלים"_s, u"Model systems"_s, u"Системы моделей"_s);
}

QString ModelSystemsSection::familiesLine(qsizetype count)
{
    const QString n = QString::number(count);
    if (count == 1)
        return L::t(u"\u200Fמשפחה אחת"_s, u"1 family"_s, u"1 семейство"_s);
    // Russian plural of "семейство": 2-4 take the genitive singular, the rest the plural.
    const qsizetype tens = count % 100;
    // `tens` holds the last two digits and `ones` the last. 22 gives "22 семейства", but 12 falls
    // in the 12-14 exception and gives "12 семейств"; 21 gives "21 семейство", while 11 gives "11
    // семейств".
    const qsizetype ones = count % 10;
    const bool few = ones >= 2 && ones <= 4 && (tens < 12 || tens > 14);
    const bool one = ones == 1 && tens != 11;
    const QString ru = n + (one ? u" семейство"_s : few ? u" семейства"_s : u" семейств"_s);
    return L::t(u"\u200F"_s + n + u" משפחות"_s, n + u" families"_s, ru);
}

QString ModelSystemsSection::unplacedLine(qsizetype count)
{
    const QString n = QString::number(count);
    // The Russian text puts the number after a colon, so it needs no plural forms.
    return L::t(u"\u200F"_s + n + u" קבצים בלי משפחה"_s,
        n + (count == 1 ? u" file"_s : u" files"_s) + u" not placed"_s, u"Без семейства: "_s + n);
}

// ---- procedures

namespace ProcedureText {

QString section()
{
    return L::t(u"נהלים שנלמדו"_s, u"Learned procedures"_s, u"Выученные процедуры"_s);
}

QString sectionLine()
{
    return L::t(u"מה שהמערכת למדה לעשות לבד. כל נוהל אפשר להדליק ולכבות."_s,
        u"What the system learned to do on its own. Switch each one on or off."_s,
        u"Что система научилась делать сама. Каждую процедуру можно включить или выключить."_s);
}

} // namespace ProcedureText

ProcedureCard::ProcedureCard(const Procedure &procedure, Flip flip, bool busy, QWidget *parent)
    : QWidget(parent)
    , m_switch(new OnOffSwitch(u"procedure."_s + procedure.id + u".switch"_s))
{
    setObjectName(u"procedure."_s + procedure.id);
    // An absent or empty title falls back to the id. The dereference is reached only for a
    // non-empty title, so the optional is known to hold a value.
    const QString title = procedure.title.value_or(QString()).isEmpty() ? procedure.id : *procedure.title;
    auto *card = new Card;
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(WrittenText::label(title, TextStyle::headline(), &Skin::text));
    if (procedure.what && !procedure.what->isEmpty())
        text->addWidget(WrittenText::label(*procedure.what, TextStyle::subheadline(), &Skin::dim));
    row->addLayout(text, 1);
    m_switch->setAccessibleName(title);
    m_switch->setTint(Ink::green()); // like every server switch on the hub
    // The recorded state is set before the signal is connected, so showing it can't call `flip`.
    m_switch->setOn(procedure.enabled.value_or(false));
    m_switch->setBusy(busy);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(card);
    // A disabled button emits nothing, but a turn that slips through while busy is still dropped.
    connect(m_switch, &OnOffSwitch::turned, this, [this, flip = std::move(flip)](bool wanted) {
        // Calling an empty std::function throws, so a card given no `flip` ignores the turn.
        if (!m_switch->isBusy() && flip)
            flip(wanted);
    });
}
