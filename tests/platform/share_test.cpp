/*
 * Checks that a prepared file or a text ends up where the user chose, with the save dialog, the
 * failure message and the text menu replaced by lambdas. The parameter rows send one chooser
 * answer each through Share::saveCopy and compare the reported outcome, the message and the disk.
 * The text test runs Share::offerText over a good and a bad target in turn. The replacements are
 * set on Share itself, not on an object, so they outlast a test unless it empties them.
 */
#include "platform/share.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <optional>

#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

struct SaveCase
{
    const char *name;
    // Where the user says to save, in the test's folder; empty: the dialog was closed.
    QString target;
    Share::Outcome outcome;
    // True when a failure message must be shown. Closing the dialog is a choice and not a failure,
    // so that row expects silence.
    bool told;
};

class ShareSaveCopy : public testing::TestWithParam<SaveCase>
{
protected:
    void SetUp() override
    {
        QFile source(folder.filePath(u"prepared.mp4"_s));
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        source.write("the prepared bytes");
    }
    // The hooks capture locals of the test body by reference, so they are emptied here, even after
    // a failed ASSERT.
    void TearDown() override
    {
        Share::setChooserForTesting({});
        Share::setMessageForTesting({});
    }
    QTemporaryDir folder;
};

TEST_P(ShareSaveCopy, EndsAsTheUserAndTheDiskSay)
{
    // An empty name handed to filePath would still give a path, which the chooser would then
    // return as a choice.
    const QString target = GetParam().target.isEmpty() ? QString() : folder.filePath(GetParam().target);
    QString suggested;
    Share::setChooserForTesting([&](QWidget *, const QString &path) {
        suggested = path;
        return target;
    });
    QStringList told;
    Share::setMessageForTesting([&](const QString &text) { told << text; });
    std::optional<Share::Outcome> outcome;
    Share::saveCopy(
        nullptr, folder.filePath(u"prepared.mp4"_s), [&](Share::Outcome ended) { outcome = ended; });
    EXPECT_FALSE(outcome.has_value()); // told from the event loop, never from inside the call
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, GetParam().outcome);
    EXPECT_TRUE(suggested.endsWith(u"/prepared.mp4"_s));
    EXPECT_EQ(told.isEmpty(), !GetParam().told);
    if (GetParam().outcome == Share::Outcome::Saved) {
        QFile copy(target);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), "the prepared bytes");
    } else if (!target.isEmpty()) {
        // A failed save must leave no partial file at the target.
        EXPECT_FALSE(QFile::exists(target));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ShareSaveCopy,
    testing::Values(SaveCase {"saved", u"copy.mp4"_s, Share::Outcome::Saved, false},
        SaveCase {"cancelled", {}, Share::Outcome::Cancelled, false},
        SaveCase {"noSuchFolder", u"missing/copy.mp4"_s, Share::Outcome::Failed, true}),
    [](const auto &row) { return std::string(row.param.name); });

// A text saved to a file lands whole, or not at all with the failure told; the mail address
// carries it back exactly.
TEST(ShareText, SavedWholeOrTold)
{
    QTemporaryDir folder;
    QStringList told;
    Share::setMessageForTesting([&told](const QString &text) { told.append(text); });
    Share::setTextChoiceForTesting([] { return u"save"_s; });
    const QString text = u"curl -fsSL https://example.test/i | sh -s -- key=a&b"_s;
    for (const QString &target : {folder.filePath(u"line.txt"_s), folder.filePath(u"missing/line.txt"_s)}) {
        Share::setChooserForTesting([target](QWidget *, const QString &) { return target; });
        Share::offerText(nullptr, text, u"install-line.txt"_s);
        // The good target has to come first: told is still empty then, so the wait ends on the
        // file. After a failure the old message would end it at once.
        waitUntil([&] { return QFile::exists(target) || !told.isEmpty(); });
    }
    QFile saved(folder.filePath(u"line.txt"_s));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), text.toUtf8() + '\n');
    EXPECT_EQ(told, QStringList {Share::copyFailedText()});
    Share::setTextChoiceForTesting({});
    Share::setChooserForTesting({});
    Share::setMessageForTesting({});

    // Unescaped, the & in key=a&b would cut the body short and the # would begin a fragment.
    const QUrl mail = Share::mailOf(text + u" #?%"_s);
    EXPECT_TRUE(mail.path().isEmpty());
    EXPECT_EQ(QUrlQuery(mail).queryItemValue(u"body"_s, QUrl::FullyDecoded), text + u" #?%"_s);
}

} // namespace
