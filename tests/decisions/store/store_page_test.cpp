#include "decisions/store/rux_store_view.h"

#include <QAbstractButton>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "core/open_address.h"
#include "decisions/cards/guide_card.h"
#include "decisions/learning_loops_view.h"
#include "decisions/store/rux_store_item_view.h"
#include "decisions/store/store_install_card.h"
#include "kit/page_stack.h"
#include "net/screen.h"
#include "app/segmented_picker.h"
#include "support/clock_watch.h"
#include "support/json_text.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace store_page_test {

namespace {

const QString storePath = u"webapi/learning-loops/store"_s;

// The window owns the widgets, while list, store and stack only watch them and turn null when
// their widget is destroyed.
class StorePage : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // Comes before show() builds any page, so settings read or written by the pages go to a
        // file in the test's own folder.
        Defaults::useFileForTesting(dataFolder() + u"/defaults.ini"_s);
    }
    void TearDown() override
    {
        // The widgets and their queued deletes are finished while the test's defaults file is
        // still in use; only then is the file let go and the base fixture torn down.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Defaults::useFileForTesting(QString());
        SignedInTest::TearDown();
    }
    // Ends with the store on top of the list, so one stack->pop() leads back to the list. The
    // ASSERT macros need a function that returns void, which is why the results are left in
    // fields.
    void show(int width = 560, int height = 4000)
    {
        window = std::make_unique<QWidget>();
        list = new LearningLoopsView;
        stack = new PageStack(list, LearningLoopsView::title(), u"learning-loops"_s, window.get());
        window->resize(width, height);
        stack->resize(width, height);
        window->show();
        ASSERT_TRUE(waitUntil([this] { return list->feed().value() && !list->refreshing(); }));
        auto *card = list->findChild<GuideCard *>(u"learning-loops.store"_s);
        ASSERT_NE(card, nullptr);
        card->click();
        store = qobject_cast<RuxStoreView *>(stack->current());
        ASSERT_NE(store, nullptr);
        // A loaded feed is not enough: the rows may still be in the making, and tests look for
        // them by name straight after show().
        ASSERT_TRUE(waitUntil(
            [this] { return store->feed().value() && !store->feed().loading() && !store->drawing(); }));
    }
    // The path is dereferenced unchecked, so the slug must be one installPath() accepts; a slug
    // such as ".." has no path.
    QList<QJsonObject> installsSent(const QString &slug) const
    {
        return postedBodies(server(), *RuxStoreItemView::installPath(slug));
    }
    // Works only for a slug whose row is on the page now, which without a filter means the first
    // 40. Gives null when there is no such row or when the click did not bring an item page to the
    // top.
    RuxStoreItemView *openItem(const QString &slug)
    {
        waitUntil([this] { return !store->drawing(); });
        auto *row = store->findChild<QAbstractButton *>(u"store.item."_s + slug);
        if (!row)
            return nullptr;
        row->click();
        return qobject_cast<RuxStoreItemView *>(stack->current());
    }
    Standin &server() const { return const_cast<StorePage *>(this)->SignedInTest::standin(); }

    std::unique_ptr<QWidget> window;
    QPointer<LearningLoopsView> list;
    QPointer<RuxStoreView> store;
    QPointer<PageStack> stack;
};

struct StoreLanguageCase
{
    const char *name;
    L::Language language;
    // Expected in the feed's path, so the service is asked for texts in the same language as the
    // interface.
    QString code;
    QString title;
};

class StoreLanguages : public StorePage, public testing::WithParamInterface<StoreLanguageCase>
{
};

