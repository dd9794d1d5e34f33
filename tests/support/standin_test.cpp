#include "standin_test.h"

#include "core/app_paths.h"
#include "core/clock.h"
#include "net/api.h"
#include "net/page_reads.h"
#include "net/project_cache.h"
#include "net/session_link.h"
#include "net/shared_network.h"

void StandinTest::SetUp()
{
    ASSERT_TRUE(m_data.isValid());
    AppPaths::setDataForTesting(m_data.path());
    Clock::shared().setScale(0.01);
    // Requests keep their real limits: a loaded machine's slow reply is no time-out. A test of a
    // time-out lowers this itself.
    Clock::shared().setDeadlineScale(1.0);
    m_standin = std::make_unique<Standin>();
    ASSERT_NE(m_standin->start(0), 0);
    API::setBaseForTesting(m_standin->base());
    API::due().clear();
    ProjectCache::clear();

    SessionLink &link = SessionLink::shared();
    link.user = [this] { return m_session.user; };
    link.cookie = [this] { return m_session.cookie; };
    link.isInside = [this] { return m_session.inside && !m_session.cookie.isEmpty(); };
    link.isOut = [this] { return m_session.cookie.isEmpty(); };
    link.closeCoach = [this] { ++m_session.coachClosed; };
    link.expire = [this] {
        ++m_session.expired;
        m_session.cookie.clear();
        m_session.user.clear();
    };
}

void StandinTest::TearDown()
{
    SessionLink::shared() = SessionLink();
    API::setBackgroundSender({}); // a test that installed the chat leaves plain sends behind
    ProjectCache::clear();
    // Nothing this test sent may reach a later test's stand-in: what is still open is ended
    // before this one closes its connections, and again after, for a request sent meanwhile.
    endWhatIsUnderWay();
    m_standin.reset();
    SharedNetwork::abortOpenForTesting();
    Clock::shared().setScale(1.0);
    Clock::shared().setDeadlineScale(1.0);
}

void StandinTest::endWhatIsUnderWay()
{
    // A read that never ends (one a test holds for good) is left after a while rather than
    // holding up every test after it; what it sends then is still ended below.
    waitUntil([] {
        SharedNetwork::abortOpenForTesting();
        return PageReads::underWay().isEmpty();
    });
}

void StandinTest::signIn(const QString &user)
{
    m_session.user = user;
    m_session.cookie = m_standin->sessionFor(user);
}
