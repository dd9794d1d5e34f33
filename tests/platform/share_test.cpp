#include "platform/share.h"

#include <QFile>
#include <QTemporaryDir>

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
    void TearDown() override
    {
        Share::setChooserForTesting({});
        Share::setMessageForTesting({});
    }
    QTemporaryDir folder;
};

TEST_P(ShareSaveCopy, EndsAsTheUserAndTheDiskSay)
{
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
        EXPECT_FALSE(QFile::exists(target));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ShareSaveCopy,
    testing::Values(SaveCase {"saved", u"copy.mp4"_s, Share::Outcome::Saved, false},
        SaveCase {"cancelled", {}, Share::Outcome::Cancelled, false},
        SaveCase {"noSuchFolder", u"missing/copy.mp4"_s, Share::Outcome::Failed, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
