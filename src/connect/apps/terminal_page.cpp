/*
 * Reads the terminal's link status from the server, shows it, and lets the user link, unlink, copy
 * the address and token, and share the Expert Advisor file. The first show starts load(); the
 * feed's settled signal leads to loaded(), which stores the status in m_state, and render()
 * rebuilds the column from m_state and m_ea. link() goes past the feed and stores the reply to its
 * POST directly. The requests are coroutines that the page may not outlive, so they hold a
 * QPointer and test it after the request before touching the page.
 */
#include "connect/apps/terminal_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QVariant>

#include "core/app_paths.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/tone_dot.h"
#include "net/api.h"
#include "net/screen.h"
#include "platform/share.h"

using namespace Qt::StringLiterals;

namespace {

// Used for the status read and for linking; the file download and unlinking pass no timeout of
// their own.
constexpr double requestTimeout = 25;
const QString terminalStatusPath = u"webapi/mt4/status"_s;

// The feed's argument is left unnamed because each read fetches the whole status and builds on
// nothing earlier.
QCoro::Task<QJsonObject> readTerminalStatus(std::shared_ptr<const QJsonObject>)
{
    co_return co_await API::raw(terminalStatusPath, "GET", requestTimeout);
}

// Strict on type: the string "true" or the number 1 reads as false, and so does a missing key.
bool stateFlag(const QJsonObject &state, const QString &key)
{
    return state.value(key).isBool() && state.value(key).toBool();
}

QLabel *wrappedLabel(const QString &text, const QFont &font, Tone Skin::*tone)
{
    auto *label = new QLabel(text);
    label->setFont(font);
    label->setWordWrap(true);
    Tint::text(label, tone);
    return label;
}

ToneButton *wideButton(const QString &text, const QString &symbol, bool prominent, std::function<Tone()> tone)
{
    ToneButton::Look look;
    look.symbol = symbol;
    look.prominent = prominent;
    look.tone = std::move(tone);
    look.font = TextStyle::weighted(TextStyle::body(), QFont::Medium);
    look.height = 34;
    auto *button = new ToneButton(look);
    button->setText(text);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

TerminalPage::TerminalPage(QWidget *parent)
    : QWidget(parent)
    , m_load(terminalStatusPath, readTerminalStatus)
    , m_screen(new Screen(this))
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
{
    setObjectName(u"page.terminal"_s);
    m_screen->setTitle(title());
    // Every failure is said: over a status on screen it is the note, and the status stays.
    m_load.setKeepsContentOnFailure(true);
    connect(&m_load, &FeedBase::settled, this, &TerminalPage::loaded);
    // A status the feed already holds is drawn at once, before any request. Setting m_read makes a
    // later failure a note over that status instead of a replacement for the content.
    if (const QJsonObject *remembered = m_load.value()) {
        m_state = *remembered;
        m_read = true;
    }
    m_screen->setLoading(m_load.loading());
    QPointer self(this);
    m_screen->setRefresh([self]() -> QCoro::Task<> {
        if (self)
            co_await self->load();
    });
    m_column->setContentsMargins({});
    m_column->setSpacing(12);
    m_screen->setContent(m_content);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);
    render();
}

QString TerminalPage::title()
{
    return u"MetaTrader 4"_s;
}

// Gives an empty string for null, a missing key, an array or an object, so callers can pass a
// field without checking it first.
QString TerminalPage::text(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // QVariant prints a double in its shortest round-trip form: 1234.5, 100, never 100.0.
        return value.toVariant().toString();
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    default:
        return {};
    }
}

// A balance of 1234.5 in USD gives "1234.5 USD"; trimming removes the space left over when either
// half is missing.
QString TerminalPage::money(const QJsonObject &account, const QString &key)
{
    return (text(account.value(key)) + u' ' + text(account.value(u"currency"_s))).trimmed();
}

// Puts bullets over all but the last four characters: a token of ten shows six bullets and four
// characters. The lower bound of 0 keeps the count from going negative on a shorter string.
QString TerminalPage::masked(const QString &token)
{
    const qsizetype hidden = std::max<qsizetype>(token.size() - 4, 0);
    return QString(hidden, QChar(0x2022)) + token.mid(hidden);
}

