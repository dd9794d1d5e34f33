/*
 * Puts a form for a call by the voice agent above the project's chat and keeps it in step with the
 * copy the service holds. An edit runs through edited() and save() to a delayed write in
 * saveLater(); a newer form from the feed comes in through take(). Both directions share m_synced,
 * the last pair known to agree with the service, and m_seen, the newest stamp handled. place()
 * sends the call and speakBrief() dictates the brief. Members are changed first and render() then
 * shows them; a coroutine tests its QPointer after a wait before it touches a member.
 */
#include "system/calls/voice_agent_chat.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "chat/chat_view.h"
#include "chat/composer/composer_bar.h"
#include "app/recorder.h"
#include "chat/store/chat_store.h"
#include "core/clock.h"
#include "core/decode/lenient.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/act.h"
#include "net/api.h"
#include "system/calls/contact_pick.h"
#include "system/calls/contact_sync.h"
#include "system/calls/dial_sheet.h"
#include "system/calls/voice_agent_brief.h"
#include "system/calls/voice_agent_calls_view.h"
#include "system/calls/voice_agent_text.h"

using namespace Qt::StringLiterals;

namespace voice_agent_chat {

// The Call button: a disc, green while a call may be placed, with the phone or a spinner on it.
class CallDisc final : public QAbstractButton
{
public:
    CallDisc()
    {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(48, 48);
    }
    void setReady(bool ready)
    {
        m_ready = ready;
        update();
    }
    void setSpinning(bool spinning)
    {
        m_spinning = spinning;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(
            m_ready ? Ink::green().resolve() : Tone::faded(Skins::current().faint.resolve(), 0.4));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // While spinning, the middle stays empty for the Spinner that makeForm() lays inside. The
        // symbol is centred: (48 - 22) / 2 = 13.
        if (!m_spinning)
            Symbols::paint(painter, QRectF(13, 13, 22, 22), u"phone.fill"_s, Ink::onAccent().resolve());
    }

private:
    bool m_ready = false;
    bool m_spinning = false;
};

// The longest the dictation preset records.
constexpr double longestPreset = 600;

// setLayout gives the box ownership of the layout and makes the widgets already in it its
// children, so callers fill the layout first and need no parent for them.
QWidget *rowOf(QHBoxLayout *layout)
{
    auto *box = new QWidget;
    box->setLayout(layout);
    layout->setContentsMargins({});
    return box;
}

} // namespace voice_agent_chat

VoiceAgentChat::VoiceAgentChat(qint64 projectId, Feed<CallsPayload> &feed, QWidget *parent)
    : QWidget(parent)
    , m_projectId(projectId)
    , m_chat(&ChatStore::project(projectId))
    , m_feed(&feed)
    , m_recorder(Recorder::make())
    , m_view(new ChatView(*m_chat, VoiceAgentText::title()))
{
    setObjectName(u"agent.page"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_view);
    // makeForm() comes before any render() or setFields(): both use the widgets it creates.
    m_view->setTopInset(makeForm());
    // The starting count, so that messages already loaded do not set off a feed load; later, a
    // signal with an unchanged count is ignored too.
    m_messageCount = m_chat->messages().size();
    connect(&feed, &FeedBase::changed, this, [this] {
        take();
        render();
    });
    connect(m_chat, &ChatStore::messagesChanged, this, [this] {
        // A dialer the agent filled in answer to a message shows at once, not at the next poll.
        if (m_chat->messages().size() == m_messageCount)
            return;
        m_messageCount = m_chat->messages().size();
        if (m_feed)
            QCoro::connect(m_feed->load(), this, [] {});
    });
    connect(m_recorder.get(), &Recorder::changed, this, &VoiceAgentChat::render);
    setFields(qEnvironmentVariable("QV_AGENT_TO"), qEnvironmentVariable("QV_AGENT_BRIEF"));
    render();
    take();
    // Waits for the event loop: showHistory() looks for a page stack around this page, and the
    // page may not have been placed in one while it is being built.
    if (qEnvironmentVariable("QV_AGENT_CALLS") == u"1")
        QTimer::singleShot(0, this, &VoiceAgentChat::showHistory);
}

