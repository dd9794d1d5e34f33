#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/session.h"
#include "chat/search/chat_around_view.h"
#include "chat/search/chat_search_sheet.h"
#include "chat/store/chat_store.h"
#include "chat/search/search_hit_row.h"
#include "chat/timeline/task_thread_row.h"
#include "chat/timeline/task_trigger_sheet.h"
#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/appearance_host.h"
#include "kit/directed_text.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "standin/chat/chat_state.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/standin_test.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace chat_search_sheet_test_file {

namespace {

// The same account signs in and owns the stored messages; with two different names the searches
// would find nothing.
const QString owner = u"demo"_s;
const QString searchPath = u"webapi/messages/search"_s;

class ChatSearchSheetTest : public StandinTest
{
protected:
    void SetUp() override
    {
        Session::shared();
        StandinTest::SetUp();
        ChatStore::resetForTesting();
        signIn(owner);
        // Starts from an empty chat, so that result counts come from the test's own messages
        // alone.
        chats().clear(owner, ChatState::mainChat.toString());
        // Told of the waits that are started, in seconds. Comparing doubles with == works because
        // the sheet's own constant is the value looked for; waits of another length aren't
        // counted.
        m_clockWatch.emplace([this](double seconds) {
            if (seconds == ChatSearchSheet::pause)
                ++m_pauses;
        });
    }
    void TearDown() override
    {
        // The sheet works on a store taken from ChatStore, so it goes before the stores are reset.
        m_sheet.reset();
        ChatStore::resetForTesting();
        Session::resetForTesting();
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        StandinTest::TearDown();
    }

    ChatState &chats() { return standin().state<ChatState>(); }

    // Stores one message and returns its seq, which the names of the row's controls are built
    // from. Without a task number the key is left out of the message instead of being sent empty.
    qint64 say(const QString &role, const QString &text, std::optional<QString> taskNo = std::nullopt,
        const QString &conversation = ChatState::mainChat.toString())
    {
        QJsonObject message {{u"role"_s, role}, {u"kind"_s, u"text"_s}, {u"text"_s, text}};
        if (taskNo)
            message.insert(u"task_no"_s, *taskNo);
        return chats().append(owner, conversation, message);
    }

    // The sheet is kept in m_sheet, where part() and the helpers built on it look, so they may be
    // used after this call and not before.
    ChatSearchSheet &open(ChatStore &store = ChatStore::shared())
    {
        m_sheet = std::make_unique<ChatSearchSheet>(store);
        m_sheet->resize(560, 680);
        m_sheet->show();
        return *m_sheet;
    }