// A missing list, or a value that is not an array, counts as no open positions.
int TerminalPage::positions(const QJsonObject &state)
{
    const QJsonValue list = state.value(u"positions"_s);
    return list.isArray() ? int(list.toArray().size()) : 0;
}

// The name is fixed, so a new download replaces the last one. Without a scratch folder the result
// is empty and not a path at the root, and saveExpertAdvisor() stops on it.
QString TerminalPage::expertAdvisorPath()
{
    const QString folder = AppPaths::scratch();
    return folder.isEmpty() ? QString() : folder + u"/Hollowquay.mq4"_s;
}

// Only the first show loads; a page shown again keeps what it has until it is refreshed.
void TerminalPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // The pointer is a parameter and not a capture, because a coroutine's parameters are copied
    // into its frame, while captures would be gone with the temporary lambda.
    [](QPointer<TerminalPage> self) -> QCoro::Task<> {
        if (self)
            co_await self->load();
    }(this);
}

QCoro::Task<> TerminalPage::load()
{
    QPointer self(this);
    // Has to be taken before the wait: comparing it afterwards is how this method tells a read
    // that brought a status from one that did not.
    const Erased before = m_load.erased();
    co_await m_load.load();
    // Gone, or no status came in: the file is handed over only from a fresh one.
    if (!self || m_load.erased() == before)
        co_return;
    if (stateFlag(m_state, u"linked"_s))
        co_await saveExpertAdvisor();
}

// Runs when the feed settles. A fresh status replaces m_state and lifts an earlier failure; a
// failure leaves m_state alone; with neither, only the loading state is updated and the page
// redrawn.
void TerminalPage::loaded(bool fetched)
{
    m_screen->setLoading(m_load.loading());
    if (const QJsonObject *status = m_load.value(); fetched && status) {
        m_read = true;
        m_state = *status;
        m_screen->setFailure({});
    } else if (const QString &failure = m_load.failure(); !failure.isEmpty()) {
        // A passing fault must not show a working link as unlinked: the last status stays, and
        // a page that has read nothing yet shows the failure in place of its content.
        if (m_read)
            setNote(failure);
        else
            m_screen->setFailure(failure);
    }
    render();
}

// Downloads the file and brings up the share button. A failure in the download or in the write
// ends quietly and leaves m_ea as it was.
QCoro::Task<> TerminalPage::saveExpertAdvisor()
{
    QPointer self(this);
    QByteArray bytes;
    try {
        bytes = co_await API::fetch(u"webapi/mt4/ea"_s);
    } catch (...) {
        co_return; // the share control stays as it was
    }
    if (!self)
        co_return;
    // The file carries the user's token: written whole, 0600, in the private scratch folder.
    const QString path = expertAdvisorPath();
    if (path.isEmpty() || !AppPaths::writeWhole(path, bytes))
        co_return;
    // Set only after the write has succeeded, since render() offers the file as soon as this is
    // not empty.
    m_ea = path;
    render();
}

// Takes the reply as the new status, with no second read. On failure the old status stays, and a
// note appears only if Say::failure() yields a text.
QCoro::Task<> TerminalPage::link()
{
    QPointer self(this);
    // Carries the exception out of the catch block, so that the check for a deleted page comes
    // before its use on both paths.
    std::exception_ptr error;
    QJsonObject status;
    try {
        status = co_await API::raw(u"webapi/mt4/link"_s, "POST", requestTimeout);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        if (const std::optional<QString> failure = Say::failure(error))
            setNote(*failure);
        co_return;
    }
    m_read = true;
    m_state = status;
    m_screen->setFailure({});
    setNote({});
    render();
    Q_EMIT changed();
    // Tested again because a slot of changed() may have deleted the page. The download comes last
    // so that the linked state shows without waiting for it.
    if (self && stateFlag(m_state, u"linked"_s))
        co_await saveExpertAdvisor();
}

// Leaves m_state alone and lets the closing load() ask the server, whether or not the request
// succeeded. If the link still stands, load() downloads the file again and so restores the share
// button that clearing m_ea removes.
QCoro::Task<> TerminalPage::unlink()
{
    QPointer self(this);
    const QJsonObject empty;
    try {
        co_await API::post(u"webapi/mt4/unlink"_s, empty);
    } catch (...) { } // what the next read finds is what the page shows
    if (!self)
        co_return;
    m_ea.clear();
    render();
    Q_EMIT changed();
    co_await load();
}

