/*
 * Runs a device-code sign-in for one slot: it obtains a login from the service, shows its code,
 * and asks for its state until it connects, ends or fails. `start()` requests a new login, while
 * the first showing adopts an existing one; both hand over to `poll()`, which stops the previous
 * `follow()` loop and starts another. Replies replace `m_login`, and `render()` derives what is
 * visible from `m_login`, `m_busy`, `m_failure` and `m_copied`, so a change to these has to be
 * followed by a `render()`. Hiding the sheet or sending the app to the background stops the loop
 * but sends no cancellation to the service.
 */
#include "connect/accounts/codex_sheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QAbstractTextDocumentLayout>
#include <QTextEdit>

#include <cmath>

#include "connect/accounts/account_parts.h"
#include "core/clock.h"
#include "core/common_words.h"
#include "core/lang.h"
#include "core/open_address.h"
#include "core/word.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "platform/app_phase.h"
#include "kit/spinner.h"
#include "connect/accounts/sign_in_host.h"

using namespace Qt::StringLiterals;

namespace {

// The pause begins after a reply has been handled, so a slow service is asked less often and one
// loop never has two requests under way.
constexpr double signInPollEvery = 2;
constexpr int codexSheetPadding = 24;
constexpr int codexSheetSpacing = 20;

ToneButton *toneButton(const QString &id, bool prominent, QWidget *parent)
{
    ToneButton::Look look;
    look.prominent = prominent;
    look.tone = [] { return Skins::current().accent; };
    look.font = TextStyle::weighted(TextStyle::body(), QFont::Medium);
    look.height = 34;
    auto *button = new ToneButton(look, parent);
    button->setObjectName(id);
    return button;
}

// The accessible name follows the visible text, and the layout is told to measure again because
// "Copied" and "Copy code" need different widths.
void setText(ToneButton *button, const QString &text)
{
    button->setText(text);
    button->setAccessibleName(text);
    button->updateGeometry();
}

} // namespace

// The one-time code: monospaced, left to right in every language, selectable, and wrapped at any
// character, so however long a code the service sends, it stays within the sheet in full.
class CodeText : public QTextEdit
{
public:
    explicit CodeText(QWidget *parent)
        : QTextEdit(parent)
    {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        // Without scroll bars the wrapping width does not depend on the height. The full height
        // must then come from `fit()`, or the last lines of a long code would be cut off.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setLayoutDirection(Qt::LeftToRight);
        QFont mono = TextStyle::system(26, QFont::Bold);
        mono.setFamilies({u"monospace"_s});
        mono.setStyleHint(QFont::Monospace);
        setFont(mono);
        document()->setDocumentMargin(0);
        QTextOption option = document()->defaultTextOption();
        option.setTextDirection(Qt::LeftToRight);
        // On the column's own side: the right in Hebrew.
        option.setAlignment(WrittenText::edge());
        document()->setDefaultTextOption(option);
        // Ignored across, so a long code does not ask for a wider sheet; Fixed down, because
        // `fit()` decides the height.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fit(); });
        // The signal reports later changes; this call sets the height for the still empty
        // document.
        fit();
    }

    void setCode(const QString &code)
    {
        // `render()` runs again after replies that carry the same code, and setting the text anew
        // would drop a selection the user has made.
        if (code != toPlainText())
            setPlainText(code);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // A narrower field wraps the code into more lines. Setting the new height can cause one
        // more resize, which finds the same height and ends there.
        QTextEdit::resizeEvent(event);
        fit();
    }

private:
    void fit()
    {
        // Rounded up so that no part of a pixel is clipped, and never less than one line. A
        // document 61.2 high with a line spacing of 31 gives 62 + 2 = 64; one 20 high gives 31 + 2
        // = 33.
        const int height = int(std::ceil(document()->size().height()));
        setFixedHeight(std::max(height, fontMetrics().lineSpacing()) + 2);
    }
};

CodexConnect *CodexConnect::open(int slot, std::optional<CodexLogin> existing, Done done, QWidget *parent)
{
    auto *sheet
        = new CodexConnect(slot, std::move(existing), std::move(done), parent ? parent->window() : nullptr);
    // The sheet deletes itself once closed, so a caller that keeps the returned pointer needs a
    // guarded one.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // Named with its class because the static `open()` here hides the one of QDialog.
    sheet->QDialog::open();
    return sheet;
}