// Told to stop, a save still in its delay is dropped unsent and startUp() goes no further. A
// request already out is not called back; its coroutine finds the page gone and ends.
VoiceAgentChat::~VoiceAgentChat()
{
    m_saving.request_stop();
    m_page.request_stop();
    if (m_recorder && m_recorder->recording())
        m_recorder->cancel();
}

QWidget *VoiceAgentChat::makeForm()
{
    auto *form = new QWidget;
    form->setObjectName(u"agent.form"_s);
    // The panel colour under the form; a change of skin rebuilds the whole page.
    form->setAutoFillBackground(true);
    QPalette panel = form->palette();
    panel.setColor(QPalette::Window, Skins::current().panel.resolve());
    form->setPalette(panel);
    Tint::text(form, &Skin::text);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(8);

    auto *numberRow = new QHBoxLayout;
    numberRow->setSpacing(8);
    m_number = new QLineEdit;
    m_number->setObjectName(u"agent.number"_s);
    m_number->setAccessibleName(u"agent.number"_s);
    m_number->setPlaceholderText(L::t(u"מספר טלפון"_s, u"Phone number"_s, u"Номер телефона"_s));
    m_number->setFont(TextStyle::monospaced(TextStyle::title3()));
    m_number->setLayoutDirection(Qt::LeftToRight);
    m_number->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter);
    m_number->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // A plain line on the form's panel in either look, not a stock box of the desktop's colours.
    m_number->setFrame(false);
    QPalette clear = m_number->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_number->setPalette(clear);
    Tint::text(m_number, &Skin::text);
    m_number->installEventFilter(this);
    numberRow->addWidget(m_number, 1);
    auto *contacts = new SymbolButton(u"person.crop.circle"_s, 26, [] { return Skins::current().accent; });
    contacts->setObjectName(u"agent.contacts"_s);
    contacts->setAccessibleName(u"agent.contacts"_s);
    contacts->setFrame({40, 40});
    connect(contacts, &QAbstractButton::clicked, this, [this] {
        // The picker can outlive the page, so the field is held weakly. A picked number arrives as
        // a text change and is saved like a typed one.
        QPointer<QLineEdit> field(m_number);
        ContactPick::shared().open([field](const QString &picked) {
            if (field)
                field->setText(picked);
        });
    });
    numberRow->addWidget(contacts, 0, Qt::AlignVCenter);
    m_call = new voice_agent_chat::CallDisc;
    m_call->setObjectName(u"agent.call"_s);
    m_call->setAccessibleName(L::t(u"להתקשר"_s, u"Call"_s, u"Позвонить"_s));
    auto *inside = new QHBoxLayout(m_call);
    inside->setContentsMargins({});
    m_callSpinner = new Spinner(20, [] { return Ink::onAccent(); });
    m_callSpinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(m_callSpinner, 0, Qt::AlignCenter);
    connect(m_call, &QAbstractButton::clicked, this, &VoiceAgentChat::place);
    numberRow->addWidget(m_call, 0, Qt::AlignVCenter);
    column->addWidget(voice_agent_chat::rowOf(numberRow));

    auto *briefRow = new QHBoxLayout;
    briefRow->setSpacing(8);
    m_brief = new VoiceAgentBrief;
    m_brief->setObjectName(u"agent.brief"_s);
    m_brief->setAccessibleName(u"agent.brief"_s);
    m_brief->setPlaceholderText(L::t(u"מה הסוכן צריך להשיג בשיחה"_s,
        u"What the agent should get done on the call"_s, u"Что агент должен сделать в разговоре"_s));
    m_brief->installEventFilter(this);
    briefRow->addWidget(m_brief, 1, Qt::AlignBottom);
    m_level = new RecordingBar;
    m_level->setObjectName(u"agent.brief.recording"_s);
    m_level->setMinimumHeight(36);
    // Takes the brief's place with the same stretch, as render() shows one of the two, so the
    // microphone button keeps its position.
    briefRow->addWidget(m_level, 1, Qt::AlignBottom);
    m_mic = new SymbolButton(u"mic.circle.fill"_s, 30, [] { return Skins::current().accent; });
    m_mic->setObjectName(u"agent.brief.mic"_s);
    m_mic->setFrame({40, 40});
    auto *micInside = new QHBoxLayout(m_mic);
    micInside->setContentsMargins({});
    m_micSpinner = new Spinner(18);
    m_micSpinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    micInside->addWidget(m_micSpinner, 0, Qt::AlignCenter);
    connect(m_mic, &QAbstractButton::clicked, this, &VoiceAgentChat::speakBrief);
    briefRow->addWidget(m_mic, 0, Qt::AlignBottom);
    column->addWidget(voice_agent_chat::rowOf(briefRow));

    auto *historyRow = new QHBoxLayout;
    historyRow->setSpacing(6);
    historyRow->addWidget(new SymbolView(u"waveform.circle"_s, 16, [] { return Skins::current().accent; }));
    historyRow->addStretch(1);
    m_history = new QPushButton;
    m_history->setObjectName(u"agent.calls"_s);
    m_history->setAccessibleName(u"agent.calls"_s);
    m_history->setFlat(true);
    m_history->setCursor(Qt::PointingHandCursor);
    m_history->setFont(TextStyle::semibold(TextStyle::caption()));
    Tint::text(m_history, &Skin::accent);
    connect(m_history, &QPushButton::clicked, this, &VoiceAgentChat::showHistory);
    historyRow->addWidget(m_history);
    column->addWidget(voice_agent_chat::rowOf(historyRow));

    m_placedLine = new QLabel;
    m_placedLine->setObjectName(u"agent.placed"_s);
    m_placedLine->setFont(TextStyle::caption());
    m_placedLine->setWordWrap(true);
    Tint::text(m_placedLine, Ink::green());
    column->addWidget(m_placedLine);
    m_failureLine = new QLabel;
    m_failureLine->setObjectName(u"agent.failure"_s);
    m_failureLine->setFont(TextStyle::caption());
    m_failureLine->setWordWrap(true);
    Tint::text(m_failureLine, Ink::pink());
    column->addWidget(m_failureLine);

    connect(m_number, &QLineEdit::textChanged, this, &VoiceAgentChat::edited);
    connect(m_brief, &QTextEdit::textChanged, this, &VoiceAgentChat::edited);
    return form;
}

