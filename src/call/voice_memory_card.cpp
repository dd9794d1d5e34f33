/*
 * Shows two memory counts, the memory job's message and a button that starts the job.
 * CallCardSource holds the state: its changed signal runs render, which rebuilds the tiles when a
 * count moved and sets the button from the busy flag. A press goes through organize, which emits a
 * signal and starts the request on the call without waiting for it. The outcome is never taken
 * from the request itself; it shows when the source's state changes.
 */
#include "call/voice_memory_card.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <QCoroTask>

#include "call/call_card_source.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/measured_label.h"
#include "kit/rounded_panel.h"
#include "kit/skin.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace memoryCard {

// The pointer is taken by value, so the coroutine has its own copy after the caller has returned.
// A call that is already gone makes it finish without a request. Exceptions end here, so a failed
// request changes nothing on the card by itself.
QCoro::Task<> organizeOn(QPointer<Call> call)
{
    try {
        if (call)
            co_await call->consolidateMemory();
    } catch (...) { }
}

// The organise button: its look is its row of spinner, text and symbol.
class RowButton final : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;
    // Asks the layout for the size, so a layout must be installed before the button is measured.
    // The height doesn't go under 44.
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo({0, 44}); }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so an override is required; the child
    // widgets draw themselves.
    void paintEvent(QPaintEvent *) override { }
};

} // namespace memoryCard

VoiceMemoryCard::VoiceMemoryCard(CallCardSource *source, QWidget *parent)
    : Card(parent)
    , m_source(source)
    , m_tiles(new QWidget)
    , m_status(new MeasuredLabel)
    , m_button(new memoryCard::RowButton)
    , m_spinner(new Spinner(14))
    , m_buttonText(new QLabel)
{
    setObjectName(u"voice.memory"_s);
    content()->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *brain = new SymbolView(u"brain.head.profile"_s, 16, [] { return Skins::current().text; });
    auto *label = new QLabel(L::t(u"זיכרון"_s, u"Memory"_s, u"Память"_s));
    label->setFont(TextStyle::semibold(TextStyle::subheadline()));
    Tint::text(label, &Skin::text);
    auto *remark = new QLabel(L::t(u"ממשיך איתך"_s, u"Always with you"_s, u"Всегда с вами"_s));
    remark->setFont(TextStyle::caption2());
    Tint::text(remark, &Skin::dim);
    header->addWidget(brain);
    header->addWidget(label);
    header->addStretch(1);
    header->addWidget(remark);
    content()->addLayout(header);

    auto *tiles = new QHBoxLayout(m_tiles);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(10);
    content()->addWidget(m_tiles);

    auto *note = new QLabel(
        L::t(u"זיכרון משותף, היסטוריית שיחות נפרדת."_s, u"Shared memory. Separate conversation history."_s,
            u"Общая память. Отдельная история разговоров."_s));
    note->setFont(TextStyle::caption2());
    note->setWordWrap(true);
    Tint::text(note, &Skin::dim);
    content()->addWidget(note);

    m_status->setObjectName(u"voice.memory.result"_s);
    m_status->setFont(TextStyle::caption());
    m_status->setWordWrap(true);
    // The message is text from the service, so markup in it is shown and not interpreted.
    m_status->setTextFormat(Qt::PlainText);
    Tint::text(m_status, Ink::green());
    content()->addWidget(m_status);

    m_button->setObjectName(u"voice.memory.consolidate"_s);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setMinimumHeight(44);
    auto *row = new QHBoxLayout(m_button);
    row->setContentsMargins(0, 0, 0, 0);
    m_buttonText->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::Medium));
    Tint::text(m_buttonText, &Skin::accent);
    auto *again = new SymbolView(u"arrow.clockwise"_s, 12, [] { return Skins::current().accent; });
    // The parts cover much of the button. Letting the mouse through makes a press on text, spinner
    // or symbol a press on the button.
    for (QWidget *part : {static_cast<QWidget *>(m_spinner), static_cast<QWidget *>(m_buttonText),
             static_cast<QWidget *>(again)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_spinner);
    row->addWidget(m_buttonText);
    row->addStretch(1);
    row->addWidget(again);
    content()->addWidget(m_button);

    connect(m_button, &QAbstractButton::clicked, this, &VoiceMemoryCard::organize);
    connect(source, &CallCardSource::changed, this, &VoiceMemoryCard::render);
    // Fills the card from the current state; without it the card would wait for the next change.
    render();
}

