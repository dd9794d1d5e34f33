#include <QJsonObject>
#include <QListView>
#include <QScrollBar>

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
#include "support/due_now.h"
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

// A chat whose every message is tens of kilobytes long opens without holding the window: only the
// rows around the view are laid out, and a bubble whose text surely fills its widest is not
// measured unwrapped first, which would shape every character it shows once more. Laying out
// every row would cost at least what wrapping every text once does.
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
    EXPECT_LT(spent, 0.6 * unit) << "the main thread computed " << spent
                                 << " ms, wrapping the texts once takes " << unit << " ms";
}

// Opening a chat of long messages at its end lays out only the rows around the view; the others
// stand at an estimate of their height until they come near. A message brought to the top of the
// view is measured there, and the rows measured above it on the way move nothing on screen.
TEST_F(LongBubbles, RowsAwayFromTheViewStandAtAnEstimateUntilTheyComeNear)
{
    QList<QJsonObject> messages;
    for (int i = 1; i <= 44; ++i)
        messages.append(said(i, i % 3 == 0 ? u"user"_s : u"assistant"_s, longText(i, 23000)));
    open(messages);
    ChatListModel &model = *m_view->model();
    BubbleDelegate &delegate = *m_view->delegate();
    QScrollBar *bar = list().verticalScrollBar();
    ASSERT_EQ(bar->value(), bar->maximum()); // opened at the end
    const int viewHeight = list().viewport()->height();
    const auto rectOf = [&](const QString &id) { return list().visualRect(indexOf(id)); };
    const auto onScreenGuessed = [&] {
        QStringList guessed;
        for (const QString &id : model.ids()) {
            const QRect rect = rectOf(id);
            if (rect.bottom() >= 0 && rect.top() < viewHeight && delegate.guessed(id))
                guessed.append(id);
        }
        return guessed;
    };
    EXPECT_EQ(onScreenGuessed(), QStringList());
    int measured = 0;
    for (int i = 1; i <= 44; ++i)
        measured += delegate.guessed(u"seq:%1"_s.arg(i)) ? 0 : 1;
    // What lies in the view and its margins: a few rows of thousands of characters each.
    EXPECT_GE(measured, 1);
    EXPECT_LE(measured, 8);
    const QString target = u"seq:10"_s;
    ASSERT_TRUE(delegate.guessed(target));
    EXPECT_TRUE(delegate.resting(target));
    const int guess = rectOf(target).height();

    store().reveal(10);
    ASSERT_TRUE(waitUntil([&] { return !delegate.guessed(target) && rectOf(target).top() == 0; }));
    ASSERT_TRUE(waitForWhatIsDueNow());
    EXPECT_LE(std::abs(rectOf(target).top()), 1);
    EXPECT_FALSE(delegate.guessed(u"seq:9"_s)); // measured above the reader on the way
    EXPECT_EQ(onScreenGuessed(), QStringList());
    EXPECT_TRUE(delegate.guessed(u"seq:5"_s));
    // The estimate was close to what the row measures.
    const int height = rectOf(target).height();
    EXPECT_GT(guess, height * 7 / 10) << guess << " estimated, " << height << " measured";
    EXPECT_LT(guess, height * 14 / 10) << guess << " estimated, " << height << " measured";
}

} // namespace

} // namespace long_bubbles_test_file