QString VoiceAgentChat::number() const
{
    return m_number->text();
}

QString VoiceAgentChat::brief() const
{
    return m_brief->text();
}

bool VoiceAgentChat::typing() const
{
    return m_number->hasFocus() || m_brief->hasFocus();
}

// More than eight digits means nine or more: a number of ten digits with dashes passes, one of
// seven does not. The brief needs five characters after trimming. m_busy keeps the button off
// while a call is being placed.
bool VoiceAgentChat::ready() const
{
    return !m_busy && DialSheet::numerals(number()) > 8 && brief().trimmed().size() >= 5;
}

QList<CallsPayload::Row> VoiceAgentChat::agentCalls(const CallsPayload *page)
{
    QList<CallsPayload::Row> rows;
    if (!page)
        return rows;
    for (const CallsPayload::Row &row : page->calls) {
        if (row.direction == u"agent")
            rows.append(row);
    }
    return rows;
}

QList<CallsPayload::Row> VoiceAgentChat::agentCalls() const
{
    return agentCalls(m_feed ? m_feed->value() : nullptr);
}

void VoiceAgentChat::setFields(const QString &number, const QString &brief)
{
    // One save for both fields: the second change sees the pair complete.
    QSignalBlocker quiet(m_number);
    m_number->setText(number);
    m_number->setCursorPosition(0);
    quiet.unblock();
    m_brief->setText(brief);
    // The brief's own signal stays silent when its text is unchanged, so a new number alone would
    // go unrendered and unsaved without this. When it did fire, the second save() replaces the
    // first one before its delay is over.
    edited();
}

