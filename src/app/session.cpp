#include "session.h"

#include <QFile>
#include <QJsonObject>
#include <QPointer>

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/digest.h"
#include "core/lang.h"
#include "kit/look_store.h"
#include "net/gallery_images.h"
#include "net/project_cache.h"
#include "net/session_link.h"
#include "app/keys.h"
#include "app/session_records.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double retryStep = 0.5; // seconds: 0.5 after the first failure, 1.0 after the second
constexpr double rerunAfter = 5;
constexpr int attempts = 3;

std::unique_ptr<Session> &instance()
{
    static std::unique_ptr<Session> session;
    return session;
}

// A cookie travels in a header: only the characters a cookie value may hold are accepted, so
// a damaged key file can never add a header line or another cookie.
bool plausibleCookie(const QString &cookie)
{
    if (cookie.isEmpty() || cookie.size() > 4096)
        return false;
    return std::all_of(cookie.begin(), cookie.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x21 && u <= 0x7E && u != u'"' && u != u',' && u != u';' && u != u'\\';
    });
}

std::optional<QString> storedCookie()
{
    std::optional<QString> cookie = Keys::read(u"session"_s);
    if (cookie && !plausibleCookie(*cookie))
        return std::nullopt;
    return cookie;
}

// A function, not a lambda in Session::refresh: a lambda held in its coroutine frame is a type
// without linkage, which g++ warns of once a unity batch includes this file.
Session::Usage creditUsage(const std::optional<SessionCredits> &credits)
{
    return credits ? Session::Usage {credits->used, credits->limit} : Session::Usage {};
}

// Whether a write the service refused may yet be taken: it did not get as far as storing it. Any
// other refusal is the service's answer, and sending the same again would only be refused again.
bool mayTakeLater(const API::Failed &failed)
{
    return failed.unreachable() || failed.status >= 500 || failed.status == 408 || failed.status == 429;
}

