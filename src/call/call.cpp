/*
 * Keeps a call's audio route, the state shown for it and its labels in step. Route choices, device
 * changes and the end of an interruption lead to applyRoute(), which sets up the shared
 * AudioSession, then reads back what it really routes to and moves the call's audio there. Picks
 * from the device menu set the session directly and finish in followDevices(). Results land in
 * m_state, and changed() tells the view to read it again. The session is only configured while the
 * phase is live; before that a tray choice is just remembered.
 */
#include "call/call.h"

#include <QJsonValue>
#include <QLoggingCategory>

#include <algorithm>
#include <utility>

#include "app/settings_view.h"
#include "app/surface.h"
#include "call/call_audio.h"
#include "call/call_view.h"
#include "call/voice_interruption_controls.h"
#include "call/own_device.h"
#include "chat/store/chat_socket.h"
#include "call/voice_tuning.h"
#include "core/lang.h"
#include "kit/page_stack.h"
#include "net/session_link.h"
#include "platform/app_phase.h"
#include "platform/audio_session.h"
#include "work/projects/project_chat_view.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcCall, "qv.call")

namespace call {

// Registers factories only; no call is created until one of them runs. It has to run before the
// voice page is opened, or Surface::view() gives the placeholder.
void install()
{
    // The voice page's stack: the second call screen's task pages go over the call.
    Surface::install(Surface::Voice, [](QWidget *parent) -> QWidget * {
        return new PageStack(new CallView(ChatScope {}), CallView::pageTitle(), u"voice"_s, parent);
    });
    ProjectChatView::setCallPage([](ChatScope scope, QString title) -> QWidget * {
        return new CallView(std::move(scope), std::move(title));
    });
    // The settings page has no call: a microphone at rest, nothing applied or held back.
    SettingsView::installVoiceControls([](QWidget *parent) -> QWidget * {
        return new VoiceInterruptionControls(VoiceTuning::shared(), {}, parent);
    });
}

} // namespace call

// languageLabel() matches on the code and shows the label, which is each language's name for
// itself.
const QList<Call::Language> Call::languages {
    {u"en"_s, u"English"_s},
    {u"he"_s, u"עברית"_s},
    {u"ru"_s, u"Русский"_s},
    {u"ar"_s, u"العربية"_s},
    {u"es"_s, u"Español"_s},
    {u"fr"_s, u"Français"_s},
    {u"de"_s, u"Deutsch"_s},
    {u"it"_s, u"Italiano"_s},
    {u"pt"_s, u"Português"_s},
    {u"hi"_s, u"हिन्दी"_s},
    {u"ja"_s, u"日本語"_s},
    {u"ko"_s, u"한국어"_s},
    {u"zh"_s, u"中文"_s},
};

const QString Call::missingHeadset = u"Connect a Bluetooth headset, then choose Bluetooth."_s;

// m_what is built from this->text because the parameter has already been moved from. This needs
// text to be initialised before m_what.
Call::RouteTrouble::RouteTrouble(QString text)
    : text(std::move(text))
    , m_what(this->text.toStdString())
{ }

QString Call::routeName(Route route)
{
    switch (route) {
    case Route::Speaker:
        return u"speaker"_s;
    case Route::Receiver:
        return u"receiver"_s;
    case Route::Bluetooth:
        return u"bluetooth"_s;
    }
    return {};
}

// Searches through routeName(), so the two directions can't drift apart. A route added to the enum
// must also join this list, or its name is not recognised.
std::optional<Call::Route> Call::routeNamed(const QString &name)
{
    for (Route route : {Route::Speaker, Route::Receiver, Route::Bluetooth})
        if (routeName(route) == name)
            return route;
    return std::nullopt;
}

