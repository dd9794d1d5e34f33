/*
 * Links one Claude account through a window-modal sheet, in two requests. Showing the sheet asks
 * for an authorization link; the user opens it in the browser and pastes back a code, which the
 * second request sends. The steps change m_link, m_busy, m_status and m_settled, and render()
 * derives what is visible from them. The done callback runs at most once, guarded by a flag that
 * the closing path and the connecting path share. The coroutines may outlast the sheet, so they
 * reach it through a QPointer.
 */
#include "connect/accounts/claude_sheet.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

#include "connect/accounts/account_parts.h"
#include "core/clock.h"
#include "core/common_words.h"
#include "core/lang.h"
#include "core/open_address.h"
#include "kit/ink.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "kit/spinner.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int claudeSheetPadding = 20;
constexpr int claudeSheetSpacing = 16;
constexpr double settleWait = 1.2; // seconds "Connected" stays on screen before the sheet goes

const QString linkPath = u"webapi/claude-accounts/link"_s;
const QString claudeConnectPath = u"webapi/claude-accounts/connect"_s;

ToneButton *wideButton(const QString &id, const QString &text, const QString &symbol,
    std::function<Tone()> tone, QWidget *parent)
{
    ToneButton::Look look;
    look.prominent = true;
    look.symbol = symbol;
    look.tone = std::move(tone);
    look.font = TextStyle::weighted(TextStyle::body(), QFont::Medium);
    look.height = 36;
    auto *button = new ToneButton(look, parent);
    button->setObjectName(id);
    // The accessible name is set apart from the text, so both must change together if the label
    // ever does.
    button->setAccessibleName(text);
    button->setText(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

QString linkFailed()
{
    return L::t(
        u"לא הצלחנו להתחיל את האישור. נסה שוב."_s, u"Could not start the authorization. Try again."_s);
}

QString connectFailed()
{
    return L::t(u"לא הצלחנו לחבר את החשבון."_s, u"The account could not be connected."_s);
}

// What stopped a step: the service's reason when it gave one, the step's own text for a refusal
// without one, else what Say makes of it; none for a cancelled request. Without a session the
// sheet would wait for ever, so that reads as the server out of reach.
std::optional<QString> failureText(const std::exception_ptr &error, const QString &refused)
{
    // Rethrowing is how the kind of a stored exception is found out; a refusal returns from its
    // handler and the rest falls through to the tests below. The pointer must not be null, so
    // callers test it first.
    try {
        std::rethrow_exception(error);
    } catch (const API::Failed &refusal) {
        return refusal.reason.isEmpty() ? refused : refusal.reason;
    } catch (...) { }
    if (API::cancelled(error))
        return std::nullopt;
    return Say::failure(error).value_or(Say::cannotReach());
}

} // namespace

ClaudeConnect::Link ClaudeConnect::Link::decode(const Json &json)
{
    Fields<Link> f(json);
    return {
        f.lax<bool>(u"ok"_s), f.lax<int>(u"slot"_s), f.lax<QString>(u"url"_s), f.lax<QString>(u"error"_s)};
}

ClaudeConnect::Result ClaudeConnect::Result::decode(const Json &json)
{
    Fields<Result> f(json);
    // The account is optional, so a successful answer without one still decodes.
    return {f.lax<bool>(u"ok"_s), f.opt<ClaudeSlot>(u"account"_s), f.lax<QString>(u"error"_s)};
}

ClaudeConnect *ClaudeConnect::open(
    QWidget *parent, const QString &scope, int slot, std::function<QCoro::Task<>()> done)
{
    // Parented to the whole window, not to the page inside it, so that window is the one blocked
    // while the sheet is open.
    auto *sheet = new ClaudeConnect(scope, slot, std::move(done), parent ? parent->window() : nullptr);
    // The sheet deletes itself when it closes, so the returned pointer is not the caller's to
    // delete and dangles after that.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // Qualified because the static open() of this class hides the one of QDialog.
    sheet->QDialog::open();
    return sheet;
}

QString ClaudeConnect::trimmed(const QString &code)
{
    // Used both to enable the button and to send the code, so the two agree on what counts as
    // empty. Spaces inside the code are kept.
    return code.trimmed();
}

ClaudeConnect::ClaudeConnect(QString scope, int slot, Done done, QWidget *parent)
    : QDialog(parent)
    , m_scope(std::move(scope))
    , m_slot(slot)
    , m_done(std::move(done))
    , m_tone(Skins::current().dim)
{
    // All stages of the sheet are built once into one column; render() later shows and hides them,
    // so no widget is made or destroyed between steps.
    const QString heading = L::t(u"חיבור חשבון Claude"_s, u"Connect a Claude account"_s);
    setObjectName(u"claude-connect"_s);
    const auto [close, content, column] = AccountParts::sheetFrame(this, heading, CommonWords::close(),
        u"claude-close"_s, QSize(460, 480), claudeSheetPadding, claudeSheetSpacing);
    connect(close, &QPushButton::clicked, this, &ClaudeConnect::pressClose);

    QLabel *title = WrittenText::label(
        heading, TextStyle::weighted(TextStyle::title3(), QFont::DemiBold), nullptr, content);
    Tint::text(title, &Skin::text);
    column->addWidget(title);

    m_instruction = WrittenText::label(QString(), TextStyle::subheadline(), nullptr, content);
    m_instruction->setObjectName(u"claude-instruction"_s);
    Tint::text(m_instruction, &Skin::dim);
    column->addWidget(m_instruction);

    m_opening = new QWidget(content);
    m_opening->setObjectName(u"claude-opening"_s);
    auto *opening = new QHBoxLayout(m_opening);
    opening->setContentsMargins(0, 24, 0, 24);
    opening->addWidget(new Spinner(
                           24, [] { return Skins::current().accent; }, m_opening),
        0, Qt::AlignCenter);
    column->addWidget(m_opening);

    m_open = wideButton(
        u"claude-open-auth"_s, L::t(u"פתח את האישור של Anthropic"_s, u"Open the Anthropic authorization"_s),
        u"arrow.up.forward.app"_s, [] { return Skins::current().accent; }, content);
    connect(m_open, &QAbstractButton::clicked, this, &ClaudeConnect::openAuthorization);
    column->addWidget(m_open);

    // The code is pasted as given, so it reads left to right in every language.
    m_codePanel = new RoundedPanel([] { return Skins::current().panel; }, 10, content);
    m_codePanel->setLayoutDirection(Qt::LeftToRight);
    auto *codeRow = new QHBoxLayout(m_codePanel);
    codeRow->setContentsMargins(10, 10, 10, 10);
    m_code = new QLineEdit(m_codePanel);
    m_code->setObjectName(u"claude-code"_s);
    m_code->setAccessibleName(u"claude-code"_s);
    m_code->setPlaceholderText(L::t(u"הדבק כאן את הקוד"_s, u"Paste the code here"_s));
    m_code->setFrame(false);
    m_code->setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute keeps left as left; without it Qt mirrors the alignment in a right-to-left
    // layout.
    m_code->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter);
    // Keeps the keyboard from changing the code's letters or suggesting words, and marks the text
    // as sensitive to input methods.
    m_code->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    m_code->setFont(TextStyle::body());
    m_code->setAutoFillBackground(false);
    QPalette field = m_code->palette();
    // The field draws no background of its own, so the rounded panel shows through.
    field.setColor(QPalette::Base, Qt::transparent);
    m_code->setPalette(field);
    Tint::text(m_code, &Skin::text);
    codeRow->addWidget(m_code);
    // Keeps the Connect button in step with the text. render() also uses the status row and the
    // submit button made further down, so the field must not be filled before they exist.
    connect(m_code, &QLineEdit::textChanged, this, &ClaudeConnect::render);
    connect(m_code, &QLineEdit::returnPressed, this, &ClaudeConnect::pressConnect);
    column->addWidget(m_codePanel);

    m_statusRow = new QWidget(content);
    m_statusRow->setObjectName(u"claude-status"_s);
    auto *statusRow = new QHBoxLayout(m_statusRow);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(8);
    m_statusSpinner = new Spinner(
        14, [] { return Skins::current().dim; }, m_statusRow);
    statusRow->addWidget(m_statusSpinner, 0, Qt::AlignVCenter);
    m_statusText = WrittenText::label(QString(), TextStyle::caption(), nullptr, m_statusRow);
    m_statusText->setObjectName(u"claude-status-text"_s);
    statusRow->addWidget(m_statusText, 1, Qt::AlignVCenter);
    column->addWidget(m_statusRow);

    m_submit = wideButton(
        u"claude-submit"_s, L::t(u"חבר"_s, u"Connect"_s), QString(), [] { return Ink::green(); }, content);
    connect(m_submit, &QAbstractButton::clicked, this, &ClaudeConnect::pressConnect);
    column->addWidget(m_submit);
    column->addStretch(1);

    // Sets the first state: no link and no status, so the large spinner shows and the later stages
    // are hidden. Nothing is requested until the sheet is shown.
    render();
}

