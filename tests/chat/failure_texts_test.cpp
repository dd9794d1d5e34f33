#include <QLabel>
#include <QLineEdit>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/session.h"
#include "chat/search/chat_around_view.h"
#include "chat/search/chat_search_sheet.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "chat/timeline/remote_image.h"
#include "chat/timeline/task_thread.h"
#include "chat/timeline/task_trigger_sheet.h"
#include "core/lang.h"
#include "net/api.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace failure_texts_test_file {

namespace {

// One place of the chat that reads the service and says why it could not: what it asks for, how
// it is opened, when it has settled on a failure, and the text it gives for the cause.
struct Place
{
    const char *name;
    QString path;
    // Whether the service's answer goes through a decoder, so that a page of the wrong shape is a
    // failure of its own (a file is any bytes; the stop and the thread read loose objects).
    bool decodes;
    // Whether a refusal's body is read for the service's words (a download keeps only its status).
    bool readsRefusals;
    std::function<std::shared_ptr<void>(QWidget &host)> open;
    std::function<bool(const std::shared_ptr<void> &opened)> failed;
    std::function<QString(const std::shared_ptr<void> &opened)> cause;
};

template <typename T> T &as(const std::shared_ptr<void> &opened)
{
    return *static_cast<T *>(opened.get());
}

const Place places[] = {
    {"search", u"webapi/messages/search"_s, true, true,
        [](QWidget &) -> std::shared_ptr<void> {
            auto sheet = std::make_shared<ChatSearchSheet>(ChatStore::shared());
            sheet->show();
            sheet->findChild<QLineEdit *>(u"search.field"_s)->setText(u"invoice"_s);
            return sheet;
        },
        [](const std::shared_ptr<void> &opened) {
            return as<ChatSearchSheet>(opened).findChild<QLabel *>(u"search.failed"_s)->isVisible();
        },
        [](const std::shared_ptr<void> &opened) {
            auto *cause = as<ChatSearchSheet>(opened).findChild<QLabel *>(u"search.failed.cause"_s);
            return cause->isVisible() ? cause->text() : QString();
        }},
    {"around", u"webapi/messages/around"_s, true, true,
        [](QWidget &) -> std::shared_ptr<void> {
            auto page = std::make_shared<ChatAroundView>(ChatStore::shared(), 50, std::nullopt);
            page->show();
            return page;
        },
        [](const std::shared_ptr<void> &opened) { return as<ChatAroundView>(opened).failed(); },
        [](const std::shared_ptr<void> &opened) {
            auto *cause = as<ChatAroundView>(opened).findChild<QLabel *>(u"around.failure"_s);
            EXPECT_EQ(cause->isVisible() ? cause->text() : QString(), as<ChatAroundView>(opened).failure());
            return as<ChatAroundView>(opened).failure();
        }},
    {"taskThread", u"webapi/tasks/p-12"_s, false, true,
        [](QWidget &host) -> std::shared_ptr<void> {
            return std::shared_ptr<TaskTriggerSheet>(TaskTriggerSheet::open(&host, ChatStore::shared(), 12));
        },
        [](const std::shared_ptr<void> &opened) {
            return as<TaskTriggerSheet>(opened).thread().state() == TaskThread::State::Unavailable;
        },
        [](const std::shared_ptr<void> &opened) {
            auto &sheet = as<TaskTriggerSheet>(opened);
            // The sheet's own note stays whatever the cause.
            EXPECT_TRUE(sheet.findChild<QLabel *>(u"task.trigger.missing"_s));
            auto *cause = sheet.findChild<QLabel *>(u"task.trigger.failure"_s);
            EXPECT_EQ(cause ? cause->text() : QString(), sheet.thread().failure());
            return sheet.thread().failure();
        }},
    {"file", u"webapi/files/f-9"_s, false, false,
        [](QWidget &) -> std::shared_ptr<void> {
            auto image = std::make_shared<RemoteImage>(
                ChatStore::shared(), RemoteImage::Source {u"f-9"_s, {}, {}, std::nullopt, std::nullopt});
            image->appear();
            return image;
        },
        [](const std::shared_ptr<void> &opened) {
            return as<RemoteImage>(opened).state() == RemoteImage::State::Failed;
        },
        [](const std::shared_ptr<void> &opened) { return as<RemoteImage>(opened).failure(); }},
    {"stopTask", u"webapi/tasks/p-5/stop"_s, false, true,
        [](QWidget &) -> std::shared_ptr<void> {
            auto stopping = std::make_shared<QCoro::Task<>>(ChatStore::shared().cancelTask(5));
            return stopping;
        },
        [](const std::shared_ptr<void> &) { return !ChatStore::shared().cancellingTasks().contains(5); },
        [](const std::shared_ptr<void> &) { return ChatStore::shared().banner(); }},
};

const QString cannotReach = u"Cannot reach the server."_s;

// How the service fails, and the cause every place gives for it; an empty cause is silence.
struct Fault
{
    const char *name;
    std::function<void(Standin &, TestSession &, const Place &)> script;
    QString cause;
    bool decoding = false; // the cause starts so and goes on with the coding path
    // The cause where refusals are not read for their words; the same cause when absent.
    std::optional<QString> statusOnly = std::nullopt;
};

const Fault faults[] = {
    {"refused", [](Standin &, TestSession &, const Place &) { API::setBaseForTesting(nothingAnswers()); },
        cannotReach},
    {"dropped", [](Standin &standin, TestSession &, const Place &place) { standin.drop(place.path); },
        cannotReach},
    {"serviceWords",
        [](Standin &standin, TestSession &, const Place &place) {
            standin.answer(place.path, 500, R"({"error":"busy","detail":"The service is resting."})");
        },
        u"The service is resting."_s, false, u"HTTP 500"_s},
    {"htmlError",
        [](Standin &standin, TestSession &, const Place &place) {
            standin.answer(place.path, 500, "<html>down</html>", "text/html");
        },
        u"HTTP 500"_s},
    {"wrongShape",
        [](Standin &standin, TestSession &, const Place &place) {
            standin.answer(place.path, 200, R"({"hits":7,"messages":7})");
        },
        u"The server answered in an unexpected shape: "_s, true},
    {"signedOut",
        [](Standin &standin, TestSession &session, const Place &) { standin.expire(session.cookie); },
        QString()},
};

class FailureTexts : public StandinTest, public testing::WithParamInterface<std::tuple<Place, Fault>>
{
protected:
    void SetUp() override
    {
        Session::shared();
        StandinTest::SetUp();
        ChatStore::resetForTesting();
        L::setCurrent(L::Language::En);
        signIn();
        m_host.resize(600, 700);
        m_host.show();
    }
    void TearDown() override
    {
        m_opened.reset();
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        StandinTest::TearDown();
    }