    // Finds hidden parts too, so a test can ask whether the hint or a note is showing. A wrong
    // name is reported in the test's output with the name itself.
    template <typename T> T *part(const QString &name)
    {
        auto *found = m_sheet->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QLineEdit &field() { return *part<QLineEdit>(u"search.field"_s); }
    QListView &results() { return *part<QListView>(u"search.results"_s); }
    // The cast isn't checked: it holds as long as the list works on a SearchHitModel directly,
    // with no proxy in between.
    SearchHitModel &model() { return *static_cast<SearchHitModel *>(results().model()); }
    bool showing(const QString &name) { return part<QWidget>(name)->isVisible(); }
    QString countText() { return part<QLabel>(u"search.count"_s)->text(); }

    // Types the phrase and waits until the list shows the reply for it.
    bool find(const QString &phrase)
    {
        // Both conditions are needed: the model keeps its old phrase and hits beneath the spinner
        // and the failure note, so the phrase alone doesn't say that the list is on view. A phrase
        // whose results are already showing satisfies this at once, before a new reply.
        field().setText(phrase);
        return waitUntil([&] { return model().searched() == phrase.trimmed() && results().isVisible(); });
    }

    // Where a control of the row with this seq is painted, in viewport coordinates. A row that
    // doesn't have the control gives a null rectangle, so isValid() also answers whether a button
    // is there.
    QRect control(qint64 seq, const QString &identifier)
    {
        const QModelIndex index = model().index(model().rowOf(seq));
        // Brings the row into view first, so that the rectangle can be clicked or found in a grab.
        // The scroll moves the other rows, so a rectangle taken earlier may no longer hold.
        results().scrollTo(index);
        for (const auto &candidate :
            static_cast<SearchHitRow *>(results().itemDelegate())
                ->controls(index, results().visualRect(index), results().layoutDirection())) {
            if (candidate.identifier == identifier)
                return candidate.rect;
        }
        return {};
    }

    std::unique_ptr<ChatSearchSheet> m_sheet;
    // Counts the pauses started so far; tests compare it with an earlier reading, as the number
    // itself depends on what was typed before.
    int m_pauses = 0;
    // Declared after the counter its callback writes to, so it is destroyed first.
    std::optional<ClockWatch> m_clockWatch;
};

// ---- when a search runs

TEST_F(ChatSearchSheetTest, OnlyAPhraseLeftAloneForThePauseReachesTheService)
{
    say(u"user"_s, u"Where is the invoice for March?"_s);
    say(u"assistant"_s, u"Inventory is counted on Fridays."_s);
    open();
    // Two letters would be enough to search, but the next text arrives within the pause, so the
    // request for "in" is never sent. "inv" then matches both "invoice" and "Inventory", whatever
    // the case.
    field().setText(u"in"_s);
    field().setText(u"inv"_s);
    ASSERT_TRUE(waitUntil([&] { return model().searched() == u"inv"_s; }));
    EXPECT_EQ(standin().count(searchPath), 1);
    EXPECT_EQ(standin().last(searchPath).queryItem(u"q"_s), u"inv"_s);
    EXPECT_EQ(countText(), u"Results · 2"_s);

    // A space at either end leaves the phrase as it is: no pause, no request, the list stays.
    const int pauses = m_pauses;
    field().setText(u" inv "_s);
    EXPECT_EQ(m_pauses, pauses);
    EXPECT_EQ(standin().count(searchPath), 1);
    EXPECT_TRUE(results().isVisible());
}

struct ShortCase
{
    const char *name;
    QString phrase;
};

class ShortPhrases : public ChatSearchSheetTest, public testing::WithParamInterface<ShortCase>
{
};

TEST_P(ShortPhrases, ShowTheHintSendNothingAndClearEarlierResults)
{
    // The message contains the letters and emoji of the cases below, so the empty list can't be
    // explained by a search that ran and found nothing.
    say(u"user"_s, u"invoice 👍🏽 שׁ 🇮🇱"_s);
    open();
    ASSERT_TRUE(find(u"invoice"_s));
    // Both readings are taken after the first search, which had a request and a pause of its own.
    const int requests = standin().count(searchPath);
    const int pauses = m_pauses;

    field().setText(GetParam().phrase);
    EXPECT_TRUE(showing(u"search.hint"_s));
    EXPECT_EQ(
        part<QLabel>(u"search.hint"_s)->text(), u"Type at least two letters to search every message here."_s);
    EXPECT_FALSE(results().isVisible());
    // The earlier hits are dropped, not just hidden, unlike after a failed search, where they stay
    // in the model.
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_EQ(m_pauses, pauses);
    EXPECT_EQ(standin().count(searchPath), requests);
}

// Length is counted in characters as a reader sees them. A thumb with a skin tone is two code
// points and four UTF-16 units, a flag is two code points, a pointed letter is a letter and a
// mark, yet each counts as one. Blanks at the ends don't count.
INSTANTIATE_TEST_SUITE_P(Rows, ShortPhrases,
    testing::Values(ShortCase {"oneLetter", u"a"_s}, ShortCase {"blanksAroundOne", u"  a \n"_s},
        ShortCase {"pointedHebrewLetter", u"שׁ"_s}, ShortCase {"emojiWithSkinTone", u"👍🏽"_s},
        ShortCase {"flag", u"🇮🇱"_s}, ShortCase {"empty", u""_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The other side of the limit: two thumbs with skin tones are two characters to a reader, although
// they take eight UTF-16 units.
TEST_F(ChatSearchSheetTest, TwoEmojiAreLongEnoughToSearch)
{
    say(u"user"_s, u"Great 👍🏽👍🏽"_s);
    open();
    ASSERT_TRUE(find(u"👍🏽👍🏽"_s));
    EXPECT_EQ(countText(), u"Results · 1"_s);
}

// ---- what the result area shows

TEST_F(ChatSearchSheetTest, EmptyReplyNamesThePhrase)
{
    open();
    field().setText(u"roof"_s);
    // Waits for the note itself, as find() needs a visible list.
    ASSERT_TRUE(waitUntil([&] { return showing(u"search.empty"_s); }));
    EXPECT_EQ(part<QLabel>(u"search.empty"_s)->text(), u"No messages with \"roof\""_s);
}

TEST_F(ChatSearchSheetTest, PreviousResultsStayWhileTheNextPhraseWaitsAndSpinnerOnlyForANewPhrase)
{
    say(u"user"_s, u"invoice one"_s);
    say(u"assistant"_s, u"invoice two"_s);
    open();
    ASSERT_TRUE(find(u"invoice"_s));

    // The same phrase asked again (typed away and back): the list stays while it runs.
    const RepliesReceived replies;
    // An hour stands for "until released": the reply is held for this one request until
    // releaseHeld(), so the checks in between don't depend on timing.
    standin().delay(searchPath, 3'600'000, 1);
    // Typing away and back ends on the phrase the list already shows. A request is still sent, but
    // as the list fits the phrase there is no reason to cover it with a spinner.
    field().setText(u"invoic"_s);
    field().setText(u"invoice"_s);
    ASSERT_TRUE(waitUntil([&] { return standin().count(searchPath) == 2; }));
    EXPECT_TRUE(results().isVisible());
    EXPECT_FALSE(showing(u"search.loading"_s));
    standin().releaseHeld();
    // The held reply has to be in before the next phrase is typed, or the rest of the test would
    // run with two requests under way.
    ASSERT_TRUE(replies.waitFor(searchPath));

    // A new phrase keeps the old list through its pause, then shows the spinner while it runs.
    standin().delay(searchPath, 3'600'000, 1);
    field().setText(u"invoice two"_s);
    // Checked straight after typing, while the pause is still running and nothing has been asked
    // yet.
    EXPECT_TRUE(results().isVisible());
    ASSERT_TRUE(waitUntil([&] { return showing(u"search.loading"_s); }));
    EXPECT_FALSE(results().isVisible());
    // The spinner may show before the request has reached the server, and releasing too early
    // would find nothing held. Three counts the two requests for "invoice" and this one.
    ASSERT_TRUE(waitUntil([&] { return standin().count(searchPath) == 3; }));
    standin().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return model().searched() == u"invoice two"_s && results().isVisible(); }));
    EXPECT_EQ(countText(), u"Results · 1"_s);
}

TEST_F(ChatSearchSheetTest, AnOlderReplyArrivingLastNeitherWinsNorHidesTheSpinner)
{
    say(u"user"_s, u"invoice one"_s);
    say(u"assistant"_s, u"report two"_s);
    open();
    // The first phrase is held long enough for the second to be asked meanwhile.
    standin().delay(searchPath, 400, 1);
    field().setText(u"invoice"_s);
    ASSERT_TRUE(waitUntil([&] { return standin().count(searchPath) == 1; }));
    standin().delay(searchPath, 800, 1);
    field().setText(u"report"_s);
    ASSERT_TRUE(waitUntil([&] { return standin().count(searchPath) == 2; }));
    // The stale reply lands while the newer request still runs: the spinner must stay, with no
    // "No messages" note and no stale list in between.
    bool wrongShown = false;
    // Looks at each poll, since a wrong state may last just a moment and be gone by the time the
    // right result arrives. Once seen, it stays recorded.
    ASSERT_TRUE(waitUntil([&] {
        wrongShown = wrongShown || showing(u"search.empty"_s) || model().searched() == u"invoice"_s;
        return model().searched() == u"report"_s;
    }));
    EXPECT_FALSE(wrongShown);
    ASSERT_EQ(model().rowCount(), 1);
    EXPECT_EQ(model().hits().first().text, u"report two"_s);
}

struct FailureCase
{
    const char *name;
    int status;
    QByteArray body;
};

class SearchFailures : public ChatSearchSheetTest, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(SearchFailures, ShowOurNoteOverTheKeptResultsUntilASearchSucceeds)
{
    say(u"user"_s, u"invoice for March"_s);
    say(u"assistant"_s, u"report for April"_s);
    open();
    ASSERT_TRUE(find(u"invoice"_s));