// Returns a tile without a parent: the caller owns it until a layout on a widget takes it in. The
// number's object name derives from the id, so "voice.memory.turns" gives
// "voice.memory.turns.value".
QWidget *VoiceMemoryCard::memoryMetric(const QString &title, int value, const QString &id)
{
    auto *tile = new RoundedPanel([] { return Skins::current().raised; }, 10);
    tile->setObjectName(id);
    auto *stack = new QVBoxLayout(tile);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(5);
    auto *number = new QLabel(QString::number(value));
    number->setObjectName(id + u".value"_s);
    number->setFont(TextStyle::monospaced(TextStyle::semibold(TextStyle::title2())));
    Tint::text(number, &Skin::text);
    auto *name = new QLabel(title);
    name->setFont(TextStyle::system(10, QFont::Medium));
    Tint::text(name, &Skin::dim);
    stack->addWidget(number);
    stack->addWidget(name);
    return tile;
}

void VoiceMemoryCard::render()
{
    // The source is not owned and may go first; the card then keeps what it showed last.
    if (!m_source)
        return;
    const Call::State &state = m_source->state();
    // The stored counts start at -1, so the first render builds the tiles even when both counts
    // are 0. Later renders with the same counts leave the tiles in place.
    if (state.shortMemory != m_short || state.longMemory != m_long) {
        m_short = state.shortMemory;
        m_long = state.longMemory;
        auto *tiles = static_cast<QHBoxLayout *>(m_tiles->layout());
        // A layout item doesn't own its widget, so both are deleted: the item alone would leave
        // the old tile on the card.
        while (QLayoutItem *item = tiles->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        tiles->addWidget(memoryMetric(L::t(u"תורות קול"_s, u"VOICE TURNS"_s, u"РЕПЛИКИ"_s), m_short,
                             u"voice.memory.turns"_s),
            1);
        tiles->addWidget(memoryMetric(L::t(u"עובדות שנשמרו"_s, u"SAVED FACTS"_s, u"СОХРАНЕНО"_s), m_long,
                             u"voice.memory.facts"_s),
            1);
    }
    // The job's message comes from the service as it is: a card's caption shows its beginning.
    m_status->setShownText(state.memoryStatus);
    m_status->setVisible(!state.memoryStatus.isEmpty());
    // One flag drives spinner, text and enabled state, so they can't disagree. The button is
    // released when the source next reports the job as not busy.
    const bool busy = state.memoryBusy;
    m_spinner->setVisible(busy);
    m_buttonText->setText(busy
            ? L::t(u"מארגן את הזיכרון…"_s, u"Organizing memory…"_s, u"Упорядочивание памяти…"_s)
            : L::t(u"ארגון הזיכרון"_s, u"Organize memory"_s, u"Упорядочить память"_s));
    m_button->setAccessibleName(m_buttonText->text());
    m_button->setEnabled(!busy);
}

void VoiceMemoryCard::organize()
{
    // Reads the state directly and doesn't rely on the disabled button, so a press that comes
    // before render has caught up is dropped too.
    if (m_source && m_source->state().memoryBusy)
        return;
    // Emitted even when there is no call. A receiver may run at once and take the source away, so
    // m_source is tested again below.
    Q_EMIT organizeAsked();
    if (m_source && m_source->call())
        QCoro::connect(memoryCard::organizeOn(m_source->call()), this, [] {});
}
