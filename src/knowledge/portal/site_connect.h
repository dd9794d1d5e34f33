#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

#include "knowledge/portal/site_apis.h"

// What the connect sheet of one site holds and does, without its widgets: the offered modes,
// the typed fields, and the save (the connect operation, then a verify run). The typed secrets
// live only in this object, are posted once per save and are never logged or written down.
class SiteConnect final : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Password, Cookies, Token };

    // The modes a site offers, in the fixed order password, cookies, token: those whose word is
    // in `auth` exactly (case counts). The owner is never offered the token mode. May be empty.
    static QList<Mode> offered(const SiteApis::SiteRow &site, bool owner);
    static QString raw(Mode mode);
    static QString title(Mode mode);

    SiteConnect(SiteApis::SiteRow site, bool owner, QObject *parent = nullptr);
    ~SiteConnect() override;

    const SiteApis::SiteRow &site() const { return m_site; }
    QList<Mode> modes() const { return offered(m_site, m_owner); }
    // The picked mode, else the first offered one, else password.
    Mode mode() const;
    void pick(Mode mode);

    const QString &user() const { return m_user; }
    const QString &password() const { return m_password; }
    const QString &cookies() const { return m_cookies; }
    const QString &token() const { return m_token; }
    void setUser(const QString &text);
    void setPassword(const QString &text);
    void setCookies(const QString &text);
    void setToken(const QString &text);

    const QString &failure() const { return m_failure; }
    bool saving() const { return m_saving; }
    // The current mode's fields are filled in: password needs both fields as typed (a space
    // counts), cookies any text, the token something besides white space.
    bool ready() const;

    // Posts the connect body of the current mode, then, only when it took, the verify run.
    // Never throws: a failure ends in failure() with every field kept. On success emits done()
    // with the confirmation text and answers true. Does nothing while a save runs.
    QCoro::Task<bool> save();

    static QString savedText();

Q_SIGNALS:
    void changed();
    void done(const QString &text);

private:
    QJsonObject connectBody() const;
    void finish(const QString &failure);

    SiteApis::SiteRow m_site; // as it was when the sheet opened
    bool m_owner = false;
    std::optional<Mode> m_picked;
    QString m_user;
    QString m_password;
    QString m_cookies;
    QString m_token;
    QString m_failure;
    bool m_saving = false;
};
