#pragma once

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "net/api.h"

// The service's pages per signed-in user: reply bytes on disk under `project-cache/`, and the
// decoded records with their digests in one process-wide memo (at most 97 keys; past that it
// starts over). Only pages that `keeps` accepts, and only for a named user, are stored. A page
// past the entry limit is not kept on disk, and past the total limit the oldest files go.
class ProjectCache
{
public:
    struct Limits
    {
        qint64 entry = 16 * 1024 * 1024; // bytes of one page's file
        qint64 total = 128 * 1024 * 1024; // bytes of the folder
    };
    static Limits limits();
    static void setLimitsForTesting(std::optional<Limits> limits);

    struct Decoded
    {
        QString digest; // of the bytes the value came from; empty when there was no copy
        Erased value; // absent when there were no bytes or they did not decode
    };

    // SHA-256 as 64 lowercase hex characters.
    static QString digest(const QByteArray &bytes);
    static bool keeps(const QString &path);

    // The page's file, or none when the user is empty, the page is not kept or there is no folder.
    static std::optional<QString> file(const QString &path, const QString &user);
    // The stored bytes, or none.
    static std::optional<QByteArray> read(const QString &path, const QString &user);
    // Writes now, unless the bytes are the file's already; a page past the bound removes the file.
    static void write(const QByteArray &bytes, const QString &path, const QString &user);
    // Writes on the cache's one writer thread, in the order asked for; nothing lands when the
    // cache was cleared since `epoch` or the page removed after this call.
    static QFuture<void> writeLater(QByteArray bytes, QString path, QString user, quint64 epoch);
    // Forgets the page, in the memo and on disk, and voids its writes still to land.
    static void remove(const QString &path, const QString &user);
    // A draw that drawing() announced: the page, its file as named then, the cache's epoch, and the
    // digest of the bytes drawn (empty when the value came from no bytes).
    struct Draw
    {
        QString path;
        QString user;
        QString location;
        quint64 epoch = 0;
        QString digest;
    };
    // Before a page draws what it may have stored: until drew() the page's copy counts as one whose
    // draw never ended, and a later run that finds it so (the app was killed while that draw froze
    // it) drops the copy unread instead of drawing it again. On this thread, as it must be on disk
    // before the draw begins; it is a file of no bytes. None when the page has no file.
    static std::optional<Draw> drawing(const QString &path, const QString &user, const QString &digest = {});
    // The draw that drawing() announced ended: within the page's budget the copy is good again,
    // over it the copy goes (memo and disk), and for the rest of the run the same bytes of the page
    // are neither remembered nor stored again, however often a read brings them back unchanged.
    // Only the copy that draw was of: a draw that ends after the cache was cleared (a sign-out), or
    // once the page's file is another, removes nothing the cache holds since.
    static void drew(const std::optional<Draw> &draw, bool withinBudget);
    // Whether these bytes of the page drew over budget in this run (by their digest).
    static bool refused(const QString &path, const QString &user, const QString &digest);
    static void clear();
    // Changes with every clear(): work that read or fetched a page before it stores nothing after.
    static quint64 epoch();

    static std::optional<Decoded> remembered(
        const QString &path, const QString &user, const Decoder &decoder);
    static void remember(Erased value, const QString &digest, const QString &path, const QString &user,
        const Decoder &decoder);
    // Only while the cache was not cleared since `epoch`, checked under the memo's lock; any thread.
    static bool remember(Erased value, const QString &digest, const QString &path, const QString &user,
        const Decoder &decoder, quint64 epoch);

    // Synchronous: the memo, else the file, for the current user.
    static Erased value(const QString &path, const Decoder &decoder);
    template <typename T> static std::shared_ptr<const T> value(const QString &path)
    {
        return std::static_pointer_cast<const T>(value(path, Decoder::of<T>()));
    }

    // Fills the memo from the file off the main thread.
    static QCoro::Task<> prime(QString path, Decoder decoder, QString user);
    static QCoro::Task<std::optional<Decoded>> load(QString path, Decoder decoder);

    static int memoSize();

    // Tests: `gate` runs on the worker before a disk read of prime() or a writeLater() write, so a
    // test can hold the worker there; null removes it.
    static void setWorkerGateForTesting(std::function<void()> gate);
    static void waitForWritesForTesting();
    // Measuring a restart: the memo and what drew over budget go, the files stay.
    static void forgetMemoForTesting();
    // A kill and a restart: the memo and the draws in flight are forgotten, the files stay.
    static void forgetRunForTesting();

private:
    static Decoded readPage(const QString &path, const QString &user, const Decoder &decoder);
    static Decoded readAway(QString path, QString user, Decoder decoder);
    static void store(
        const QByteArray &bytes, const QString &path, const QString &user, quint64 epoch, quint64 ticket);
};

// Says on the main thread that ProjectCache::clear() ran (the account was forgotten), for work
// that waits on the signed-in user's pages and must end then.
class CacheClears : public QObject
{
    Q_OBJECT
public:
    static CacheClears &shared();

Q_SIGNALS:
    void cleared();
};
