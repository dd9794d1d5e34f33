#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "kit/clamped_text.h"
#include "kit/page_stack.h"
#include "net/api.h"
#include "net/feed.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

// A page opened a second time, with its loader's reply remembered and the reload answering the
// same: a loader reports no change then, so the page must draw what it remembers when it is built.
namespace opened_again {

// A page built and the loader it reads through.
struct Built
{
    QWidget *page = nullptr;
    const FeedBase *feed = nullptr;
};

template <typename View> Built built(View *view)
{
    return {view, &view->feed()};
}

struct PageCase
{
    const char *name;
    std::function<Built()> make;
    // The page shows how long ago things happened, to the second: between two visits the figures
    // may move on, so its words are compared with their digits masked.
    bool showsAges = false;
    // The page's parts with loaders of their own are done too: one that starts its read only once
    // the page's own reply is in is not among the reads the opening made by then.
    std::function<bool(const QWidget *page)> ready = {};
};

// A text with each digit as '#': the same words whatever the figures.
inline QString digitsMasked(QString text)
{
    for (QChar &c : text)
        if (c.isDigit())
            c = u'#';
    return text;
}

// The words a user sees on the page now, in no particular order (rows may be made in another).
inline QStringList visibleTexts(const QWidget *page)
{
    QStringList found;
    for (const QLabel *label : page->findChildren<QLabel *>())
        if (label->isVisibleTo(page) && !label->text().isEmpty())
            found.append(label->text());
    for (const ClampedText *clamped : page->findChildren<ClampedText *>())
        if (clamped->isVisibleTo(page) && !clamped->text().isEmpty())
            found.append(clamped->text());
    found.sort();
    return found;
}

class OpenedAgain : public SignedInTest, public testing::WithParamInterface<PageCase>
{
protected:
    void TearDown() override
    {
        stack.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SignedInTest::TearDown();
    }
    // Opens the page and waits for the service's answer to settle it.
    bool open()
    {
        stack.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        asked.clear();
        received.clear();
        const Built made = GetParam().make();
        page = made.page;
        settled = 0;
        QObject::connect(made.feed, &FeedBase::settled, page, [this](bool) { ++settled; });
        stack = std::make_unique<PageStack>(page, QStringLiteral("Page"), QStringLiteral("page"));
        stack->resize(520, 1800);
        stack->show();
        const FeedBase *feed = made.feed;
        return waitUntil([&] { return settled > 0 && !feed->loading() && feed->erased(); });
    }
    // Every read the opening made has come back to the client and been handed on: what a page
    // shows about those reads, it shows now.
    bool readsReturned()
    {
        return waitUntil([this] {
            for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
                if (received.count(it.key()) < it.value())
                    return false;
            }
            return true;
        });
    }
    bool partsReady()
    {
        const auto &ready = GetParam().ready;
        return !ready || waitUntil([&] { return ready(page); });
    }
    bool shown(const QString &id) const
    {
        for (const QWidget *widget : page->findChildren<QWidget *>(id))
            if (widget->isVisibleTo(page))
                return true;
        return false;
    }
    // Lets the page lay out what its reply made (cards that size themselves once laid out push
    // the lazily built rows below out of sight): until the heights of all it holds stay the same.
    void settle()
    {
        waitUntilSteady([this] {
            qint64 heights = 0;
            for (const QWidget *widget : page->findChildren<QWidget *>())
                heights += widget->height();
            return heights;
        });
    }
    // Opened again, the remembered reply shows alone: no spinner, no failure, and every word of the
    // first visit.
    void openTwice()
    {
        ASSERT_TRUE(open());
        ASSERT_TRUE(partsReady());
        settle();
        const QStringList first = visibleTexts(page);
        ASSERT_FALSE(first.isEmpty());
        ASSERT_TRUE(open());
        ASSERT_TRUE(readsReturned());
        EXPECT_FALSE(shown(QStringLiteral("screen.loading")));
        EXPECT_FALSE(shown(QStringLiteral("screen.failure")));
        ASSERT_TRUE(partsReady());
        settle();
        // A part with a loader of its own may have answered only by now: more words are fine.
        QStringList again = visibleTexts(page);
        QStringList before = first;
        if (GetParam().showsAges) {
            std::transform(again.begin(), again.end(), again.begin(), digitsMasked);
            std::transform(before.begin(), before.end(), before.begin(), digitsMasked);
        }
        for (const QString &word : before)
            EXPECT_TRUE(again.contains(word)) << word.toStdString();
    }

    void SetUp() override
    {
        SignedInTest::SetUp();
        QObject::connect(&standin(), &Standin::requestSeen, &traffic, [this](const QString &path) {
            if (standin().last(path).header("upgrade").isEmpty())
                ++asked[path];
        });
    }

    std::unique_ptr<PageStack> stack;
    QPointer<QWidget> page;
    int settled = 0;
    // The reads of the latest opening, by path, as the stand-in saw them and as the client got
    // their replies.
    QObject traffic;
    QHash<QString, int> asked;
    RepliesReceived received;
};

} // namespace opened_again
