#include "connect/apps/terminal_card.h"
#include "connect/apps/terminal_page.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "core/app_paths.h"
#include "core/lang.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "net/screen.h"
#include "platform/share.h"
#include "support/run_task.h"
#include "support/shell_styled.h"
#include "support/shots.h"
#include "support/signed_in_test.h"
#include "connect/apps/text_columns.h"

using namespace Qt::StringLiterals;

namespace terminal_test {

namespace {

const QString statusPath = u"webapi/mt4/status"_s;
const QString linkPath = u"webapi/mt4/link"_s;
const QString eaPath = u"webapi/mt4/ea"_s;

// Text that is not a JSON object gives an empty object and no error, so a typo in a row behaves
// like the row {}.
QJsonObject objectOf(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// money(): the figure as the JSON printed it, the currency after it, trimmed.
struct MoneyCase
{
    // Becomes the last part of the test's name, so it has to be unique in its table and made of
    // letters and digits.
    const char *name;
    const char *account;
    // The expected text in UTF-8; an empty string means that nothing is shown.
    const char *shown;
};

class TerminalMoney : public testing::TestWithParam<MoneyCase>
{
};

TEST_P(TerminalMoney, PrintsTheNumberShortestWithTheCurrency)
{
    EXPECT_EQ(
        TerminalPage::money(objectOf(GetParam().account), u"balance"_s), QString::fromUtf8(GetParam().shown));
}

// The number goes through a double, so 100.0 prints as 100 while 1234.50000001 keeps its digits,
// and 1e300 comes out as 1e+300. A balance sent as text is passed on unchanged, comma and space
// included. An object is no figure, so only the currency is left, without a space before it.
const MoneyCase moneyCases[] = {
    {"WithCurrency", R"({"balance": 1234.5, "currency": "USD"})", "1234.5 USD"},
    {"WholeNumber", R"({"balance": 100.0, "currency": "EUR"})", "100 EUR"},
    {"ManyDigitsKept", R"({"balance": 1234.50000001})", "1234.50000001"},
    {"NoTrailingSpaceWithoutCurrency", R"({"balance": 100})", "100"},
    {"CurrencyAloneWithoutBalance", R"({"currency": "USD"})", "USD"},
    {"Negative", R"({"balance": -0.25, "currency": "USD"})", "-0.25 USD"},
    {"Huge", R"({"balance": 1e300, "currency": "USD"})", "1e+300 USD"},
    {"TextAsSent", R"({"balance": "1 234,50", "currency": "RUB"})", "1 234,50 RUB"},
    {"NeitherIsEmpty", R"({})", ""},
    {"ObjectIsNoFigure", R"({"balance": {"x": 1}, "currency": "USD"})", "USD"},
};
INSTANTIATE_TEST_SUITE_P(Cases, TerminalMoney, testing::ValuesIn(moneyCases),
    [](const testing::TestParamInfo<MoneyCase> &row) { return std::string(row.param.name); });

// The status values the page reads leniently.
struct ReadCase
{
    const char *name;
    const char *status;
    // The endpoint as text: a JSON number is printed, while null and a missing key both give an
    // empty string.
    const char *endpoint;
    // The number of entries when positions is a JSON array, and 0 for a value of another kind.
    int positions;
};

class TerminalReads : public testing::TestWithParam<ReadCase>
{
};

TEST_P(TerminalReads, EndpointAsTextAndPositionsCounted)
{
    const QJsonObject status = objectOf(GetParam().status);
    EXPECT_EQ(TerminalPage::text(status.value(u"endpoint"_s)), QString::fromUtf8(GetParam().endpoint));
    EXPECT_EQ(TerminalPage::positions(status), GetParam().positions);
}

// Only an array is counted: [{}, {}] gives 2, while an object with one key, the number 3 and the
// text "[1,2]" each give 0.
const ReadCase readCases[] = {
    {"Address", R"({"endpoint": "https://q.example/r", "positions": [{}, {}]})", "https://q.example/r", 2},
    {"EndpointNumber", R"({"endpoint": 8080, "positions": []})", "8080", 0},
    {"Missing", R"({})", "", 0},
    {"PositionsObject", R"({"endpoint": null, "positions": {"a": 1}})", "", 0},
    {"PositionsCount", R"({"positions": 3})", "", 0},
    {"PositionsText", R"({"positions": "[1,2]"})", "", 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, TerminalReads, testing::ValuesIn(readCases),
    [](const testing::TestParamInfo<ReadCase> &row) { return std::string(row.param.name); });

TEST(TerminalMask, HidesAllButTheLastFour)
{
    const QString bullet(QChar(0x2022));
    // Eight characters: the first four turn into bullets and the last four stay. With four
    // characters or fewer there is nothing before the tail, so the text comes back as it is.
    EXPECT_EQ(TerminalPage::masked(u"abcdefgh"_s), bullet.repeated(4) + u"efgh"_s);
    EXPECT_EQ(TerminalPage::masked(u"abcd"_s), u"abcd"_s);
    EXPECT_EQ(TerminalPage::masked(u"ab"_s), u"ab"_s);
    EXPECT_EQ(TerminalPage::masked(QString()), QString());
    // The mask keeps the length: 10240 characters before the tail give 10240 bullets, not a
    // shortened run.
    const QString big = u"x"_s.repeated(10 * 1024) + u"tail"_s;
    EXPECT_EQ(TerminalPage::masked(big), bullet.repeated(10 * 1024) + u"tail"_s);
}

// The card: its line and pill from the status the Connections page read.
struct CardCase
{
    const char *name;
    const char *status;
    const char *detail;
    const char *pill;
};

class TerminalCardLooks : public testing::TestWithParam<CardCase>
{
};

TEST_P(TerminalCardLooks, StateAndPill)
{
    // The expected texts in the table are English, and the language is set for the whole process,
    // so it is fixed before the card is built.
    L::setCurrent(L::Language::En);
    TerminalCard card;
    card.setStatus(objectOf(GetParam().status));
    // The labels are searched by text and not by position, so the card may arrange them
    // differently without breaking the test. The joined list in the message shows what was there
    // instead.
    QStringList texts;
    for (const QLabel *label : card.findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(u"MetaTrader 4"_s));
    EXPECT_TRUE(texts.contains(QString::fromUtf8(GetParam().detail))) << texts.join(u" | "_s).toStdString();
    const Pill *pill = card.findChild<Pill *>();
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->text(), QString::fromUtf8(GetParam().pill));
}

// The pill follows linked and the line of detail follows connected, so a linked terminal that has
// not reported still shows the invitation to link. Only the JSON value true counts: the text
// "true" and the number 1 read as false.
const CardCase cardCases[] = {
    {"Empty", R"({})", "Link your terminal", "Not linked"},
    {"Linked", R"({"linked": true})", "Link your terminal", "Linked"},
    {"Reporting", R"({"linked": true, "connected": true})", "The terminal is reporting", "Linked"},
    {"StringsAreNotTrue", R"({"linked": "true", "connected": "true"})", "Link your terminal", "Not linked"},
    {"OneIsNotTrue", R"({"linked": 1, "connected": 1})", "Link your terminal", "Not linked"},
};
INSTANTIATE_TEST_SUITE_P(Cases, TerminalCardLooks, testing::ValuesIn(cardCases),
    [](const testing::TestParamInfo<CardCase> &row) { return std::string(row.param.name); });

class TerminalCardSide : public testing::TestWithParam<L::Language>
{
protected:
    // Language and layout direction belong to the whole process. Left in Hebrew, they would change
    // the texts and sides that later tests compare.
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

// In Hebrew the Latin name drifted to the far side of the card, away from its symbol.
TEST_P(TerminalCardSide, TheNameStandsBesideItsSymbol)
{
    const bool rtl = GetParam() == L::Language::He;
    L::setCurrent(GetParam());
    // Set before the card is built, so that it is laid out in this direction from the start.
    QGuiApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    TerminalCard card;
    card.resize(520, card.sizeHint().height());
    card.show();
    QLabel *name = nullptr;
    for (QLabel *label : card.findChildren<QLabel *>()) {
        if (label->text() == u"MetaTrader 4"_s)
            name = label;
    }
    ASSERT_TRUE(name);
    // Without spare width the text would fill its label and touch both edges, and the check would
    // pass on either side.
    ASSERT_GT(name->width(), name->fontMetrics().horizontalAdvance(name->text()) + 40); // room to drift
    const auto [first, last] = textColumns(*name);
    // textColumns gives -1 for both ends when it finds no text pixel, and the English check below
    // would accept that as a name on the left.
    ASSERT_GE(first, 0);
    // A few pixels are allowed for the blank edge of a letter. In a label 200 wide the Hebrew case
    // needs text at column 196 or later, and the English case needs it to begin by column 3.
    if (rtl)
        EXPECT_GE(last, name->width() - 4);
    else
        EXPECT_LE(first, 3);
}

INSTANTIATE_TEST_SUITE_P(Languages, TerminalCardSide, testing::Values(L::Language::En, L::Language::He),
    [](const auto &row) { return std::string(row.param == L::Language::He ? "hebrew" : "english"); });

// Against the stand-in: the page as the card pushes it.
class TerminalPageTest : public SignedInTest
{
protected:
    // The stack goes first, so the page is gone before the base class takes down what it talks to.
    // The chooser has to be emptied as well, because a test's chooser captures its local variables
    // by reference.
    void TearDown() override
    {
        stack.reset();
        Share::setChooserForTesting({});
        Share::setMessageForTesting({});
        SignedInTest::TearDown();
    }

    // The card on a stack, clicked: the page it pushed, its first read done.
    TerminalPage &open()
    {
        auto *root = new QWidget;
        card = new TerminalCard(root);
        stack = std::make_unique<PageStack>(root, u"Connections"_s, u"apps"_s);
        stack->resize(520, 900);
        stack->show();
        card->findChild<QAbstractButton *>()->click();
        auto *page = qobject_cast<TerminalPage *>(stack->current());
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return a reference.
        EXPECT_NE(page, nullptr);
        // Waits for the first read to end, whether it succeeded or failed; the failure tests open
        // the page through here too.
        EXPECT_TRUE(waitUntil([&] { return !page->loading(); }));
        return *page;
    }
    // Finds a part by its object name and type. Null means there is no such part, and the tests
    // use that to check that a control is absent.
    template <typename T = QWidget> T *part(TerminalPage &page, const QString &name)
    {
        return page.findChild<T *>(name);
    }
    // The value label of a row is named after the row: terminal.token has terminal.token.value. A
    // missing row reads as empty text.
    QString shown(TerminalPage &page, const QString &row)
    {
        const QLabel *label = part<QLabel>(page, row + u".value"_s);
        return label ? label->text() : QString();
    }
    // A failed ASSERT in here leaves only this helper; the calling test carries on with its next
    // line.
    void clickLink(TerminalPage &page)
    {
        auto *button = part<QAbstractButton>(page, u"terminal.link"_s);
        ASSERT_NE(button, nullptr);
        button->click();
    }
    static QString statusText(TerminalPage &page)
    {
        const QLabel *label = page.findChild<QLabel *>(u"terminal.status.text"_s);
        return label ? label->text() : QString();
    }

    std::unique_ptr<PageStack> stack;
    // A child of the root widget handed to the stack, set anew by each open(). It is not to be
    // used once the stack has been reset.
    TerminalCard *card = nullptr;
};

TEST_F(TerminalPageTest, LinksCopiesSavesReportsAndUnlinks)
{
    TerminalPage &page = open();
    EXPECT_EQ(statusText(page), u"Not linked yet"_s);
    EXPECT_NE(part(page, u"terminal.link"_s), nullptr);
    EXPECT_EQ(part(page, u"terminal.token"_s), nullptr);
    EXPECT_EQ(part(page, u"terminal.unlink"_s), nullptr);
    // Only the end is compared, which keeps the server's own address out of the test.
    EXPECT_TRUE(shown(page, u"terminal.address"_s).endsWith(u"/webapi/mt4/report"_s));

    // The spy has to be in place before the click, or the signal sent by linking could be missed.
    QSignalSpy changed(card, &TerminalCard::changed);
    clickLink(page);
    // The file's path is filled in once the file has been saved, so this waits for the whole chain
    // from the click to the saved file.
    ASSERT_TRUE(waitUntil([&] { return !page.expertAdvisor().isEmpty(); }));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(statusText(page), u"Waiting for the first report from the terminal"_s);
    EXPECT_EQ(part(page, u"terminal.link"_s), nullptr);
    const QString token = page.state().value(u"token"_s).toString();
    // With at least eight characters the mask hides four or more. A token of four or fewer would
    // also spoil the next check, since its hidden part would be empty and every text contains the
    // empty string.
    ASSERT_GE(token.size(), 8);

    // The token is shown masked and copied whole.
    EXPECT_EQ(shown(page, u"terminal.token"_s), TerminalPage::masked(token));
    EXPECT_FALSE(shown(page, u"terminal.token"_s).contains(token.left(token.size() - 4)));
    part<QAbstractButton>(page, u"terminal.token.copy"_s)->click();
    // The clipboard gets the token itself and not the bullets on the row.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), token);
    EXPECT_EQ(page.note(), u"Copied."_s);
    EXPECT_EQ(page.screen()->note(), u"Copied."_s);

    // The file holds the token, privately in the scratch folder.
    const QString file = page.expertAdvisor();
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(AppPaths::scratch()).absoluteFilePath());
    // The nine owner, group and other bits. Qt can also report bits for the current user, and the
    // mask keeps those out of the comparison.
    const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Reading and writing for the owner and nothing else, 0600 in octal.
    EXPECT_EQ(QFileInfo(file).permissions() & everyone, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(
        QFileInfo(AppPaths::scratch()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_TRUE(read.readAll().contains(token.toUtf8()));
    read.close();

    // Handed over through "Save a copy…".
    const QString target = dataFolder() + u"/saved.mq4"_s;
    // Stands in for the file dialog and answers the target at once, so the copy is made without
    // anyone choosing a place.
    Share::setChooserForTesting([&](QWidget *, const QString &) { return target; });
    auto *share = part<QAbstractButton>(page, u"terminal.share"_s);
    ASSERT_NE(share, nullptr);
    share->click();
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(target); }));

    // The terminal reports after a few reads; the page shows what the last read found.
    for (int read = 0; read < 4 && !page.state().value(u"connected"_s).toBool(); ++read)
        run(page.load());
    EXPECT_EQ(statusText(page), u"The terminal is reporting"_s);
    // The fact labels share one object name, so they are gathered together. The comparison covers
    // their order as well as their texts.
    QStringList facts;
    for (const QLabel *label : page.findChildren<QLabel *>(u"terminal.fact"_s))
        facts << label->text();
    EXPECT_EQ(facts, (QStringList {u"5012345 · Quayside-Demo"_s, u"1234.5 USD"_s, u"1250.75 USD"_s, u"2"_s}));

    // Unlinking drops the share control before the status read returns.
    standin().delay(statusPath, 150, 1); // under the 25 s limit at the tests' clock scale
    // The delayed status read opens a gap after the unlink. In it the file's path is already
    // cleared while the state still says linked, and the lines below check the two moments apart.
    part<QAbstractButton>(page, u"terminal.unlink"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return page.expertAdvisor().isEmpty(); }));
    EXPECT_EQ(part(page, u"terminal.share"_s), nullptr);
    EXPECT_TRUE(page.state().value(u"linked"_s).toBool()); // the read is still on its way
    ASSERT_TRUE(waitUntil([&] { return !page.state().value(u"linked"_s).toBool(); }));
    EXPECT_EQ(statusText(page), u"Not linked yet"_s);
    // One signal for linking and one for unlinking; the copying, the saving and the reads in
    // between added none.
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(TerminalPageTest, TheNextLoadOverwritesTheFileAndNoPlantedLinkRedirectsIt)
{
    TerminalPage &page = open();
    clickLink(page);
    ASSERT_TRUE(waitUntil([&] { return !page.expertAdvisor().isEmpty(); }));
    const QString file = page.expertAdvisor();
    const QString elsewhere = dataFolder() + u"/elsewhere.txt"_s;
    {
        // The inner scope closes this file, so its bytes are on disk before the page writes again.
        QFile planted(elsewhere);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
        planted.write("untouched");
    }
    // The page's file has to go first, since a link cannot be made under a name that is taken.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::link(elsewhere, file));
    // This load writes the file again. It has to put a regular file in place of the link; a write
    // that followed the link would change the other file.
    run(page.load());
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_TRUE(read.readAll().contains(page.state().value(u"token"_s).toString().toUtf8()));
    QFile other(elsewhere);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    // The link's target still holds its own bytes, so the write did not pass through it.
    EXPECT_EQ(other.readAll(), QByteArray("untouched"));
}

// Two reads at once: the older reply, landing last, must not overwrite the newer status.
TEST_F(TerminalPageTest, AnOlderReadLandingLastIsDropped)
{
    TerminalPage &page = open();
    // The count so far, taken so that the wait below can tell when the next read has arrived.
    const int reads = standin().count(statusPath);
    standin().delay(statusPath, 200, 1); // under the 25 s limit at the tests' clock scale
    // Scripted answers are used in the order they were added, so the delayed first read gets the
    // older address and the second read the newer one.
    standin().answer(
        statusPath, 200, R"({"ok":true,"endpoint":"https://older.example/r"})", "application/json", 1);
    standin().answer(
        statusPath, 200, R"({"ok":true,"endpoint":"https://newer.example/r"})", "application/json", 1);
    bool olderDone = false;
    QCoro::connect(page.load(), &page, [&] { olderDone = true; });
    ASSERT_TRUE(waitUntil([&] { return standin().count(statusPath) == reads + 1; }));
    run(page.load());
    EXPECT_EQ(shown(page, u"terminal.address"_s), u"https://newer.example/r"_s);
    // The newer address is on the page by now. Waiting for the older read to finish and looking
    // again shows that its reply changed nothing.
    ASSERT_TRUE(waitUntil([&] { return olderDone; }));
    EXPECT_EQ(shown(page, u"terminal.address"_s), u"https://newer.example/r"_s);
}

// Opened again, the page shows the status it read last at once, not a spinner.
TEST_F(TerminalPageTest, OpenedAgainItShowsTheLastStatusAtOnce)
{
    standin().answer(statusPath, 200, R"({"ok":true,"endpoint":"https://first.example/r"})");
    open();
    stack.reset();
    // A second page after the first was destroyed. No event loop runs between building it and the
    // checks, so what it shows cannot come from a new reply.
    TerminalPage again;
    EXPECT_FALSE(again.loading());
    EXPECT_FALSE(again.screen()->loading());
    EXPECT_EQ(shown(again, u"terminal.address"_s), u"https://first.example/r"_s);
}

// Failures: what the note and the frame say, and what the page keeps.
struct FailureCase
{
    const char *name;
    int status; // 0: the connection is lost
    const char *body;
    // The expected message. The same text is looked for in the page's note or in the frame's
    // failure, depending on whether there is already a status to show.
    const char *note;
};

class TerminalFailures : public TerminalPageTest, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(TerminalFailures, ARefusedLinkKeepsTheStateAndTellsTheNote)
{
    TerminalPage &page = open();
    // A copy of the whole state, so that a change to any of its fields by the refused link shows
    // up.
    const QJsonObject before = page.state();
    if (GetParam().status == 0)
        standin().drop(linkPath, -1);
    else
        standin().answer(linkPath, GetParam().status, GetParam().body, "application/json", -1);
    clickLink(page);
    ASSERT_TRUE(waitUntil([&] { return !page.note().isEmpty(); }, 2 * patientMs));
    standin().clearScripts();
    EXPECT_EQ(page.note(), QString::fromUtf8(GetParam().note));
    EXPECT_EQ(page.state(), before);
    EXPECT_EQ(statusText(page), u"Not linked yet"_s);
}

TEST_P(TerminalFailures, AFailedReadKeepsTheLink)
{
    TerminalPage &page = open();
    clickLink(page);
    // The link has to succeed before the failing answers are set, because the test is about losing
    // a read and not about the linking.
    ASSERT_TRUE(waitUntil([&] { return page.state().value(u"linked"_s).toBool(); }));
    if (GetParam().status == 0)
        standin().drop(statusPath, -1);
    else
        standin().answer(statusPath, GetParam().status, GetParam().body, "application/json", -1);
    run(page.load());
    standin().clearScripts();
    EXPECT_EQ(page.note(), QString::fromUtf8(GetParam().note));
    EXPECT_TRUE(page.state().value(u"linked"_s).toBool());
    EXPECT_EQ(statusText(page), u"Waiting for the first report from the terminal"_s);
    EXPECT_EQ(part(page, u"terminal.link"_s), nullptr);
    // With a status already on the page the failure goes to the note alone, and the frame goes on
    // showing the page.
    EXPECT_TRUE(page.screen()->failure().isEmpty());
}

TEST_P(TerminalFailures, AFirstReadThatFailsShowsTheFailureNotUnlinked)
{
    if (GetParam().status == 0)
        standin().drop(statusPath, -1);
    else
        standin().answer(statusPath, GetParam().status, GetParam().body, "application/json", -1);
    // The script is set before this line because open() itself starts the first read.
    TerminalPage &page = open();
    ASSERT_TRUE(waitUntil([&] { return !page.screen()->failure().isEmpty(); }, 2 * patientMs));
    standin().clearScripts();
    EXPECT_EQ(page.screen()->failure(), QString::fromUtf8(GetParam().note));
    const QWidget *link = part(page, u"terminal.link"_s);
    // Either the button was never made or it is hidden. Visibility is asked relative to the stack,
    // since the object may exist behind the failure.
    EXPECT_TRUE(link == nullptr || !link->isVisibleTo(stack.get()));
    // A later read that succeeds brings the page back.
    run(page.load());
    EXPECT_TRUE(page.screen()->failure().isEmpty());
    EXPECT_EQ(statusText(page), u"Not linked yet"_s);
}

// A refusal without a body is told by its status code, one with an error text by that text word
// for word, and a lost connection by a sentence of its own.
const FailureCase failureCases[] = {
    {"ConflictWithoutBody", 409, "", "HTTP 409"},
    {"Reason", 403, R"({"error": "Trading is not on your plan."})", "Trading is not on your plan."},
    {"Unreachable", 0, "", "Cannot reach the server."},
};
INSTANTIATE_TEST_SUITE_P(Cases, TerminalFailures, testing::ValuesIn(failureCases),
    [](const testing::TestParamInfo<FailureCase> &row) { return std::string(row.param.name); });

TEST_F(TerminalPageTest, NothingOfTheTokenOrTheFileReachesALog)
{
    // A lambda without captures is needed to serve as a plain message handler, and it can still
    // reach a static variable. Being static, the list outlives a run and has to be cleared first.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { logged << text; });
    TerminalPage &page = open();
    clickLink(page);
    // The result is kept and asserted only after the old handler is back, since a failed ASSERT
    // here would leave the test's handler installed for later tests.
    const bool saved = waitUntil([&] { return !page.expertAdvisor().isEmpty(); });
    run(page.load());
    qInstallMessageHandler(previous);
    ASSERT_TRUE(saved);
    const QString token = page.state().value(u"token"_s).toString();
    for (const QString &line : std::as_const(logged))
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
}

TEST_F(TerminalPageTest, ValueRowsStayLeftToRightInHebrew)
{
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    TerminalPage &page = open();
    clickLink(page);
    ASSERT_TRUE(waitUntil([&] { return part(page, u"terminal.token"_s) != nullptr; }));
    for (const QString &row : {u"terminal.address"_s, u"terminal.token"_s}) {
        const QLabel *value = part<QLabel>(page, row + u".value"_s);
        ASSERT_NE(value, nullptr) << row.toStdString();
        EXPECT_EQ(value->layoutDirection(), Qt::LeftToRight) << row.toStdString();
        // Without AlignAbsolute Qt mirrors left alignment in a right-to-left layout, and the value
        // would move to the other side.
        EXPECT_TRUE(value->alignment().testFlag(Qt::AlignAbsolute)) << row.toStdString();
    }
    EXPECT_EQ(statusText(page), u"ממתין לדיווח הראשון מהמסוף"_s);
}

class TerminalShots : public TerminalPageTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(TerminalShots, LinkedAndReporting)
{
    const ShellStyled styled; // stock controls as the app draws them
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"terminal"_s, dataFolder() + u"/shots"_s);
    TerminalPage &page = open();
    clickLink(page);
    ASSERT_TRUE(waitUntil([&] { return !page.expertAdvisor().isEmpty(); }));
    for (int read = 0; read < 4 && !page.state().value(u"connected"_s).toBool(); ++read)
        run(page.load());
    part<QAbstractButton>(page, u"terminal.address.copy"_s)->click();
    shots.save(*stack, u"page"_s);
    // Copied before the page is popped, because the reference to the page should not be relied on
    // after that. The card then draws the same status that the page showed.
    const QJsonObject status = page.state();
    stack->pop();
    card->setStatus(status);
    shots.save(*stack, u"card"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, TerminalShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace terminal_test
