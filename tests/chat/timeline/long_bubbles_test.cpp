#include <QJsonObject>
#include <QListView>

#include <gtest/gtest.h>

#include "app/session.h"
#include "app/shell_hooks.h"
#include "app/surface.h"
#include "chat/chat_list_fixture.h"
#include "chat/chat_view.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "chat/timeline/bubble_delegate.h"
#include "chat/timeline/chat_list_model.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/directed_layout.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "support/run_task.h"
#include "support/standin_test.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace long_bubbles_test_file {

namespace {

// Words of a reply, `size` characters of them, the lines of a paragraph broken now and then.
QString longText(qint64 seq, qsizetype size)
{
    QString text;
    text.reserve(size + 64);
    for (int word = 0; text.size() < size; ++word) {
        text += u"word%1x%2"_s.arg(seq).arg(word);
        text += word % 40 == 39 ? u'\n' : u' ';
    }
    return text;
}

using LongBubbles = ChatListTest;

// A chat whose every message is tens of kilobytes long opens without holding the window: a
// bubble whose text surely fills its widest is not measured unwrapped first, which would shape
// every character it shows once more.
TEST_F(LongBubbles, AChatOfLongMessagesOpensWithinAMainThreadBudget)
{
    signIn();
    // The fonts are loaded before any clock starts, whichever test ran before.
    DirectedLayout(longText(0, 300), TextStyle::callout()).heightForWidth(440);
    // The least of a few rounds, each over texts not measured before, so that a busy machine
    // does not decide the outcome.
    double unit = 1e9;
    double spent = 1e9;
    for (int round = 1; round <= 3; ++round) {
        // What it costs here to wrap texts like the bubbles' once each at about a bubble's
        // width: the heights are what the list must know.
        const double unitFrom = threadCpuMs();
        for (int i = 1; i <= 44; ++i)
            DirectedLayout(
                BubbleDelegate::shownText(longText(-(round * 100 + i), 23000)), TextStyle::callout())
                .heightForWidth(440);
        unit = std::min(unit, threadCpuMs() - unitFrom);

        QList<QJsonObject> messages;
        for (int i = 1; i <= 44; ++i)
            messages.append(
                said(i, i % 3 == 0 ? u"user"_s : u"assistant"_s, longText(round * 100 + i, 23000)));
        m_view.reset();
        ChatStore::resetForTesting();
        standin().setPage(u"webapi/messages"_s, pageOf(messages));
        run(store().open());
        const double from = threadCpuMs();
        m_view = std::make_unique<ChatView>(store());
        m_view->resize(520, 700);
        m_view->show();
        QCoreApplication::processEvents();
        spent = std::min(spent, threadCpuMs() - from);
    }
    EXPECT_LT(spent, 2.0 * unit) << "the main thread computed " << spent
                                 << " ms, wrapping the texts once takes " << unit << " ms";
}

} // namespace

} // namespace long_bubbles_test_file
