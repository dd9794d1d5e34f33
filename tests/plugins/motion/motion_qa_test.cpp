#include "plugins/motion/motion_qa_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/on_off_switch.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "net/api.h"
#include "net/screen.h"
#include "plugins/motion/motion_qa_film_view.h"
#include "plugins/records/motion_qa_records.h"
#include "plugins/motion/motion_qa_text.h"
#include "plugins/records/plugin_records.h"
#include "standin/plugins/plugins_payload_routes.h"
#include "support/json_text.h"
#include "support/thread_clock.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace motion_qa_test {

namespace {

const QString payloadPath = u"webapi/plugins"_s;
const QString switchPath = u"webapi/plugins/motion-design-qa"_s;
// Ends in a slash so that an already encoded film id can be appended directly, as in
// runs/mq%20105.
const QString runPrefix = u"webapi/plugins/motion-design-qa/runs/"_s;
// U+2066 and U+2069 are the Unicode left-to-right isolate and its closing mark. They wrap numbers
// in the expected texts, so digits keep their order inside right-to-left Hebrew.
const QString lri = u"\u2066"_s;
const QString pdi = u"\u2069"_s;

// ---- decoding

enum class Reply { Run, List };

struct DecodeCase
{
    const char *name;
    Reply reply;
    QByteArray json;
    // True when the whole reply must be accepted, false when it must throw Decode::Error.
    bool decodes;
};

class Decoding : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(Decoding, IsStrictAndWhole)
{
    const DecodeCase &row = GetParam();
    // Wraps both payload types in one callable, so the throw checks below need not know which type
    // a row uses. The decoded value is dropped because acceptance is all that counts here.
    const auto decode = [&row] {
        if (row.reply == Reply::Run)
            (void)decodeReply<MotionQARunPayload>(row.json);
        else
            (void)decodeReply<MotionQAPayload>(row.json);
    };
    // EXPECT_THROW asks for Decode::Error itself; a different exception type fails the row just as
    // a quiet success does.
    if (row.decodes)
        EXPECT_NO_THROW(decode());
    else
        EXPECT_THROW(decode(), Decode::Error);
}

// Absent and null are fine where a field is optional, so {} and {"run":null} both decode. A null
// inside a list or as a check is refused, and so is a value of the wrong type, such as "true" for
// a flag or 2.5 for a count. Errors in another plugin's entry refuse the reply as well, while
// unknown keys and top-level parts such as procedures are skipped without a look at their content.
// The count in hugeStats is 2 to the power 62, so it needs a 64-bit integer.
INSTANTIATE_TEST_SUITE_P(Replies, Decoding,
    testing::Values(DecodeCase {"emptyRun", Reply::Run, "{}", true},
        DecodeCase {"nullRun", Reply::Run, R"({"run":null})", true},
        DecodeCase {"runWithoutId", Reply::Run, R"({"run":{}})", false},
        DecodeCase {"passedAsText", Reply::Run, R"({"run":{"id":"r1","passed":"true"}})", false},
        DecodeCase {"nullSheet", Reply::Run,
            R"({"run":{"id":"r1","checks":{"frame":{"sheets":["a.png",null]}}}})", false},
        DecodeCase {
            "nullDefect", Reply::Run, R"({"run":{"id":"r1","checks":{"frame":{"defects":[null]}}}})", false},
        DecodeCase {"nullCheck", Reply::Run, R"({"run":{"id":"r1","checks":{"frame":null}}})", false},
        DecodeCase {"unknownKeysIgnored", Reply::Run,
            R"({"run":{"id":"r1","extra":[1],"checks":{"x":{"odd":true,"defects":[{"t":1,"more":{}}]}}}})",
            true},
        DecodeCase {"filmCheckNull", Reply::List,
            R"({"plugins":[{"id":"motion-design-qa","films":[{"id":"f1","checks":{"frame":null}}]}]})",
            false},
        DecodeCase {
            "filmWithoutId", Reply::List, R"({"plugins":[{"id":"motion-design-qa","films":[{}]}]})", false},
        DecodeCase {"otherPluginWithoutId", Reply::List,
            R"({"plugins":[{"id":"motion-design-qa"},{"enabled":true}]})", false},
        DecodeCase {"otherPluginEnabledAsText", Reply::List,
            R"({"plugins":[{"id":"motion-design-qa"},{"id":"x","enabled":"yes"}]})", false},
        DecodeCase {"runsAsFraction", Reply::List, R"({"plugins":[{"id":"x","stats":{"runs":2.5}}]})", false},
        DecodeCase {
            "runsNull", Reply::List, R"({"plugins":[{"id":"x","stats":{"runs":null,"qa_rows":4}}]})", true},
        DecodeCase {"hugeStats", Reply::List,
            R"({"plugins":[{"id":"x","stats":{"runs":4611686018427387904}}]})", true},
        DecodeCase {"restIgnored", Reply::List, R"({"procedures":[{"bad":1}],"model_systems":7})", true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(MotionQARecords, KeepWhatTheyCarry)
{
    const auto run = decodeReply<MotionQARunPayload>(
        R"({"run":{"id":"r1","checks":{"continuity":{"defects":[{"t":3}]},"audio":{"passed":true}}}})");
    ASSERT_TRUE(run.run && run.run->checks);
    // An integer moment reads as seconds; a fifth key stays in the map.
    EXPECT_EQ(run.run->checks->value(u"continuity"_s).defects->first().t, 3.0);
    EXPECT_TRUE(run.run->checks->contains(u"audio"_s));
    EXPECT_FALSE(run.run->passed.has_value());

    // The first entry differs from the wanted id in case alone and must be passed over. Of the two
    // exact matches the earlier one has enabled false, so the value shows which entry was picked.
    const auto list = decodeReply<MotionQAPayload>(
        R"({"plugins":[{"id":"Motion-Design-QA"},{"id":"motion-design-qa","enabled":false},)"
        R"({"id":"motion-design-qa","enabled":true}]})");
    ASSERT_TRUE(list.motion());
    EXPECT_EQ(list.motion()->enabled, false); // the first exact match, never a later one
    EXPECT_FALSE(decodeReply<MotionQAPayload>("{}").motion());
}

// ---- defect identity

MotionQADefect baseDefect()
{
    // Every field is filled, the optional ones included, so that a row can either change a value
    // or reset it and still differ from this base.
    return {u"continuity"_s, u"s1"_s, 3.0, 3.5, u"vanish"_s, u"The cup vanishes"_s,
        MotionQADefect::Review {u"confirmed"_s, u"Seen twice"_s, u"judge"_s}};
}

struct DefectCase
{
    const char *name;
    std::function<void(MotionQADefect &)> change;
};

class DefectIdentity : public testing::TestWithParam<DefectCase>
{
};

// The untouched copy is compared first, so the later difference can come only from the row's one
// change. The hash is held to more than the usual contract, which lets unequal values collide:
// here each change must also alter qHash, so a field left out of the hash is noticed.
TEST_P(DefectIdentity, EveryFieldCounts)
{
    const MotionQADefect base = baseDefect();
    MotionQADefect other = base;
    EXPECT_EQ(base, other);
    EXPECT_EQ(qHash(base), qHash(other));
    GetParam().change(other);
    EXPECT_NE(base, other);
    EXPECT_NE(qHash(base), qHash(other));
}

// A new field in MotionQADefect or its Review needs a row here, or nothing in this suite notices
// its absence from operator== or qHash. Optional fields get a reset case too: note is tested once
// with another text and once absent.
INSTANTIATE_TEST_SUITE_P(Fields, DefectIdentity,
    testing::Values(DefectCase {"check", [](MotionQADefect &d) { d.check = u"frame"_s; }},
        DefectCase {"segment", [](MotionQADefect &d) { d.segment.reset(); }},
        DefectCase {"t", [](MotionQADefect &d) { d.t = 3.25; }},
        DefectCase {"tTo", [](MotionQADefect &d) { d.tTo.reset(); }},
        DefectCase {"kind", [](MotionQADefect &d) { d.kind = u"appear"_s; }},
        DefectCase {"what", [](MotionQADefect &d) { d.what = u"The cup appears"_s; }},
        DefectCase {"review", [](MotionQADefect &d) { d.review.reset(); }},
        DefectCase {"verdict", [](MotionQADefect &d) { d.review->verdict = u"false_alarm"_s; }},
        DefectCase {"note", [](MotionQADefect &d) { d.review->note = u"Seen once"_s; }},
        DefectCase {"noteAbsent", [](MotionQADefect &d) { d.review->note.reset(); }},
        DefectCase {"by", [](MotionQADefect &d) { d.review->by = u"owner"_s; }}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- texts

struct TextCase
{
    const char *name;
    L::Language language;
    // A function and not a ready string, because the table is built before the test body sets the
    // language. The text has to be made after that.
    std::function<QString()> text;
    QString expected;
};

class Texts : public testing::TestWithParam<TextCase>
{
protected:
    // The language outlives the test that set it. Without this reset a Hebrew or Russian row would
    // change the labels that later tests expect in English.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(Texts, InTheInterfaceLanguage)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(GetParam().text(), GetParam().expected);
}

// Hides the C library's time() for plain calls in this namespace. An argument of 0 becomes an
// optional holding 0.0, which prints as 0.00, whereas std::nullopt gives an empty string.
QString time(std::optional<double> seconds)
{
    return MotionQAText::time(seconds);
}

// Joins title and symbol with a bar so that one string comparison covers both, for example
// "Smoothness|waveform.path".
QString title(const QString &key)
{
    return MotionQAText::check(key).title + u'|' + MotionQAText::check(key).symbol;
}

using L::Language;

// A key without a phrase comes back as its own title with the checkmark.circle symbol. In the
// capitalised row the title equals the known English one, so the symbol alone shows that keys are
// matched by exact case. A defect line keeps its " · " separator when either side is absent. The
// huge text has 1048576 characters, and its last three must be "xx…", which proves a cut with an
// ellipsis. The Hebrew counters start with U+200F, the right-to-left mark, as the line begins with
// a digit.
INSTANTIATE_TEST_SUITE_P(Phrases, Texts,
    testing::Values(TextCase {"timeAbsent", Language::En, [] { return time(std::nullopt); }, QString()},
        TextCase {"timeZero", Language::En, [] { return time(0); }, lri + u"0.00"_s + pdi + u" s"_s},
        TextCase {"timeThree", Language::En, [] { return time(3); }, lri + u"3.00"_s + pdi + u" s"_s},
        TextCase {"timeHalf", Language::En, [] { return time(12.5); }, lri + u"12.50"_s + pdi + u" s"_s},
        TextCase {"timeRu", Language::Ru, [] { return time(3); }, lri + u"3.00"_s + pdi + u" с"_s},
        TextCase {"timeRuHalf", Language::Ru, [] { return time(12.5); }, lri + u"12.50"_s + pdi + u" с"_s},
        TextCase {"timeHe", Language::He, [] { return time(3); }, lri + u"3.00"_s + pdi + u" שנ׳"_s},
        TextCase {"timeHeAbsent", Language::He, [] { return time(std::nullopt); }, QString()},
        TextCase {"timeHeZero", Language::He, [] { return time(0); }, lri + u"0.00"_s + pdi + u" שנ׳"_s},
        TextCase {"continuityEn", Language::En, [] { return title(u"continuity"_s); },
            u"Continuity|hand.raised.fill"_s},
        TextCase {"stillRu", Language::Ru, [] { return title(u"still"_s); },
            u"Без статики|photo.badge.exclamationmark"_s},
        TextCase {
            "frameHe", Language::He, [] { return title(u"frame"_s); }, u"מסגרת נקייה|rectangle.dashed"_s},
        TextCase {"smoothEn", Language::En, [] { return title(u"smooth"_s); }, u"Smoothness|waveform.path"_s},
        TextCase {"smoothRu", Language::Ru, [] { return title(u"smooth"_s); }, u"Плавность|waveform.path"_s},
        TextCase {"continuityHe", Language::He, [] { return title(u"continuity"_s); },
            u"רצף והיגיון|hand.raised.fill"_s},
        TextCase {"unknownHe", Language::He, [] { return title(u"audio"_s); }, u"audio|checkmark.circle"_s},
        TextCase {"capitalised", Language::En, [] { return title(u"Continuity"_s); },
            u"Continuity|checkmark.circle"_s},
        TextCase {"defectWithoutTime", Language::En,
            [] { return MotionQAText::defectLine(std::nullopt, u"Gone"_s); }, u" · Gone"_s},
        TextCase {"defectWithoutWhat", Language::En, [] { return MotionQAText::defectLine(3, std::nullopt); },
            lri + u"3.00"_s + pdi + u" s · "_s},
        TextCase {"defectHugeIsCut", Language::En,
            [] { return MotionQAText::defectLine(std::nullopt, QString(1 << 20, u'x')).right(3); }, u"xx…"_s},
        TextCase {"countersHe", Language::He, [] { return MotionQAText::counters(3, 2, 1); },
            u"\u200F3 סרטים נבדקו · 2 עברו · 1 נעצרו"_s},
        TextCase {"countersRu", Language::Ru, [] { return MotionQAText::counters(3, 2, 1); },
            u"Проверено фильмов: 3 · прошли: 2 · остановлены: 1"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the pages against the stand-in

class MotionPages : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        standin::pluginsPayloadRoutes(standin(), Standin::Demo());
    }
    void TearDown() override
    {
        // The widgets go before the base class takes down what they talk to.
        window.reset();
        // Objects released with deleteLater wait for an event loop, and none runs at this point.
        // Sending the DeferredDelete events by hand destroys them now instead of during a later
        // test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SignedInTest::TearDown();
    }
    // Replaces any earlier window, so pointers taken from a previous page must not be used
    // afterwards. Pass wait as false when the reply is expected to fail or not to matter: the wait
    // needs a feed value, which a refused reply does not supply.
    MotionQAView &showList(bool wait = true)
    {
        window = std::make_unique<PageStack>(new QWidget, u"Plugins"_s, u"plugins"_s);
        list = new MotionQAView;
        window->resize(560, 1600);
        window->show();
        window->push(list, u"Motion"_s, u"motionqa"_s, PageStack::Bar::BackOnly);
        if (wait) {
            // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in
            // a function that returns a reference. The feed's failure text is printed to explain a
            // timeout.
            EXPECT_TRUE(waitUntil([this] { return list->feed().value() && !list->feed().loading(); }))
                << list->feed().failure().toStdString();
        }
        QCoreApplication::processEvents();
        return *list;
    }
    // Works as showList does, for one film. It can be called repeatedly in a test; each call
    // points film at a fresh page in a fresh window.
    MotionQAFilmView &showFilm(const QString &id, bool wait = true)
    {
        window = std::make_unique<PageStack>(new QWidget, u"Plugins"_s, u"plugins"_s);
        film = new MotionQAFilmView(id);
        window->resize(560, 1600);
        window->show();
        window->push(film, u"Motion Design"_s, u"motionqa.film"_s, PageStack::Bar::BackOnly);
        if (wait) {
            EXPECT_TRUE(waitUntil([this] { return film->feed().value() && !film->feed().loading(); }))
                << film->feed().failure().toStdString();
        }
        QCoreApplication::processEvents();
        return *film;
    }
    // Pins the film page of `id` to `run`, its id added.
    MotionQAFilmView &openRun(QJsonObject run, const QString &id = u"t1"_s)
    {
        // run is a copy, so the caller's object stays as it was. An id already present is
        // overwritten, which keeps the body in step with the path it is served under.
        run.insert(u"id"_s, id);
        // Must come before showFilm, whose page makes the request. The id is joined without
        // encoding, which suits plain ids such as t1 and r7.
        standin().setPage(runPrefix + id, QJsonDocument(QJsonObject {{u"run"_s, run}}).toJson());
        return showFilm(id);
    }
    // Call before showList, so that the page's first load already gets this body.
    void answerList(const QByteArray &body)
    {
        standin().answer(payloadPath, 200, body, "application/json", -1);
    }
    // Counts GET requests for the plugin list. Tests take the number before an action and compare
    // afterwards, which tells one reload from none or two.
    int loads() const
    {
        int n = 0;
        for (const Standin::Seen &seen : hub().seen(payloadPath))
            n += seen.method == "GET";
        return n;
    }
    QList<QJsonObject> posted() const { return postedBodies(hub(), switchPath); }
    Standin &hub() const { return const_cast<MotionPages *>(this)->SignedInTest::standin(); }
    // Gives the check keys of the visible cards. A card's title and verdict widgets share its name
    // prefix, so they are filtered out by suffix; the prefix "motionqa.check." is 15 characters
    // long, and "motionqa.check.frame" yields "frame". The order is that of the widget tree as
    // findChildren walks it, not of positions on the screen.
    QStringList cardKeys() const
    {
        QStringList keys;
        for (QWidget *card : film->findChildren<QWidget *>())
            if (card->objectName().startsWith(u"motionqa.check."_s) && card->isVisibleTo(film)
                && !card->objectName().endsWith(u"title"_s) && !card->objectName().endsWith(u"verdict"_s))
                keys.append(card->objectName().mid(15));
        return keys;
    }
    QStringList texts(const QString &name) const
    {
        // Labels that exist but are hidden are left out, so an expected list states what a user
        // would see on the page.
        QStringList out;
        for (QLabel *label : film->findChildren<QLabel *>(name))
            if (label->isVisibleTo(film))
                out.append(label->text());
        return out;
    }

    std::unique_ptr<PageStack> window;
    // The fixture does not delete through these two pointers. They are null until showList or
    // showFilm has run.
    MotionQAView *list = nullptr;
    MotionQAFilmView *film = nullptr;
};

TEST_F(MotionPages, TheDemoReplyReadsBothWays)
{
    showList();
    // The body is fetched once and given to both decoders, so the plugin overview and the motion
    // page are shown to accept the very same bytes.
    const QByteArray body = run(API::fetch(u"webapi/plugins"_s));
    EXPECT_NO_THROW((void)decodeReply<PluginsPayload>(body));
    const auto payload = decodeReply<MotionQAPayload>(body);
    // motion() makes its card anew on every call: the list is kept in a card that outlives the loop.
    const std::optional<MotionQACard> motion = payload.motion();
    ASSERT_TRUE(motion && motion->films);
    ASSERT_EQ(motion->films->size(), 6);
    // Every film's own page answers with a run of that id, a space in the id included.
    for (const MotionQAFilm &one : *motion->films) {
        showFilm(one.id);
        ASSERT_TRUE(film->feed().value() && film->feed().value()->run) << one.id.toStdString();
        EXPECT_EQ(film->feed().value()->run->id, one.id);
    }
    // The id "mq 105" has to travel with its space encoded, and opening its page once has to cause
    // one request.
    EXPECT_EQ(hub().count(runPrefix + u"mq%20105"_s), 1);
}

TEST_F(MotionPages, ListShowsEveryFilmInOrderWithItsRow)
{
    // The three entries probe different rules. The first has no title, a null verdict, an unknown
    // check and two defects; the second has a defect without a moment; the third repeats the first
    // id and must still be kept, which gives three films.
    answerList(R"({"plugins":[{"id":"motion-design-qa","films":[
        {"id":"f1","passed":null,"checks":{"smooth":true,"continuity":false,"audio":true},
         "defects":[{"t":3,"what":"The cup vanishes"},{"t":9,"what":"Second"}]},
        {"id":"f2","title":"Titled","passed":true,"defects":[{"what":"No moment"}]},
        {"id":"f1","title":"Same id again"}]}]})");
    showList();
    EXPECT_EQ(list->films()->films().size(), 3);
    QWidget *row = list->films()->button(u"f1"_s);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->objectName(), u"motionqa.film.f1"_s);
    QStringList pills;
    for (Pill *pill : row->findChildren<Pill *>())
        pills.append(pill->text());
    // Continuity comes before Smoothness although smooth is written first in the reply, and the
    // audio check gets no pill.
    EXPECT_EQ(pills, (QStringList {u"Continuity"_s, u"Smoothness"_s}));
    auto *defect = row->findChild<ClampedText *>(u"motionqa.film.defect"_s);
    ASSERT_NE(defect, nullptr);
    // Of the two defects the row shows the one listed first; "Second" does not appear in the line.
    EXPECT_EQ(defect->text(), lri + u"3.00"_s + pdi + u" s · The cup vanishes"_s);
    auto *second = list->films()->button(u"f2"_s)->findChild<ClampedText *>(u"motionqa.film.defect"_s);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text(), u" · No moment"_s);
    // A row opens its film page with the film's id.
    qobject_cast<QAbstractButton *>(row)->click();
    ASSERT_EQ(window->depth(), 2);
    auto *opened = qobject_cast<MotionQAFilmView *>(window->current());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->id(), u"f1"_s);
}