TEST_P(StoreLanguages, TheStoreCardOpensTheStoreInTheInterfaceLanguage)
{
    L::setCurrent(GetParam().language);
    show();
    EXPECT_EQ(store->feed().path(), RuxStoreView::path(GetParam().code));
    EXPECT_EQ(stack->title(), GetParam().title);
    EXPECT_EQ(store->items().size(), 130);
    EXPECT_TRUE(store->picksShown());
    // One page of the 130 items; the rest wait behind the store.more button.
    EXPECT_EQ(store->shownRows().size(), 40);
    EXPECT_NE(store->findChild<QWidget *>(u"store.pick.1"_s), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, StoreLanguages,
    testing::Values(StoreLanguageCase {"english", L::Language::En, u"en"_s, u"Rux Systems store"_s},
        StoreLanguageCase {"hebrew", L::Language::He, u"he"_s, u"חנות מערכות Rux"_s},
        StoreLanguageCase {"russian", L::Language::Ru, u"ru"_s, u"Магазин систем Rux"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(StorePage, PagesByFortyAndANewLetterStartsAgain)
{
    show();
    auto *more = store->findChild<QAbstractButton *>(u"store.more"_s);
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->isVisibleTo(store));
    // One press adds a page, from 40 rows to 80. The new query below then drops back to 40, so the
    // extra page does not outlive a change of filter.
    more->click();
    EXPECT_EQ(store->shownRows().size(), 80);
    store->setQuery(u"h"_s);
    EXPECT_EQ(store->shownRows().size(), 40);
    EXPECT_FALSE(store->picksShown());
    store->setQuery(u"   "_s); // spaces filter nothing but hide the picks
    EXPECT_EQ(store->matches().size(), 130);
    EXPECT_FALSE(store->picksShown());
    store->setQuery(QString());
    EXPECT_TRUE(store->picksShown());
    // The segments count all items whatever the topic.
    store->setTopic(u"sales"_s);
    EXPECT_FALSE(store->picksShown());
    auto *open = store->findChild<QAbstractButton *>(u"store.code.open"_s);
    ASSERT_NE(open, nullptr);
    // Read while the sales topic is on and compared after it is cleared. An equal text, ending in
    // the count 33, shows that the topic does not narrow the segment's number.
    const QString openTitle = open->text();
    store->setTopic(QString());
    EXPECT_EQ(open->text(), openTitle);
    EXPECT_TRUE(openTitle.endsWith(u"33"_s)) << openTitle.toStdString();
}

// A row's texts keep the height a plain label of theirs would have, at every width and after
// a change of font, though the row works each height out once.
TEST_F(StorePage, RowTextsMeasureAsPlainLabelsDo)
{
    show();
    auto *row = store->findChild<QWidget *>(u"store.item."_s + store->shownRows().value(0));
    ASSERT_NE(row, nullptr);
    const QList<QLabel *> texts = row->findChildren<QLabel *>();
    ASSERT_FALSE(texts.isEmpty());
    for (QLabel *text : texts) {
        // Only a wrapped text has a height that depends on its width.
        if (!text->wordWrap())
            continue;
        // The first pass measures the original font and the second the doubled one set at the end
        // of the first, so a height remembered from before the font change would show up.
        for (const int pass : {0, 1}) {
            QLabel plain(text->text());
            plain.setWordWrap(true);
            plain.setFont(text->font());
            // 60 is asked for twice with other widths between, so a height kept for the wrong
            // width is caught.
            for (const int width : {60, 200, 480, 60})
                EXPECT_EQ(text->heightForWidth(width), plain.heightForWidth(width)) << width << " " << pass;
            QFont bigger = text->font();
            // QFontInfo gives the size really in use; QFont::pixelSize() is -1 when the font was
            // set in points.
            bigger.setPixelSize(QFontInfo(bigger).pixelSize() * 2);
            text->setFont(bigger);
        }
    }
}

// The cards of rows that leave the list show the rows that come into it: each listed row has
// one card by its name, with its own texts, badge and page, and no card carries an old one's.
TEST_F(StorePage, CardsRefilledInPlaceShowTheirNewRowsOnly)
{
    show();
    // Collects the cards by address, so two sets are equal only if the very same widgets are in
    // use, whatever they show.
    const auto cards = [this] {
        QSet<QWidget *> out;
        for (const QString &slug : store->shownRows())
            out.insert(store->findChild<QWidget *>(u"store.item."_s + slug));
        return out;
    };
    const QSet<QWidget *> before = cards();
    ASSERT_TRUE(store->shownRows().contains(u"spam-guard"_s)); // installed: a badge
    // The list shrinks, grows again and then returns to full, so cards are both given up and taken
    // back.
    for (const QString &query : {u"helper 1"_s, u"helper"_s, QString()}) {
        store->setQuery(query);
        ASSERT_TRUE(waitUntil([this] { return !store->drawing(); })) << query.toStdString();
        const QList<RuxStorePayload::Item> found = store->matches();
        ASSERT_FALSE(found.isEmpty());
        for (qsizetype i = 0; i < store->shownRows().size(); ++i) {
            // The shown rows are the first of the matches in the same order, so one index serves
            // both lists.
            const RuxStorePayload::Item &item = found.at(i);
            const QList<QWidget *> named = store->findChildren<QWidget *>(u"store.item."_s + item.slug);
            // A card left behind under its old name would make two here, and a row without a card
            // none.
            ASSERT_EQ(named.size(), 1) << item.slug.toStdString();
            QWidget *card = named.first();
            EXPECT_TRUE(card->isVisibleTo(store)) << item.slug.toStdString();
            EXPECT_EQ(card->accessibleName(), item.name());
            bool hasName = false;
            // Counts only labels visible within the card, so a hidden one holding the name does
            // not pass for it.
            for (const QLabel *label : card->findChildren<QLabel *>())
                hasName = hasName || (label->isVisibleTo(card) && label->text().contains(item.name()));
            EXPECT_TRUE(hasName) << item.slug.toStdString();
            // An item without an install has no status, and the badge must be there exactly when
            // badge() gives one for the status.
            const std::optional<LearningLoopsPayload::Suggestion> made = store->install(item.slug);
            EXPECT_EQ(card->findChild<QWidget *>(u"store.badge"_s) != nullptr,
                RuxStoreView::badge(made ? made->status : std::nullopt).has_value())
                << item.slug.toStdString();
        }
    }
    // The page of the list's first row comes back as it was, in the cards made for it.
    EXPECT_EQ(cards(), before);
    // Clicks a card after the refills: it must open the item it shows now, not one it stood for
    // earlier.
    store->setQuery(u"helper 1"_s);
    ASSERT_TRUE(waitUntil([this] { return !store->drawing(); }));
    const RuxStorePayload::Item first = store->matches().first();
    RuxStoreItemView *item = openItem(first.slug);
    ASSERT_NE(item, nullptr);
    bool shown = false;
    for (const QLabel *label : item->findChildren<QLabel *>())
        shown = shown || label->text().contains(first.name());
    EXPECT_TRUE(shown) << first.slug.toStdString();
}

TEST_F(StorePage, TheChosenChipIsCentredAfterAWaitOfTheAppClock)
{
    // Made before show(), since the wait happens while the store opens and would be missed by a
    // later watch.
    const ClockWatch waits;
    show();
    EXPECT_TRUE(waits.seconds().contains(0.3));
}

TEST_F(StorePage, InstallSendsTheInstructionsAsTypedAndShowsTheState)
{
    show();
    RuxStoreItemView *item = openItem(u"system-10"_s);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->instructions(), nullptr);
    // The spaces in front and the line break at the end must reach the server untouched, so
    // trimming the text would fail the body check below.
    item->instructions()->setPlainText(u"  sort leads\n"_s);
    // Keeps the request under way long enough to look at the button's sending state.
    server().delay(*RuxStoreItemView::installPath(u"system-10"_s), 300, 1);
    item->installButton()->click();
    ASSERT_TRUE(item->sending());
    EXPECT_EQ(item->installButton()->text(), u"Sending…"_s);
    EXPECT_FALSE(item->installButton()->isEnabled());
    // Called directly because the disabled button would swallow a click, and the guard inside
    // send() would go untested.
    item->send(); // a second press while sending sends nothing
    ASSERT_TRUE(waitUntil([&] { return !item->sending(); }));
    const QList<QJsonObject> sent = installsSent(u"system-10"_s);
    ASSERT_EQ(sent.size(), 1);
    // Compares the whole object, so an extra key fails as surely as a missing one.
    EXPECT_EQ(sent.first(),
        (QJsonObject {
            {u"action"_s, u"install"_s}, {u"instructions"_s, u"  sort leads\n"_s}, {u"lang"_s, u"en"_s}}));
    ASSERT_TRUE(item->install());
    EXPECT_EQ(item->install()->status, u"building"_s);
    EXPECT_EQ(item->installButton(), nullptr); // building: the state only
    EXPECT_NE(item->findChild<QWidget *>(u"store.install-state.installing"_s), nullptr);
    // Back on the store the badge follows the reload, and the list shows the new install.
    stack->pop();
    ASSERT_TRUE(waitUntil([&] { return store->install(u"system-10"_s).has_value(); }));
    auto *row = store->findChild<QWidget *>(u"store.item.system-10"_s);
    // Looks the row up again on each try, since the reload can change which widget stands for the
    // item while this waits.
    ASSERT_TRUE(waitUntil([&] {
        row = store->findChild<QWidget *>(u"store.item.system-10"_s);
        return row && row->findChild<QWidget *>(u"store.badge"_s);
    }));
    // The second pop leaves the store for the list, which must pick up the new install as well.
    stack->pop();
    ASSERT_TRUE(waitUntil([&] {
        return list->findChild<StoreInstallCard *>(u"learning-loops.store-install.system-10"_s) != nullptr;
    }));
}

struct InstallCase
{
    const char *name;
    QString slug;
    // Empty when the page is to show no failure, which includes a reply that brings no install at
    // all.
    QString failure;
    bool form; // the form still shows afterwards
    // Empty both for no install and for an install without a status; the test does not tell the
    // two apart.
    std::optional<QString> status;
};

class InstallAnswer : public StorePage, public testing::WithParamInterface<InstallCase>
{
};

TEST_P(InstallAnswer, SaysTheRefusalOrTakesTheState)
{
    show(); // each slug is among the first page's rows
    RuxStoreItemView *item = openItem(GetParam().slug);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->installButton(), nullptr);
    item->installButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !item->sending(); }));
    EXPECT_EQ(item->failure(), GetParam().failure);
    // The button exists only while the form does, so its presence stands for the form.
    EXPECT_EQ(item->installButton() != nullptr, GetParam().form);
    EXPECT_EQ(item->install() ? item->install()->status : std::nullopt, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Answers, InstallAnswer,
    testing::Values(InstallCase {"chat", u"chat-offline"_s,
                        u"Chat is unavailable right now, try again in a moment"_s, true, std::nullopt},
        InstallCase {"no_install", u"quiet-helper"_s, QString(), true, std::nullopt},
        InstallCase {"pending", u"review-22"_s, QString(), true, u"pending"_s},
        // Pending already: the form shows, and the new install takes its place.
        InstallCase {"was_pending", u"support-triage"_s, QString(), false, u"building"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(StoreInstall, TheReplysRecordFallsBackToTheSlugAndReadsOnlyTexts)
{
    // The title is a number, so it is left out and the record still counts. With no id or slug in
    // the reply, both are taken from the slug passed in.
    const auto made = RuxStoreItemView::installFrom(
        QJsonObject {{u"install"_s, QJsonObject {{u"status"_s, u"building"_s}, {u"title"_s, 3}}}}, u"lead"_s);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->id, u"lead"_s);
    EXPECT_EQ(made->slug, u"lead"_s);
    EXPECT_FALSE(made->title);
    EXPECT_EQ(made->status, u"building"_s);
    // No record comes from a reply without an install, nor from one whose install is a text and
    // not an object.
    EXPECT_FALSE(RuxStoreItemView::installFrom(QJsonObject {{u"ok"_s, true}}, u"lead"_s));
    EXPECT_FALSE(RuxStoreItemView::installFrom(QJsonObject {{u"install"_s, u"yes"_s}}, u"lead"_s));
}

struct FormCase
{
    const char *name;
    std::optional<QString> status;
    bool form;
    StoreInstallState::Form state;
};

// Calls static functions only, so it needs no server, sign-in or window.
class InstallForm : public testing::TestWithParam<FormCase>
{
};

TEST_P(InstallForm, PendingShowsFormAndStateOtherWordsTheStateOnly)
{
    LearningLoopsPayload::Suggestion install;
    install.id = u"i"_s;
    install.status = GetParam().status;
    EXPECT_EQ(RuxStoreItemView::formShown(install), GetParam().form);
    EXPECT_EQ(StoreInstallState::formOf(GetParam().status), GetParam().state);
}

// Words are matched exactly: "Installed" with a capital is read as NotYet, the same as no status.
// NotYet alone does not bring the form, which shows for "pending" but for neither of those two.
INSTANTIATE_TEST_SUITE_P(Words, InstallForm,
    testing::Values(FormCase {"pending", u"pending"_s, true, StoreInstallState::Form::NotYet},
        FormCase {"building", u"building"_s, false, StoreInstallState::Form::Installing},
        FormCase {"installed", u"installed"_s, false, StoreInstallState::Form::Installed},
        FormCase {"case", u"Installed"_s, false, StoreInstallState::Form::NotYet},
        FormCase {"none", std::nullopt, false, StoreInstallState::Form::NotYet}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(StoreInstall, TheCardIsNamedBySlugElseIdAndFailureCodesHaveTheirTexts)
{
    LearningLoopsPayload::Suggestion install;
    install.id = u"i-1"_s;
    EXPECT_EQ(StoreInstallCard::identity(install), u"learning-loops.store-install.i-1"_s);
    // A slug that is set but empty still wins over the id, so the name ends at the dot. The
    // heading differs here: it passes over an empty slug and goes on to the id.
    install.slug = u""_s;
    EXPECT_EQ(StoreInstallCard::identity(install), u"learning-loops.store-install."_s);
    EXPECT_EQ(RuxStoreItemView::failureText(u"already_building"_s),
        RuxStoreItemView::failureText(u"already_installed"_s));
    EXPECT_EQ(RuxStoreItemView::failureText(u"odd"_s), u"That did not go through, try again"_s);
    // ".." would mean the parent folder in an address, and escaping leaves dots as they are, so it
    // gets no path. In "a/b?c" the slash and question mark are escaped, which keeps the slug a
    // single path segment.
    EXPECT_EQ(RuxStoreItemView::installPath(u".."_s), std::nullopt);
    EXPECT_EQ(RuxStoreItemView::installPath(u"a/b?c"_s), u"webapi/learning-loops/store/a%2Fb%3Fc"_s);
    // Of these three only the https address is taken; a local file or an app's own scheme gives
    // nothing.
    EXPECT_FALSE(webAddressIn(u"file:///etc/passwd"_s));
    EXPECT_FALSE(webAddressIn(u"shipit://x"_s));
    EXPECT_TRUE(webAddressIn(u"https://code.example/x"_s));
}

struct HeadingCase
{
    const char *name;
    // In this and the next two fields, no value means the service left it out and an empty text
    // means it was sent blank; the heading passes over both.
    std::optional<QString> title;
    std::optional<QString> request;
    std::optional<QString> slug;
    QString expected;
};

class InstallHeading : public testing::TestWithParam<HeadingCase>
{
};

// An install the service sent with only its slug once stood on the list without a name.
TEST_P(InstallHeading, NamesTheCardByTitleRequestSlugElseId)
{
    LearningLoopsPayload::Suggestion install;
    // Set for every row, as the id is the last resort when nothing else can name the card.
    install.id = u"i-spam"_s;
    install.title = GetParam().title;
    install.request = GetParam().request;
    install.slug = GetParam().slug;
    EXPECT_EQ(StoreInstallCard::heading(install), GetParam().expected);
    StoreInstallCard card(install);
    auto *shown = card.findChild<QLabel *>(u"store.install.headline"_s);
    ASSERT_NE(shown, nullptr);
    // The label may carry more than the heading, so it only has to contain it, while the
    // accessible name must match exactly.
    EXPECT_TRUE(shown->text().contains(GetParam().expected));
    EXPECT_EQ(card.accessibleName(), GetParam().expected);
}

// Each row takes away one more source. In "request" the blank title is skipped and "Keep spam out"
// is used; in "id" the blank slug is skipped too, leaving "i-spam".
INSTANTIATE_TEST_SUITE_P(Rows, InstallHeading,
    testing::Values(
        HeadingCase {"title", u"Spam guard"_s, u"Keep spam out"_s, u"spam-guard"_s, u"Spam guard"_s},
        HeadingCase {"request", u""_s, u"Keep spam out"_s, u"spam-guard"_s, u"Keep spam out"_s},
        HeadingCase {"slug", std::nullopt, std::nullopt, u"spam-guard"_s, u"spam-guard"_s},
        HeadingCase {"id", std::nullopt, std::nullopt, u""_s, u"i-spam"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- screenshots

class StoreShots : public StorePage, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(StoreShots, StoreAndAnItemPage)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"decisions-store"_s);
    show(700, 2400);
    stack->grab(QRect(0, 0, 700, 2400)).save(shots.file(u"top"_s));
    // Opened straight from the unfiltered store, so this item has to be among its first 40 rows.
    RuxStoreItemView *item = openItem(u"system-12"_s);
    ASSERT_NE(item, nullptr);
    // Runs the event loop for a moment, so the new page can finish its layout before it is
    // grabbed.
    QTest::qWait(100);
    stack->grab(QRect(0, 0, 700, 1800)).save(shots.file(u"item"_s));
}

INSTANTIATE_TEST_SUITE_P(Looks, StoreShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace store_page_test
