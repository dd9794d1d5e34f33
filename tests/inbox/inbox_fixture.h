#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

#include "app/session.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "inbox/updates_inbox.h"
#include "kit/appearance.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "platform/app_phase.h"
#include "standin/inbox_routes.h"
#include "support/run_task.h"
#include "support/standin_test.h"

// The demo user signed in, the interface in English, settings in a file of the test's own and a
// fresh inbox. Widgets a test makes go in `stack`, which goes before the stand-in.
class InboxTest : public StandinTest
{
protected:
    void SetUp() override
    {
        // Made first, the session installs its link, which the fixture's sign-in then replaces.
        Session::shared();
        StandinTest::SetUp();
        settingsFile = dataFolder() + QStringLiteral("/defaults.ini");
        Defaults::useFileForTesting(settingsFile);
        L::setCurrent(L::Language::En);
        UpdatesInbox::shared().resetForTesting();
        AppPhase::shared().setActiveForTesting(true);
        signIn();
    }
    void TearDown() override
    {
        stack.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UpdatesInbox::shared().resetForTesting();
        AppPhase::shared().setActiveForTesting(std::nullopt);
        L::setDeviceLanguagesForTesting(std::nullopt);
        static QTemporaryDir after;
        Defaults::useFileForTesting(after.filePath(QStringLiteral("settings.ini")));
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        StandinTest::TearDown();
    }

public:
    Standin &server() { return standin(); }
    standin::InboxUpdates &reports() { return standin().state<standin::InboxUpdates>(); }
    UpdatesInbox &inbox() { return UpdatesInbox::shared(); }
    // Reads the settings file anew, as the next start of the app would.
    void reopenSettings() { Defaults::useFileForTesting(settingsFile); }

    static QByteArray json(const QJsonObject &object)
    {
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    // A page of these reports, newest first as given.
    static QByteArray pageOf(const QJsonArray &updates, std::optional<qint64> nextBefore = std::nullopt)
    {
        QJsonObject page {
            {QStringLiteral("updates"), updates}, {QStringLiteral("categories"), QJsonArray {}}};
        if (nextBefore)
            page.insert(QStringLiteral("next_before"), *nextBefore);
        return json(page);
    }
    static QJsonObject report(qint64 id, const QString &section = QStringLiteral("automations"))
    {
        return standin::inboxReport(id, section, QStringLiteral("briefings"),
            QStringLiteral("Report %1").arg(id), QStringLiteral("Body %1").arg(id), QStringLiteral("new"),
            1'781'000'000.0 + double(id));
    }

    QString settingsFile;
    std::unique_ptr<PageStack> stack;
};