Call::Call(ChatScope scope, QObject *parent)
    : QObject(parent)
    , m_scope(std::move(scope))
    , m_audio(new CallAudio(this))
{
    m_state.routeDetail = OwnDevice::speaker();
    VoiceTuning &tuning = VoiceTuning::shared();
    // The user is activated first, so that the threshold handed to the gate is read after the
    // tuning has been told whose it is.
    tuning.activate(SessionLink::shared().currentUser());
    m_bargeGate.setThresholdDB(tuning.threshold());
    // Both tell on the main thread, and `this` as the context drops them with the call.
    connect(&AudioSession::shared().routes(), &AudioRoutes::changed, this,
        [this](std::optional<AudioSession::Change> reason) {
            routeChanged(reason ? std::optional<unsigned>(unsigned(*reason)) : std::nullopt);
        });
    // Becoming active counts as the end of an interruption; interruptionEnded() returns at once
    // when none is pending.
    connect(&AppPhase::shared(), &AppPhase::changed, this, [this](bool active) {
        if (active)
            interruptionEnded();
    });
}

Call::~Call()
{
    m_stop.request_stop();
    m_meter.request_stop();
    m_ending = true;
    // The read loop must end before the call does: it finds itself replaced and stops.
    if (auto socket = std::exchange(m_socket, nullptr))
        socket->closeNow();
}

// "auto" is resolved to a real code first: Hebrew for "openai", the app's language otherwise. With
// the app in Russian, "auto" and another provider give the follow-app text, a dot and "Русский";
// with "openai" they give plain "עברית". A code missing from the list shows as English.
QString Call::languageLabel(const QString &language, const QString &provider)
{
    const bool automatic = language == u"auto"_s;
    const bool openai = provider == u"openai"_s;
    const QString code = !automatic ? language : openai ? u"he"_s : L::code();
    const auto found = std::find_if(languages.begin(), languages.end(),
        [&code](const Language &language) { return language.code == code; });
    const QString label = found == languages.end() ? u"English"_s : found->label;
    if (automatic && !openai)
        return L::t(u"לפי שפת האפליקציה"_s, u"Follow app language"_s, u"Как в приложении"_s) + u" · "_s
            + label;
    return label;
}

QString Call::providerLabel(const QString &provider, const QString &voice)
{
    if (provider == u"openai"_s)
        return u"GPT-Live · Stone"_s;
    return u"Gemini Live · "_s + voice;
}

void Call::updateQuota(const QJsonObject &quota)
{
    // Only a JSON number counts; a missing key or a number sent as text takes the fallback.
    // Remaining time then keeps its last known value, while the included time starts from its
    // default: with only extra_seconds at 600, the total is 3600 + 600 = 4200.
    const auto seconds = [&quota](const QString &key, double fallback) {
        const QJsonValue value = quota.value(key);
        return value.isDouble() ? value.toDouble() : fallback;
    };
    m_state.remainingSeconds = seconds(u"remaining_seconds"_s, m_state.remainingSeconds);
    m_state.includedSeconds = seconds(u"included_seconds"_s, 3600) + seconds(u"extra_seconds"_s, 0);
    Q_EMIT changed();
}

void Call::setMuted(bool muted)
{
    if (m_state.muted == muted)
        return;
    m_state.muted = muted;
    Q_EMIT changed();
}

void Call::setSpeaker(int percent)
{
    // The gain is sent before the check for an unchanged value, so repeating a setting still
    // reaches the audio. 150 percent becomes 1.5, and 400 is held to 300, which is 3.0.
    m_audio->setSpeakerGain(float(std::clamp(percent, 0, 300)) / 100.0F);
    if (m_state.speaker == percent)
        return;
    m_state.speaker = percent;
    Q_EMIT changed();
}

// applyRoute() takes the choice from m_state.route, so it is written first and put back when the
// route fails, with the reason as the notice. m_routePicked stops later automatic passes from
// moving to a headset by themselves.
void Call::selectRoute(Route route)
{
    const Route previous = m_state.route;
    m_state.route = route;
    m_routePicked = true;
    if (m_state.phase.live()) {
        try {
            applyRoute(false);
            m_state.notice.clear();
        } catch (const AudioSession::Failed &e) {
            m_state.route = previous;
            m_state.notice = e.reason;
        } catch (const RouteTrouble &e) {
            m_state.route = previous;
            m_state.notice = e.text;
        }
    } else {
        m_state.routeDetail = route == Route::Bluetooth
            ? L::t(u"ה-Bluetooth יתחבר כשהשיחה תתחיל"_s, u"Bluetooth connects when the call starts"_s,
                u"Bluetooth подключится, когда начнётся звонок"_s)
            : OwnDevice::speaker();
    }
    // Emitted here as well as in readRoute(), because a failed or an idle choice may never get
    // that far.
    Q_EMIT changed();
}

