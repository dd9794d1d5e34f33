#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include "net/api.h"

// The stand-in as a process of its own, so that what it holds and the work of building its
// replies count neither as the app's memory nor as the app's time; `options` go to its command
// line. signIn() signs in as the demo owner.
struct StandinProcess
{
    QProcess process;
    QUrl base;
    explicit StandinProcess(const QStringList &options = {})
    {
        using namespace Qt::StringLiterals;
        process.start(QCoreApplication::applicationDirPath() + u"/hollowquay-standin"_s,
            QStringList {u"--port"_s, u"0"_s, u"--no-state"_s} + options);
        // A stand-in with a large demo builds it before it listens: on a crowded machine that takes
        // a while, so its first line is awaited for up to a minute.
        QElapsedTimer waited;
        waited.start();
        while (!process.canReadLine() && waited.elapsed() < 60000 && process.state() != QProcess::NotRunning)
            process.waitForReadyRead(1000);
        const QString line = QString::fromUtf8(process.readLine());
        const qsizetype at = line.indexOf(u"http://"_s);
        base = QUrl(line.mid(at, line.indexOf(u' ', at) - at));
    }
    ~StandinProcess()
    {
        process.kill();
        process.waitForFinished(2000);
    }
    // A session cookie of the demo owner, signed in through the service's own route; empty when
    // the sign-in did not answer within 30 s.
    QString signIn()
    {
        using namespace Qt::StringLiterals;
        API::setBaseForTesting(base);
        QString cookie;
        bool answered = false;
        QCoro::connect(API::login(u"demo"_s, u"demo-pass"_s), &process, [&](const API::Login &login) {
            cookie = login.cookie;
            answered = true;
        });
        QElapsedTimer waited;
        waited.start();
        while (!answered && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        return cookie;
    }
};