void VoiceAgentChat::take()
{
    const CallsPayload *page = m_feed ? m_feed->value() : nullptr;
    if (!page || !page->agentDialer)
        return;
    const CallsPayload::Dialer &dialer = *page->agentDialer;
    // Compares with the last form handled: with m_seen at 100, a stamp of 100 is old and 101 is
    // new. While the user types, m_seen is left as it is, so the same form is tried again when the
    // focus leaves.
    if (!(dialer.updatedAt > m_seen) || typing())
        return;
    // Edits not yet saved were made after that form arrived, and their save writes over it: taking
    // it when the focus leaves (a press of Call) would put another number in the fields than the
    // one on screen as the user pressed.
    if (Pair {number(), brief()} != m_synced)
        return;
    // Both are set before the fields: setFields() ends in save(), which finds the pair equal to
    // m_synced and returns. The other way round, the service's own form would be written back to
    // it.
    m_seen = dialer.updatedAt;
    m_synced = {dialer.to, dialer.brief};
    setFields(dialer.to, dialer.brief);
    // Equal stamps mean that placing the call was the form's latest change. After a later edit
    // they differ, and the old call is not announced again.
    if (dialer.by == u"agent" && !dialer.placedTo.isEmpty() && dialer.placedAt == dialer.updatedAt)
        m_placed = VoiceAgentText::placed(dialer.placedTo);
    render();
}

void VoiceAgentChat::edited()
{
    render();
    save();
}

void VoiceAgentChat::save()
{
    if (Pair {number(), brief()} == m_synced)
        return;
    // An edit ends the waiting of the one before, so a run of keystrokes gives one write after the
    // last. A stop_source that has been stopped stays so; hence a fresh one for the new wait.
    m_saving.request_stop();
    m_saving = std::stop_source();
    QCoro::connect(saveLater(m_saving.get_token()), this, [] {});
}

QCoro::Task<> VoiceAgentChat::saveLater(std::stop_token stop)
{
    QPointer self(this);
    try {
        co_await Clock::shared().sleep(saveAfter, stop);
        if (!self || stop.stop_requested())
            co_return;
        // Read after the delay, to send the latest text, and kept, because the user may type on
        // during the request. m_synced then gets what was sent and not what is on screen, so the
        // newer text still counts as unsaved.
        const Pair sent {number(), brief()};
        QJsonObject body;
        body.insert(u"op"_s, u"dialer"_s);
        body.insert(u"to"_s, sent.first);
        body.insert(u"brief"_s, sent.second);
        const QJsonObject reply = co_await API::post(u"webapi/calls"_s, body);
        if (!self)
            co_return;
        const QJsonValue dialer = reply.value(u"agent_dialer"_s);
        if (!dialer.isObject())
            co_return; // the next change writes again
        m_synced = sent;
        const QJsonValue stamp = dialer.toObject().value(u"updated_at"_s);
        // Moves m_seen up to the stamp of this write, so the feed does not bring it back as news.
        // It never goes down here: with m_seen at 200, a stamp of 205 gives 205, while a missing
        // one counts as 0 and leaves 200.
        m_seen = std::max(m_seen, stamp.isDouble() ? stamp.toDouble() : 0.0);
    } catch (const std::exception &) {
        // A failed save is dropped: the next change writes again.
    }
}

void VoiceAgentChat::place()
{
    if (m_busy)
        return;
    m_busy = true;
    m_failure.clear();
    m_placed.clear();
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    render();
    // The texts are read here, before the take() that the lost focus has queued can change the
    // fields, and passed by value because the coroutine outlives this call.
    QCoro::connect(call(number(), brief()), this, [] {});
}

