#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "standin/standin.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace kept_files_test {

namespace {

using rows::PrintTo;

const QString owner = u"demo"_s;
const QString sessionsFile = u"state.json"_s;
const QString writesFile = u"writes.json"_s;

// One start of the stand-in over a data folder, keeping its sessions and what users write there as
// its command line does; gone at the end of its scope as a stopped process is.
class StandinRun
{
public:
    explicit StandinRun(const QDir &folder)
    {
        m_keptSessions = m_standin.accounts().keepIn(folder.filePath(sessionsFile), &m_sessionsNote);
        m_keptWrites = m_standin.keepWritesIn(folder.filePath(writesFile), &m_writesNote);
        m_port = m_standin.start();
    }

    Standin &standin() { return m_standin; }
    bool started() const { return m_port != 0; }
    bool kept() const { return m_keptSessions && m_keptWrites; }
    // What the start said of the file: empty when it read it as its own.
    QString noteOf(const QString &file) const { return file == sessionsFile ? m_sessionsNote : m_writesNote; }

    // The owner picks a language through the service, as the app does; the status it answered.
    int pickLanguage(const QString &cookie, const QString &lang)
    {
        QNetworkRequest request(QUrl(m_standin.base().toString() + u"/webapi/prefs"_s));
        request.setRawHeader("Cookie", "qv_web_session=" + cookie.toLatin1());
        request.setRawHeader("Content-Type", "application/json");
        std::unique_ptr<QNetworkReply> reply(
            m_network.post(request, QJsonDocument(QJsonObject {{u"lang"_s, lang}}).toJson()));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

private:
    Standin m_standin;
    QNetworkAccessManager m_network;
    quint16 m_port = 0;
    bool m_keptSessions = false;
    bool m_keptWrites = false;
    QString m_sessionsNote;
    QString m_writesNote;
};

// What a first start leaves behind: a live session of the owner and the owner's pick of Hebrew.
QString keepASessionAndAPick(const QDir &folder)
{
    StandinRun first(folder);
    EXPECT_TRUE(first.kept());
    const QString cookie = first.standin().sessionFor(owner);
    EXPECT_EQ(first.pickLanguage(cookie, u"he"_s), 200);
    return cookie;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Every list and map of the file's top level, or every entry in them, made a number.
QByteArray numbersFor(const QByteArray &good, bool entries)
{
    QJsonObject whole = QJsonDocument::fromJson(good).object();
    for (auto value = whole.begin(); value != whole.end(); ++value) {
        if (!value->isArray() && !value->isObject())
            continue;
        if (!entries) {
            *value = 7;
        } else if (value->isArray()) {
            *value = QJsonArray {7};
        } else {
            *value = QJsonObject {{u"entry"_s, 7}};
        }
    }
    return QJsonDocument(whole).toJson(QJsonDocument::Compact);
}

struct DamageCase
{
    const char *name;
    std::function<QByteArray(const QByteArray &good)> damage;
};

struct FileCase
{
    const char *name;
    QString file;
    // Whether the run holds what the first start left in this file.
    std::function<bool(StandinRun &run, const QString &cookie)> holds;
};

bool holdsTheSession(StandinRun &run, const QString &cookie)
{
    return run.standin().accounts().userOf(cookie) == owner;
}

bool holdsThePick(StandinRun &run, const QString &)
{
    return run.standin().prefsOf(owner).value(u"lang"_s).toString() == u"he"_s;
}

const FileCase sessions {"sessions", sessionsFile, holdsTheSession};
const FileCase writes {"writes", writesFile, holdsThePick};

class KeptFilesDamaged : public testing::TestWithParam<std::tuple<DamageCase, FileCase>>
{
};

// A damaged sessions or writes file was read as empty and written over: the sessions or the kept
// preference were lost for good, and nothing said so.
TEST_P(KeptFilesDamaged, IsSetAsideWholeAndTheStandinStartsAfresh)
{
    const auto &[damage, kind] = GetParam();
    const FileCase &other = kind.file == sessionsFile ? writes : sessions;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QDir folder(home.filePath(u"hollowquay-standin"_s));
    const QString cookie = keepASessionAndAPick(folder);
    const QString path = folder.filePath(kind.file);
    const QByteArray bytes = damage.damage(bytesOf(path));
    writeBytes(path, bytes);

    {
        StandinRun run(folder);
        EXPECT_TRUE(run.kept());
        EXPECT_TRUE(run.started());
        const QStringList aside = folder.entryList({kind.file + u".damaged-*"_s}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << qPrintable(folder.entryList().join(u", "));
        EXPECT_EQ(bytesOf(folder.filePath(aside.first())), bytes);
        const QString note = run.noteOf(kind.file);
        EXPECT_TRUE(note.contains(aside.first())) << qPrintable(note);
        EXPECT_FALSE(note.contains(u'\n')) << qPrintable(note);
        EXPECT_TRUE(run.noteOf(other.file).isEmpty()) << qPrintable(run.noteOf(other.file));
        EXPECT_FALSE(kind.holds(run, cookie));
        EXPECT_TRUE(other.holds(run, cookie)); // the good file beside it still loads
    }
    // Started afresh on a file of its own: the next start reads it and sets nothing more aside.
    StandinRun next(folder);
    EXPECT_TRUE(next.kept());
    EXPECT_TRUE(next.noteOf(kind.file).isEmpty()) << qPrintable(next.noteOf(kind.file));
    EXPECT_EQ(folder.entryList({kind.file + u".damaged-*"_s}, QDir::Files).size(), 1);
    EXPECT_TRUE(other.holds(next, cookie));
}

INSTANTIATE_TEST_SUITE_P(KeptFiles, KeptFilesDamaged,
    testing::Combine(
        testing::Values(
            DamageCase {"truncated", [](const QByteArray &good) { return good.left(good.size() / 2); }},
            DamageCase {"garbage", [](const QByteArray &) { return "\x00\xff\x13 not kept"_ba; }},
            DamageCase {"empty", [](const QByteArray &) { return QByteArray(); }},
            DamageCase {"array", [](const QByteArray &good) { return "[" + good + "]"; }},
            DamageCase {
                "listsOfTheWrongKind", [](const QByteArray &good) { return numbersFor(good, false); }},
            DamageCase {
                "entriesOfTheWrongKind", [](const QByteArray &good) { return numbersFor(good, true); }}),
        testing::Values(sessions, writes)),
    [](const auto &row) {
        return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
    });

// Good files are read, not set aside: the session and the pick are both there after a restart.
TEST(KeptFiles, GoodFilesLoadAndNothingIsSetAside)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QDir folder(home.filePath(u"hollowquay-standin"_s));
    const QString cookie = keepASessionAndAPick(folder);
    StandinRun run(folder);
    EXPECT_TRUE(run.kept());
    EXPECT_TRUE(run.noteOf(sessionsFile).isEmpty()) << qPrintable(run.noteOf(sessionsFile));
    EXPECT_TRUE(run.noteOf(writesFile).isEmpty()) << qPrintable(run.noteOf(writesFile));
    EXPECT_TRUE(holdsTheSession(run, cookie));
    EXPECT_TRUE(holdsThePick(run, cookie));
    EXPECT_EQ(folder.entryList({u"*.damaged-*"_s}, QDir::Files), QStringList());
}

} // namespace

} // namespace kept_files_test
