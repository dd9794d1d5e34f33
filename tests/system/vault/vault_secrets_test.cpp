#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QMimeData>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/clock.h"
#include "platform/secret_clipboard.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "system/vault/vault_signature.h"
#include "system/vault/vault_store.h"

using namespace Qt::StringLiterals;

namespace vault_secrets_test {

namespace {

// A clipboard that another application may take over, as the desktop's can.
class FakeBoard : public SecretClipboard::Board
{
public:
    void put(QMimeData *data) override
    {
        held.reset(data);
        mine = true;
        ++puts;
    }
    bool owns() const override { return mine; }
    QString text() const override { return held ? held->text() : QString(); }
    void clear() override
    {
        held.reset();
        ++clears;
    }
    // Another application copies.
    void takeOver(const QString &text)
    {
        held = std::make_unique<QMimeData>();
        held->setText(text);
        mine = false;
    }

    std::unique_ptr<QMimeData> held;
    bool mine = false;
    int puts = 0;
    int clears = 0;
};

class SecretCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SecretClipboard::setBoardForTesting(&board);
        m_clockWatch.emplace([this](double seconds) { waits.push_back(seconds); });
        // The minute passes in 60 ms.
        Clock::shared().setScale(0.001);
    }
    void TearDown() override
    {
        SecretClipboard::shared().clearIfOurs();
        Clock::shared().setScale(1.0);
        m_clockWatch.reset();
        SecretClipboard::setBoardForTesting(nullptr);
    }

    // The clears counted at the moment a timer started now fires, `ms` later.
    int clearsWhenDue(int ms)
    {
        int seen = -1;
        QEventLoop loop;
        QTimer due;
        due.setSingleShot(true);
        due.setTimerType(Qt::PreciseTimer);
        QObject::connect(&due, &QTimer::timeout, &loop, [&] {
            seen = board.clears;
            loop.quit();
        });
        due.start(ms);
        loop.exec();
        return seen;
    }

    FakeBoard board;
    std::vector<double> waits;
    std::optional<ClockWatch> m_clockWatch;
};

TEST_F(SecretCopyTest, PutsTheTextWithTheHintAndClearsItAfterAMinute)
{
    VaultStore::copy(u"hunter2-secret"_s);
    ASSERT_TRUE(board.held);
    EXPECT_EQ(board.held->text(), u"hunter2-secret"_s);
    EXPECT_EQ(board.held->data(u"x-kde-passwordManagerHint"_s), QByteArrayLiteral("secret"));
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits.front(), 60.0);
    ASSERT_TRUE(waitUntil([&] { return board.clears == 1; }));
    EXPECT_FALSE(board.held);
}

TEST_F(SecretCopyTest, LeavesWhatTheUserCopiedMeanwhile)
{
    VaultStore::copy(u"the secret"_s);
    board.takeOver(u"a shopping list"_s);
    run(Clock::shared().sleep(60)); // begun after the copy's minute, it ends after it
    EXPECT_EQ(board.clears, 0);
    EXPECT_EQ(board.text(), u"a shopping list"_s);
}

TEST_F(SecretCopyTest, LeavesOurOwnClipboardWhenItsTextChanged)
{
    VaultStore::copy(u"the secret"_s);
    board.held->setText(u"other"_s);
    run(Clock::shared().sleep(60)); // begun after the copy's minute, it ends after it
    EXPECT_EQ(board.clears, 0);
}

TEST_F(SecretCopyTest, ASecondCopyRestartsTheMinute)
{
    // The first copy's minute lasts 60 ms, the second's 600 ms. Timers fire in the order they fall
    // due, so when a 300 ms timer started after the second copy fires, the first minute has ended
    // and the second has not, however slowly the machine runs.
    VaultStore::copy(u"first"_s);
    Clock::shared().setScale(0.01);
    VaultStore::copy(u"second"_s);
    EXPECT_EQ(clearsWhenDue(300), 0) << "the first copy's minute still counted";
    EXPECT_EQ(board.text(), u"second"_s);
    ASSERT_TRUE(waitUntil([&] { return board.clears == 1; }));
    EXPECT_EQ(waits, (std::vector<double> {60.0, 60.0}));
}