struct EmptyCase
{
    const char *name;
    QByteArray reply;
    // True when the reply has a motion-design-qa entry, in which case the heading and the
    // placeholder are both visible. Without that entry both are hidden.
    bool body;
};

// WithParamInterface adds the parameter without a second testing::Test base, since MotionPages
// already brings one. The other parameterised page suites are built the same way.
class ListEmpty : public MotionPages, public testing::WithParamInterface<EmptyCase>
{
};

TEST_P(ListEmpty, ShowsThePlaceholderOrNothing)
{
    answerList(GetParam().reply);
    showList();
    auto *empty = list->findChild<Placeholder *>(u"motionqa.films.empty"_s);
    auto *heading = list->findChild<QWidget *>(u"motionqa.films"_s);
    ASSERT_TRUE(empty && heading);
    EXPECT_EQ(heading->isVisibleTo(list), GetParam().body);
    EXPECT_EQ(empty->isVisibleTo(list), GetParam().body);
    // Checked in hidden cases too, so the placeholder has its text whether or not it is on show.
    EXPECT_EQ(empty->titleLabel()->text(), u"No film checked yet"_s);
    EXPECT_TRUE(list->screen()->failure().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Replies, ListEmpty,
    testing::Values(EmptyCase {"noFilms", R"({"plugins":[{"id":"motion-design-qa"}]})", true},
        EmptyCase {"emptyFilms", R"({"plugins":[{"id":"motion-design-qa","films":[]}]})", true},
        EmptyCase {"noPlugin", R"({"plugins":[{"id":"request-reliability"}]})", false},
        EmptyCase {"noPlugins", R"({})", false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(MotionPages, OneBadEntryOfAnotherPluginFailsThePage)
{
    answerList(R"({"plugins":[{"id":"motion-design-qa","films":[{"id":"f1"}]},{"id":"x","enabled":"on"}]})");
    // No wait for a value here, because a refused reply leaves none; the next line waits for the
    // end of loading instead.
    showList(false);
    ASSERT_TRUE(waitUntil([&] { return !list->feed().loading(); }));
    EXPECT_TRUE(list->screen()->failure().startsWith(u"The server answered in an unexpected shape: "_s))
        << list->screen()->failure().toStdString();
    // Film f1 is valid by itself but is not shown: the reply is taken whole or not at all.
    EXPECT_TRUE(list->films()->films().isEmpty());
}

// ---- the switch

struct StateCase
{
    const char *name;
    QByteArray plugin;
    // A missing or null enabled counts as on; an explicit false is what turns the state off.
    bool on;
};

class SwitchState : public MotionPages, public testing::WithParamInterface<StateCase>
{
};

TEST_P(SwitchState, CardAndPageReadTheRecord)
{
    answerList(R"({"plugins":[)" + GetParam().plugin + "]}");
    showList();
    EXPECT_EQ(list->onOff()->isOn(), GetParam().on);
    EXPECT_EQ(list->onOff()->objectName(), u"plugin.motion-design-qa.switch"_s);
    const auto hubs = decodeReply<PluginsPayload>(R"({"plugins":[)" + GetParam().plugin + "]}");
    MotionQARow card(*hubs.motionQA());
    auto *pill = card.findChild<Pill *>(u"motionqa.card.state"_s);
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->text(), GetParam().on ? u"On"_s : u"Off"_s);
    // None of the records has stats, and the counters must then read zero instead of staying
    // blank.
    EXPECT_EQ(card.findChild<QLabel *>(u"motionqa.card.counters"_s)->text(),
        u"0 films checked · 0 passed · 0 stopped"_s);
}

INSTANTIATE_TEST_SUITE_P(Records, SwitchState,
    testing::Values(StateCase {"missing", R"({"id":"motion-design-qa"})", true},
        StateCase {"null", R"({"id":"motion-design-qa","enabled":null})", true},
        StateCase {"on", R"({"id":"motion-design-qa","enabled":true})", true},
        StateCase {"off", R"({"id":"motion-design-qa","enabled":false})", false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(MotionPages, AFlipPostsOnceThenShowsTheReloadedState)
{
    showList();
    ASSERT_TRUE(list->onOff()->isOn());
    const int before = loads();
    // Holds back the answer to the post, so the flip is still running while the following lines
    // look at the busy state and try a second flip.
    hub().delay(switchPath, 300, 1);
    list->onOff()->click(); // asks for off
    EXPECT_TRUE(list->act().isBusy(u"motion"_s));
    EXPECT_TRUE(list->onOff()->isBusy());
    list->flip(false); // a second quick flip is dropped while the first runs
    EXPECT_TRUE(list->onOff()->isOn()); // no copy: the old state until the reload
    // The busy mark has to cover the reload as well as the post, since the new load count and the
    // new state are checked straight after this wait.
    ASSERT_TRUE(waitUntil([&] { return !list->act().isBusy(u"motion"_s); }));
    // One body in the list proves that the second flip was dropped and not queued.
    EXPECT_EQ(posted(), (QList<QJsonObject> {QJsonObject {{u"enabled"_s, false}}}));
    EXPECT_EQ(loads(), before + 1);
    EXPECT_FALSE(list->onOff()->isOn());
    EXPECT_FALSE(list->onOff()->isBusy());
    EXPECT_FALSE(standin::pluginEnabled(hub(), u"motion-design-qa"_s));
}

TEST_F(MotionPages, AFailedPostReloadsNothingAndItsNoteStaysUntilTheNextFlip)
{
    showList();
    const int before = loads();
    standin::setMotionQARefused(hub(), true);
    list->flip(false);
    ASSERT_TRUE(waitUntil([&] { return !list->act().isBusy(u"motion"_s); }));
    const QString refused = u"Motion-design QA is judging a film; try again shortly."_s;
    EXPECT_EQ(list->screen()->note(), refused);
    // A refused flip changed nothing on the server, so no reload follows and the switch keeps its
    // state.
    EXPECT_EQ(loads(), before);
    EXPECT_TRUE(list->onOff()->isOn());
    // A reload does not clear it; the next flip does as it starts.
    run(list->reload());
    EXPECT_EQ(list->screen()->note(), refused);
    standin::setMotionQARefused(hub(), false);
    // With the answer held back, an empty note on the line after the flip can only come from the
    // start of the flip, not from its success.
    hub().delay(switchPath, 200, 1);
    list->flip(false);
    EXPECT_TRUE(list->screen()->note().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !list->act().isBusy(u"motion"_s); }));
    EXPECT_FALSE(list->onOff()->isOn());
    EXPECT_TRUE(list->screen()->note().isEmpty());
}

// ---- the film page

struct FilmCase
{
    const char *name;
    QByteArray run;
    QStringList cards;
    QStringList verdicts; // the run's pill, then each card's
    QStringList lines;
    QStringList reviews;
};

class FilmPage : public MotionPages, public testing::WithParamInterface<FilmCase>
{
};

TEST_P(FilmPage, ShowsItsChecksInTheFixedOrder)
{
    const FilmCase &row = GetParam();
    // The rows leave out the run's id; openRun adds it, and without one the reply would not
    // decode.
    openRun(QJsonDocument::fromJson(row.run).object());
    EXPECT_TRUE(film->screen()->failure().isEmpty());
    EXPECT_EQ(cardKeys(), row.cards);
    QStringList verdicts;
    for (Pill *pill : film->findChildren<Pill *>())
        if (pill->isVisibleTo(film))
            verdicts.append(pill->text());
    EXPECT_EQ(verdicts, row.verdicts);
    EXPECT_EQ(texts(u"motionqa.defect.line"_s), row.lines);
    EXPECT_EQ(texts(u"motionqa.defect.review"_s), row.reviews);
}

// The English text for a moment of 3 seconds, written out with its isolate marks instead of being
// built by the code under test.
const QString three = u"\u20663.00\u2069 s"_s;

// An absent passed reads as not passed: the run shows Stopped and the check Problem found. The
// audio, a and b checks get neither a card nor a pill. In the reviews row a review without a
// verdict reads as confirmed, one without a note ends after the verdict, and a defect without a
// review adds no review line, so four defects give two reviews. Two equal defects stay two lines.
INSTANTIATE_TEST_SUITE_P(Runs, FilmPage,
    testing::Values(FilmCase {"continuityFirst",
                        R"({"passed":true,"checks":{"frame":{"passed":true},"continuity":{"passed":true}}})",
                        {u"continuity"_s, u"frame"_s}, {u"Passed"_s, u"Clean"_s, u"Clean"_s}, {}, {}},
        FilmCase {"verdictAbsent", R"({"checks":{"still":{}}})", {u"still"_s},
            {u"Stopped"_s, u"Problem found"_s}, {}, {}},
        FilmCase {"fifthKeyHidden",
            R"({"passed":false,"checks":{"audio":{"passed":true},"smooth":{"passed":true}}})", {u"smooth"_s},
            {u"Stopped"_s, u"Clean"_s}, {}, {}},
        FilmCase {"reviews", R"({"checks":{"continuity":{"passed":false,"defects":[
                {"t":3,"what":"Gone","review":{"note":"Seen."}},
                {"t":3,"what":"Dismissed","review":{"verdict":"false_alarm"}},
                {"what":"No moment"},
                {"t":3}]}}})",
            {u"continuity"_s}, {u"Stopped"_s, u"Problem found"_s},
            {three + u" · Gone"_s, three + u" · Dismissed"_s, u" · No moment"_s, three + u" · "_s},
            {u"Checked frame by frame: confirmed. \u2066Seen.\u2069"_s,
                u"Checked frame by frame: false alarm. "_s}},
        FilmCase {"equalDefectsBoth",
            R"({"checks":{"smooth":{"defects":[{"t":3,"what":"Repeat"},{"t":3,"what":"Repeat"}]}}})",
            {u"smooth"_s}, {u"Stopped"_s, u"Problem found"_s},
            {three + u" · Repeat"_s, three + u" · Repeat"_s}, {}},
        FilmCase {"unknownKeysOnly", R"({"checks":{"a":{},"b":{}}})", {}, {u"Stopped"_s}, {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(MotionPages, AFalseAlarmIsStruckThroughInTheFaintColour)
{
    openRun(QJsonDocument::fromJson(R"({"checks":{"continuity":{"defects":[
        {"t":1,"what":"Kept","review":{}},{"t":2,"what":"Dismissed","review":{"verdict":"false_alarm"}}]}}})")
                .object());
    const QList<QLabel *> lines = film->findChildren<QLabel *>(u"motionqa.defect.line"_s);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_FALSE(lines.at(0)->font().strikeOut());
    EXPECT_TRUE(lines.at(1)->font().strikeOut());
    // The colours are compared with each other and not with a fixed value, so the test holds under
    // any palette that keeps them apart.
    EXPECT_NE(lines.at(0)->palette().color(QPalette::WindowText),
        lines.at(1)->palette().color(QPalette::WindowText));
}