    // The canned failure serves one request; the next search goes to the stored messages again.
    standin().answer(searchPath, GetParam().status, GetParam().body, "application/json", 1);
    field().setText(u"march"_s);
    ASSERT_TRUE(waitUntil([&] { return showing(u"search.failed"_s); }));
    EXPECT_EQ(part<QLabel>(u"search.failed"_s)->text(), u"Search failed. Try again."_s);
    // The failed phrase doesn't become the searched one: the model still says "invoice" with its
    // single hit.
    EXPECT_EQ(model().searched(), u"invoice"_s); // kept underneath
    EXPECT_EQ(model().rowCount(), 1);

    // A new phrase keeps the note until its own search succeeds.
    standin().delay(searchPath, 3'600'000, 1);
    field().setText(u"april"_s);
    // Counts "invoice", "march" and "april". While the third is held the note is still up, so a
    // running search alone doesn't clear a failure.
    ASSERT_TRUE(waitUntil([&] { return standin().count(searchPath) == 3; }));
    EXPECT_TRUE(showing(u"search.failed"_s));
    standin().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return model().searched() == u"april"_s && results().isVisible(); }));
    EXPECT_FALSE(showing(u"search.failed"_s));

    // Down to one letter after a failure: the hint, not the note.
    standin().answer(searchPath, GetParam().status, GetParam().body, "application/json", 1);
    field().setText(u"invoice"_s);
    ASSERT_TRUE(waitUntil([&] { return showing(u"search.failed"_s); }));
    // Falling below two letters outranks the failure: the hint takes the place of the note, and
    // nothing is asked.
    field().setText(u"i"_s);
    EXPECT_TRUE(showing(u"search.hint"_s));
    EXPECT_FALSE(showing(u"search.failed"_s));
}