QCoro::Task<> VoiceAgentChat::call(QString number, QString brief)
{
    QPointer self(this);
    QJsonObject reply;
    QString thrown;
    bool failed = false;
    try {
        QJsonObject body;
        body.insert(u"op"_s, u"agent_call"_s);
        body.insert(u"to"_s, number);
        body.insert(u"brief"_s, brief);
        reply = co_await API::post(u"webapi/calls"_s, body);
    } catch (const std::exception &error) {
        failed = true;
        thrown = Act::describe(error);
    }
    if (!self)
        co_return;
    if (failed) {
        m_failure = thrown;
        m_busy = false;
        render();
        co_return;
    }
    const std::optional<QString> refused = Lenient::refusal(reply, QString());
    if (!refused) {
        const QJsonValue to = reply.value(u"to"_s);
        m_placed = VoiceAgentText::placed(to.isString() ? to.toString() : number);
        // Emptying the brief goes through edited(): the empty brief is saved to the service too,
        // and ready() stays false until a new one is written.
        m_brief->clear();
        render();
        // The button stays busy until the feed has reloaded. That is a second wait, so the page is
        // tested once more after it.
        if (m_feed)
            co_await m_feed->load();
        if (!self)
            co_return;
        m_busy = false;
        render();
        co_return;
    }
    m_failure = VoiceAgentText::refusal(*refused);
    m_busy = false;
    render();
}

// One button does both: a click during a recording stops it and sends the sound to hear(), another
// click starts one. m_hearing covers the transcription, when render() disables the button so that
// no second recording begins.
void VoiceAgentChat::speakBrief()
{
    m_failure.clear();
    if (m_recorder->recording()) {
        const std::optional<Recorder::Take> take = m_recorder->stop();
        if (!take) {
            m_failure = L::t(u"לא נקלט דיבור"_s, u"No speech was recorded"_s, u"Речь не записана"_s);
            render();
            return;
        }
        m_hearing = true;
        render();
        QCoro::connect(hear(take->bytes, take->peak), this, [] {});
        return;
    }
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    render();
    QCoro::connect(startRecording(), this, [] {});
}

QCoro::Task<> VoiceAgentChat::startRecording()
{
    QPointer self(this);
    bool started = false;
    try {
        started = co_await m_recorder->start();
    } catch (const std::exception &) { }
    if (!self)
        co_return;
    if (!started)
        m_failure = L::t(u"אין גישה למיקרופון"_s, u"No microphone access"_s, u"Нет доступа к микрофону"_s);
    render();
}

QCoro::Task<> VoiceAgentChat::hear(QByteArray bytes, float peak)
{
    QPointer self(this);
    std::optional<QString> text;
    try {
        text = co_await m_chat->transcribe(bytes, peak);
    } catch (const std::exception &) { }
    if (!self)
        co_return;
    m_hearing = false;
    if (text && !text->isEmpty()) {
        // Forms stamped before now count as old from here on, so a feed load cannot replace the
        // dictated brief with an earlier one before it is saved.
        m_seen = Clock::shared().now();
        // Adds to what is there: "Book a table" and "for two" become "Book a table for two". A
        // blank brief is replaced, without a leading space.
        m_brief->setText(brief().trimmed().isEmpty() ? *text : brief() + u' ' + *text);
    } else {
        m_failure = L::t(u"התמלול לא הצליח, אפשר לכתוב במקום"_s, u"Transcription failed, type it instead"_s,
            u"Расшифровка не удалась, напишите текстом"_s);
    }
    render();
}

void VoiceAgentChat::showHistory()
{
    PageStack *stack = PageStack::of(this);
    if (!stack || !m_feed)
        return;
    stack->push(new VoiceAgentCallsView(*m_feed), VoiceAgentText::historyTitle(), u"agent.history"_s,
        PageStack::Bar::BackOnly);
}