// Puts m_state.route into effect. With automatic set, the route may first be changed to suit the
// devices present. It can throw from the session or for a missing headset, after the session has
// been partly set up, so callers restore or re-read the state themselves.
void Call::applyRoute(bool automatic)
{
    using Option = AudioSession::Option;
    AudioSession &session = AudioSession::shared();
    const AudioSession::Configuration configuration = session.configuration();
    // The category is set only when something differs, so a route change during a call doesn't
    // configure the session again for nothing.
    if (configuration.category != AudioSession::Category::PlayAndRecord
        || configuration.mode != AudioSession::Mode::VoiceChat
        || !configuration.options.testFlag(Option::AllowBluetooth))
        session.setCategory(AudioSession::Category::PlayAndRecord, AudioSession::Mode::VoiceChat,
            AudioSession::Options(Option::AllowBluetooth));
    session.setActive(true);
    // A route of the tray, or one the call takes by itself, outranks a device picked from the menu.
    session.setPreferredOutput(std::nullopt);

    const QList<AudioSession::Input> inputs = session.availableInputs();
    const auto headset = std::find_if(inputs.begin(), inputs.end(),
        [](const AudioSession::Input &input) { return input.kind == AudioSession::InputPort::BluetoothHfp; });
    const bool hasHeadset = headset != inputs.end();
    // A headset that appears takes the call over only if the user has picked no route: after a
    // pick of Receiver it stays Receiver. A headset that goes away moves a Bluetooth call to the
    // speaker even after a pick, since that route can't be kept.
    if (automatic) {
        if (hasHeadset && !m_routePicked)
            m_state.route = Route::Bluetooth;
        else if (!hasHeadset && m_state.route == Route::Bluetooth)
            m_state.route = Route::Speaker;
    }

    if (m_state.route == Route::Bluetooth) {
        // Past this check headset is a real element; without it the lines below would dereference
        // the end iterator.
        if (!hasHeadset)
            throw RouteTrouble(missingHeadset);
        session.overrideOutput(AudioSession::Override::None);
        if (session.preferredInput() != headset->id)
            session.setPreferredInput(headset->id);
    } else {
        // Leaving Bluetooth must also take the microphone off the headset. Without a built-in one,
        // nullopt drops the preference instead of naming a device.
        const auto builtIn = std::find_if(inputs.begin(), inputs.end(), [](const AudioSession::Input &input) {
            return input.kind == AudioSession::InputPort::BuiltInMic;
        });
        session.setPreferredInput(builtIn == inputs.end() ? std::nullopt : std::optional(builtIn->id));
        session.overrideOutput(
            m_state.route == Route::Speaker ? AudioSession::Override::Speaker : AudioSession::Override::None);
    }
    // Read back before the audio is moved, so the state shows what the session chose and not just
    // what was asked for.
    readRoute();

    // The desktop's sound server does not move a running stream to another device: the call's
    // audio is reopened on what the session now routes to.
    const AudioSession::Route now = session.currentRoute();
    m_audio->useDevices(now.inputs.isEmpty() ? QByteArray() : now.inputs.first().id,
        now.outputs.isEmpty() ? QByteArray() : now.outputs.first().id);
}

void Call::chooseInput(const QByteArray &id)
{
    try {
        AudioSession::shared().setPreferredInput(id);
    } catch (const AudioSession::Failed &e) {
        // The device went between the menu's opening and the choice: the route as it is now shows.
        qCInfo(lcCall) << "input not taken:" << e.what();
    }
    // Runs after a failure too, so the menu's choice is replaced by the route really in use.
    followDevices();
}