// Does not call render(), so a copy button can set a note from its own click without being
// replaced.
void TerminalPage::setNote(const QString &note)
{
    m_note = note;
    m_screen->setNote(note);
}

// `value` is what gets copied and `shown` is what is drawn, so a masked token is still copied
// whole. An empty value draws a dash and disables the button.
QWidget *TerminalPage::copyRow(
    const QString &id, const QString &label, const QString &value, const QString &shown)
{
    auto *card = new Card;
    card->setObjectName(id);
    card->add(wrappedLabel(label, TextStyle::caption2(), &Skin::faint));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *text = new QLabel(value.isEmpty() ? u"—"_s : shown);
    text->setObjectName(id + u".value"_s);
    QFont mono = TextStyle::caption();
    mono.setFamilies({u"monospace"_s});
    mono.setStyleHint(QFont::Monospace);
    text->setFont(mono);
    text->setWordWrap(true);
    // Addresses and tokens read left to right in every language.
    text->setLayoutDirection(Qt::LeftToRight);
    text->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    // Ignoring the width hint lets a long address or token give way to the row instead of widening
    // the page; the maximum height then holds it to about two lines.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text->setMaximumHeight(QFontMetrics(mono).lineSpacing() * 2 + 2);
    Tint::text(text, &Skin::accent);
    row->addWidget(text, 1);
    auto *copy = new SymbolButton(u"doc.on.doc"_s, 15, [] { return Skins::current().accent; });
    copy->setObjectName(id + u".copy"_s);
    copy->setFrame({32, 32});
    copy->setAccessibleName(L::t(u"העתק"_s, u"Copy"_s, u"Копировать"_s));
    copy->setEnabled(!value.isEmpty());
    connect(copy, &QAbstractButton::clicked, this, [this, value] {
        QGuiApplication::clipboard()->setText(value);
        setNote(L::t(u"הועתק."_s, u"Copied."_s, u"Скопировано."_s));
    });
    row->addWidget(copy, 0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    return card;
}

QWidget *TerminalPage::fact(const QString &label, const QString &value)
{
    auto *card = new Card;
    auto *row = new QHBoxLayout;
    row->addWidget(wrappedLabel(label, TextStyle::caption(), &Skin::faint), 0, Qt::AlignVCenter);
    row->addStretch(1);
    auto *shown = new QLabel(value);
    shown->setObjectName(u"terminal.fact"_s);
    shown->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::Medium));
    shown->setLayoutDirection(Qt::LeftToRight);
    Tint::text(shown, &Skin::text);
    row->addWidget(shown, 0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    return card;
}