CodexConnect::CodexConnect(int slot, std::optional<CodexLogin> existing, Done done, QWidget *parent)
    : QDialog(parent)
    , m_slot(slot)
    , m_existing(std::move(existing))
    , m_done(std::move(done))
{
    const QString heading = L::t(u"חיבור חשבון ChatGPT"_s, u"Connect a ChatGPT account"_s);
    setObjectName(u"codex-login"_s);
    const auto [close, content, column] = AccountParts::sheetFrame(this, heading, CommonWords::close(),
        u"codex-close-login"_s, QSize(480, 560), codexSheetPadding, codexSheetSpacing);
    // `reject` hides the dialog, and `hideEvent()` then stops the asking, so closing needs no
    // handler of its own.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    QLabel *title = WrittenText::label(
        heading, TextStyle::weighted(TextStyle::title2(), QFont::DemiBold), nullptr, content);
    Tint::text(title, &Skin::text);
    column->addWidget(title);
    QLabel *explanation
        = WrittenText::label(L::t(u"היכנס לחשבון הנוסף באתר OpenAI. הפעל כניסה באמצעות קוד מכשיר "
                                  u"בהגדרות האבטחה של ChatGPT אם תתבקש."_s,
                                 u"Sign in to the additional account on OpenAI. Enable device code login "
                                 u"in ChatGPT Security settings if prompted."_s),
            TextStyle::subheadline(), nullptr, content);
    Tint::text(explanation, &Skin::dim);
    column->addWidget(explanation);

    // The one-time code, and what to do with it.
    m_codeBlock = new QWidget(content);
    auto *block = new QVBoxLayout(m_codeBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(codexSheetSpacing);
    QLabel *caption = WrittenText::label(
        L::t(u"הקוד החד-פעמי שלך"_s, u"Your one-time code"_s), TextStyle::caption(), nullptr, m_codeBlock);
    Tint::text(caption, &Skin::faint);
    block->addWidget(caption);
    m_code = new CodeText(m_codeBlock);
    m_code->setObjectName(u"codex-login-code"_s);
    Tint::text(m_code, &Skin::text);
    block->addWidget(m_code);
    m_copy = toneButton(u"codex-copy-code"_s, false, m_codeBlock);
    connect(m_copy, &QAbstractButton::clicked, this, &CodexConnect::copyCode);
    block->addWidget(m_copy, 0, Qt::AlignLeading);
    m_open = toneButton(u"codex-open-provider"_s, true, m_codeBlock);
    // Set once, as this label does not change; those of `m_copy` and `m_start` depend on state and
    // come from `render()`.
    setText(m_open, L::t(u"פתיחת OpenAI"_s, u"Open OpenAI"_s));
    connect(m_open, &QAbstractButton::clicked, this, &CodexConnect::openProvider);
    block->addWidget(m_open, 0, Qt::AlignLeading);
    QLabel *after = WrittenText::label(
        L::t(u"אחרי אישור ב-OpenAI, החיבור יופיע כאן אוטומטית."_s,
            u"After you approve on OpenAI, the account will connect here automatically."_s),
        TextStyle::caption(), nullptr, m_codeBlock);
    Tint::text(after, &Skin::dim);
    block->addWidget(after);
    column->addWidget(m_codeBlock);

    m_waiting = new QWidget(content);
    m_waiting->setObjectName(u"codex-login-waiting"_s);
    auto *waitingRow = new QHBoxLayout(m_waiting);
    waitingRow->setContentsMargins(0, 0, 0, 0);
    waitingRow->setSpacing(8);
    waitingRow->addWidget(new Spinner(
                              16, [] { return Skins::current().accent; }, m_waiting),
        0, Qt::AlignVCenter);
    QLabel *waitingText = WrittenText::label(
        L::t(u"ממתין ל-OpenAI"_s, u"Waiting for OpenAI"_s), TextStyle::subheadline(), nullptr, m_waiting);
    Tint::text(waitingText, &Skin::dim);
    waitingRow->addWidget(waitingText, 1, Qt::AlignVCenter);
    column->addWidget(m_waiting);

    m_failureText = WrittenText::label(QString(), TextStyle::subheadline(), nullptr, content);
    m_failureText->setObjectName(u"codex-login-error"_s);
    Tint::text(m_failureText, Ink::pink());
    column->addWidget(m_failureText);

    m_start = toneButton(u"codex-start-login"_s, true, content);
    connect(m_start, &QAbstractButton::clicked, this, &CodexConnect::pressStart);
    column->addWidget(m_start, 0, Qt::AlignLeading);
    column->addStretch(1);

    connect(&AppPhase::shared(), &AppPhase::changed, this, &CodexConnect::phaseChanged);
    // Comes last, since it touches widgets created throughout the constructor.
    render();
}