void ClaudeConnect::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimized window is restored.
    // Together with the flag this keeps the sheet to one link request, however often it is shown.
    if (event->spontaneous() || m_minted)
        return;
    m_minted = true;
    QCoro::connect(mint(this, m_scope, m_slot), this, [] {});
}

void ClaudeConnect::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().shell.resolve());
}

bool ClaudeConnect::linkReads() const
{
    if (!m_link || m_link->url.isEmpty())
        return false;
    // Strict parsing rejects an address it would otherwise repair. The scheme is tested as well
    // because text such as "login/start" is a valid relative address that no browser could open.
    const QUrl url(m_link->url, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

QCoro::Task<> ClaudeConnect::mint(QPointer<ClaudeConnect> self, QString scope, int slot)
{
    QJsonObject body;
    body.insert(u"scope"_s, scope);
    body.insert(u"slot"_s, slot);
    std::shared_ptr<const Link> reply;
    std::exception_ptr error;
    try {
        reply = co_await API::postAs<Link>(linkPath, body);
    } catch (...) {
        error = std::current_exception();
    }
    // The sheet may have been closed during the request; there is then nothing left to update.
    if (!self)
        co_return;
    if (error) {
        const std::optional<QString> failure = failureText(error, linkFailed());
        // No text means the request was cancelled, so the sheet is left as it is.
        if (!failure)
            co_return;
        self->m_tone = Ink::pink();
        self->m_status = *failure;
    } else if (!reply->ok) {
        // A refusal in a successful answer: no authorization was started.
        self->m_tone = Ink::pink();
        self->m_status = reply->error.isEmpty() ? linkFailed() : reply->error;
    } else {
        // The whole answer is kept, because its slot is needed again when the code is sent.
        self->m_link = *reply;
    }
    self->render();
}

void ClaudeConnect::pressConnect()
{
    const QString code = trimmed(m_code->text());
    // Return in the code field leads here too, past the disabled button, so the same conditions
    // are tested again. The test of m_link also covers reading its slot below.
    if (!m_link || m_busy || m_settled || code.isEmpty())
        return;
    m_busy = true;
    m_tone = Skins::current().dim;
    m_status = L::t(u"בודק את החשבון…"_s, u"Checking the account…"_s);
    render();
    // Runs to its end even when the sheet goes: a linked account still reaches the page.
    QCoro::connect(connectCode(this, m_scope, m_link->slot, code, m_done, m_finished), this, [] {});
}

QCoro::Task<> ClaudeConnect::connectCode(QPointer<ClaudeConnect> self, QString scope, int slot, QString code,
    Done done, std::shared_ptr<bool> finished)
{
    // The arguments are the coroutine's own copies, because it goes on after the sheet and its
    // members are gone.
    QJsonObject body;
    body.insert(u"scope"_s, scope);
    body.insert(u"slot"_s, slot);
    body.insert(u"code"_s, code);
    code.clear();
    std::shared_ptr<const Result> reply;
    std::exception_ptr error;
    try {
        reply = co_await API::postAs<Result>(claudeConnectPath, body);
    } catch (...) {
        error = std::current_exception();
    }
    // The coroutine lives on through the settling wait, so its copy of the body with the code is
    // dropped as soon as the answer is in.
    body = QJsonObject();
    // The error is tested first because reply is null when the request threw.
    if (error || !reply->ok) {
        if (!self)
            co_return;
        std::optional<QString> failure;
        if (error)
            failure = failureText(error, connectFailed());
        else
            failure = reply->error.isEmpty() ? connectFailed() : reply->error;
        // The link is kept and m_busy cleared, so the user can correct the code and send it again
        // for the same slot.
        self->m_busy = false;
        if (failure) {
            self->m_tone = Ink::pink();
            self->m_status = *failure;
        } else {
            self->m_status.clear();
        }
        self->render();
        co_return;
    }
    if (self) {
        self->m_tone = Ink::green();
        // Hides the Connect button and blocks another press during the wait, in which the sheet
        // still shows the result.
        self->m_settled = true;
        const QString email = reply->account ? reply->account->email : QString();
        self->m_status = L::t(u"מחובר: "_s, u"Connected: "_s) + email;
        self->render();
    }
    co_await Clock::shared().sleep(settleWait);
    // The user may press Close during the wait. finish() has then set the flag and called done, so
    // it is not called again here. The flag is set before done is awaited, so a Close pressed
    // during that call returns at once and this path closes the sheet.
    if (!*finished) {
        *finished = true;
        if (done)
            co_await done();
    }
    // Tested again, as the sheet may have gone during the wait or while done was running.
    if (!self)
        co_return;
    self->m_busy = false;
    self->render();
    self->accept();
}

void ClaudeConnect::pressClose()
{
    // Whichever path set the flag also closes the sheet, so a second press has nothing to do.
    if (*m_finished)
        return;
    // Runs to its end even when the sheet goes, so the page always hears that it is finished with.
    QCoro::connect(finish(this, m_done, m_finished), this, [] {});
}

QCoro::Task<> ClaudeConnect::finish(QPointer<ClaudeConnect> self, Done done, std::shared_ptr<bool> finished)
{
    *finished = true;
    // The sheet stays open until done has completed, and only then is it accepted. An empty
    // callback is skipped, since calling one would throw.
    if (done)
        co_await done();
    if (self)
        self->accept();
}

void ClaudeConnect::openAuthorization()
{
    // This also establishes that m_link holds a value before it is read below.
    if (!linkReads())
        return;
    // The authorization page opens in the browser only as a web address.
    openWebAddress(QUrl(m_link->url, QUrl::StrictMode));
}

void ClaudeConnect::render()
{
    m_instruction->setText(
        m_link ? L::t(u"היכנס עם חשבון ה-Claude שאתה רוצה להשתמש בו, אשר, ואז הדבק כאן את הקוד שחוזר."_s,
            u"Sign in with the Claude account you want to use, approve, then paste the code you get back."_s)
               : L::t(u"פותח את האישור של Anthropic…"_s, u"Opening the Anthropic authorization…"_s));
    // The large spinner stands for the wait for the link alone, so a link or a status message ends
    // it.
    m_opening->setVisible(!m_link && m_status.isEmpty());
    const bool reads = linkReads();
    m_open->setVisible(reads);
    m_codePanel->setVisible(reads);
    m_statusRow->setVisible(!m_status.isEmpty());
    m_statusSpinner->setVisible(m_busy);
    m_statusText->setText(m_status);
    // The tone is applied with the text on each pass: dim while checking, pink for a failure,
    // green once connected.
    Tint::text(m_statusText, m_tone);
    m_submit->setVisible(m_link && !m_settled);
    // Text of spaces alone leaves the button disabled, by the same rule pressConnect() applies.
    m_submit->setEnabled(!m_busy && !trimmed(m_code->text()).isEmpty());
}