TEST_F(MotionPages, ASheetThumbnailOpensItsSheet)
{
    openRun(
        QJsonDocument::fromJson(R"({"checks":{"frame":{"sheets":["sheet-1.png"]},"still":{"sheets":[]}}})")
            .object(),
        u"r7"_s);
    // An empty sheets list must produce no strip at all, not an empty one.
    EXPECT_EQ(film->findChild<QWidget *>(u"motionqa.sheets.still"_s), nullptr);
    auto *thumb = film->findChild<QAbstractButton *>(u"motionqa.sheet.sheet-1.png"_s);
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->size(), QSize(120, 110));
    // The click returns while the sheet is still open, so the sheet must not run a nested event
    // loop of its own; the checks below would otherwise not be reached.
    thumb->click();
    ASSERT_NE(film->sheet(), nullptr);
    // The reference carries the plugin's id beside the run and file name, and the loader's path
    // contains all three.
    EXPECT_EQ(film->shown(), (ReliabilityShotRef {u"r7"_s, u"sheet-1.png"_s, u"motion-design-qa"_s}));
    EXPECT_EQ(
        film->sheet()->loader()->path(), u"webapi/plugins/motion-design-qa/runs/r7/shots/sheet-1.png"_s);
    film->sheet()->reject();
    // Closing the sheet has to clear the reference too, so that the page no longer counts a sheet
    // as shown.
    EXPECT_FALSE(film->shown().has_value());
}

