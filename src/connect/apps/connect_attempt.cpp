/*
 * Takes one app through being connected: fetches what it needs, sends the typed credentials and,
 * where a provider's page has to be opened, asks for the outcome until it is known or time runs
 * out. load fills headline and form; connect sets m_busy and starts attempt, which may hand over
 * to poll, and a success ends in succeed. Results go into the members first and changed is emitted
 * after, so a view can redraw from the getters alone. The object may be destroyed while a
 * coroutine waits, so a resumed one checks its QPointer before it touches a member.
 */
#include "connect/apps/connect_attempt.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <exception>
#include <utility>

#include "core/clock.h"
#include "core/lang.h"
#include "core/open_address.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "net/api.h"
#include "net/query_value.h"

using namespace Qt::StringLiterals;

namespace {

const QString requirementsPath = u"webapi/composio/requirements?toolkit="_s;
const QString connectPath = u"webapi/composio/connect"_s;
const QString connectionPath = u"webapi/composio/connection?id="_s;

namespace Text {

// These are functions rather than constants, so the language is picked when a text is needed. A
// text already stored in the headline or the note keeps the language it was made in.
QString connecting()
{
    return L::t(u"מתחבר…"_s, u"Connecting…"_s, u"Подключение…"_s);
}
QString nothingToDo()
{
    return L::t(u"כבר מחובר ופועל. אין כאן מה לעשות."_s,
        u"Already connected and working. Nothing to do here."_s,
        u"Уже подключён и работает. Здесь делать нечего."_s);
}
QString noConnection()
{
    return L::t(u"האפליקציה הזו לא צריכה חיבור. הכלים שלה כבר זמינים."_s,
        u"This app needs no connection. Its tools are already available."_s,
        u"Этому приложению не нужно подключение. Его инструменты уже доступны."_s);
}
QString providerWindow()
{
    return L::t(u"החיבור נפתח בחלון מאובטח של הספק. סיסמאות לעולם לא נשמרות."_s,
        u"The connection opens in a secure provider window. Passwords are never stored."_s,
        u"Подключение откроется в защищённом окне провайдера. Пароли не сохраняются."_s);
}
QString developerApp()
{
    return L::t(
        u"האפליקציה הזו צריכה אפליקציית מפתחים משלך. הדביקו את ה-Client ID וה-Secret שלה, ואז אשרו בחלון שייפתח."_s,
        u"This app needs your own developer app. Paste its Client ID and Secret, then authorize in the window that opens."_s,
        u"Этому приложению нужно ваше собственное приложение разработчика. Вставьте Client ID и Secret, затем авторизуйтесь в открывшемся окне."_s);
}
QString personalKeyStored()
{
    return L::t(u"האפליקציה הזו מתחברת במפתח אישי. המפתח נשמר מוצפן בשרת."_s,
        u"This app connects with a personal key. The key is stored encrypted on the server."_s,
        u"Это приложение подключается личным ключом. Ключ хранится на сервере в зашифрованном виде."_s);
}
QString couldNotLoad()
{
    return L::t(u"לא ניתן לטעון את פרטי החיבור."_s, u"Could not load connection details."_s,
        u"Не удалось загрузить данные подключения."_s);
}
QString personalKey()
{
    return L::t(u"האפליקציה הזו מתחברת במפתח אישי."_s, u"This app connects with a personal key."_s,
        u"Это приложение подключается личным ключом."_s);
}
QString fieldsMissing()
{
    return L::t(
        u"חסרים שדות חובה."_s, u"Required fields are missing."_s, u"Не заполнены обязательные поля."_s);
}
QString keyRequired()
{
    return L::t(u"נדרש מפתח אישי."_s, u"Personal key required."_s, u"Нужен личный ключ."_s);
}
QString failed()
{
    return L::t(u"החיבור נכשל."_s, u"The connection failed."_s, u"Подключение не удалось."_s);
}
QString alreadyConnected()
{
    return L::t(u"כבר מחובר ופועל."_s, u"Already connected and working."_s, u"Уже подключён и работает."_s);
}
QString finishInWindow()
{
    return L::t(u"השלימו את החיבור בחלון שנפתח…"_s, u"Finish the connection in the window that opened…"_s,
        u"Завершите подключение в открывшемся окне…"_s);
}
QString failedWith()
{
    return L::t(u"החיבור נכשל: "_s, u"The connection failed: "_s, u"Подключение не удалось: "_s);
}
QString timedOut()
{
    return L::t(u"תם הזמן לחיבור. פתחו שוב ונסו מחדש."_s,
        u"The connection timed out. Open it again and retry."_s,
        u"Время подключения истекло. Откройте снова и повторите."_s);
}
QString connected()
{
    return L::t(u"מחובר ✓"_s, u"Connected ✓"_s, u"Подключено ✓"_s);
}

} // namespace Text

// An address the service sent, when it reads as one.
std::optional<QUrl> address(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// A status poll's word: text as it is, any other value in its text form.
QString statusWord(const QJsonValue &value)
{
    // poll upper-cases the result and compares it with known words. A status of true becomes
    // "TRUE" and matches none of them, so polling goes on, as it does for the empty text of a
    // null.
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double:
        return QString::number(value.toDouble());
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

// A failed request in the user's words; the service's own refusals are worded by `failed`, and
// a sign-out says nothing.
QString failureText(
    const std::exception_ptr &error, const std::function<QString(const API::Failed &)> &failed)
{
    try {
        // Rethrowing is the way to learn the type behind an exception_ptr. A refusal returns from
        // its own handler; the catch-all swallows the rest so that control reaches Say::failure
        // below with the same pointer.
        std::rethrow_exception(error);
    } catch (const API::Failed &refusal) {
        return failed(refusal);
    } catch (...) { }
    return Say::failure(error).value_or(QString());
}

bool isFailureWord(const QString &status)
{
    // Upper-case words, so the caller must upper-case first. A status outside this set, other than
    // ACTIVE, counts as still pending.
    static const QSet<QString> words {u"FAILED"_s, u"EXPIRED"_s, u"INACTIVE"_s, u"REVOKED"_s};
    return words.contains(status);
}

} // namespace

QString ConnectTarget::id() const
{
    return force ? app.slug + u"#force"_s : app.slug;
}

// Covers the same members as the defaulted operator==, so equal targets hash alike. An absent
// optional takes one fixed constant, which keeps two targets that both lack a logo in agreement.
size_t qHash(const ConnectTarget &target, size_t seed)
{
    const CatalogApp &app = target.app;
    const auto optional = [](const auto &value) { return value ? qHash(*value) : size_t(0x9e37); };
    return qHashMulti(seed, app.slug, app.name, optional(app.logo), optional(app.description),
        optional(app.connected), optional(app.connectionId), optional(app.connectionStatus), target.force);
}

ConnectAttempt::ConnectAttempt(ConnectTarget target, Done done, QObject *parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_done(std::move(done))
{ }

void ConnectAttempt::setValue(const QString &name, const QString &text)
{
    // Setting the same text again emits nothing. The contains test tells an unknown name from one
    // stored as empty, so a first empty text is still recorded.
    if (m_values.contains(name) && m_values.value(name) == text)
        return;
    m_values.insert(name, text);
    Q_EMIT changed();
}

Tone ConnectAttempt::tone() const
{
    switch (m_role) {
    case Role::Pink:
        return Ink::pink();
    case Role::Amber:
        return Ink::amber();
    case Role::Green:
        return Ink::green();
    case Role::Dim:
        break;
    }
    return Skins::current().dim;
}

bool ConnectAttempt::missing() const
{
    for (const ConnectField &field : m_fields) {
        // Trims as body does, so a required value of three spaces counts as missing here and would
        // be left out of the request there. Optional fields don't count.
        if (field.required && m_values.value(field.name).trimmed().isEmpty())
            return true;
    }
    return false;
}

QString ConnectAttempt::title() const
{
    if (!m_target.app.name.isEmpty())
        return m_target.app.name;
    if (m_requirements)
        return m_requirements->name;
    return m_target.app.slug;
}

std::optional<QUrl> ConnectAttempt::guide() const
{
    return m_requirements ? address(m_requirements->authGuideUrl) : std::nullopt;
}

QString ConnectAttempt::buttonText() const
{
    if (m_live && !m_target.force)
        return L::t(u"הוספת חשבון נוסף"_s, u"Add another account"_s, u"Добавить ещё аккаунт"_s);
    return L::t(u"התחברות"_s, u"Connect"_s, u"Подключить"_s);
}

void ConnectAttempt::setFields(const QList<ConnectField> &fields)
{
    // One input per name: a second field of the same name would edit the same value twice over.
    m_fields.clear();
    QSet<QString> seen;
    for (const ConnectField &field : fields) {
        if (!seen.contains(field.name)) {
            seen.insert(field.name);
            m_fields.append(field);
        }
    }
}

void ConnectAttempt::setNote(const QString &note, Role role)
{
    m_note = note;
    m_role = role;
}

QCoro::Task<> ConnectAttempt::load()
{
    QPointer self(this);
    const QString path = requirementsPath + queryValue(m_target.app.slug);
    std::optional<ConnectRequirements> loaded;
    QString failure;
    try {
        const API::Typed<ConnectRequirements> page = co_await API::page<ConnectRequirements>(path);
        loaded = *page.value;
    } catch (...) {
        failure = failureText(std::current_exception(), [](const API::Failed &error) {
            return error.reason.isEmpty() ? Text::couldNotLoad() : error.reason;
        });
    }
    if (!self)
        co_return;
    if (!loaded) {
        setNote(failure, Role::Pink);
        Q_EMIT changed();
        co_return;
    }

    m_requirements = std::move(loaded);
    m_live = m_target.app.connected.value_or(false);
    // The order matters: a live app that isn't forced stops here, gets no form and stays
    // unsettled, so its button can add an account. A forced opening of the same app falls through
    // to the branches for what connecting needs.
    if (m_live && !m_target.force) {
        m_headline = Text::nothingToDo();
    } else if (m_requirements->noAuth) {
        m_headline = Text::noConnection();
        m_settled = true;
    } else if (m_requirements->managed) {
        m_headline = Text::providerWindow();
    } else {
        // Anchored at the start and blind to case: "oauth2" and "S2S_OAUTH2" match, "API_KEY"
        // doesn't. An absent scheme is matched as empty text and gets the personal key wording.
        static const QRegularExpression developerSchemes(
            u"^(OAUTH|S2S_OAUTH|DCR_OAUTH)"_s, QRegularExpression::CaseInsensitiveOption);
        if (const auto text = m_requirements->about())
            m_headline = *text;
        else if (developerSchemes.match(m_requirements->authScheme.value_or(QString())).hasMatch())
            m_headline = Text::developerApp();
        else
            m_headline = Text::personalKeyStored();
        setFields(m_requirements->fields);
    }
    Q_EMIT changed();
}

void ConnectAttempt::connect()
{
    // m_busy is set before the first wait and stays set through polling, so a second press can't
    // start a second request.
    if (m_busy)
        return;
    m_busy = true;
    setNote(Text::connecting(), Role::Dim);
    Q_EMIT changed();
    // Tied to this object, not to the sheet: closing the sheet leaves the attempt running.
    QCoro::connect(attempt(), this, [] {});
}

QJsonObject ConnectAttempt::body() const
{
    // With api_key typed as " abc " and host as blanks, the result holds toolkit and credentials
    // {api_key: "abc"}. Without any usable value the credentials key is left out, and force is
    // present only when true.
    QJsonObject body {{u"toolkit"_s, m_target.app.slug}};
    // Values of fields an earlier form showed go too: the service asked for them once.
    QJsonObject credentials;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        const QString value = it.value().trimmed();
        if (!value.isEmpty())
            credentials.insert(it.key(), value);
    }
    if (!credentials.isEmpty())
        body.insert(u"credentials"_s, credentials);
    // A live app is asked for a further account, so pressing again after an already_connected
    // reply sends force even when the sheet was opened without it.
    if (m_target.force || m_live)
        body.insert(u"force"_s, true);
    return body;
}

QCoro::Task<> ConnectAttempt::attempt()
{
    QPointer self(this);
    const QJsonObject request = body();
    std::shared_ptr<const ConnectReply> reply;
    QString failure;
    // The body holds typed credentials: it never goes to a log, and neither does the reply.
    try {
        reply = co_await API::postAs<ConnectReply>(connectPath, request);
    } catch (...) {
        // An answer of the wrong shape is not "cannot reach": the service may have connected the app.
        failure
            = failureText(std::current_exception(), [](const API::Failed &error) { return error.text(); });
    }
    if (!self)
        co_return;
    if (!reply) {
        setNote(failure, Role::Pink);
        // Cleared before the signal, because a view redraws inside the emit and reads busy()
        // there.
        m_busy = false;
        Q_EMIT changed();
        co_return;
    }

    // Tested before ok, so a request for credentials shows the form whatever ok says. The new
    // fields replace the old ones while m_values stays, so a name found in both keeps its text.
    if (reply->status == u"needs_credentials"_s) {
        setFields(reply->fields);
        m_headline = Text::personalKey();
        setNote(reply->missing.isEmpty() ? Text::keyRequired() : Text::fieldsMissing(), Role::Pink);
        m_busy = false;
        Q_EMIT changed();
        co_return;
    }
    if (!reply->ok) {
        setNote(reply->error.value_or(Text::failed()), Role::Pink);
        m_busy = false;
        Q_EMIT changed();
        co_return;
    }
    // Ends without running done or emitting finished: the sheet stays open with the headline, and
    // m_settled takes its button away.
    if (reply->kind == u"no_auth"_s) {
        m_headline = Text::noConnection();
        m_note.clear();
        m_busy = false;
        m_settled = true;
        Q_EMIT changed();
        co_return;
    }
    if (reply->kind == u"already_connected"_s) {
        m_live = true;
        m_headline = Text::alreadyConnected();
        m_note.clear();
        m_busy = false;
        Q_EMIT changed();
        co_return;
    }
    // A provider's page belongs to the oauth kind; an accepted reply of another kind needs no
    // window and counts as connected at once.
    const std::optional<QUrl> provider
        = reply->kind == u"oauth"_s ? address(reply->redirectUrl) : std::nullopt;
    if (!provider) {
        co_await succeed();
        co_return;
    }
    // Only web addresses leave the app; whether the desktop took it changes nothing here.
    openAddress(*provider);
    // m_busy stays true from here until poll ends, and the role is still the Dim that connect set.
    m_note = Text::finishInWindow();
    Q_EMIT changed();
    const QString id = reply->connectionId.value_or(reply->requestId.value_or(QString()));
    co_await poll(id);
}

// Takes id by value: the coroutine keeps its own copy, where a reference could dangle after the
// first wait.
QCoro::Task<> ConnectAttempt::poll(QString id)
{
    QPointer self(this);
    if (id.isEmpty()) {
        co_await succeed();
        co_return;
    }
    const QString path = connectionPath + queryValue(id);
    // The pause comes before each request, so the first answer is asked for after 3 seconds and 60
    // rounds wait 180 seconds in total, plus the time the requests take.
    for (int number = 0; number < pollLimit; ++number) {
        co_await Clock::shared().sleep(pollEvery);
        if (!self)
            co_return;
        QString status;
        try {
            const QJsonObject reply = co_await API::raw(path, "GET", 25);
            status = statusWord(reply.value(u"status"_s)).toUpper();
        } catch (const std::exception &) {
            // No answer is not an answer: the connection may still come.
        }
        if (!self)
            co_return;
        if (status == u"ACTIVE"_s) {
            co_await succeed();
            co_return;
        }
        if (isFailureWord(status)) {
            setNote(Text::failedWith() + status, Role::Pink);
            m_busy = false;
            Q_EMIT changed();
            co_return;
        }
    }
    setNote(Text::timedOut(), Role::Amber);
    m_busy = false;
    Q_EMIT changed();
    // The provider may have finished after all: the page reloads to show what is there.
    co_await callDone();
}

QCoro::Task<> ConnectAttempt::succeed()
{
    QPointer self(this);
    setNote(Text::connected(), Role::Green);
    m_busy = false;
    m_settled = true;
    Q_EMIT changed();
    co_await callDone();
    // done runs the page's code, which may drop this attempt, and the pause gives a second chance
    // for that; hence a check after each.
    if (!self)
        co_return;
    // Leaves the note readable for 0.9 seconds before finished closes the sheet.
    co_await Clock::shared().sleep(closeAfter);
    if (!self)
        co_return;
    Q_EMIT finished();
}

QCoro::Task<> ConnectAttempt::callDone()
{
    // An empty std::function throws when called, so an attempt made without a callback stops here.
    if (!m_done)
        co_return;
    // Our own copy: the callback must live through its await even if this attempt goes away.
    const Done done = m_done;
    try {
        co_await done();
    } catch (const std::exception &) {
        // The page's reload keeps its own failures; the connection is made all the same.
    }
}
