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
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        StandinTest::TearDown();
    }
};