TEST_F(MotionPages, AReplyWithoutRunShowsAnEmptyPage)
{
    // An empty object is a valid reply with no run in it. The feed then has a value and no
    // failure, and the page leaves out the run header.
    standin().setPage(runPrefix + u"t0"_s, "{}");
    showFilm(u"t0"_s);
    EXPECT_TRUE(film->screen()->failure().isEmpty());
    EXPECT_EQ(film->findChild<QWidget *>(u"motionqa.run.header"_s), nullptr);
}

// The film id goes out as one segment: "/", "?" and ".." can never point the request, which
// carries the session cookie, at another path.
struct IdCase
{
    const char *name;
    QString id;
    // Absent when the id must be refused without a request.
    std::optional<QString> path;
};

class FilmIds : public MotionPages, public testing::WithParamInterface<IdCase>
{
};

TEST_P(FilmIds, StayOneSegment)
{
    const IdCase &row = GetParam();
    EXPECT_EQ(MotionQAFilmView::pathOf(row.id), row.path);
    showFilm(row.id, false);
    if (row.path) {
        ASSERT_TRUE(waitUntil([&] { return hub().count(*row.path) == 1; }));
    } else {
        QCoreApplication::processEvents();
        EXPECT_FALSE(film->feed().loading() && film->screen()->loading());
    }
    // These are addresses a path walked upwards could reach: runs/.. resolves to the plugin's own
    // address, the one the switch posts to.
    EXPECT_EQ(hub().count(u"webapi/plugins"_s), 0);
    EXPECT_EQ(hub().count(u"webapi/plugins/motion-design-qa"_s), 0);
}