    QWidget m_host;
    std::shared_ptr<void> m_opened;
};

// Every place of the chat gives the same cause for the same failure, in the words of every page.
TEST_P(FailureTexts, SayTheCauseAsEveryPageDoes)
{
    const auto &[place, fault] = GetParam();
    fault.script(standin(), session(), place);
    m_opened = place.open(m_host);
    ASSERT_TRUE(waitUntil([&] { return place.failed(m_opened); }));
    const QString cause = place.cause(m_opened);
    if (fault.decoding)
        EXPECT_TRUE(cause.startsWith(fault.cause)) << cause.toStdString();
    else if (!place.readsRefusals && fault.statusOnly)
        EXPECT_EQ(cause, *fault.statusOnly);
    else
        EXPECT_EQ(cause, fault.cause);
}

// Every place with every fault it can meet: a page of the wrong shape only where a page is decoded.
std::vector<std::tuple<Place, Fault>> meetings()
{
    std::vector<std::tuple<Place, Fault>> out;
    for (const Place &place : places) {
        for (const Fault &fault : faults) {
            if (!fault.decoding || place.decodes)
                out.emplace_back(place, fault);
        }
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Places, FailureTexts, testing::ValuesIn(meetings()), [](const auto &row) {
    return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
});

} // namespace

} // namespace failure_texts_test_file