// Empties the column and fills it again from m_state and m_ea. The two flags are read separately:
// `linked` chooses between the link button and the token, share and unlink parts, while
// `connected` adds the live figures. Linked but not connected means waiting for the first report,
// with an amber dot.
void TerminalPage::render()
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        // Taken out now, gone later: a click of the button being replaced may still be running.
        if (QWidget *widget = item->widget()) {
            // Hidden and detached, the old widget can't appear beside its replacement while its
            // deletion is pending.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt() hands the item over to the caller. Spacings and the stretch have no widget, so
        // for them this is all there is to free.
        delete item;
    }
    const bool linked = stateFlag(m_state, u"linked"_s);
    const bool connected = stateFlag(m_state, u"connected"_s);
    const QJsonValue accountValue = m_state.value(u"account"_s);
    // Anything but an object becomes an empty one, so the figures below come out blank.
    const QJsonObject account = accountValue.isObject() ? accountValue.toObject() : QJsonObject();

    auto *status = new Card;
    status->setObjectName(u"terminal.status"_s);
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    statusRow->addWidget(new SymbolView(u"chart.xyaxis.line"_s, 18, [] { return Skins::current().accent2; }),
        0, Qt::AlignVCenter);
    auto *statusText = wrappedLabel(connected
            ? L::t(u"המסוף מדווח"_s, u"The terminal is reporting"_s, u"Терминал отчитывается"_s)
            : linked ? L::t(u"ממתין לדיווח הראשון מהמסוף"_s,
                  u"Waiting for the first report from the terminal"_s, u"Ждём первый отчёт от терминала"_s)
                     : L::t(u"עוד לא מקושר"_s, u"Not linked yet"_s, u"Ещё не привязан"_s),
        TextStyle::subheadline(), &Skin::text);
    statusText->setObjectName(u"terminal.status.text"_s);
    statusRow->addWidget(statusText, 1, Qt::AlignVCenter);
    const Tone dot = connected ? Ink::green() : linked ? Ink::amber() : Skins::current().faint;
    auto *statusDot = new ToneDot(8, dot);
    statusDot->setObjectName(u"terminal.status.dot"_s);
    statusRow->addWidget(statusDot, 0, Qt::AlignVCenter);
    status->content()->addLayout(statusRow);
    m_column->addWidget(status);

    if (!linked) {
        auto *button = wideButton(
            L::t(u"צור טוקן וקשר"_s, u"Create a token and link"_s, u"Создать токен и привязать"_s), {}, true,
            [] { return Skins::current().accent; });
        button->setObjectName(u"terminal.link"_s);
        connect(button, &QAbstractButton::clicked, this, [this] { link(); });
        m_column->addWidget(button);
    }

    // Shown whether linked or not, since the address has to be allowed in the terminal either way.
    // Before any status is read it is empty and the row shows its dash.
    const QString endpoint = text(m_state.value(u"endpoint"_s));
    m_column->addWidget(copyRow(u"terminal.address"_s,
        L::t(u"כתובת להרשאה תחת Tools > Options > Expert Advisors"_s,
            u"Address to allow under Tools, Options, Expert Advisors"_s,
            u"Адрес для разрешения в Tools, Options, Expert Advisors"_s),
        endpoint, endpoint));

    if (linked) {
        const QString token = text(m_state.value(u"token"_s));
        m_column->addWidget(copyRow(u"terminal.token"_s,
            L::t(u"הטוקן האישי שלך, כבר בתוך הקובץ"_s, u"Your personal token, already inside the file"_s,
                u"Ваш личный токен, уже внутри файла"_s),
            token, masked(token)));
        // Empty until saveExpertAdvisor() has succeeded, which can be after a linked page was
        // first drawn; the render() at its end then adds the button.
        if (!m_ea.isEmpty()) {
            auto *share
                = wideButton(L::t(u"שלח את קובץ ה-Expert Advisor"_s, u"Send the Expert Advisor file"_s,
                                 u"Отправить файл Expert Advisor"_s),
                    u"square.and.arrow.up"_s, false, [] { return Skins::current().accent; });
            share->setObjectName(u"terminal.share"_s);
            connect(share, &QAbstractButton::clicked, this,
                [this] { Share::saveCopy(window(), m_ea, [](Share::Outcome) {}); });
            m_column->addWidget(share);
        }
    }

    if (connected) {
        m_column->addSpacing(4);
        auto *heading = wrappedLabel(
            L::t(u"חי מהמסוף שלך"_s, u"Live from your terminal"_s, u"Живые данные с терминала"_s),
            TextStyle::headline(), &Skin::text);
        m_column->addWidget(heading);
        m_column->addWidget(fact(L::t(u"חשבון"_s, u"Account"_s, u"Счёт"_s),
            text(account.value(u"login"_s)) + u" · "_s + text(account.value(u"server"_s))));
        m_column->addWidget(fact(L::t(u"יתרה"_s, u"Balance"_s, u"Баланс"_s), money(account, u"balance"_s)));
        m_column->addWidget(
            fact(L::t(u"הון עצמי"_s, u"Equity"_s, u"Средства"_s), money(account, u"equity"_s)));
        m_column->addWidget(fact(L::t(u"פוזיציות פתוחות"_s, u"Open positions"_s, u"Открытые позиции"_s),
            QString::number(positions(m_state))));
    }

    if (linked) {
        m_column->addSpacing(4);
        auto *button = wideButton(
            L::t(u"נתק"_s, u"Disconnect"_s, u"Отключить"_s), {}, false, [] { return Ink::pink(); });
        button->setObjectName(u"terminal.unlink"_s);
        connect(button, &QAbstractButton::clicked, this, [this] { unlink(); });
        m_column->addWidget(button);
    }
    // Takes up the spare height, so the cards stay together at the top.
    m_column->addStretch(1);
}