void Call::chooseOutput(const QByteArray &id)
{
    try {
        AudioSession &session = AudioSession::shared();
        session.setPreferredOutput(id);
        // Lifts the speaker override that applyRoute() may have set, so that it doesn't stand
        // against the device just picked.
        session.overrideOutput(AudioSession::Override::None);
    } catch (const AudioSession::Failed &e) {
        qCInfo(lcCall) << "output not taken:" << e.what();
    }
    followDevices();
}

// Unlike applyRoute(), this changes nothing in the session: it moves a live call's audio to the
// current devices and refreshes the state. Without a live call only the state is refreshed.
void Call::followDevices()
{
    if (m_state.phase.live()) {
        const AudioSession::Route now = AudioSession::shared().currentRoute();
        m_audio->useDevices(now.inputs.isEmpty() ? QByteArray() : now.inputs.first().id,
            now.outputs.isEmpty() ? QByteArray() : now.outputs.first().id);
    }
    readRoute();
}

// Fills the names shown from the session's current route and emits changed(). A built-in
// microphone or speaker gets the name from OwnDevice, other devices their own.
void Call::readRoute()
{
    using Port = AudioSession::Port;
    const AudioSession::Route now = AudioSession::shared().currentRoute();
    m_state.inputName = now.inputs.isEmpty() || now.inputs.first().kind == AudioSession::InputPort::BuiltInMic
        ? OwnDevice::microphone()
        : now.inputs.first().name;
    QStringList names;
    bool bluetooth = false;
    bool speaker = false;
    for (const AudioSession::Output &output : now.outputs) {
        names.append(output.kind == Port::Speaker ? OwnDevice::speaker() : output.name);
        bluetooth = bluetooth || output.kind == Port::BluetoothHfp || output.kind == Port::BluetoothA2dp
            || output.kind == Port::BluetoothLe;
        speaker = speaker || output.kind == Port::Speaker;
    }
    m_state.routeDetail = names.join(u", "_s);
    // Bluetooth wins when the outputs include both kinds. With neither, the route keeps its value,
    // which is how Receiver survives: no output kind checked here stands for it.
    if (bluetooth)
        m_state.route = Route::Bluetooth;
    else if (speaker)
        m_state.route = Route::Speaker;
    Q_EMIT changed();
}

void Call::routeChanged(std::optional<unsigned> reason)
{
    // Only a device coming or going calls for a new route. Other reasons, or none, just refresh
    // what is shown, so changes made by applyRoute() itself don't have to start it again.
    const bool deviceCameOrWent = reason
        && (*reason == unsigned(AudioSession::Change::NewDeviceAvailable)
            || *reason == unsigned(AudioSession::Change::OldDeviceUnavailable));
    // During an interruption the route is left alone; interruptionEnded() applies it afterwards
    // with the devices present by then.
    if (m_state.phase.live() && deviceCameOrWent && !m_interrupted) {
        try {
            applyRoute(true);
            return;
        } catch (const std::exception &e) {
            // Not the user's doing: nothing to tell, the route as it is now is shown.
            qCInfo(lcCall) << "route not applied after a device change:" << e.what();
        }
    }
    // Reached without a live call, for other reasons, and after a failed applyRoute(), which may
    // have thrown before its own readRoute().
    readRoute();
}

void Call::interruptionEnded()
{
    if (!m_interrupted)
        return;
    // Cleared before the route is applied, so that device changes from here on are acted on again
    // and a second activation does nothing.
    m_interrupted = false;
    if (m_state.phase.live()) {
        try {
            applyRoute(true);
        } catch (const std::exception &e) {
            qCInfo(lcCall) << "route not applied after an interruption:" << e.what();
        }
        // Allowed even when the route could not be applied, so the audio's recovery doesn't depend
        // on it.
        m_audio->allowImmediateRecovery();
    }
}

// Sets the phase and tells the view, without starting audio or a connection.
void Call::setPhaseForTesting(Phase phase)
{
    m_state.phase = std::move(phase);
    Q_EMIT changed();
}
