#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>

#include "core/lang.h"
#include "kit/page_stack.h"
#include "net/api.h"
#include "plugins/plugins_view.h"
#include "standin/plugins/plugins_payload_routes.h"
#include "support/large_reply.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace long_plugins_texts_test {

namespace {

// More than a wrapped label of the hub's cards lays out: a few lines of a card, not pages.
constexpr qsizetype wrappedMost = 1000;

class LongPluginsTexts : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        standin::pluginsPayloadRoutes(standin(), Standin::Demo());
    }
    void TearDown() override
    {
        stack.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SignedInTest::TearDown();
    }

    std::unique_ptr<PageStack> stack;
};

// The name of the first card (or the section) around `widget` that has one, for a failure to say.
QString placeOf(const QWidget *widget, const QWidget *top)
{
    for (; widget && widget != top; widget = widget->parentWidget()) {
        if (!widget->objectName().isEmpty() && widget->objectName() != u"qt_scrollarea_viewport")
            return widget->objectName();
    }
    return {};
}

// Every text of the hub's reply grown to tens of kilobytes: the procedure cards' descriptions
// and system titles, the seat's failed runs and the model families' titles and lines were handed
// whole to word-wrapped labels, which the hub's layouts wrapped at several widths in each pass,
// holding the app a turn of over 100 ms. Each now lays out what a few lines show.
TEST_F(LongPluginsTexts, EveryCardWrapsOnlyWhatAFewLinesShow)
{
    const QByteArray demo = run(API::fetch(PluginsView::path(L::code())));
    ASSERT_FALSE(demo.isEmpty());
    const QByteArray body = large_reply::grown(demo, 1024 * 1024, large_reply::Shape::AllStrings);
    standin().answer(u"webapi/plugins"_s, 200, body);
    stack = std::make_unique<PageStack>(new PluginsView, PluginsView::title(), u"plugins"_s);
    auto *hub = qobject_cast<PluginsView *>(stack->root());
    ASSERT_NE(hub, nullptr);
    // Tall enough that every card, the lazy model families' too, is made.
    stack->resize(900, 12000);
    LongestStall stall;
    stack->show();
    ASSERT_TRUE(waitUntil([&] { return hub->feed().value() && !hub->feed().loading(); }, 4 * patientMs));
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(stack->grab().isNull());
    stall.stop();
    RecordProperty("longest_turn_ms", int(stall.longest()));

    int wrapped = 0;
    for (const QLabel *label : stack->findChildren<QLabel *>()) {
        if (!label->wordWrap() || !label->isVisible())
            continue;
        const QString place = placeOf(label, stack.get());
        // The alive prompt keeps a longer beginning of its own, in a block that measures it once.
        if (place == u"plugin.alive-design-prompt.text")
            continue;
        ++wrapped;
        EXPECT_LE(label->text().size(), wrappedMost) << place.toStdString();
    }
    EXPECT_GT(wrapped, 20) << "the cards are on the page";
    for (const QString &card : {u"procedure.close-finished-task.card"_s, u"seat.recent"_s})
        EXPECT_NE(stack->findChild<QWidget *>(card), nullptr) << card.toStdString();
}

} // namespace

} // namespace long_plugins_texts_test
