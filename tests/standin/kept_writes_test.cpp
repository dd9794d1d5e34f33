#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "standin/standin.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace kept_writes_test {

namespace {

struct Answer
{
    int status = 0;
    QJsonObject json;
};

// One stand-in run on a data folder: started, spoken to as the demo users, and gone at the end
// of its scope as a stopped process is.
class StandinRun
{
public:
    // The file is handed over before the server starts, so its outcome is settled before a request
    // can come in. A false result does not stop the start; tests read it through kept().
    explicit StandinRun(const QString &file)
    {
        m_kept = m_standin.keepWritesIn(file);
        m_standin.start();
    }
    bool kept() const { return m_kept; }

    // Blocks until the reply finishes, so calls made in sequence reach the service in that order.
    // Each call asks for a session of the given user, which lets one run speak as several users.
    // Without an HTTP response the status is 0, and a body that is not a JSON object leaves json
    // empty.
    Answer send(const QByteArray &method, const QString &path, const QByteArray &body = {},
        const QString &user = u"demo"_s)
    {
        QNetworkRequest request(QUrl(m_standin.base().toString() + u'/' + path));
        request.setRawHeader("Cookie", "qv_web_session=" + m_standin.sessionFor(user).toLatin1());
        if (!body.isEmpty())
            request.setRawHeader("Content-Type", "application/json");
        std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, method, body));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); })) << qPrintable(path);
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            QJsonDocument::fromJson(reply->readAll()).object()};
    }

private:
    Standin m_standin;
    QNetworkAccessManager m_network;
    bool m_kept = false;
};

QStringList idsOf(const QJsonArray &items)
{
    QStringList ids;
    for (const QJsonValue &item : items)
        ids << item[u"id"_s].toString();
    return ids;
}

} // namespace

// A restarted stand-in forgot everything users wrote but their chats: settings, decisions and
// stored items came back as the demo first had them.
TEST(KeptWrites, WhatUsersWroteIsThereAfterARestart)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // The subfolder does not exist yet, so the run has to create it before it can keep anything
    // there.
    const QString file = data.filePath(u"standin/writes.json"_s);
    QString vaultId;
    {
        StandinRun first(file);
        ASSERT_TRUE(first.kept());
        ASSERT_EQ(first.send("POST", u"webapi/prefs"_s, R"({"voice_mode":"off"})").status, 200);
        ASSERT_EQ(first.send("POST", u"webapi/prefs"_s, R"({"lang":"he"})", u"member"_s).status, 200);
        // Shows the approval is pending before it is denied; otherwise its absence after the
        // restart would prove nothing.
        ASSERT_TRUE(
            idsOf(first.send("GET", u"webapi/board"_s).json[u"pending"_s].toArray()).contains(u"ap-78"_s));
        ASSERT_EQ(
            first.send("POST", u"webapi/board/approvals/ap-78"_s, R"({"decision":"deny"})").status, 200);
        const Answer added = first.send("POST", u"webapi/vault"_s,
            R"({"kind":"password","title":"Garage door","username":"dana","password":"s3cret-garage"})");
        ASSERT_EQ(added.status, 200);
        // The service picks this id, and the second run must show the item under the same one.
        vaultId = added.json[u"item"_s][u"id"_s].toString();
        ASSERT_FALSE(vaultId.isEmpty());
        // Refused writes are not kept: replayed, they would only be refused again.
        EXPECT_EQ(first.send("POST", u"webapi/prefs"_s, R"({"voice_mode":3})").status, 400);
    }

    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Both read bits must be off: the masked value has to equal the empty flag set.
    EXPECT_EQ(kept.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const QByteArray written = kept.readAll();
    EXPECT_FALSE(written.contains("s3cret-garage")) << "a vault secret reached the disk";
    // Four writes were accepted: two preferences, the denial and the vault item. The GET and the
    // post answered with 400 add nothing.
    EXPECT_EQ(QJsonDocument::fromJson(written)[u"writes"_s].toArray().size(), 4);
    // Closed so that the same QFile can be opened again after the restart; opening an already open
    // one fails.
    kept.close();

    StandinRun second(file);
    ASSERT_TRUE(second.kept());
    EXPECT_EQ(second.send("GET", u"webapi/prefs"_s).json[u"prefs"_s][u"voice_mode"_s].toString(), u"off"_s);
    // The language was set by the other user, so the replay has to apply each write as its own
    // writer.
    EXPECT_EQ(second.send("GET", u"webapi/prefs"_s, {}, u"member"_s).json[u"prefs"_s][u"lang"_s].toString(),
        u"he"_s);
    EXPECT_FALSE(
        idsOf(second.send("GET", u"webapi/board"_s).json[u"pending"_s].toArray()).contains(u"ap-78"_s));
    const QJsonArray items = second.send("GET", u"webapi/vault"_s).json[u"items"_s].toArray();
    // Without this check the loop below would pass even if the item were missing.
    ASSERT_TRUE(idsOf(items).contains(vaultId));
    for (const QJsonValue &item : items) {
        if (item[u"id"_s].toString() == vaultId) {
            EXPECT_EQ(item[u"title"_s].toString(), u"Garage door"_s);
        }
    }

    // The replayed writes are kept once: the next restart replays them once more, not twice over.
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Appending the replayed writes to those already held would give 8 here.
    EXPECT_EQ(QJsonDocument::fromJson(kept.readAll())[u"writes"_s].toArray().size(), 4);
}

TEST(KeptWrites, ATornOrNewerFileIsNoReasonNotToServe)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString torn = data.filePath(u"torn.json"_s);
    QFile file(torn);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text ends inside the path string, so it does not parse as JSON.
    file.write(R"({"version":1,"writes":[{"method":"POST","path":"webapi/pre)");
    // Closing flushes the buffered bytes, so the run started next finds them on disk.
    file.close();
    StandinRun afterTorn(torn);
    EXPECT_TRUE(afterTorn.kept());
    EXPECT_EQ(afterTorn.send("GET", u"webapi/prefs"_s).status, 200);

    // A file of a newer stand-in is left alone: nothing is kept rather than the file overwritten.
    const QString newer = data.filePath(u"newer.json"_s);
    QFile future(newer);
    ASSERT_TRUE(future.open(QIODevice::WriteOnly));
    const QByteArray held = R"({"version":99,"writes":[]})";
    future.write(held);
    future.close();
    StandinRun afterNewer(newer);
    EXPECT_FALSE(afterNewer.kept());
    ASSERT_TRUE(future.open(QIODevice::ReadOnly));
    EXPECT_EQ(future.readAll(), held);
}

} // namespace kept_writes_test
