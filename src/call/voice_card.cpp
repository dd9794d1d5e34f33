/*
 * Shows the call's provider, voice and remaining time, and passes the user's choices on to the
 * call. The source's changed signal leads to render(), which redraws the quota each time but the
 * choosers only when their data differs; a one-second timer redraws the quota alone. A choice goes
 * through choose() to the call, and the card does not adopt it by itself: the pickers move when
 * the source reports the new state.
 */
#include "call/voice_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTask>

#include <cmath>
#include <limits>

#include "app/segmented_picker.h"
#include "call/call_card_source.h"
#include "core/lang.h"
#include "core/voice_clock.h"
#include "kit/measure_cut.h"
#include "kit/skin.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/thin_bar.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace voiceCard {

// The whole seconds left, never negative; a count past what 64 bits hold stays at their top.
qint64 wholeSecondsLeft(double remaining)
{
    // Written as a negated test so that NaN, which fails every comparison, also gives 0.
    if (!(remaining > 0))
        return 0;
    // The 64-bit top is about 9.22e18, and converting a larger double is undefined, so the limit
    // is tested just below it.
    if (remaining >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    return qint64(std::trunc(remaining));
}

// Runs a choice to its end; the call says how it went through its notice.
QCoro::Task<> chooseOn(QPointer<Call> call, std::optional<QString> voice, std::optional<QString> provider)
{
    // The arguments are taken by value because the coroutine must keep them while it waits.
    // Whatever is thrown ends here and does not reach choose().
    try {
        if (call)
            co_await call->choose(std::move(voice), std::nullopt, std::move(provider));
    } catch (...) { }
}

} // namespace voiceCard

VoiceCard::VoiceCard(CallCardSource *source, QWidget *parent)
    : Card(parent)
    , m_source(source)
    , m_providers(new SegmentedPicker(
          {{u"openai"_s, u"GPT-Live"_s}, {u"gemini"_s, u"Gemini Live"_s}}, u"voice.providerPicker"_s))
    , m_voices(new QToolButton)
    , m_menu(new QMenu(this))
    , m_voiceName(new QLabel)
    , m_stone(new QWidget)
    , m_stoneName(new QLabel)
    , m_balance(new QLabel)
    , m_bar(new ThinBar([] { return Skins::current().accent; }))
{
    setObjectName(u"voice.card"_s);
    content()->setSpacing(14);
    const QString titleText = L::t(u"מודל השיחה"_s, u"Conversation model"_s, u"Модель разговора"_s);
    auto *title = new QLabel(titleText);
    title->setFont(TextStyle::semibold(TextStyle::subheadline()));
    Tint::text(title, &Skin::text);
    content()->addWidget(title);

    m_providers->setObjectName(u"voice.providerPicker"_s);
    m_providers->setAccessibleName(titleText);
    content()->addWidget(m_providers);

    m_voices->setObjectName(u"voice.voicePicker"_s);
    m_voices->setPopupMode(QToolButton::InstantPopup);
    m_voices->setMenu(m_menu);
    m_voices->setMinimumHeight(44);
    m_voices->setAutoRaise(true);
    m_voices->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button's own menu arrow is hidden because the chevron symbol laid over it takes its
    // place.
    m_voices->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0; }"_s);
    auto *voiceRow = new QHBoxLayout(m_voices);
    voiceRow->setContentsMargins(0, 0, 0, 0);
    m_voiceName->setFont(TextStyle::subheadline());
    // The label and the chevron lie on top of the button, so they let the mouse through; otherwise
    // a click on them would not open the menu.
    m_voiceName->setAttribute(Qt::WA_TransparentForMouseEvents);
    Tint::text(m_voiceName, &Skin::text);
    auto *updown = new SymbolView(u"chevron.up.chevron.down"_s, 14, [] { return Skins::current().dim; });
    updown->setAttribute(Qt::WA_TransparentForMouseEvents);
    voiceRow->addWidget(m_voiceName, 1);
    voiceRow->addWidget(updown);
    content()->addWidget(m_voices);

    auto *stoneRow = new QHBoxLayout(m_stone);
    stoneRow->setContentsMargins(0, 0, 0, 0);
    stoneRow->setSpacing(8);
    auto *stoneSymbol
        = new SymbolView(u"waveform.and.person.filled"_s, 16, [] { return Skins::current().text; });
    auto *stone = m_stoneName;
    stone->setText(u"Stone"_s);
    stone->setFont(TextStyle::subheadline());
    Tint::text(stone, &Skin::text);
    stoneRow->addWidget(stoneSymbol);
    stoneRow->addWidget(stone, 1);
    content()->addWidget(m_stone);

    auto *quota = new QVBoxLayout;
    quota->setSpacing(8);
    m_balance->setObjectName(u"voice.balance"_s);
    m_balance->setFont(TextStyle::monospaced(TextStyle::headline()));
    Tint::text(m_balance, &Skin::text);
    m_bar->setObjectName(u"voice.balance.bar"_s);
    m_bar->setFixedHeight(6);
    quota->addWidget(m_balance);
    quota->addWidget(m_bar);
    content()->addLayout(quota);

    connect(m_providers, &SegmentedPicker::picked, this, [this](const QString &provider) {
        // The segments show the call's provider: a choice moves them once the call takes it.
        if (m_source)
            m_providers->setValue(m_source->state().provider);
        choose(std::nullopt, provider);
    });
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &VoiceCard::renderQuota);
    connect(source, &CallCardSource::changed, this, &VoiceCard::render);
    render();
}

