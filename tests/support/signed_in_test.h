#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

#include "core/lang.h"
#include "app/session.h"
#include "support/standin_test.h"

// The demo user signed in, the interface in English. A fixture that owns widgets lets them go
// before calling TearDown here, which then runs their posted deletions while the stand-in is
// still up, and puts back the language and layout direction a test may have switched.
class SignedInTest : public StandinTest
{
protected:
    void SetUp() override
    {
        // Made first, the session installs its link, which the fixture's sign-in then replaces.
        Session::shared();
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        signIn();
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (m_owner)
            Session::resetForTesting();
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        StandinTest::TearDown();
    }

    // The demo owner signed in through the shared session, for pages that show more to an owner;
    // the tear-down forgets that session again.
    void signInOwner()
    {
        m_owner = true;
        run(Session::shared().signIn(QStringLiteral("demo"), QStringLiteral("demo-pass")));
        ASSERT_TRUE(Session::shared().isOwner());
    }

private:
    bool m_owner = false;
};