CodexConnect::~CodexConnect()
{
    // A `follow()` loop may still be asleep or waiting for a reply; the stop request makes it
    // return without using the answer.
    stopPolling();
}

bool CodexConnect::waiting(const QString &status)
{
    // With one of these statuses the login can still be followed, so `pressStart()` checks it
    // again rather than asking for another.
    return status == u"starting"_s || status == u"pending"_s || status == u"ready"_s;
}

bool CodexConnect::ended(const QString &status)
{
    // "connected" is in neither list, as `follow()` tests for it separately. A status in neither
    // list and not "connected" keeps the loop asking.
    return status == u"error"_s || status == u"expired"_s || status == u"cancelled"_s;
}

void CodexConnect::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as a restore from minimised, and do not
    // count as opening the sheet.
    if (event->spontaneous())
        return;
    m_gone = false;
    if (m_appeared)
        return;
    m_appeared = true;
    // A sign-in already under way is followed; a new one starts only at the user's word.
    if (m_existing && !m_login) {
        m_login = m_existing;
        poll(*m_login);
    }
}

void CodexConnect::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous()) {
        // `start()` reads this flag when its request returns: a login that arrives for a hidden
        // sheet is stored but not polled.
        m_gone = true;
        stopPolling();
    }
    QDialog::hideEvent(event);
}

void CodexConnect::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().shell.resolve());
}

void CodexConnect::pressStart()
{
    if (m_busy)
        return;
    // A check can fail while the login itself is still pending. Polling the same one keeps the
    // code the user may already have copied.
    if (m_login && waiting(m_login->status)) {
        poll(*m_login);
        return;
    }
    QCoro::connect(start(), this, [] {});
}

QCoro::Task<> CodexConnect::start()
{
    QPointer self(this);
    // Set before the request goes out, so a second press cannot ask for a second login meanwhile.
    m_busy = true;
    m_failure.clear();
    m_copied = false;
    render();
    QJsonObject body;
    body.insert(u"slot"_s, m_slot);
    std::shared_ptr<const CodexLogin> login;
    std::exception_ptr error;
    // The error is just stored here, because `self` has to be tested before a member is written.
    try {
        login = co_await API::postAs<CodexLogin>(u"webapi/codex-accounts/link"_s, body);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        // When there is nothing to say the text is empty, and `render()` hides the label.
        m_failure = Say::failure(error).value_or(QString());
        m_busy = false;
        render();
        co_return;
    }
    m_login = *login;
    if (m_gone) {
        // Closed while the service answered: the sign-in is the pool's pending one now.
        m_busy = false;
        render();
        co_return;
    }
    poll(*m_login);
}

void CodexConnect::poll(const CodexLogin &login)
{
    // Stopping comes first: once `m_polling` is replaced, it can no longer reach the older loop's
    // token. A fresh source is needed because a stop, once requested, cannot be taken back.
    stopPolling();
    m_polling = std::stop_source();
    m_busy = true;
    m_failure.clear();
    render();
    // `follow()` runs up to its first wait inside this call, and finishes there when the id gives
    // no path segment. `m_busy` and `m_failure` are therefore set before it; set afterwards, they
    // would wipe out its result.
    QCoro::connect(follow(this, login, m_polling.get_token()), this, [] {});
}

void CodexConnect::stopPolling()
{
    m_polling.request_stop();
}