// A slash or question mark can be percent-encoded, which keeps "../../x" in one segment as
// "..%2F..%2Fx". A lone "." or ".." cannot be defused that way, as dots are not changed by
// encoding, and an empty id would leave the bare runs address. These three have no path.
INSTANTIATE_TEST_SUITE_P(Ids, FilmIds,
    testing::Values(IdCase {"space", u"mq 105"_s, runPrefix + u"mq%20105"_s},
        IdCase {"slash", u"../../x"_s, runPrefix + u"..%2F..%2Fx"_s},
        IdCase {"query", u"a?b"_s, runPrefix + u"a%3Fb"_s}, IdCase {"dotdot", u".."_s, std::nullopt},
        IdCase {"dot", u"."_s, std::nullopt}, IdCase {"empty", QString(), std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- bad input

TEST_F(MotionPages, LargeRepliesOpenWithoutFreezing)
{
    QJsonArray films;
    for (int i = 0; i < 2000; ++i)
        films.append(
            QJsonObject {{u"id"_s, u"f%1"_s.arg(i)}, {u"checks"_s, QJsonObject {{u"frame"_s, true}}}});
    QJsonObject unknown;
    for (int i = 0; i < 500; ++i)
        unknown.insert(u"key%1"_s.arg(i), QJsonObject {{u"passed"_s, true}});
    // The first film gets a defect text of 1048576 characters, so a row near the top has to cope
    // with it during the first layout.
    films.replace(0,
        QJsonObject {{u"id"_s, u"f0"_s},
            {u"defects"_s, QJsonArray {QJsonObject {{u"what"_s, QString(1 << 20, u'x')}}}}});
    const QJsonObject reply {{u"plugins"_s,
        QJsonArray {QJsonObject {{u"id"_s, u"motion-design-qa"_s}, {u"films"_s, films},
            {u"stats"_s, QJsonObject {{u"runs"_s, qint64(1) << 62}}}}}}};
    answerList(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    // Started after the input is built, so making the 2000 films does not count towards the limit.
    ThreadClock clock; // the window's thread's own time: a crowded machine adds nothing to it
    showList();
    EXPECT_EQ(list->films()->films().size(), 2000);
    // Only the rows near the visible part exist.
    EXPECT_LT(list->films()->findChildren<QAbstractButton *>().size(), 100);
    EXPECT_LT(clock.elapsed(), 2500);

    // One known check is hidden among 500 unknown ones, again with a text of 1048576 characters,
    // and its sheet names include one that does not end like a picture.
    unknown.insert(u"continuity"_s,
        QJsonObject {
            {u"defects"_s, QJsonArray {QJsonObject {{u"t"_s, 1}, {u"what"_s, QString(1 << 20, u'y')}}}},
            {u"sheets"_s, QJsonArray {u"notes.json.txt"_s, u"sheet-missing.png"_s}}});
    // The second limit covers openRun as a whole, including writing the large run out as JSON.
    clock.restart();
    openRun({{u"checks"_s, unknown}});
    EXPECT_EQ(cardKeys(), QStringList {u"continuity"_s});
    EXPECT_LT(clock.elapsed(), 2500);
}

// ---- screenshots

class MotionShots : public MotionPages, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(MotionShots, CardPageFilmAndSheet)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"motionqa"_s);
    {
        // The block ends the card's window before the pages are shown. The layout hands the row to
        // frame as its child, so both go when frame leaves scope.
        const auto hubs = decodeReply<PluginsPayload>(
            R"({"plugins":[{"id":"motion-design-qa","stats":{"runs":19,"passed":15,"failing":2}}]})");
        QWidget frame;
        auto *layout = new QVBoxLayout(&frame);
        layout->addWidget(new MotionQARow(*hubs.motionQA()));
        frame.resize(560, 200);
        frame.show();
        shots.save(frame, u"card"_s);
    }
    showList();
    window->resize(560, 1500);
    shots.save(*window, u"page"_s);
    showFilm(u"mq-102"_s);
    window->resize(560, 1100);
    // Waits for each thumbnail's loader, because a picture taken earlier would show sheets that
    // are still loading.
    ASSERT_TRUE(waitUntil([&] {
        for (ShotLoader *loader : film->findChildren<ShotLoader *>())
            if (loader->waiting())
                return false;
        return true;
    }));
    shots.save(*window, u"film"_s);
    film->findChild<QAbstractButton *>(u"motionqa.sheet.sheet-1.png"_s)->click();
    ASSERT_NE(film->sheet(), nullptr);
    film->sheet()->resize(560, 700);
    // The opened sheet has a loader of its own, so the wait for the thumbnails does not cover it.
    ASSERT_TRUE(waitUntil([&] { return !film->sheet()->loader()->waiting(); }));
    shots.save(*film->sheet(), u"sheet"_s);
    film->sheet()->reject();
}

INSTANTIATE_TEST_SUITE_P(Looks, MotionShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace motion_qa_test