QString VoiceCard::quotaLine(double remainingSeconds)
{
    return VoiceClock::read(voiceCard::wholeSecondsLeft(remainingSeconds)) + u' '
        + L::t(u"נותרו החודש"_s, u"remaining this month"_s, u"осталось в этом месяце"_s);
}

double VoiceCard::quotaShare(double remainingSeconds, double includedSeconds)
{
    // The floor of 1 keeps the division away from zero. With 1800.7 seconds left of 3600 the share
    // is 1800 / 3600 = 0.5, and more left than included stops at a full bar.
    const double total = includedSeconds >= 1 ? includedSeconds : 1;
    return std::min(1.0, double(voiceCard::wholeSecondsLeft(remainingSeconds)) / total);
}

void VoiceCard::render()
{
    if (!m_source)
        return;
    const Call::State &state = m_source->state();
    // Comes before the early return below, because the remaining time may change while the
    // choosers stay the same.
    renderQuota();
    const bool live = state.phase.live();
    // The call tells every change, a growing transcript twenty times a second: the choosers are
    // rebuilt only when what they show changed.
    if (m_drawn && live == m_live && state.provider == m_provider && state.voice == m_voice
        && state.voiceNames == m_voiceNames)
        return;
    // Until this is set, the comparison above is skipped, so the first pass builds the choosers
    // even if the state equals the members' defaults.
    m_drawn = true;
    m_live = live;
    m_provider = state.provider;
    m_voice = state.voice;
    m_voiceNames = state.voiceNames;
    m_providers->setValue(state.provider);
    // The provider, like the voice further down, can be changed only while no call is live.
    m_providers->setEnabled(!live);
    const bool gemini = state.provider == u"gemini"_s;
    m_voices->setVisible(gemini);
    m_stone->setVisible(!gemini);
    // One widget answers to the name: the voice shown now.
    m_voiceName->setObjectName(gemini ? u"voice.voiceSelection"_s : QString());
    m_stoneName->setObjectName(gemini ? QString() : u"voice.voiceSelection"_s);
    if (gemini) {
        // A voice is a name on one line: one that comes megabytes long shows its beginning.
        m_voiceName->setText(MeasureCut::head(state.voice));
        m_voices->setAccessibleName(MeasureCut::head(state.voice));
        m_menu->clear();
        for (const QString &name : state.voiceNames) {
            QAction *entry = m_menu->addAction(MeasureCut::head(name));
            entry->setCheckable(true);
            // Names are compared whole, not by the shortened text, so two long names with the same
            // beginning are not both marked.
            entry->setChecked(name == state.voice);
            connect(entry, &QAction::triggered, this, [this, entry, name] {
                // A click has already flipped the entry's mark, so it is put back to the voice the
                // call has now. This comes before choose(), which may lead to a new render() whose
                // clear() deletes the entry.
                entry->setChecked(m_source && name == m_source->state().voice);
                choose(name, std::nullopt);
            });
        }
        m_voices->setEnabled(!live);
    }
}

void VoiceCard::renderQuota()
{
    if (!m_source)
        return;
    const Call::State &state = m_source->state();
    m_balance->setText(quotaLine(state.remainingSeconds));
    m_bar->setFraction(quotaShare(state.remainingSeconds, state.includedSeconds));
}

void VoiceCard::choose(std::optional<QString> voice, std::optional<QString> provider)
{
    // The signal goes out even when there is no call to ask. It must come before the moves below,
    // which empty both values.
    Q_EMIT chose(voice, provider);
    if (m_source && m_source->call())
        QCoro::connect(
            voiceCard::chooseOn(m_source->call(), std::move(voice), std::move(provider)), this, [] {});
}

void VoiceCard::showEvent(QShowEvent *event)
{
    Card::showEvent(event);
    // The timer's first tick comes a second later, so the quota is redrawn at once.
    renderQuota();
    m_tick.start();
}

void VoiceCard::hideEvent(QHideEvent *event)
{
    // While hidden the card has no tick, but the source's changes still reach render().
    m_tick.stop();
    Card::hideEvent(event);
}
