#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <stdexcept>

#include "core/newest_stamp.h"
#include "system/vault/vault_item.h"

class QWidget;

// The vault page's store: the items the service listed, the lock, and the last load and
// authentication failures. Nothing of it is written to disk, and leaving the active state empties
// it. Main thread.
class VaultStore : public QObject
{
    Q_OBJECT
public:
    // An item id that cannot be one path segment ("", ".", ".."): nothing is sent.
    struct BadId : std::invalid_argument
    {
        BadId()
            : std::invalid_argument("the item id cannot go into a path")
        { }
    };

    explicit VaultStore(QObject *parent = nullptr);

    const QList<VaultItem> &items() const { return m_items; }
    bool loading() const { return m_loading; }
    const QString &failure() const { return m_failure; }
    bool unlocked() const { return m_unlocked; }
    const QString &authError() const { return m_authError; }

    // Locks and forgets the items; a reply of a load made before this is dropped.
    void lock();
    // Refreshes the items when unlocked; failures become `failure`, never thrown.
    QCoro::Task<> load();
    // Creates (no id) or changes the item, reloads the list and answers the item as saved.
    QCoro::Task<VaultItem> save(
        std::optional<QString> id, VaultKind kind, QMap<QString, QString> fields, bool primary);
    // The same under the kind's text as the item has it, so an item of a kind this app does not
    // know keeps that kind on the service.
    QCoro::Task<VaultItem> save(
        std::optional<QString> id, QString kind, QMap<QString, QString> fields, bool primary);
    // Deletes the item on the service, then from the list, without a reload.
    QCoro::Task<> deleteItem(QString id);
    // Asks the owner (unless unlocked already), with the prompt inside `host`, and loads once
    // unlocked.
    QCoro::Task<> unlock(QWidget *host = nullptr);

    // One request of the vault with the session's cookie and the user agent; the body and its
    // Content-Type only when a body is given. Answers the reply's bytes.
    static QCoro::Task<QByteArray> call(QString path, QByteArray method, std::optional<QJsonObject> body);
    // The item with its secrets filled in; changes nothing in any store.
    static QCoro::Task<VaultItem> reveal(QString id);
    // The save request's body: kind, primary only when true, then the fields, which may replace
    // either.
    static QJsonObject saveBody(VaultKind kind, const QMap<QString, QString> &fields, bool primary);
    static QJsonObject saveBody(const QString &kind, const QMap<QString, QString> &fields, bool primary);
    // "webapi/vault/<id>" with the id as one segment.
    static QString itemPath(const QString &id);

    // How long a copied value stays on the clipboard, in seconds.
    static constexpr double copyLifetime = 60;
    static constexpr int passwordLength = 20;
    // 69 characters: no I, O, l, 0 or 1, which read alike.
    static const QString &passwordAlphabet();
    // Puts `text` on the clipboard as a secret that is cleared after `copyLifetime`.
    static void copy(const QString &text);
    // A new password of `passwordLength` characters drawn evenly from the alphabet, from the
    // system's secure random source.
    static QString generate();
    // The same from `draw`'s 64-bit words; a word past the last whole multiple of the alphabet's
    // size is drawn again, so that no character is favoured.
    static QString generate(const std::function<quint64()> &draw);

Q_SIGNALS:
    void changed();

private:
    void setLoading(bool loading);

    QList<VaultItem> m_items;
    bool m_loading = false;
    QString m_failure;
    bool m_unlocked = false;
    QString m_authError;
    bool m_asking = false; // the owner's prompt is up
    NewestStamp m_loads;
    int m_loadsRunning = 0;
};