// Replies with status 200 fail too when their shape is wrong: no hits key, null hits, or a task
// number sent as a number where a string is expected. That one hit spoils the whole reply instead
// of being skipped.
INSTANTIATE_TEST_SUITE_P(Rows, SearchFailures,
    testing::Values(FailureCase {"serverError", 500, R"({"detail":"Search index is resting"})"},
        FailureCase {"emptyObject", 200, "{}"}, FailureCase {"nullHits", 200, R"({"hits":null})"},
        FailureCase {"numberTask", 200, R"({"hits":[{"seq":1,"task_no":42}]})"},
        FailureCase {"notJson", 200, "<html>"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChatSearchSheetTest, AnExpiredSessionFailsTheSearchQuietlyAsAnyOther)
{
    say(u"user"_s, u"invoice"_s);
    open();
    // Ends the login on the server while the sheet is open, so the search is the first to run into
    // it.
    standin().expire(session().cookie);
    field().setText(u"invoice"_s);
    ASSERT_TRUE(waitUntil([&] { return showing(u"search.failed"_s); }));
}

// ---- rows

TEST_F(ChatSearchSheetTest, HitsKeepTheServicesOrderAndOnlyPositiveTasksGetAThreadButton)
{
    // The seqs are neither rising nor falling, so any sorting by the sheet would show. The last
    // hit has nothing but its seq and still counts as a row, so the other fields may be missing,
    // though not of a wrong type.
    standin().answer(searchPath, 200, R"({"hits":[
        {"seq":9,"role":"user","text":"roof A","created_at":1700000000,"task_no":"42"},
        {"seq":3,"role":"User","text":"roof B","created_at":1700000000,"task_no":"+42"},
        {"seq":7,"role":"assistant","text":"roof C","task_no":"0"},
        {"seq":5,"role":"assistant","text":"roof D","task_no":"-3"},
        {"seq":6,"role":"assistant","text":"roof E","task_no":"12a"},
        {"seq":4,"role":"assistant","text":"roof F","task_no":""},
        {"seq":8}]})");
    open();
    ASSERT_TRUE(find(u"roof"_s));
    EXPECT_EQ(countText(), u"Results · 7"_s);
    QList<qint64> order;
    QList<qint64> withThread;
    for (const SearchHit &hit : model().hits()) {
        order.append(hit.seq);
        // The thread button exists exactly where its rectangle is valid, so this gathers the rows
        // that offer one.
        if (control(hit.seq, u"search.thread."_s + QString::number(hit.seq)).isValid())
            withThread.append(hit.seq);
        EXPECT_TRUE(control(hit.seq, u"search.hit."_s + QString::number(hit.seq)).isValid()) << hit.seq;
    }
    EXPECT_EQ(order, (QList<qint64> {9, 3, 7, 5, 6, 4, 8}));
    // "42" and "+42" qualify. Zero, a negative number, "12a" and an empty string get no button,
    // the same rule as ChatAroundView::taskOf.
    EXPECT_EQ(withThread, (QList<qint64> {9, 3}));
    // Roles are compared by exact case: "user" alone reads as You, and "User" falls to the
    // assistant's name.
    EXPECT_EQ(SearchHitRow::author(u"User"_s), u"Assistant"_s);
    EXPECT_EQ(SearchHitRow::author(u"user"_s), u"You"_s);
}