TEST_F(SecretCopyTest, QuittingClearsTheClipboardAtOnce)
{
    Clock::shared().setScale(1.0);
    VaultStore::copy(u"the secret"_s);
    // What the app's aboutToQuit runs.
    SecretClipboard::shared().clearIfOurs();
    EXPECT_EQ(board.clears, 1);
    EXPECT_FALSE(board.held);
    // Nothing is left to clear later.
    SecretClipboard::shared().clearIfOurs();
    EXPECT_EQ(board.clears, 1);
}

TEST(VaultGenerate, DrawsTwentyCharactersOfTheAlphabet)
{
    const QString &alphabet = VaultStore::passwordAlphabet();
    EXPECT_EQ(alphabet.size(), 69);
    EXPECT_EQ(QSet<QChar>(alphabet.begin(), alphabet.end()).size(), 69);
    for (int round = 0; round < 200; ++round) {
        const QString password = VaultStore::generate();
        ASSERT_EQ(password.size(), 20);
        for (QChar c : password) {
            EXPECT_TRUE(alphabet.contains(c)) << password.toStdString();
            EXPECT_FALSE(u"IOl01"_s.contains(c)) << password.toStdString();
        }
    }
}

TEST(VaultGenerate, TwoPasswordsDiffer)
{
    EXPECT_NE(VaultStore::generate(), VaultStore::generate());
}

TEST(VaultGenerate, RejectsTheWordsPastTheLastWholeMultiple)
{
    constexpr quint64 top = std::numeric_limits<quint64>::max();
    // 2^64 = 69 * q + r: the words from 2^64 - r on are drawn again.
    const quint64 r = (top % 69 + 1) % 69;
    ASSERT_NE(r, 0u);
    const quint64 firstRejected = top - r + 1;
    std::vector<quint64> words;
    // Each rejected word comes before an accepted one; the accepted ones spell A, B, C...
    for (quint64 i = 0; i < 20; ++i) {
        words.push_back(firstRejected + (i % r));
        words.push_back(i);
    }
    // The largest word still taken is the last of a whole round: its character is the last one.
    words[1] = firstRejected - 1;
    size_t next = 0;
    int draws = 0;
    const QString password = VaultStore::generate([&] {
        ++draws;
        return words.at(next++);
    });
    EXPECT_EQ(draws, 40);
    QString expected;
    expected.append(VaultStore::passwordAlphabet().back());
    for (int i = 1; i < 20; ++i)
        expected.append(VaultStore::passwordAlphabet().at(i));
    EXPECT_EQ(password, expected);
}

QString pngBase64(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

struct SignatureRow
{
    const char *name;
    QString (*stored)();
    bool pictured;
};

using rows::PrintTo; // a failing row prints as its name

const SignatureRow signatureRows[] = {
    {"valid",
        [] {
            return pngBase64({40, 20});
        },
        true},
    {"lineBreak",
        [] {
            QString text = pngBase64({40, 20});
            return text.insert(10, u'\n');
        },
        false},
    {"space",
        [] {
            return pngBase64({40, 20}).insert(4, u' ');
        },
        false},
    {"notAnImage", [] { return QString::fromLatin1(QByteArrayLiteral("just some words").toBase64()); },
        false},
    {"notBase64", [] { return u"!!not base64!!"_s; }, false},
    {"beyondLatin1",
        [] {
            return pngBase64({40, 20}).insert(8, u'ש');
        },
        false},
    {"empty", [] { return QString(); }, false},
    // 4000 x 4000 x 4 bytes is far past the reader's allocation limit.
    {"tooLarge",
        [] {
            return pngBase64({4000, 4000});
        },
        false},
};

class SignatureText : public ::testing::TestWithParam<SignatureRow>
{
};

TEST_P(SignatureText, DecodesOnlyAStrictPicture)
{
    const QImage image = VaultSignature::decode(GetParam().stored(), QSize(400, 200));
    EXPECT_EQ(!image.isNull(), GetParam().pictured);
    if (GetParam().pictured) {
        EXPECT_EQ(image.size(), QSize(40, 20));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SignatureText, ::testing::ValuesIn(signatureRows),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

} // namespace vault_secrets_test