// The parameters are values, so the loop keeps its own login, token and guarded pointer even after
// the sheet is gone, and replacing `m_login` does not alter `login`.
QCoro::Task<> CodexConnect::follow(QPointer<CodexConnect> self, CodexLogin login, std::stop_token stop)
{
    // Every pass asks about the sign-in it was given, whatever id a reply carries, and as one
    // path segment: an id never changes which resource is asked.
    const std::optional<QString> segment = pathSegment(login.id);
    const QString path = u"webapi/codex-accounts/login/"_s + segment.value_or(QString());
    for (;;) {
        if (!self || stop.stop_requested())
            co_return;
        if (!segment) {
            self->m_failure = Say::cannotReach(); // an id that cannot stand in a path is never sent
            self->m_busy = false;
            self->render();
            co_return;
        }
        std::shared_ptr<const CodexLogin> reply;
        std::exception_ptr error;
        try {
            reply = (co_await API::page<CodexLogin>(path)).value;
        } catch (...) {
            error = std::current_exception();
        }
        // Stopped meanwhile (paused, closed, or a newer loop): the answer is not used.
        if (!self || stop.stop_requested())
            co_return;
        if (error) {
            if (API::cancelled(error))
                co_return; // said nowhere, and the sheet stays waiting
            // A sign-out says nothing and stops the wait.
            const std::optional<QString> failure = Say::failure(error);
            self->m_failure = failure.value_or(QString());
            self->m_busy = false;
            self->render();
            co_return;
        }
        self->m_login = *reply;
        const QString status = reply->status;
        if (status == u"connected"_s) {
            self->m_busy = false;
            self->render();
            // A copy in the coroutine's own frame: the sheet may be destroyed while `done` is
            // awaited, and `m_done` with it. `self` is not used after that wait.
            const Done done = self->m_done;
            if (done)
                co_await done();
            co_return;
        }
        if (ended(status)) {
            // An ending without a reason still says how it ended, so the user can start again.
            self->m_failure = reply->error.isEmpty() ? Word::of(status) : reply->error;
            self->m_busy = false;
            self->render();
            co_return;
        }
        // Shows what the reply brought before pausing: "starting" with an empty code leaves the
        // code block hidden, and a later "ready" with a code reveals it.
        self->render();
        // The sheet may close or be paused during the sleep; the test at the top of the loop
        // notices before another request goes out.
        co_await Clock::shared().sleep(signInPollEvery);
    }
}

void CodexConnect::copyCode()
{
    if (!m_login)
        return;
    QGuiApplication::clipboard()->setText(m_login->code);
    // Stays set until `start()` asks for a new login, so the button keeps reading "Copied" through
    // later renders.
    m_copied = true;
    render();
}

void CodexConnect::openProvider()
{
    if (!m_login)
        return;
    // Only the provider's own sign-in page, and only as a web address.
    const QUrl url(m_login->url, QUrl::StrictMode);
    // The host has to match as a whole. With another host, or an address that does not parse
    // strictly, the press does nothing.
    if (!url.isValid() || url.host() != SignInHost::openAi())
        return;
    openAddress(url);
}

void CodexConnect::phaseChanged(bool active)
{
    // Before the first showing there is nothing to resume, and a hidden sheet must not begin
    // asking because the app came forward.
    if (!m_appeared || m_gone)
        return;
    if (!active) {
        // Paused: nothing is asked while the app is in the background; `busy` stays.
        stopPolling();
        return;
    }
    // `m_busy` is not tested, since a paused loop leaves it set. A login still waiting whose last
    // check failed is tried again here too.
    if (m_login && waiting(m_login->status))
        poll(*m_login);
}

void CodexConnect::render()
{
    const bool hasCode = m_login && !m_login->code.isEmpty();
    m_codeBlock->setVisible(hasCode);
    m_code->setCode(hasCode ? m_login->code : QString());
    setText(m_copy, m_copied ? L::t(u"הועתק"_s, u"Copied"_s) : L::t(u"העתקת הקוד"_s, u"Copy code"_s));
    m_waiting->setVisible(m_busy);
    m_failureText->setText(m_failure);
    m_failureText->setVisible(!m_failure.isEmpty());
    const bool checks = m_login && waiting(m_login->status);
    setText(m_start,
        checks ? L::t(u"בדיקת החיבור"_s, u"Check connection"_s) : L::t(u"התחלת חיבור"_s, u"Start sign-in"_s));
    // With no login the button reads "Start sign-in". A "pending" login without a failure hides
    // it; with a failure it returns as "Check connection". An "expired" login, whose failure text
    // says so, brings back "Start sign-in".
    m_start->setVisible(!m_login || !m_failure.isEmpty());
    // During a first `start()` there is no login yet, so the button is still visible and has to be
    // disabled instead.
    m_start->setEnabled(!m_busy);
}
