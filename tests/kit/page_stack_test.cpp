/*
 * Drives a PageStack through pushes, pops and renames, and checks what a user would see: the
 * visible page, the title in its bar and the text on the back button. The fixture builds a fresh
 * stack titled "Library" over a root page and shows it, since the helpers back() and shownTitle()
 * look for visible widgets. Tests act through push(), pop(), setTitle() or a real click, then read
 * the state again, and a QSignalSpy counts how often currentChanged was sent.
 */
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/lang.h"
#include "kit/page_stack.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

class PageStackTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The fallback text "Back" is compared in English, so the language is fixed before the
        // stack is built.
        L::setCurrent(L::Language::En);
        root = new QWidget;
        root->setObjectName(u"root"_s);
        stack = std::make_unique<PageStack>(root, u"Library"_s, u"shelf"_s);
        stack->resize(480, 320);
        // isVisible() is true only when every ancestor is shown too, so without this no page,
        // button or title would count as visible.
        stack->show();
    }

    // Made without a parent; each test hands the page on to push() and does not delete it.
    QWidget *page(const QString &name)
    {
        auto *made = new QWidget;
        made->setObjectName(name);
        return made;
    }
    // The back button a user can see: each bar has one, only the top page's is shown.
    QToolButton *back() const
    {
        // Every bar's button has the same object name, so visibility picks the right one. The
        // result is null when none is visible, and must be fetched again after each push or pop.
        for (QToolButton *button : stack->findChildren<QToolButton *>(u"shelf.back"_s)) {
            if (button->isVisible())
                return button;
        }
        return nullptr;
    }
    // The title in the bar the user can see, empty when it shows none.
    QString shownTitle() const
    {
        // A visible label with no text and no visible label at all both give an empty string.
        for (QLabel *label : stack->findChildren<QLabel *>(u"shelf.title"_s)) {
            if (label->isVisible())
                return label->text();
        }
        return {};
    }

    QWidget *root = nullptr;
    std::unique_ptr<PageStack> stack;
};

TEST_F(PageStackTest, EachPushedPageLeadsBackToTheOneBelowByItsTitle)
{
    QSignalSpy changed(stack.get(), &PageStack::currentChanged);
    EXPECT_FALSE(back()); // the root has no bar

    QWidget *shelf = page(u"shelf"_s);
    stack->push(shelf, u"Shelf 3"_s, u"three"_s);
    EXPECT_EQ(stack->depth(), 1);
    EXPECT_EQ(stack->current(), shelf);
    EXPECT_TRUE(shelf->isVisible());
    EXPECT_FALSE(root->isVisible());
    // The id given to push() ends up in an object name behind the stack's own prefix: "shelf" and
    // "three" give "shelf.pushed.three".
    EXPECT_TRUE(stack->findChild<QWidget *>(u"shelf.pushed.three"_s));
    ASSERT_TRUE(back());
    EXPECT_EQ(back()->text(), u"Library"_s);
    EXPECT_EQ(back()->accessibleName(), u"shelf.back"_s);
    EXPECT_EQ(shownTitle(), u"Shelf 3"_s);

    QWidget *book = page(u"book"_s);
    stack->push(book, u"A book"_s);
    EXPECT_EQ(stack->depth(), 2);
    EXPECT_EQ(stack->current(), book);
    ASSERT_TRUE(back());
    EXPECT_EQ(back()->text(), u"Shelf 3"_s);
    EXPECT_EQ(shownTitle(), u"A book"_s);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(PageStackTest, TheBackButtonPopsOnePageAndDropsIt)
{
    QWidget *shelf = page(u"shelf"_s);
    stack->push(shelf, u"Shelf 3"_s);
    // A QPointer turns null when the page is deleted, which is how the test sees the release
    // below.
    QPointer<QWidget> book = page(u"book"_s);
    stack->push(book, u"A book"_s);
    QSignalSpy changed(stack.get(), &PageStack::currentChanged);

    QTest::mouseClick(back(), Qt::LeftButton);
    EXPECT_EQ(stack->depth(), 1);
    EXPECT_EQ(stack->current(), shelf);
    EXPECT_EQ(stack->title(), u"Shelf 3"_s);
    EXPECT_TRUE(shelf->isVisible());
    EXPECT_EQ(changed.count(), 1);
    // Released once the click is over, not kept hidden for the life of the stack.
    EXPECT_TRUE(waitUntil([&] { return book.isNull(); }));

    QTest::mouseClick(back(), Qt::LeftButton);
    EXPECT_EQ(stack->depth(), 0);
    EXPECT_EQ(stack->current(), root);
    EXPECT_TRUE(root->isVisible());
    EXPECT_FALSE(back());
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(PageStackTest, TheRootStaysAndPoppingToItIsOneChange)
{
    QSignalSpy changed(stack.get(), &PageStack::currentChanged);
    stack->pop();
    stack->popToRoot();
    EXPECT_EQ(stack->current(), root);
    EXPECT_EQ(changed.count(), 0);

    stack->push(page(u"a"_s), u"A"_s);
    stack->push(page(u"b"_s), u"B"_s);
    stack->push(page(u"c"_s), u"C"_s);
    // Forgets the signals of the three pushes, so the count below belongs to popToRoot() alone:
    // three pages leave, one signal is sent.
    changed.clear();
    stack->popToRoot();
    EXPECT_EQ(stack->depth(), 0);
    EXPECT_EQ(stack->current(), root);
    EXPECT_EQ(stack->title(), u"Library"_s);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PageStackTest, APageWithoutATitleShowsNoneAndIsLeftByBack)
{
    stack->push(page(u"untitled"_s), {});
    EXPECT_EQ(shownTitle(), u""_s);
    stack->push(page(u"next"_s), u"Next"_s);
    ASSERT_TRUE(back());
    // The page below has no title to offer, so the button falls back to a general word.
    EXPECT_EQ(back()->text(), u"Back"_s);
}

// A page that heads itself: its bar shows no title, now or after a rename, yet the page above
// it still leads back by that page's name.
TEST_F(PageStackTest, APageThatHeadsItselfStillNamesTheWayBack)
{
    QWidget *headed = page(u"headed"_s);
    stack->push(headed, u"Garden"_s, {}, PageStack::Bar::BackOnly);
    EXPECT_EQ(shownTitle(), u""_s);
    // The page is on top while it is renamed. title() takes the new name although the bar goes on
    // showing none.
    stack->setTitle(headed, u"Garden shed"_s);
    EXPECT_EQ(shownTitle(), u""_s);
    EXPECT_EQ(stack->title(), u"Garden shed"_s);
    stack->push(page(u"next"_s), u"Next"_s);
    ASSERT_TRUE(back());
    EXPECT_EQ(back()->text(), u"Garden shed"_s);
}

} // namespace