template <typename T> QCoro::Task<std::optional<T>> quietly(QString path)
{
    try {
        const auto page = co_await API::page<T>(path);
        co_return *page.value;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<> primeAll(QList<Session::TabPage> pages, QString user)
{
    for (const Session::TabPage &page : pages) {
        if (page.decoder)
            co_await ProjectCache::prime(page.path, *page.decoder, user);
    }
}

} // namespace

QString Session::words(Exit exit)
{
    switch (exit) {
    case Exit::Fresh:
        return L::t(u"היכנס עם שם המשתמש והסיסמה הקבועים."_s, u"Sign in with your permanent credentials."_s);
    case Exit::SignedOut:
        return L::t(u"יצאת מהחשבון."_s, u"Signed out."_s);
    case Exit::Expired:
        return L::t(u"הסשן הסתיים. היכנס שוב כדי להמשיך."_s, u"Your session ended. Sign in to continue."_s);
    case Exit::Deleted:
        return L::t(u"החשבון נמחק."_s, u"Your account was deleted."_s);
    }
    return {};
}

Session &Session::shared()
{
    if (!instance())
        instance().reset(new Session);
    return *instance();
}

void Session::resetForTesting()
{
    instance().reset(new Session);
}

Session::Session()
    : m_cookie(storedCookie())
{
    installLink();
}

QList<Session::TabPage> &Session::tabPages()
{
    static QList<TabPage> pages {
        {u"webapi/updates?section=automations&category=&before=0"_s, std::nullopt},
        {u"webapi/projects"_s, std::nullopt},
        {u"webapi/claude-accounts"_s, std::nullopt},
        {u"webapi/codex-accounts"_s, std::nullopt},
    };
    return pages;
}

void Session::installLink()
{
    SessionLink &link = SessionLink::shared();
    link.user = [] { return Session::shared().user(); };
    link.cookie = [] { return Session::shared().cookie().value_or(QString()); };
    link.isInside = [] { return Session::shared().gate().kind == Gate::Kind::Inside; };
    link.isOut = [] { return Session::shared().gate().isOut(); };
    link.closeCoach = [] { Session::shared().closeCoach(); };
    link.expire = [] { Session::shared().expire(); };
}

bool Session::isOwner() const
{
    return m_role == u"owner"_s || m_user == u"owner"_s;
}

QString Session::label() const
{
    return m_user.startsWith(u"tt_"_s) ? m_email : m_user;
}

bool Session::may(const QString &key) const
{
    if (key == u"voice"_s)
        return isOwner() || m_voiceLive;
    return isOwner() || m_pages.contains(key);
}

void Session::setGate(Gate gate)
{
    if (m_gate == gate)
        return;
    m_gate = gate;
    Q_EMIT gateChanged();
    Q_EMIT changed();
}

void Session::closeCoach()
{
    if (m_closeCoach)
        m_closeCoach();
}

// ---- offline profile

QString Session::sessionHash() const
{
    return sha256Hex(m_cookie.value_or(QString()).toUtf8());
}

QString Session::offlineProfileFile()
{
    const QString data = AppPaths::data();
    return data.isEmpty() ? QString() : data + u"/session-profile.json"_s;
}

void Session::saveOfflineProfile() const
{
    const QString file = offlineProfileFile();
    // Signed out meanwhile (a 401 while a write was out): the profile went with the session.
    if (file.isEmpty() || !m_cookie || m_user.isEmpty())
        return;
    SessionProfile profile {
        sessionHash(), m_user, m_role, m_pages.values(), m_voiceLive, m_prefs, m_workspace, m_waitingPrefs};
    AppPaths::writeWhole(file, profile.encode());
}

bool Session::restoreOfflineProfile()
{
    const QString file = offlineProfileFile();
    if (file.isEmpty())
        return false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    SessionProfile profile;
    try {
        profile = decodeReply<SessionProfile>(in.readAll());
    } catch (const Decode::Error &) {
        return false;
    }
    // Written for another cookie (another sign-in, another account): never applied.
    if (profile.sessionHash != sessionHash() || profile.user.isEmpty())
        return false;
    m_user = profile.user;
    m_role = profile.role;
    m_pages = QSet<QString>(profile.pages.begin(), profile.pages.end());
    m_voiceLive = profile.voiceLive;
    m_prefs = profile.prefs;
    m_workspace = profile.workspace.value_or(QString());
    m_waitingPrefs = profile.waitingPrefs.value_or(QMap<QString, QString>());
    Q_EMIT changed();
    if (const QString lang = m_prefs.value(u"lang"_s); !lang.isEmpty())
        LookStore::shared().setLanguage(lang);
    setGate(Gate::inside());
    return true;
}

void Session::primeTabPages(const QString &user) const
{
    if (user.isEmpty())
        return;
    QCoro::connect(primeAll(tabPages(), user), this, [] {});
}

// ---- start-up and refresh

QCoro::Task<> Session::boot()
{
    QPointer self(this);
    if (!m_cookie || m_cookie->isEmpty()) {
        setGate(Gate::out(Exit::Fresh));
        co_return;
    }
    const bool restored = restoreOfflineProfile();
    if (restored)
        primeTabPages(m_user);

    for (int attempt = 0; attempt < attempts; ++attempt) {
        bool ok = false;
        bool unauthorized = false;
        try {
            co_await refresh();
            ok = true;
        } catch (const API::Unauthorized &) {
            unauthorized = true;
        } catch (const std::exception &) { }
        if (!self)
            co_return;
        if (ok) {
            if (!restored)
                primeTabPages(m_user);
            setGate(Gate::inside());
            co_return;
        }
        if (unauthorized)
            co_return;
        if (attempt + 1 < attempts) {
            co_await Clock::shared().sleep((attempt + 1) * retryStep);
            if (!self)
                co_return;
            continue;
        }
        if (!restored)
            setGate(Gate::reconnecting());
        QCoro::connect(rerunBoot(), this, [] {});
    }
}

QCoro::Task<> Session::rerunBoot()
{
    QPointer self(this);
    co_await Clock::shared().sleep(rerunAfter);
    if (self)
        co_await boot();
}

QCoro::Task<> Session::refresh()
{
    QPointer self(this);
    const auto me = co_await API::page<SessionMe>(u"webapi/me"_s);
    if (!self)
        throw API::Unauthorized();
    if (!me.value->authenticated) {
        closeCoach();
        if (!m_gate.isOut() && !m_trying)
            forget(Exit::Expired);
        throw API::Unauthorized();
    }
    const QString user = me.value->user.value_or(QString());
    const QString role = me.value->role.value_or(u"user"_s);
    // Another account than the one before without a sign-out between (a sign-in link): nothing kept
    // for the one before stays, as after a sign-out.
    if (!m_user.isEmpty() && user != m_user)
        forgetAccount();
    // The live coach survives a refresh only for the same owner account.
    if (user != m_user || !(role == u"owner"_s || user == u"owner"_s))
        closeCoach();
    m_user = user;
    m_role = role;
    const QList<QString> pages = me.value->pages.value_or(QList<QString>());
    m_pages = QSet<QString>(pages.begin(), pages.end());
    m_voiceLive = me.value->voice_live.value_or(false);
    m_workspace = me.value->workspace ? me.value->workspace->value(u"id"_s) : QString();
    Q_EMIT changed();

    // The service answers again: a pick it has not taken yet goes first, so the preferences it
    // answers next already hold it.
    co_await sendWaitingPrefs();
    if (!self || !m_cookie)
        throw API::Unauthorized();

    // Both reads go out together; a failure of either only means no answer.
    const quint64 readFrom = m_prefsTaken;
    auto entitlementsRead = quietly<SessionEntitlements>(u"webapi/entitlements"_s);
    auto prefsRead = quietly<SessionPrefs>(u"webapi/prefs"_s);
    const std::optional<SessionEntitlements> entitlements = co_await std::move(entitlementsRead);
    const std::optional<SessionPrefs> prefs = co_await std::move(prefsRead);
    if (!self || !m_cookie)
        throw API::Unauthorized(); // a 401 on either read ended the session meanwhile

    if (entitlements) {
        m_plan = entitlements->plan.value_or(QString());
        m_planLabel = entitlements->label.value_or(QString());
        m_credits = creditUsage(entitlements->credits);
        m_daily = creditUsage(entitlements->daily);
        m_email = entitlements->email.value_or(QString());
        Q_EMIT changed();
    }
    if (prefs && prefs->prefs) {
        m_prefs = *prefs->prefs;
        // A pick still waiting, or taken while the read was out, is newer than what the service
        // answered: it is not undone.
        for (auto taken = m_takenPrefs.cbegin(); taken != m_takenPrefs.cend(); ++taken) {
            if (taken->first > readFrom)
                m_prefs.insert(taken.key(), taken->second);
        }
        for (auto waiting = m_waitingPrefs.cbegin(); waiting != m_waitingPrefs.cend(); ++waiting)
            m_prefs.insert(waiting.key(), waiting.value());
        Q_EMIT changed();
        if (const QString lang = m_prefs.value(u"lang"_s); !lang.isEmpty())
            LookStore::shared().setLanguage(lang);
        else
            co_await setPref(u"lang"_s, L::deviceDefault());
        if (!self)
            throw API::Unauthorized();
    }
    saveOfflineProfile();
}

// ---- sign-in, sign-out, deletion, preferences

void Session::adopt(const QString &cookie)
{
    if (!m_cookie || *m_cookie != cookie)
        closeCoach();
    m_cookie = cookie;
    Keys::write(u"session"_s, cookie);
}

QCoro::Task<> Session::signIn(QString username, QString password)
{
    QPointer self(this);
    const API::Login login = co_await API::login(username, password);
    if (!self)
        co_return;
    adopt(login.cookie);
    co_await refresh();
    if (self)
        setGate(Gate::inside());
}

QCoro::Task<> Session::signInWithToken(QString token)
{
    QPointer self(this);
    const QString cookie = co_await API::exchangeToken(token);
    if (!self)
        co_return;
    co_await signInWith(cookie);
}

// A link's cookie is kept only once the service has accepted it: until the refresh succeeds
// it lives in memory, and a failure puts the previous session back untouched.
QCoro::Task<> Session::signInWith(QString cookie)
{
    QPointer self(this);
    const std::optional<QString> previous = m_cookie;
    if (!previous || *previous != cookie)
        closeCoach();
    m_cookie = cookie;
    m_trying = true;
    std::exception_ptr failure;
    try {
        co_await refresh();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_trying = false;
    if (failure) {
        if (m_cookie && *m_cookie == cookie)
            m_cookie = previous;
        std::rethrow_exception(failure);
    }
    Keys::write(u"session"_s, cookie);
    setGate(Gate::inside());
}

QCoro::Task<> Session::signOut()
{
    QPointer self(this);
    closeCoach();
    try {
        co_await API::post(u"webapi/auth/logout"_s, {});
    } catch (const std::exception &) {
        // signed out locally whatever the service answered
    }
    if (self)
        forget(Exit::SignedOut);
}

void Session::forget(Exit exit)
{
    m_cookie.reset();
    Keys::remove(u"session"_s);
    if (const QString file = offlineProfileFile(); !file.isEmpty())
        QFile::remove(file);
    forgetAccount();
    setGate(Gate::out(exit));
}

void Session::forgetAccount()
{
    m_waitingPrefs.clear();
    m_takenPrefs.clear();
    for (const auto &step : m_forgetSteps)
        step();
    ProjectCache::clear();
    GalleryImages::shared().clear();
}

void Session::expire()
{
    // A link's cookie under trial that the service refuses ends nothing: the previous
    // session comes back instead.
    if (m_trying)
        return;
    if (!m_gate.isOut())
        forget(Exit::Expired);
}

QCoro::Task<bool> Session::deleteAccount()
{
    QPointer self(this);
    QJsonObject reply;
    try {
        reply = co_await API::post(u"webapi/auth/delete-account"_s, {});
    } catch (const std::exception &) {
        co_return false;
    }
    if (!self || reply.value(u"deleted"_s) != QJsonValue(true))
        co_return false;
    closeCoach();
    forget(Exit::Deleted);
    co_return true;
}

QCoro::Task<> Session::setPref(QString key, QString value)
{
    m_prefs.insert(key, value);
    // Waits, on disk too, until the service has taken it: a write that does not reach it goes again
    // at the next refresh, before the service's older answer could undo the pick.
    m_waitingPrefs.insert(key, value);
    Q_EMIT changed();
    if (key == u"lang"_s)
        LookStore::shared().setLanguage(value);
    saveOfflineProfile();
    co_await sendWaitingPrefs(); // never fails: the local effect stands whatever the service answers
}

QCoro::Task<> Session::sendWaitingPrefs()
{
    if (m_sendingPrefs)
        co_return; // the round under way sends this one too
    QPointer self(this);
    m_sendingPrefs = true;
    bool sent = false;
    while (!m_waitingPrefs.isEmpty()) {
        const QString key = m_waitingPrefs.firstKey();
        const QString value = m_waitingPrefs.first();
        bool reached = true;
        bool taken = false;
        try {
            const QJsonObject body {{key, value}};
            co_await API::post(u"webapi/prefs"_s, body);
            taken = true;
        } catch (const API::Unauthorized &) {
            reached = false; // the session ends through the transport and says nothing
        } catch (const API::Failed &failed) {
            reached = !mayTakeLater(failed);
        } catch (const std::exception &) {
            reached = false;
        }
        if (!self)
            co_return;
        if (!reached)
            break;
        if (taken)
            m_takenPrefs.insert(key, {++m_prefsTaken, value});
        // A pick of the same key made meanwhile stays, and goes in this round.
        if (const auto waiting = m_waitingPrefs.constFind(key);
            waiting != m_waitingPrefs.cend() && *waiting == value)
            m_waitingPrefs.erase(waiting);
        sent = true;
    }
    m_sendingPrefs = false;
    if (sent)
        saveOfflineProfile();
}
