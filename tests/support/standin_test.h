#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

#include "standin/standin.h"
#include "support/printers.h"
#include "support/run_task.h"

// A service address that nothing answers: port 1, which no stand-in is ever given. A port found
// free by listening and closing again could meanwhile go to another suite's stand-in.
inline QUrl nothingAnswers()
{
    return QUrl(QStringLiteral("http://127.0.0.1:1"));
}

// A signed-in state the tests control, installed as the session of the server access layer.
struct TestSession
{
    QString user;
    QString cookie;
    bool inside = true;
    int expired = 0; // sign-outs for an expired session
    int coachClosed = 0;
};

// Every test gets its own stand-in service on a free loopback port, its own app data folder,
// a fast clock (one app second = ten real milliseconds) whose request limits stay real, and a
// fresh page cache.
class StandinTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Standin &standin() { return *m_standin; }
    TestSession &session() { return m_session; }
    QString dataFolder() const { return m_data.path(); }

    // Signs in as `user` directly on the stand-in (no login round trip).
    void signIn(const QString &user = QStringLiteral("demo"));

    // What the test's end does first: every request still open on the app's networks is ended,
    // and so is every page read under way. A read is off the network for stretches (looking up the
    // device's copy, decoding, waiting to ask again) and would send afterwards, to whoever holds
    // this stand-in's port by then: it is waited for, and what it sends is ended as it goes.
    void endWhatIsUnderWay();

private:
    QTemporaryDir m_data;
    std::unique_ptr<Standin> m_standin;
    TestSession m_session;
};
