/*
 * Exercises saving and loading of a chat's unsent turns, drafts and composer state through
 * ChatOutbox, on real files in a temporary data folder. Small builders make a full and a bare
 * State. Tests write one and read it back, or plant a damaged "state.json" and check both what
 * read returns and what it leaves on disk. The damage tests apply the same loss to the JSON and to
 * an expected State, so the two must be changed together. File tests share a process-wide data
 * path that the fixture sets before each test and resets after it, while format tests work on JSON
 * in memory.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <functional>

#include "chat/store/chat_outbox.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "net/api.h"
#include "support/files.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace chat_outbox_test_file {

namespace {

using State = ChatOutbox::State;
using Turn = ChatOutbox::Turn;
using File = ChatOutbox::File;

const QString key = u"ann"_s;

File file(const QString &id, const QString &fileID = {})
{
    // Name and type follow from the id, so file("D1") is "D1.pdf". An empty fileID stands for a
    // file not uploaded yet, which is what the carriesBytes rows rely on.
    return {id, id + u".pdf"_s, u"application/pdf"_s, fileID};
}

Turn bareTurn(const QString &id)
{
    Turn turn;
    turn.id = id;
    turn.text = u"text of "_s + id;
    // A quarter of a second is exact in binary, so this time can be compared with == after a trip
    // through JSON.
    turn.created = 1700000000.25;
    return turn;
}

// Sets the optional fields geo, voiceNote, voicePeak, afterSeq and typed on top of the bare turn.
// The first file has no fileID and the second has one, so both forms are stored. The reply text
// mixes Hebrew and Latin letters to cover text outside ASCII.
Turn fullTurn(const QString &id)
{
    Turn turn = bareTurn(id);
    turn.fromVoice = true;
    turn.voiceReply = true;
    turn.replyID = u"seq:12"_s;
    turn.replyText = u"שלום, what next?"_s;
    turn.replyRole = u"assistant"_s;
    turn.files = {file(id + u"-a"_s), file(id + u"-b"_s, u"srv-9"_s)};
    turn.error = u"Cannot reach the server."_s;
    turn.geo = QByteArray(R"({"lat":32.08,"lon":34.78,"accuracy_m":12})");
    turn.voiceNote = File {id + u"-voice"_s, u"note.m4a"_s, u"audio/mp4"_s, QString()};
    turn.voicePeak = 0.3f;
    turn.afterSeq = 41;
    turn.typed = u"and this"_s;
    return turn;
}

ChatMessage replyTarget()
{
    ChatMessage message;
    message.seq = 12;
    message.role = u"assistant"_s;
    message.text = u"What next?"_s;
    message.createdAt = 1699999999.5;
    message.runId = u"run-3"_s;
    message.taskNo = u"7"_s;
    message.attachments
        = QList<ChatAttachment> {{u"f-1"_s, u"plan.pdf"_s, u"application/pdf"_s, 2048, {}, {}}};
    return message;
}

// Three turns let the damage rows break the middle one and show that the neighbours on both sides
// survive in order. Two drafts do the same for the draft list.
State fullState()
{
    State state;
    state.turns = {fullTurn(u"T1"_s), fullTurn(u"T2"_s), fullTurn(u"T3"_s)};
    state.drafts = {file(u"D1"_s), file(u"D2"_s)};
    state.composerText = u"half a thought"_s;
    state.replyTo = replyTarget();
    return state;
}

State bareState()
{
    State state;
    state.turns = {bareTurn(u"T1"_s), bareTurn(u"T2"_s), bareTurn(u"T3"_s)};
    state.drafts = {file(u"D1"_s), file(u"D2"_s)};
    return state;
}

// A message read back gets a new local id (never stored); everything else must match.
State sameLocalIds(State read, const State &expected)
{
    // Copies the id only when both sides have a reply target. If just one has it, the state is
    // returned as read, and the comparison that follows still fails on the difference.
    if (read.replyTo && expected.replyTo)
        read.replyTo->localID = expected.replyTo->localID;
    return read;
}

// Googletest builds a new fixture for each test, so each starts with an empty data folder. The
// folder is deleted with m_data, after TearDown has already pointed AppPaths away from it.
class Outbox : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes googletest skip the test body, so no test runs against a
        // folder that could not be created.
        ASSERT_TRUE(m_data.isValid());
        AppPaths::setDataForTesting(m_data.path());
    }
    void TearDown() override { AppPaths::setDataForTesting({}); }

    QString data() const { return m_data.path(); }
    // Asking for the directory also creates it, so a test can put a file at stateFile() without
    // making the folder first.
    QString folder() const { return ChatOutbox::directory(key); }
    QString stateFile() const { return folder() + u"/state.json"_s; }
    QStringList asideFiles() const
    {
        // Lists plain files only, sorted by name. A directory that was moved aside does not show
        // up here and has to be listed with QDir::Dirs.
        return QDir(folder()).entryList({u"state.json.unreadable-*"_s}, QDir::Files, QDir::Name);
    }

private:
    QTemporaryDir m_data;
};

struct RoundTripCase
{
    const char *name;
    std::function<State()> make;
};
class RoundTrip : public Outbox, public testing::WithParamInterface<RoundTripCase>
{
};

TEST_P(RoundTrip, ReadsBackWhatWasWritten)
{
    // The state is made once and used both for writing and as the expected value, so the two sides
    // cannot differ by how they were built.
    const State state = GetParam().make();
    ChatOutbox::write(key, state);
    EXPECT_EQ(sameLocalIds(ChatOutbox::read(key), state), state);
    // A clean read must not set the file aside, or every normal start would leave another copy
    // behind.
    EXPECT_TRUE(asideFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, RoundTrip,
    testing::Values(RoundTripCase {"everyOptionalPresent", fullState},
        RoundTripCase {"noOptional", bareState}, RoundTripCase {"empty", [] { return State {}; }},
        RoundTripCase {"emptyComposerText",
            [] {
                // Present but empty is a different state from absent: the optional holds a value
                // here, and it must still hold one after reading.
                State state;
                state.composerText = QString();
                return state;
            }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(OutboxFormat, AbsentOptionalsAreLeftOutNeverNull)
{
    const QJsonObject root = QJsonDocument::fromJson(bareState().toJson()).object();
    // QJsonObject::keys() returns the names sorted, so the expected lists are alphabetical. The
    // turn's list includes "error", "files" and the reply fields although bareTurn never sets
    // them: required keys are written even when empty, because a turn lacking one is dropped on
    // reading.
    EXPECT_EQ(root.keys(), (QStringList {u"drafts"_s, u"turns"_s}));
    EXPECT_EQ(root[u"turns"_s][0].toObject().keys(),
        (QStringList {u"created"_s, u"error"_s, u"files"_s, u"fromVoice"_s, u"id"_s, u"replyID"_s,
            u"replyRole"_s, u"replyText"_s, u"text"_s, u"voiceReply"_s}));
}

TEST(OutboxFormat, KeepsTheNamesEarlierVersionsWrote)
{
    const QByteArray json = fullState().toJson();
    EXPECT_FALSE(json.contains('\n')) << "compact";
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    // These names are the format on disk. Renaming a required key would make reading drop each
    // turn already saved under the old name, and a renamed optional key would lose its value.
    EXPECT_EQ(root.keys(), (QStringList {u"composerText"_s, u"drafts"_s, u"replyTo"_s, u"turns"_s}));
    const QJsonObject turn = root[u"turns"_s][0].toObject();
    EXPECT_EQ(turn.keys(),
        (QStringList {u"afterSeq"_s, u"created"_s, u"error"_s, u"files"_s, u"fromVoice"_s, u"geo"_s, u"id"_s,
            u"replyID"_s, u"replyRole"_s, u"replyText"_s, u"text"_s, u"typed"_s, u"voiceNote"_s,
            u"voicePeak"_s, u"voiceReply"_s}));
    // JSON cannot hold raw bytes, so geo is stored as Base64 text. The bytes do not depend on the
    // turn's id, so fullTurn("x") gives the same value as "T1".
    EXPECT_EQ(turn[u"geo"_s].toString(), QString::fromLatin1(fullTurn(u"x"_s).geo->toBase64()));
    EXPECT_EQ(turn[u"created"_s].toDouble(), 1700000000.25);
    EXPECT_EQ(
        turn[u"files"_s][1].toObject().keys(), (QStringList {u"fileID"_s, u"id"_s, u"mime"_s, u"name"_s}));
    // The reply target keeps the message record's own snake_case form.
    const QJsonObject reply = root[u"replyTo"_s].toObject();
    EXPECT_EQ(reply[u"created_at"_s].toDouble(), 1699999999.5);
    EXPECT_EQ(reply[u"task_no"_s].toString(), u"7"_s);
    // Looks at the raw text because a parsed number would hide the digits. Widened to double, 0.3f
    // would print as 0.30000001192092896; the encoder has to write the short form that still reads
    // back as the same float.
    EXPECT_TRUE(json.contains(R"("voicePeak":0.3)")) << json.constData();
}

class PeakRows : public testing::TestWithParam<float>
{
};

TEST_P(PeakRows, ReadsBackAsTheSameFloat)
{
    Turn turn = bareTurn(u"T"_s);
    turn.voicePeak = GetParam();
    State state;
    state.turns = {turn};
    const State back = State::decode(Json::parse(state.toJson()));
    // value(0) gives a default Turn when the list came back empty, so a dropped turn fails this
    // assertion instead of indexing out of range below.
    ASSERT_TRUE(back.turns.value(0).voicePeak.has_value());
    // Compares bit patterns, which is stricter than ==: a changed last bit or a zero that came
    // back negative would fail.
    EXPECT_EQ(std::bit_cast<quint32>(*back.turns[0].voicePeak), std::bit_cast<quint32>(GetParam()));
}

// The values sit where short decimals are hardest to get right: the smallest subnormal (1e-45f),
// the smallest normal and the largest float, and the last float below 1. 16777217 is 2^24 + 1,
// which float cannot hold, so that row really tests 16777216.
INSTANTIATE_TEST_SUITE_P(Values, PeakRows,
    testing::Values(
        0.0f, 0.1f, 0.3f, 1.0f / 3.0f, 0.123456789f, 1e-45f, FLT_MIN, FLT_MAX, 16777217.0f, 0.99999994f));

struct BytesCase
{
    const char *name;
    std::function<Turn()> make;
    bool carries;
};
class CarriesBytes : public testing::TestWithParam<BytesCase>
{
};

TEST_P(CarriesBytes, WhileAnyUploadIsDue)
{
    EXPECT_EQ(GetParam().make().carriesBytes(), GetParam().carries);
}

INSTANTIATE_TEST_SUITE_P(Rows, CarriesBytes,
    testing::Values(BytesCase {"textOnly", [] { return bareTurn(u"T"_s); }, false},
        BytesCase {"allUploaded",
            [] {
                Turn turn = bareTurn(u"T"_s);
                turn.files = {file(u"a"_s, u"s1"_s), file(u"b"_s, u"s2"_s)};
                return turn;
            },
            false},
        BytesCase {"oneNotUploaded",
            [] {
                Turn turn = bareTurn(u"T"_s);
                turn.files = {file(u"a"_s, u"s1"_s), file(u"b"_s)};
                return turn;
            },
            true},
        BytesCase {"voiceNote",
            [] {
                // The note has a fileID and the turn has no other files, yet the answer is true: a
                // voice note counts as bytes to carry whether or not it has a fileID.
                Turn turn = bareTurn(u"T"_s);
                turn.voiceNote = file(u"v"_s, u"s3"_s);
                return turn;
            },
            true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Outbox, OnePrivateFolderPerAccountAndChat)
{
    const QString main = ChatOutbox::directory(key);
    // The folder names are pinned as literals because a changed naming rule would leave existing
    // outboxes in folders that are no longer looked up. The key itself, which may be non-ASCII,
    // does not appear in the path.
    EXPECT_EQ(
        main, data() + u"/chat-outbox/49915e0d7d4b402e3017d010bc1c0e83cac6c797d6c16e66340fe3268693a6a1"_s);
    EXPECT_EQ(ChatOutbox::directory(key), main);
    EXPECT_EQ(ChatOutbox::directory(u"ann-project-7"_s),
        data() + u"/chat-outbox/3e9c9d77dfb932bc9cde534994e5af9c7e5db547ab4ebe44652a9cd133d0f252"_s);
    EXPECT_EQ(ChatOutbox::directory(u"דנה"_s),
        data() + u"/chat-outbox/a1c25966b72b8a64bde817176cffa892a192c067e865ccdfb61021a9c16f3c20"_s);
    // Checked before anything is written, so directory() itself must create both levels, open to
    // the owner only.
    EXPECT_EQ(modeOf(data() + u"/chat-outbox"_s), 0700);
    EXPECT_EQ(modeOf(main), 0700);

    ChatOutbox::write(key, bareState());
    ChatOutbox::writeBytes(key, u"D1"_s, "%PDF-1.7 bytes");
    EXPECT_EQ(modeOf(main + u"/state.json"_s), 0600);
    EXPECT_EQ(modeOf(main + u"/D1.data"_s), 0600);
    EXPECT_EQ(contentOf(main + u"/D1.data"_s), QByteArray("%PDF-1.7 bytes"));
}

TEST_F(Outbox, NobodySignedInHasNoOutbox)
{
    // With an empty key the calls that would store something throw, while read just returns an
    // empty state. The last check shows that not even the shared parent folder is created along
    // the way.
    EXPECT_THROW(ChatOutbox::directory({}), API::Unauthorized);
    EXPECT_THROW(ChatOutbox::write({}, bareState()), API::Unauthorized);
    EXPECT_THROW(ChatOutbox::writeBytes({}, u"D1"_s, "x"), API::Unauthorized);
    EXPECT_EQ(ChatOutbox::read({}), State {});
    EXPECT_FALSE(QFileInfo::exists(data() + u"/chat-outbox"_s));
}

TEST_F(Outbox, NoDataFolderIsAWriteError)
{
    // A regular file stands where a parent folder would have to be, so creating the path fails for
    // any user, including root, whom a permission bit would not stop. Reading still reports an
    // empty state instead of throwing.
    put(data() + u"/plain-file"_s, "x");
    AppPaths::setDataForTesting(data() + u"/plain-file/below"_s);
    EXPECT_THROW(ChatOutbox::directory(key), ChatOutbox::WriteError);
    EXPECT_THROW(ChatOutbox::write(key, bareState()), ChatOutbox::WriteError);
    EXPECT_EQ(ChatOutbox::read(key), State {});
}

struct IdCase
{
    const char *name;
    QString id;
};
class RefusedIds : public Outbox, public testing::WithParamInterface<IdCase>
{
};

TEST_P(RefusedIds, NeverNameAFileOutsideTheChatFolder)
{
    EXPECT_THROW(ChatOutbox::writeBytes(key, GetParam().id, "bytes"), ChatOutbox::WriteError);
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
    // This is where "../x" would land: the chat folder, one level up, plus "x.data". The check
    // above looks only inside the chat folder and would miss it.
    EXPECT_FALSE(QFileInfo::exists(data() + u"/chat-outbox/x.data"_s));
}

INSTANTIATE_TEST_SUITE_P(Rows, RefusedIds,
    testing::Values(IdCase {"empty", QString()}, IdCase {"dot", u"."_s}, IdCase {"dotDot", u".."_s},
        IdCase {"slash", u"a/b"_s}, IdCase {"up", u"../x"_s}, IdCase {"root", u"/tmp/x"_s},
        IdCase {"nul", QString(u"x"_s + QChar(0) + u"y"_s)}),
    [](const auto &row) { return std::string(row.param.name); });

// --- Reading a damaged "state.json" ----------------------------------------------------------------

// Applies `edit` to element `index` of the array `list` of the root.
void editItem(
    QJsonObject &root, const QString &list, int index, const std::function<void(QJsonObject &)> &edit)
{
    // Qt's JSON accessors return copies, so the array and the item are taken out, changed and
    // stored back level by level. Without the last two assignments the edit would be lost. The
    // index must be within the array.
    QJsonArray items = root[list].toArray();
    QJsonObject item = items[index].toObject();
    edit(item);
    items[index] = item;
    root[list] = items;
}

// One row holds the same damage twice: `damage` breaks the JSON and `loss` removes from the
// expected State what reading should then give up. Both start from fullState().
struct DamageCase
{
    std::string name;
    std::function<void(QJsonObject &root)> damage;
    std::function<void(State &expected)> loss;
};
class Damaged : public Outbox, public testing::WithParamInterface<DamageCase>
{
};

// Only the damaged part is lost: one broken field used to make the whole outbox read as empty, and
// the next save then erased every unsent turn and draft.
TEST_P(Damaged, KeepsEveryPartThatReadsAndSetsTheFileAside)
{
    QJsonObject root = fullState().encode();
    GetParam().damage(root);
    // The bytes are kept so the file set aside can be compared with exactly what was planted, not
    // with a re-encoded copy.
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Compact);
    put(stateFile(), bytes);
    State expected = fullState();
    GetParam().loss(expected);

    const State kept = ChatOutbox::read(key);
    EXPECT_EQ(sameLocalIds(kept, expected), expected);

    const QStringList aside = asideFiles();
    // Fatal, because the lines below index aside[0].
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(contentOf(folder() + u'/' + aside[0]), bytes);
    EXPECT_EQ(modeOf(folder() + u'/' + aside[0]), 0600);

    // What was kept is in place now, so a second reading finds it and sets nothing more aside.
    EXPECT_EQ(sameLocalIds(ChatOutbox::read(key), expected), expected);
    EXPECT_EQ(asideFiles().size(), 1);
    EXPECT_EQ(modeOf(stateFile()), 0600);
}

std::vector<DamageCase> damageRows()
{
    std::vector<DamageCase> rows;
    // Removes T2, so T1 and T3 must remain in that order. Rows using it have to damage the turn at
    // index 1.
    const auto dropTurn = [](State &state) { state.turns.removeAt(1); };
    // Each required key of a turn, missing, null or of another kind, drops that turn only.
    const QList<std::pair<QString, QJsonValue>> turnKeys {{u"id"_s, 5}, {u"text"_s, true},
        {u"fromVoice"_s, u"true"_s}, {u"voiceReply"_s, 1}, {u"replyID"_s, 12},
        {u"replyText"_s, QJsonArray {}}, {u"replyRole"_s, false}, {u"created"_s, u"1700000000.25"_s},
        {u"files"_s, QJsonObject {}}, {u"error"_s, 0}};
    // Ten keys with three kinds of damage make thirty rows. Several wrong values look convertible,
    // such as 1 for a bool or "1700000000.25" for a number, and must still be refused. The outer
    // lambdas copy what they use because they run long after this loop; the inner ones may take
    // references since editItem calls them at once.
    for (const auto &[name, wrong] : turnKeys) {
        rows.push_back({"turnWithout_" + name.toStdString(),
            [name](QJsonObject &root) {
                editItem(root, u"turns"_s, 1, [&](QJsonObject &t) { t.remove(name); });
            },
            dropTurn});
        rows.push_back({"turnWithNull_" + name.toStdString(),
            [name](QJsonObject &root) {
                editItem(root, u"turns"_s, 1, [&](QJsonObject &t) { t[name] = QJsonValue::Null; });
            },
            dropTurn});
        rows.push_back({"turnWithMistyped_" + name.toStdString(),
            [name, wrong](QJsonObject &root) {
                editItem(root, u"turns"_s, 1, [&](QJsonObject &t) { t[name] = wrong; });
            },
            dropTurn});
    }
    // Optional keys may be missing, but not of another kind.
    struct Wrong
    {
        std::string row;
        QString key;
        QJsonValue value;
    };
    // Some values have the right JSON type but cannot be used: "%%%" is not Base64, 1e300 is far
    // above the largest float (about 3.4e38), and 41.5 is not a whole number. The separate row
    // name keeps test names distinct where two rows share a key.
    const QList<Wrong> optionalKeys {{"geo", u"geo"_s, 7}, {"geoNotBase64", u"geo"_s, u"%%%"_s},
        {"voiceNote", u"voiceNote"_s, u"note.m4a"_s}, {"voicePeak", u"voicePeak"_s, u"0.3"_s},
        {"voicePeakBeyondFloat", u"voicePeak"_s, 1e300}, {"afterSeqFraction", u"afterSeq"_s, 41.5},
        {"afterSeqText", u"afterSeq"_s, u"41"_s}, {"typed", u"typed"_s, false}};
    for (const Wrong &wrong : optionalKeys) {
        rows.push_back({"turnWithMistyped_" + wrong.row,
            [wrong](QJsonObject &root) {
                editItem(root, u"turns"_s, 1, [&](QJsonObject &t) { t[wrong.key] = wrong.value; });
            },
            dropTurn});
    }
    // A broken file inside a turn drops the turn; a broken draft drops that draft.
    for (const QString &name : {u"id"_s, u"name"_s, u"mime"_s, u"fileID"_s}) {
        // The first file of the turn has an empty fileID, which reads back fine; it is the missing
        // key that counts as damage. An empty value and an absent one must not be confused here.
        rows.push_back({"turnFileWithout_" + name.toStdString(),
            [name](QJsonObject &root) {
                editItem(root, u"turns"_s, 1, [&](QJsonObject &t) {
                    QJsonArray files = t[u"files"_s].toArray();
                    QJsonObject first = files[0].toObject();
                    first.remove(name);
                    files[0] = first;
                    t[u"files"_s] = files;
                });
            },
            dropTurn});
        rows.push_back({"draftWithout_" + name.toStdString(),
            [name](QJsonObject &root) {
                editItem(root, u"drafts"_s, 0, [&](QJsonObject &d) { d.remove(name); });
            },
            [](State &state) { state.drafts.removeFirst(); }});
    }
    // A voice note is optional, but once present it has to be complete. A broken one drops the
    // whole turn instead of leaving the turn without its note.
    rows.push_back({"voiceNoteWithoutMime",
        [](QJsonObject &root) {
            editItem(root, u"turns"_s, 1, [](QJsonObject &t) {
                QJsonObject note = t[u"voiceNote"_s].toObject();
                note.remove(u"mime"_s);
                t[u"voiceNote"_s] = note;
            });
        },
        dropTurn});
    rows.push_back({"turnNotAnObject",
        [](QJsonObject &root) {
            QJsonArray turns = root[u"turns"_s].toArray();
            turns[1] = u"T2"_s;
            root[u"turns"_s] = turns;
        },
        dropTurn});
    // Damage at both ends leaves only T2. The test still expects a single file set aside, since
    // one read copies the whole file once however many parts are broken.
    rows.push_back({"twoBrokenTurns",
        [](QJsonObject &root) {
            editItem(root, u"turns"_s, 0, [](QJsonObject &t) { t.remove(u"error"_s); });
            editItem(root, u"turns"_s, 2, [](QJsonObject &t) { t.remove(u"created"_s); });
        },
        [](State &state) { state.turns = {state.turns[1]}; }});
    // The top level.
    rows.push_back({"withoutDrafts", [](QJsonObject &root) { root.remove(u"drafts"_s); },
        [](State &state) { state.drafts.clear(); }});
    rows.push_back({"withoutTurns", [](QJsonObject &root) { root.remove(u"turns"_s); },
        [](State &state) { state.turns.clear(); }});
    rows.push_back({"turnsNotAList", [](QJsonObject &root) { root[u"turns"_s] = QJsonObject {}; },
        [](State &state) { state.turns.clear(); }});
    // Breaking a top-level optional loses only that value; turns and drafts stay.
    rows.push_back({"composerTextMistyped", [](QJsonObject &root) { root[u"composerText"_s] = 3; },
        [](State &state) { state.composerText.reset(); }});
    rows.push_back({"replyToMistyped", [](QJsonObject &root) { root[u"replyTo"_s] = u"seq:12"_s; },
        [](State &state) { state.replyTo.reset(); }});
    return rows;
}

// Googletest needs these names to be unique and made of letters, digits and underscores, so a new
// row must keep to that.
INSTANTIATE_TEST_SUITE_P(
    Rows, Damaged, testing::ValuesIn(damageRows()), [](const auto &row) { return row.param.name; });

TEST_F(Outbox, NullOptionalsReadAsAbsent)
{
    // Null means absent for an optional key, whereas null in a required key drops the turn. No
    // file may be set aside for it.
    QJsonObject root = bareState().encode();
    root[u"composerText"_s] = QJsonValue::Null;
    root[u"replyTo"_s] = QJsonValue::Null;
    editItem(root, u"turns"_s, 0, [](QJsonObject &t) {
        for (const QString &name : {u"geo"_s, u"voiceNote"_s, u"voicePeak"_s, u"afterSeq"_s, u"typed"_s})
            t[name] = QJsonValue::Null;
    });
    // Default toJson() output is indented, so this also shows that reading does not depend on the
    // compact form that is written.
    put(stateFile(), QJsonDocument(root).toJson());
    EXPECT_EQ(ChatOutbox::read(key), bareState());
    EXPECT_TRUE(asideFiles().isEmpty());
}

struct UnreadableCase
{
    const char *name;
    QByteArray bytes;
};
class Unreadable : public Outbox, public testing::WithParamInterface<UnreadableCase>
{
};

TEST_P(Unreadable, ReadsAsEmptyAndKeepsTheBytes)
{
    put(stateFile(), GetParam().bytes);
    EXPECT_EQ(ChatOutbox::read(key), State {});
    const QStringList aside = asideFiles();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(contentOf(folder() + u'/' + aside[0]), GetParam().bytes);
    // Nothing was kept, so nothing stands in its place.
    EXPECT_FALSE(QFileInfo::exists(stateFile()));
    // Saving after an unreadable file must work and must leave the copy set aside untouched.
    ChatOutbox::write(key, bareState());
    EXPECT_EQ(ChatOutbox::read(key), bareState());
    EXPECT_EQ(contentOf(folder() + u'/' + aside[0]), GetParam().bytes);
}

// The rows cover bytes that are not JSON, an empty file, a file cut off after 40 bytes, and valid
// JSON whose root is not an object. The explicit length on the first row is needed because the
// data contains zero bytes.
INSTANTIATE_TEST_SUITE_P(Rows, Unreadable,
    testing::Values(UnreadableCase {"junk", QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 16)},
        UnreadableCase {"empty", QByteArray()}, UnreadableCase {"torn", bareState().toJson().left(40)},
        UnreadableCase {"list", "[]"}, UnreadableCase {"null", "null"}, UnreadableCase {"number", "42"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Outbox, SettingAsideNeverReplacesAnEarlierFile)
{
    // Earlier files under every name this second or the next can give.
    QStringList earlier;
    // The clock counts in seconds, and the name keeps whole seconds only: 1700000000.25 becomes
    // 1700000000250 ms and then "20231114T221320Z". Taking three seconds in a row keeps the names
    // occupied even if the clock ticks on during the test.
    const double now = Clock::shared().now();
    for (const double at : {now, now + 1, now + 2}) {
        const QString stamp
            = QDateTime::fromMSecsSinceEpoch(qint64(at * 1000), Qt::UTC).toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
        const QString name = u"state.json.unreadable-"_s + stamp;
        put(folder() + u'/' + name, "earlier " + name.toUtf8());
        earlier << name;
    }

    put(stateFile(), "first junk");
    // Only the side effect matters here: the read moves the junk away, which clears the name for
    // the second one.
    ChatOutbox::read(key);
    put(stateFile(), "second junk");
    ChatOutbox::read(key);

    for (const QString &name : earlier)
        EXPECT_EQ(contentOf(folder() + u'/' + name), "earlier " + name.toUtf8());
    QStringList added = asideFiles();
    for (const QString &name : earlier)
        added.removeAll(name);
    // Both reads may fall within one second and must still get separate names. Which name belongs
    // to which read is not fixed, so the contents are sorted before comparing.
    ASSERT_EQ(added.size(), 2);
    QList<QByteArray> contents {contentOf(folder() + u'/' + added[0]), contentOf(folder() + u'/' + added[1])};
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (QList<QByteArray> {"first junk", "second junk"}));
}

TEST_F(Outbox, AStateFileThatCannotBeOpenedIsMovedAsideWhole)
{
    // A directory in place of "state.json" cannot be opened as a file, whatever the user's
    // permissions. Its contents can't be copied as bytes either, so it has to be moved as a whole,
    // with the file inside it intact.
    ASSERT_TRUE(QDir().mkpath(stateFile()));
    put(stateFile() + u"/inside"_s, "kept");
    EXPECT_EQ(ChatOutbox::read(key), State {});
    const QStringList aside = QDir(folder()).entryList({u"state.json.unreadable-*"_s}, QDir::Dirs);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(contentOf(folder() + u'/' + aside[0] + u"/inside"_s), QByteArray("kept"));
    // And saving works again.
    ChatOutbox::write(key, bareState());
    EXPECT_EQ(ChatOutbox::read(key), bareState());
}

} // namespace

} // namespace chat_outbox_test_file