void VoiceAgentChat::render()
{
    const bool recording = m_recorder->recording();
    m_brief->setVisible(!recording);
    m_level->setVisible(recording);
    m_level->setLevel(m_recorder->level());
    const bool isReady = ready();
    m_call->setEnabled(isReady);
    // The cast holds because makeForm() creates m_call as a CallDisc; another kind of button there
    // would make it undefined.
    static_cast<voice_agent_chat::CallDisc *>(m_call)->setReady(isReady);
    static_cast<voice_agent_chat::CallDisc *>(m_call)->setSpinning(m_busy);
    m_callSpinner->setVisible(m_busy);
    m_micSpinner->setVisible(m_hearing);
    m_mic->setEnabled(!m_hearing);
    // While a transcription runs, the symbol is empty and the spinner takes its place. The two
    // lambdas have different types, so both are wrapped in std::function to give the conditional
    // one type.
    m_mic->setSymbol(m_hearing ? QString()
            : recording        ? u"stop.circle.fill"_s
                               : u"mic.circle.fill"_s,
        recording ? std::function<Tone()>([] { return Ink::pink(); })
                  : std::function<Tone()>([] { return Skins::current().accent; }));
    m_mic->setAccessibleName(recording
            ? L::t(u"עצור הקלטה"_s, u"Stop recording"_s, u"Остановить запись"_s)
            : L::t(u"הקלט את הפנייה"_s, u"Record the brief"_s, u"Записать задачу голосом"_s));
    m_history->setText(
        L::t(u"היסטוריה "_s, u"History "_s, u"История "_s) + QString::number(agentCalls().size()));
    m_placedLine->setText(m_placed);
    m_placedLine->setVisible(!m_placed.isEmpty());
    m_failureLine->setText(m_failure);
    m_failureLine->setVisible(!m_failure.isEmpty());
}

bool VoiceAgentChat::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_number || watched == m_brief) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // No on-screen keyboard here: Escape is its "Done".
            static_cast<QWidget *>(watched)->clearFocus();
            return true;
        }
        // At this moment the focus may be on its way from one field to the other. The check waits
        // for the event loop, when typing() can tell that from leaving the form.
        if (event->type() == QEvent::FocusOut)
            QTimer::singleShot(0, this, [this] {
                if (!typing())
                    take();
            });
    }
    return QWidget::eventFilter(watched, event);
}

void VoiceAgentChat::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QCoro::connect(startUp(), this, [] {});
}

QCoro::Task<> VoiceAgentChat::startUp()
{
    QPointer self(this);
    const std::stop_token stop = m_page.get_token();
    try {
        if (qEnvironmentVariableIsSet("QV_AGENT_TO")) {
            // The preset wins over forms stamped before this moment. Without a preset brief the
            // present one stays.
            m_seen = Clock::shared().now();
            setFields(qEnvironmentVariable("QV_AGENT_TO"),
                qEnvironmentVariableIsSet("QV_AGENT_BRIEF") ? qEnvironmentVariable("QV_AGENT_BRIEF")
                                                            : brief());
        }
        // Started without waiting, with the application as context and not the page, so the chat
        // does not depend on how long it takes.
        QCoro::connect(ContactSync::run(), qApp, [] {});
        co_await m_chat->open();
        if (!self || stop.stop_requested())
            co_return;
        bool isNumber = false;
        const QString mic = qEnvironmentVariable("QV_AGENT_MIC");
        const double seconds = mic.toDouble(&isNumber);
        if (isNumber && seconds > 0 && mic.trimmed() == mic) {
            speakBrief();
            co_await Clock::shared().sleep(std::min(seconds, voice_agent_chat::longestPreset), stop);
            if (!self || stop.stop_requested())
                co_return;
            speakBrief();
        }
        const QString send = qEnvironmentVariable("QV_AGENT_SEND");
        // Once per page as well: a store that reloads while the chat opens again may not list
        // the turn sent at the first showing yet.
        if (!send.isEmpty() && !m_presetSent) {
            const bool already = std::any_of(
                m_chat->messages().cbegin(), m_chat->messages().cend(), [&send](const ChatMessage &message) {
                    return message.role == u"user" && message.text == send;
                });
            // Set before the send is awaited, so a showing in the meantime cannot send the text
            // twice.
            m_presetSent = true;
            if (!already)
                co_await m_chat->send(send, false, false);
        }
    } catch (const std::exception &) {
        // The form works whatever the chat does.
    }
}