// Marked pixels of the accent colour inside the text's half of a row.
int accentPixels(const QImage &image, const QRect &area)
{
    // Asked for at the time of the check, so it is the colour of the skin the row was painted
    // with.
    const QColor accent = Skins::current().accent.resolve();
    int count = 0;
    // bottom() and right() of a QRect lie inside it, hence <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            // Less than 12 off in each channel accepts the solid parts of a mark and leaves out
            // most blended edges, which lie between the accent and the background.
            if (std::abs(seen.red() - accent.red()) < 12 && std::abs(seen.green() - accent.green()) < 12
                && std::abs(seen.blue() - accent.blue()) < 12)
                ++count;
        }
    }
    return count;
}

struct MarkCase
{
    const char *name;
    L::Language language;
    QString text;
    QString phrase;
    // Which half of the row must hold the mark. The other half must hold none, so the texts have
    // to be short enough for the phrase to stay within its half.
    bool onTheRight;
};

class MarkedHits : public ChatSearchSheetTest, public testing::WithParamInterface<MarkCase>
{
};

// Rows follow their text's direction, not the interface's: the phrase that opens a short text is
// marked at the text's own start.
TEST_P(MarkedHits, PhraseMarkedAtTheTextsOwnStart)
{
    L::setCurrent(GetParam().language);
    const qint64 seq = say(u"assistant"_s, GetParam().text);
    open();
    ASSERT_TRUE(find(GetParam().phrase));
    // The phrase travels percent-encoded as UTF-8 and otherwise as typed: the unpointed Hebrew is
    // sent as it is, and matching it to pointed text is left to the search.
    EXPECT_EQ(standin().last(searchPath).query,
        u"q="_s + QString::fromLatin1(QUrl::toPercentEncoding(GetParam().phrase)));
    const QRect row = control(seq, u"search.hit."_s + QString::number(seq));
    ASSERT_TRUE(row.isValid());
    // Grabs the viewport, not the list, because control() gives viewport coordinates; at a pixel
    // ratio of one a rectangle can be used on the picture directly.
    const QImage shot = results().viewport()->grab().toImage();
    // Below the header, where the text is.
    const QRect text = row.adjusted(12, 24, -12, 0);
    // Two halves of equal width on either side of the middle. A mark painted at the wrong end
    // fails both checks below: none where it should be, some where it shouldn't.
    const QRect right(text.center().x(), text.top(), text.width() / 2, text.height());
    const QRect left(text.left(), text.top(), text.width() / 2, text.height());
    EXPECT_GT(accentPixels(shot, GetParam().onTheRight ? right : left), 0);
    EXPECT_EQ(accentPixels(shot, GetParam().onTheRight ? left : right), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, MarkedHits,
    testing::Values(MarkCase {"hebrewInEnglishSheet", L::Language::En, u"חשבונית מרץ"_s, u"חשבונית"_s, true},
        MarkCase {"pointedHebrewUnpointedPhrase", L::Language::En, u"חֶשְׁבּוֹנִית מרץ"_s, u"חשבונית"_s, true},
        MarkCase {"englishInHebrewSheet", L::Language::He, u"Invoice March"_s, u"invoice"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

// Pixels of `area` in the colour of the text (not the card, not a mark).
int textPixels(const QImage &image, const QRect &area)
{
    // Each channel may be up to 39 off, wider than for the accent, so that thin strokes blended
    // with the card still count as text.
    const QColor text = Skins::current().text.resolve();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            if (std::abs(seen.red() - text.red()) < 40 && std::abs(seen.green() - text.green()) < 40
                && std::abs(seen.blue() - text.blue()) < 40)
                ++count;
        }
    }
    return count;
}

struct MarkedLinesCase
{
    const char *name;
    // Sets how many lines the text takes, and so how close the last word comes to the edge of a
    // line, where a slightly wider bold phrase pushes it onto the next.
    int marked; // times the phrase stands before the text's last word
};

class MarkedLines : public ChatSearchSheetTest, public testing::WithParamInterface<MarkedLinesCase>
{
};

// A hit was measured without its bold marks and drawn with them: where the wider phrase took the
// text onto a line more, that line fell outside the card and the text lost its end.
TEST_P(MarkedLines, TheTextsLastWordStaysInTheCard)
{
    QStringList words;
    for (int i = 0; i < GetParam().marked; ++i)
        words.append(u"roofing"_s);
    words.append(u"end"_s);
    const qint64 seq = say(u"assistant"_s, words.join(u' '));
    open();
    // Narrowed before the search, so the rows are measured and painted at this width. A wider
    // sheet would break the lines elsewhere and the counts below would no longer reach the lines
    // they are named for.
    m_sheet->resize(430, 680);
    ASSERT_TRUE(find(u"roofing"_s));
    // The card's rectangle is the room the row was measured for. If that is a line short, its last
    // line shows a marked word or nothing at all, and no pixel in the text colour is found.
    const QRect card = control(seq, u"search.hit."_s + QString::number(seq));
    ASSERT_TRUE(card.isValid());
    const QImage shot = results().viewport()->grab().toImage();
    // The text's last line, over the card's bottom padding: the one unmarked word is there.
    const int line = QFontMetrics(TextStyle::callout()).lineSpacing();
    EXPECT_GT(
        textPixels(shot, QRect(card.left() + 12, card.bottom() - 12 - line, card.width() - 24, line)), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, MarkedLines,
    testing::Values(MarkedLinesCase {"two_lines", 7}, MarkedLinesCase {"two_lines_full", 8},
        MarkedLinesCase {"three_lines", 12}, MarkedLinesCase {"three_lines_full", 13},
        MarkedLinesCase {"four_lines", 18}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChatSearchSheetTest, AMegabyteHitAndTenThousandHitsStayResponsive)
{
    // Just over a million characters in a single hit; reserving first keeps the loop from
    // reallocating as the text grows.
    QString huge;
    huge.reserve(1 << 20);
    while (huge.size() < (1 << 20))
        huge += u"invoice line with many words in it "_s;
    QJsonArray hits;
    hits.append(QJsonObject {{u"seq"_s, 1}, {u"role"_s, u"assistant"_s}, {u"text"_s, huge}});
    // 9999 short hits after the long one make the 10000 that the count has to show.
    for (int seq = 2; seq <= 10000; ++seq)
        hits.append(QJsonObject {
            {u"seq"_s, seq}, {u"role"_s, u"user"_s}, {u"text"_s, u"invoice "_s + QString::number(seq)}});
    standin().answer(
        searchPath, 200, QJsonDocument(QJsonObject {{u"hits"_s, hits}}).toJson(QJsonDocument::Compact));
    open();
    field().setText(u"invoice"_s);
    ASSERT_TRUE(waitUntil([&] { return results().isVisible(); }));
    // Started once the list is visible, so that fetching and parsing the reply stay out of the
    // measure; it covers painting at the top, the jump to the end and painting there.
    const ThreadClock clock;
    // repaint() paints before it returns, while update() would put the work off until after the
    // clock is read.
    results().viewport()->repaint();
    results().scrollToBottom();
    results().viewport()->repaint();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(countText(), u"Results · 10000"_s);
    // The long text shows five lines at most.
    const QRect first = results().visualRect(model().index(0));
    EXPECT_LT(first.height(), 200);
}

// ---- opening

TEST_F(ChatSearchSheetTest, AHitOpensItsContextAndTheThreadButtonTheTaskSheet)
{
    const qint64 seq = say(u"user"_s, u"Please draft the invoice"_s, u"7"_s);
    open();
    ASSERT_TRUE(find(u"invoice"_s));
    auto *pages = m_sheet->findChild<PageStack *>();
    ASSERT_NE(pages, nullptr);

    const QRect thread = control(seq, u"search.thread."_s + QString::number(seq));
    // Checked before the click, since a null rectangle would send the click to a corner of the
    // list and the failure would show up somewhere else.
    ASSERT_TRUE(thread.isValid());
    // The button is painted by the delegate, so there is no widget to click: the press goes to the
    // viewport at the button's middle.
    QTest::mouseClick(results().viewport(), Qt::LeftButton, {}, thread.center());
    auto *taskSheet = m_sheet->findChild<TaskTriggerSheet *>();
    ASSERT_NE(taskSheet, nullptr);
    // A task opens in a sheet of its own and leaves the stack alone, whereas a hit pushes a page
    // over the list. Depth 0 means the list itself is on view.
    EXPECT_EQ(pages->depth(), 0);
    taskSheet->close();

    const QRect hit = control(seq, u"search.hit."_s + QString::number(seq));
    QTest::mouseClick(results().viewport(), Qt::LeftButton, {}, hit.center());
    ASSERT_EQ(pages->depth(), 1);
    EXPECT_NE(qobject_cast<ChatAroundView *>(pages->current()), nullptr);
    // Back from the context shows the same list.
    pages->pop();
    // Going back runs no new search; the model still has the phrase and hits from before.
    EXPECT_EQ(model().searched(), u"invoice"_s);
    EXPECT_EQ(model().rowCount(), 1);
}

TEST_F(ChatSearchSheetTest, TheContextOfAHitMarksTheSearchedPhraseInTheFoundMessage)
{
    const qint64 seq = say(u"user"_s, u"Please draft the Invoice and a copy of the invoice"_s);
    open();
    // The blanks are typed on purpose: the context page must get the trimmed phrase, or it would
    // look for " invoice " and miss the one at the end of the text.
    ASSERT_TRUE(find(u" invoice "_s));
    const QRect hit = control(seq, u"search.hit."_s + QString::number(seq));
    QTest::mouseClick(results().viewport(), Qt::LeftButton, {}, hit.center());
    auto *pages = m_sheet->findChild<PageStack *>();
    ASSERT_TRUE(pages && pages->depth() == 1);
    auto *around = qobject_cast<ChatAroundView *>(pages->current());
    ASSERT_NE(around, nullptr);
    // The context page loads its own window from the server, so there is no hit row until that
    // reply is in.
    ASSERT_TRUE(waitUntil([&] { return around->hitRow() != nullptr; }));
    const DirectedText &text = *around->hitRow()->text();
    QStringList marked;
    for (const DirectedText::Mark &mark : text.marks())
        marked.append(text.selectable().mid(mark.start, mark.length));
    // Each occurrence is marked, in the order of the text and with the text's own capitals.
    EXPECT_EQ(marked, (QStringList {u"Invoice"_s, u"invoice"_s}));
}

TEST_F(ChatSearchSheetTest, AProjectChatSearchesItsOwnConversationUnderItsOwnTitle)
{
    chats().clear(owner, ChatState::projectChat(12));
    // Both conversations hold a message about roof tiles, so the single row found below shows that
    // the search keeps to the project.
    say(u"user"_s, u"roof tiles for the project"_s, std::nullopt, ChatState::projectChat(12));
    say(u"user"_s, u"roof tiles at home"_s);
    QWidget host;
    host.show();
    // The static open() makes its own sheet on the host, so m_sheet stays empty and the helpers
    // that use it can't serve here. The sheet is deleted after closing, and the QPointer turns
    // null when that happens.
    QPointer<ChatSearchSheet> sheet = ChatSearchSheet::open(&host, ChatStore::project(12));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isModal() || sheet->windowModality() == Qt::WindowModal);
    EXPECT_EQ(sheet->findChild<QLabel *>(u"search.title"_s)->text(), u"Search this project"_s);
    // The button's label is static and knows no store, so it keeps the wording of the main chat
    // while the project's sheet has a title of its own.
    EXPECT_EQ(ChatSearchSheet::buttonLabel(), u"Search this chat"_s);
    sheet->findChild<QLineEdit *>(u"search.field"_s)->setText(u"roof"_s);
    auto *list = sheet->findChild<QListView *>(u"search.results"_s);
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
    EXPECT_EQ(standin().last(searchPath).query, u"q=roof&conversation_id=project:12&project_id=12"_s);
    EXPECT_EQ(list->model()->rowCount(), 1);
    QTest::mouseClick(sheet->findChild<QWidget *>(u"search.close"_s), Qt::LeftButton);
    // qWaitFor hands out deferred deletes as it goes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }, patientMs));
}

struct TextCase
{
    const char *name;
    L::Language language;
    QString title;
    QString hint;
    QString count;
};

class SheetTexts : public ChatSearchSheetTest, public testing::WithParamInterface<TextCase>
{
};

TEST_P(SheetTexts, FollowTheLanguage)
{
    // Set before the sheet is built, so its texts and direction are made in this language from the
    // start.
    L::setCurrent(GetParam().language);
    say(u"user"_s, u"invoice"_s);
    open();
    EXPECT_EQ(part<QLabel>(u"search.title"_s)->text(), GetParam().title);
    EXPECT_EQ(part<QLabel>(u"search.hint"_s)->text(), GetParam().hint);
    // Of the three languages tested Hebrew alone runs right to left.
    EXPECT_EQ(m_sheet->layoutDirection(),
        GetParam().language == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    ASSERT_TRUE(find(u"invoice"_s));
    EXPECT_EQ(countText(), GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(Rows, SheetTexts,
    testing::Values(TextCase {"english", L::Language::En, u"Search this chat"_s,
                        u"Type at least two letters to search every message here."_s, u"Results · 1"_s},
        TextCase {"hebrew", L::Language::He, u"חיפוש בשיחה"_s,
            u"הקלד לפחות שתי אותיות כדי לחפש בכל ההודעות של השיחה."_s, u"תוצאות · 1"_s},
        TextCase {"russian", L::Language::Ru, u"Поиск по чату"_s,
            u"Введите хотя бы две буквы, чтобы искать по всем сообщениям."_s, u"Результаты · 1"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- screenshots, for looking

class SearchShots : public ChatSearchSheetTest, public testing::WithParamInterface<ShotCase>
{
protected:
    void TearDown() override
    {
        // The night cases change skin and appearance, which the base fixture doesn't put back.
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        ChatSearchSheetTest::TearDown();
    }
};

TEST_P(SearchShots, Grab)
{
    // A variable that is set but empty counts as unset.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"search"_s, dataFolder() + u"/shots"_s);
    // The three messages cover what a row has to draw: two spellings of the phrase in one text,
    // Hebrew mixed with English and a thread button, and a text of six lines, more than a row
    // shows.
    say(u"user"_s, u"Can you find the roof report from March? The REPORT had the quotes."_s);
    say(u"assistant"_s, u"הדוח (report) של הגג נשלח במרץ; הנה report הסיכום."_s, u"42"_s);
    say(u"assistant"_s,
        u"Report: the report is REPORTED.\nLine two of the report\nLine three\nLine four\nLine five\nLine "
        u"six "
        u"never shows"_s);
    open();
    ASSERT_TRUE(find(u"report"_s));
    shots.save(*m_sheet, u"hits"_s);

    // Answers in Markdown, enough of them to scroll.
    for (int i = 0; i < 8; ++i)
        say(u"assistant"_s,
            u"Three guides on roofing:\n- [How to read a roofing "
            u"quote](https://example.com/guides/roofing-quote-%1)\n"
            u"- [**Warranty** terms](https://example.com/guides/warranty)"_s.arg(i));
    ASSERT_TRUE(find(u"roofing"_s));
    shots.save(*m_sheet, u"markdown"_s);
    m_sheet.reset();
    open();
    // Only the fourth of the eight messages contains this, inside the address of its first link,
    // so the picture shows a single hit.
    ASSERT_TRUE(find(u"quote-3"_s));
    shots.save(*m_sheet, u"single"_s);
    // Resizes the sheet with its result in place, so the row has to be laid out again for the
    // smaller width.
    m_sheet->resize(380, 680);
    shots.save(*m_sheet, u"narrow"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, SearchShots,
    testing::Values(ShotCase {"en_day", L::Language::En, false}, ShotCase {"he_day", L::Language::He, false},
        ShotCase {"en_night", L::Language::En, true}, ShotCase {"he_night", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace chat_search_sheet_test_file
