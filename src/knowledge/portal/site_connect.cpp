#include "knowledge/portal/site_connect.h"

#include <QPointer>

#include "core/lang.h"

using namespace Qt::StringLiterals;

namespace {

void setText(QString &field, const QString &text, SiteConnect *store)
{
    if (field == text)
        return;
    field = text;
    Q_EMIT store->changed();
}

// Overwrites a secret's characters before letting it go, where no copy shares them.
void wipe(QString &secret)
{
    if (!secret.isDetached())
        return secret.clear();
    secret.fill(u'\0');
    secret.clear();
}

} // namespace

QList<SiteConnect::Mode> SiteConnect::offered(const SiteApis::SiteRow &site, bool owner)
{
    QList<Mode> out;
    for (const Mode mode : {Mode::Password, Mode::Cookies, Mode::Token}) {
        if (mode == Mode::Token && owner)
            continue;
        if (site.auth.contains(raw(mode), Qt::CaseSensitive))
            out.append(mode);
    }
    return out;
}

QString SiteConnect::raw(Mode mode)
{
    switch (mode) {
    case Mode::Password:
        return u"password"_s;
    case Mode::Cookies:
        return u"cookies"_s;
    case Mode::Token:
        return u"token"_s;
    }
    return {};
}

QString SiteConnect::title(Mode mode)
{
    switch (mode) {
    case Mode::Password:
        return L::t(u"משתמש וסיסמה"_s, u"User and password"_s, u"Пользователь и пароль"_s);
    case Mode::Cookies:
        return L::t(u"עוגיות"_s, u"Cookies"_s, u"Cookies"_s);
    case Mode::Token:
        return L::t(u"אסימון API"_s, u"API token"_s, u"API-токен"_s);
    }
    return {};
}

QString SiteConnect::savedText()
{
    return L::t(u"נשמר. בדיקת החיבור רצה."_s, u"Saved. The connection check is running."_s,
        u"Сохранено. Проверка подключения идёт."_s);
}

SiteConnect::SiteConnect(SiteApis::SiteRow site, bool owner, QObject *parent)
    : QObject(parent)
    , m_site(std::move(site))
    , m_owner(owner)
{ }

SiteConnect::~SiteConnect()
{
    wipe(m_password);
    wipe(m_cookies);
    wipe(m_token);
}

SiteConnect::Mode SiteConnect::mode() const
{
    if (m_picked)
        return *m_picked;
    const QList<Mode> all = modes();
    return all.isEmpty() ? Mode::Password : all.first();
}

void SiteConnect::pick(Mode mode)
{
    if (m_picked == mode)
        return;
    m_picked = mode; // the other modes' fields stay as typed
    Q_EMIT changed();
}

void SiteConnect::setUser(const QString &text)
{
    setText(m_user, text, this);
}

void SiteConnect::setPassword(const QString &text)
{
    setText(m_password, text, this);
}

void SiteConnect::setCookies(const QString &text)
{
    setText(m_cookies, text, this);
}

void SiteConnect::setToken(const QString &text)
{
    setText(m_token, text, this);
}

bool SiteConnect::ready() const
{
    switch (mode()) {
    case Mode::Password:
        return !m_user.isEmpty() && !m_password.isEmpty();
    case Mode::Cookies:
        return !m_cookies.isEmpty();
    case Mode::Token:
        return !m_token.trimmed().isEmpty();
    }
    return false;
}

QJsonObject SiteConnect::connectBody() const
{
    // Only the current mode's fields: what was typed under another mode stays here.
    switch (mode()) {
    case Mode::Password:
        return SiteApis::passwordBody(m_site.id, m_user, m_password);
    case Mode::Cookies:
        return SiteApis::cookiesBody(m_site.id, m_cookies);
    case Mode::Token:
        return SiteApis::tokenBody(m_site.id, m_token);
    }
    return {};
}

void SiteConnect::finish(const QString &failure)
{
    if (!failure.isEmpty())
        m_failure = failure;
    m_saving = false;
    Q_EMIT changed();
}

QCoro::Task<bool> SiteConnect::save()
{
    if (m_saving)
        co_return false;
    QPointer self(this);
    m_saving = true; // an earlier failure stays shown until this save ends
    Q_EMIT changed();
    const QString site = m_site.id;
    const QString connectFailure = co_await SiteApis::attempt(connectBody());
    if (!self)
        co_return false;
    if (!connectFailure.isEmpty()) {
        finish(connectFailure); // no verify run without stored credentials
        co_return false;
    }
    const QString verifyFailure = co_await SiteApis::attempt(SiteApis::verifyBody(site));
    if (!self)
        co_return false;
    if (!verifyFailure.isEmpty()) {
        finish(verifyFailure); // the credentials are stored; the fields stay for another save
        co_return false;
    }
    Q_EMIT done(savedText());
    if (!self)
        co_return true;
    finish(QString());
    co_return true;
}
