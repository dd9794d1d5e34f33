#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <memory>
#include <vector>

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/lang.h"
#include "chat/store/chat_store.h"
#include "kit/clamped_text.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "platform/audio_session.h"
#include "platform/clip_player.h"
#include "work/gallery/gallery_browser.h"
#include "work/gallery/gallery_grid.h"
#include "work/gallery/gallery_viewer.h"
#include "work/gallery/gallery_model.h"
#include "work/gallery/gallery_shelf_view.h"
#include "work/gallery/gallery_voice.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "work/gallery_items.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace gallery_voice_test_file {

namespace {

// Items the stand-in answers with its own half-second recording.
constexpr qint64 levi = 1206;
constexpr qint64 tom = 1210;
// Items of ours, answered with recordings of the length a test needs.
constexpr qint64 longOne = 9101;
constexpr qint64 silent = 9102;

// A WAV header that says `seconds` of 8 kHz mono 16-bit sound (the samples are silence).
QByteArray wav(double seconds)
{
    const auto dataBytes = quint32(seconds * 8000) * 2;
    QByteArray out("RIFF");
    const auto little = [&out](quint32 value, int bytes) {
        for (int k = 0; k < bytes; ++k)
            out.append(char((value >> (8 * k)) & 0xFF));
    };
    little(36 + dataBytes, 4);
    out.append("WAVEfmt ");
    little(16, 4);
    little(1, 2);
    little(1, 2);
    little(8000, 4);
    little(16000, 4);
    little(2, 2);
    little(16, 2);
    out.append("data");
    little(dataBytes, 4);
    out.append(QByteArray(qsizetype(dataBytes), '\0'));
    return out;
}

QString media(qint64 id)
{
    return u"webapi/projects/12/media/"_s + QString::number(id);
}

// The demo user, the fake player, a fast app clock, and a gallery of voice
// items on the shelf "repair".
class GalleryVoiceTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // The ticks are told apart from every other wait asked of the clock. The main chat, once
        // an earlier test of the process opened it, refreshes for as long as the process lives,
        // so it goes first.
        ChatStore::resetForTesting();
        ClipPlayer::setFakeForTesting(&fake);
        // One app second is 10 ms: the ticks come quickly, and a download still has 600 ms before
        // its stall limit, which runs on the app clock too.
        Clock::shared().setScale(0.01);
        ProjectGallery gallery;
        gallery.items = {galleryItem(levi, u"repair"_s, u"voice"_s, u"approved"_s, u"Levi's voicemail"_s, 48),
            galleryItem(tom, u"repair"_s, u"voice"_s, u"new"_s, u"תום על הארובה"_s, 95),
            galleryItem(longOne, u"repair"_s, u"voice"_s, {}, u"Gutter walk-through"_s, 2),
            galleryItem(silent, u"repair"_s, u"voice"_s, u"rejected"_s, u"Crew briefing"_s, 0)};
        model.setGallery(gallery);
        standin().answer(media(longOne), 200, wav(2), "audio/wav");
        standin().answer(media(silent), 200, wav(0.5), "audio/wav");
        voice = std::make_unique<GalleryVoice>();
        QObject::connect(voice.get(), &GalleryVoice::changed, [this] { ++changes; });
    }
    void TearDown() override
    {
        widgets.clear();
        voice.reset();
        ClipPlayer::setFakeForTesting(nullptr);
        Clock::shared().setScale(1);
        m_clockWatch.reset();
        AudioSession::shared().resetForTesting();
        SignedInTest::TearDown();
    }

public:
    // For the table's steps.
    using SignedInTest::session;
    using SignedInTest::standin;

    // Waits until the recording of the last press plays.
    bool sounding()
    {
        return waitUntil([this] { return voice->player().playing(); });
    }
    // Waits until the ticker has looked at the player `n` more times.
    bool ticked(int n)
    {
        const int from = ticks;
        return waitUntil([&] { return ticks >= from + n; });
    }
    void countTicks()
    {
        m_clockWatch.emplace([this](double seconds) {
            if (seconds == GalleryVoice::tickSeconds)
                ++ticks;
            else
                others << seconds;
        });
    }

    ClipPlayer::Fake fake;
    GalleryModel model {12};
    std::unique_ptr<GalleryVoice> voice;
    std::vector<std::unique_ptr<QWidget>> widgets;
    int changes = 0;
    int ticks = 0;
    QList<double> others;
    std::optional<ClockWatch> m_clockWatch;
};

// --- presses ---

struct PressCase
{
    const char *name;
    // What the test does, after the fixture is ready.
    std::function<void(GalleryVoiceTest &)> act;
    std::optional<qint64> playing;
    double progress;
    bool sounding;
    double position;
    int loads;
};

using rows::PrintTo; // a failing row prints as its name

class VoicePresses : public GalleryVoiceTest, public testing::WithParamInterface<PressCase>
{
};

TEST_P(VoicePresses, LeaveTheStateOfTheLastOne)
{
    const RepliesReceived replies;
    GetParam().act(*this);
    // Whatever is still fetching or loading ends before the state is read: every recording asked
    // for has been handed on, and two ticks of the app's clock, begun after, let a load settle and
    // the ticker look.
    ASSERT_TRUE(waitUntil([&] {
        for (const qint64 id : {levi, longOne})
            if (replies.count(media(id)) < standin().count(media(id)))
                return false;
        return true;
    }));
    run(Clock::shared().sleep(2 * GalleryVoice::tickSeconds));
    EXPECT_EQ(voice->playing(), GetParam().playing);
    EXPECT_DOUBLE_EQ(voice->progress(), GetParam().progress);
    EXPECT_EQ(voice->player().playing(), GetParam().sounding);
    EXPECT_DOUBLE_EQ(voice->player().position(), GetParam().position);
    EXPECT_EQ(fake.loads, GetParam().loads);
    EXPECT_LE(voice->progress(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Rows, VoicePresses,
    testing::Values(PressCase {"aThenB",
                        [](GalleryVoiceTest &t) {
                            t.countTicks();
                            t.voice->toggle(longOne, &t.model);
                            ASSERT_TRUE(t.sounding());
                            t.fake.advance(1);
                            ASSERT_TRUE(waitUntil([&] { return t.voice->progress() == 0.5; }));
                            t.voice->toggle(levi, &t.model);
                            // At once: A is idle, B plays from nothing heard.
                            EXPECT_EQ(t.voice->playing(), levi);
                            EXPECT_EQ(t.voice->progress(), 0);
                            EXPECT_FALSE(t.voice->player().playing());
                            ASSERT_TRUE(t.sounding());
                        },
                        levi, 0, true, 0, 2},
        // The second press of B comes before A's fetch ends: A never plays.
        PressCase {"bBeforeAHasLoaded",
            [](GalleryVoiceTest &t) {
                t.countTicks();
                t.voice->toggle(longOne, &t.model);
                t.voice->toggle(levi, &t.model);
                ASSERT_TRUE(t.sounding());
            },
            levi, 0, true, 0, 1},
        PressCase {"pauseThenPlayStartsOver",
            [](GalleryVoiceTest &t) {
                t.countTicks();
                t.voice->toggle(longOne, &t.model);
                ASSERT_TRUE(t.sounding());
                t.fake.advance(1);
                t.voice->toggle(longOne, &t.model);
                EXPECT_EQ(t.voice->playing(), std::nullopt);
                EXPECT_EQ(t.voice->progress(), 0);
                EXPECT_FALSE(t.voice->player().playing());
                EXPECT_EQ(t.voice->player().position(), 1); // paused, not resumed later
                t.voice->toggle(longOne, &t.model);
                ASSERT_TRUE(t.sounding());
            },
            longOne, 0, true, 0, 2},
        PressCase {"pausedWhileLoadingNeverSounds",
            [](GalleryVoiceTest &t) {
                t.countTicks();
                t.voice->toggle(longOne, &t.model);
                t.voice->toggle(longOne, &t.model);
                ASSERT_TRUE(waitUntil([&] { return t.standin().count(media(longOne)) == 1; }));
            },
            std::nullopt, 0, false, 0, 0},
        PressCase {"noSessionDoesNothing",
            [](GalleryVoiceTest &t) {
                t.countTicks();
                t.session().cookie.clear();
                const AudioSession::Configuration before = AudioSession::shared().configuration();
                t.voice->toggle(levi, &t.model);
                // Refused before anything started: a press that fetches tells its change first.
                EXPECT_EQ(t.changes, 0);
                EXPECT_EQ(AudioSession::shared().configuration(), before);
                EXPECT_EQ(t.standin().count(media(levi)), 0);
                EXPECT_EQ(t.ticks, 0);
            },
            std::nullopt, 0, false, 0, 0},
        // A length that never comes: the row keeps its playing look with an empty bar.
        PressCase {"lengthNeverKnown",
            [](GalleryVoiceTest &t) {
                t.countTicks();
                t.fake.decode = [](const QByteArray &) { return std::nullopt; };
                t.voice->toggle(levi, &t.model);
                ASSERT_TRUE(waitUntil([&] { return t.fake.loads == 1; }));
                ASSERT_TRUE(t.ticked(3));
            },
            levi, 0, false, 0, 1},
        PressCase {"lengthZero",
            [](GalleryVoiceTest &t) {
                t.countTicks();
                t.fake.decode = [](const QByteArray &) { return std::optional<double>(0); };
                t.voice->toggle(levi, &t.model);
                ASSERT_TRUE(waitUntil([&] { return t.fake.loads == 1; }));
                ASSERT_TRUE(t.ticked(3));
            },
            levi, 0, false, 0, 1},
        // The player's time runs past the end: the share heard stays at 1.
        PressCase {"pastTheEnd",
            [](GalleryVoiceTest &t) {
                t.countTicks();
                t.voice->toggle(levi, &t.model);
                ASSERT_TRUE(t.sounding());
                t.fake.advance(30);
                ASSERT_TRUE(waitUntil([&] { return !t.voice->playing(); }));
            },
            std::nullopt, 1, false, 0.5, 1},
        // Without a sound output the row goes back to its play button.
        PressCase {"noSoundOutput",
            [](GalleryVoiceTest &t) {
                t.countTicks();
                t.fake.refusePlay = true;
                t.voice->toggle(levi, &t.model);
                ASSERT_TRUE(waitUntil([&] { return t.fake.loads == 1 && !t.voice->playing(); }));
            },
            std::nullopt, 0, false, 0, 1},
        // A refused category is no reason not to play.
        PressCase {"categoryRefused",
            [](GalleryVoiceTest &t) {
                t.countTicks();
                AudioSession::shared().failForTesting(AudioSession::Call::SetCategory, u"busy"_s);
                t.voice->toggle(levi, &t.model);
                ASSERT_TRUE(t.sounding());
            },
            levi, 0, true, 0, 1}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(GalleryVoiceTest, APressAsksForPlaybackAndTicksEveryFifthOfASecond)
{
    countTicks();
    voice->toggle(levi, &model);
    EXPECT_EQ(AudioSession::shared().configuration(),
        (AudioSession::Configuration {AudioSession::Category::Playback, AudioSession::Mode::Default, {}}));
    ASSERT_TRUE(sounding());
    ASSERT_TRUE(ticked(3));
    EXPECT_EQ(others, QList<double>()); // every wait of the voice is one tick
    EXPECT_EQ(standin().count(media(levi)), 1);
    // The copy the player reads is its own, apart from the copies handed to the user.
    EXPECT_TRUE(QDir(AppPaths::scratch()).exists(u"gallery-play-12-1206"_s));
    EXPECT_FALSE(QDir(AppPaths::scratch()).exists(u"gallery-share-12-1206"_s));
}

// One ticker, however many presses and stops come within a tick.
TEST_F(GalleryVoiceTest, PressesInARowKeepOneTicker)
{
    // Real time: no tick ends while the presses come, so each running loop has asked for one wait.
    Clock::shared().setScale(1);
    int waits = 0;
    const ClockWatch clockWatch([&](double) { ++waits; });
    for (int round = 0; round < 5; ++round) {
        voice->toggle(round % 2 ? levi : longOne, &model);
        voice->stop();
    }
    voice->toggle(levi, &model);
    voice->toggle(longOne, &model);
    EXPECT_EQ(waits, 1);
}

TEST_F(GalleryVoiceTest, EndsWithinATickOfTheEndAndStaysWhereItEnded)
{
    countTicks();
    voice->toggle(longOne, &model);
    ASSERT_TRUE(sounding());
    fake.advance(1.94); // 2 s long: 0.06 s to go is not the end
    ASSERT_TRUE(ticked(3));
    EXPECT_EQ(voice->playing(), longOne);
    EXPECT_DOUBLE_EQ(voice->progress(), 0.97);

    const int before = ticks;
    fake.advance(0.02); // 0.04 s to go
    ASSERT_TRUE(waitUntil([&] { return !voice->playing(); }));
    // The tick under way when it ended saw it, or the next.
    EXPECT_LE(ticks - before, 1);
    EXPECT_DOUBLE_EQ(voice->progress(), 0.98);
    // Nothing pauses or rewinds it.
    EXPECT_TRUE(voice->player().playing());
    EXPECT_DOUBLE_EQ(voice->player().position(), 1.96);

    // The ticker stops with nothing playing, and a new press starts it over. Two pauses as long as
    // a tick, one after the other, begun after the end: a ticker going on would have asked for its
    // next in between (the observer counts the test's own two as well).
    const int idleTicks = ticks;
    run(Clock::shared().sleep(GalleryVoice::tickSeconds));
    run(Clock::shared().sleep(GalleryVoice::tickSeconds));
    EXPECT_EQ(ticks, idleTicks + 2);
    voice->toggle(longOne, &model);
    ASSERT_TRUE(sounding());
    EXPECT_EQ(voice->player().position(), 0);
    EXPECT_EQ(fake.loads, 2);
    ASSERT_TRUE(ticked(2));
}

struct FailureCase
{
    const char *name;
    std::function<void(Standin &)> script;
};

class VoiceFetchFailures : public GalleryVoiceTest, public testing::WithParamInterface<FailureCase>
{
};

// The row keeps its playing look with an empty bar, as for a length that never comes, until the
// next press.
TEST_P(VoiceFetchFailures, KeepThePlayingLookWithNothingHeard)
{
    GetParam().script(standin());
    countTicks();
    const RepliesReceived replies;
    voice->toggle(levi, &model);
    ASSERT_TRUE(replies.waitFor(media(levi)));
    ASSERT_TRUE(ticked(2));
    EXPECT_EQ(voice->playing(), levi);
    EXPECT_EQ(voice->progress(), 0);
    EXPECT_EQ(fake.loads, 0);
    EXPECT_FALSE(voice->player().playing());
    voice->toggle(levi, &model);
    EXPECT_EQ(voice->playing(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Rows, VoiceFetchFailures,
    testing::Values(FailureCase {"status500", [](Standin &s) { s.answer(media(levi), 500, "{}"); }},
        FailureCase {"dropped", [](Standin &s) { s.drop(media(levi)); }},
        FailureCase {"notFound", [](Standin &s) { s.answer(media(levi), 404, "{}"); }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(GalleryVoiceTest, AVoiceGoneWhileFetchingOrLoadingIsLeftAlone)
{
    const RepliesReceived replies;
    standin().delay(media(levi), 3'600'000);
    voice->toggle(levi, &model);
    voice.reset();
    ASSERT_TRUE(waitUntil([&] { return standin().count(media(levi)) == 1; }));
    standin().releaseHeld();
    ASSERT_TRUE(replies.waitFor(media(levi)));
    EXPECT_EQ(fake.loads, 0);
    EXPECT_EQ(fake.playing(), 0);

    voice = std::make_unique<GalleryVoice>();
    voice->toggle(longOne, &model);
    ASSERT_TRUE(waitUntil([&] { return fake.loads == 1; }));
    voice.reset(); // the load is still on its way
    // A zero timer started after the load's own has fired after it.
    bool after = false;
    QTimer::singleShot(0, [&after] { after = true; });
    ASSERT_TRUE(waitUntil([&] { return after; }));
    EXPECT_EQ(fake.playing(), 0);
}

// --- the rows in the browser ---

class VoiceRows : public GalleryVoiceTest
{
protected:
    GalleryBrowser &browser()
    {
        if (!m_browser) {
            auto owned = std::make_unique<GalleryBrowser>(&model, u"repair"_s);
            m_browser = owned.get();
            widgets.push_back(std::move(owned));
            m_browser->resize(480, 500);
            m_browser->show();
            EXPECT_EQ(m_browser->shownKind(), GalleryKind(GalleryKind::Voice));
            EXPECT_TRUE(waitUntil([this] { return m_browser->voiceRow(silent) != nullptr; }));
        }
        return *m_browser;
    }
    QWidget *row(qint64 id) { return browser().voiceRow(id); }
    SymbolButton *play(qint64 id)
    {
        QWidget *shown = row(id);
        return shown ? shown->findChild<SymbolButton *>(u"gallery.voice.play"_s) : nullptr;
    }
    // What stands under the title: "bar 0.50", the time, or nothing.
    QString under(qint64 id)
    {
        QWidget *shown = row(id);
        if (!shown)
            return u"no row"_s;
        auto *bar = shown->findChild<QWidget *>(u"gallery.voice.bar"_s);
        auto *time = shown->findChild<QLabel *>(u"gallery.voice.time"_s);
        if (bar->isVisibleTo(shown))
            return u"bar"_s;
        if (time->isVisibleTo(shown))
            return time->text();
        return QString();
    }
    // The play symbol, its spoken name and what stands under the title.
    QString look(qint64 id)
    {
        return play(id)->symbol() + u' ' + play(id)->accessibleName() + u' ' + under(id);
    }

private:
    GalleryBrowser *m_browser = nullptr;
};

TEST_F(VoiceRows, OneRowPlaysAtATimeWithItsBar)
{
    EXPECT_EQ(row(levi)->objectName(), u"gallery.voice.1206"_s);
    EXPECT_EQ(row(levi)->accessibleName(), u"gallery.voice.1206"_s);
    EXPECT_EQ(look(levi), u"play.fill Play 0:48"_s);
    EXPECT_EQ(look(tom), u"play.fill Play 1:35"_s);
    EXPECT_EQ(look(silent), u"play.fill Play "_s); // no length, no time

    play(longOne)->click();
    ASSERT_TRUE(waitUntil([&] { return browser().voice()->player().playing(); }));
    EXPECT_EQ(look(longOne), u"pause.fill Pause bar"_s);
    fake.advance(1);
    ASSERT_TRUE(waitUntil([&] { return browser().voice()->progress() == 0.5; }));

    // The browser's own player is the one the rows drive.
    EXPECT_EQ(browser().voice()->playing(), longOne);

    play(levi)->click();
    EXPECT_EQ(look(longOne), u"play.fill Play 0:02"_s);
    EXPECT_EQ(look(levi), u"pause.fill Pause bar"_s);
    play(levi)->click();
    EXPECT_EQ(look(levi), u"play.fill Play 0:48"_s);
}

TEST_F(VoiceRows, TheBarShowsTheShareHeard)
{
    play(longOne)->click();
    ASSERT_TRUE(waitUntil([&] { return browser().voice()->player().playing(); }));
    auto *bar = row(longOne)->findChild<QWidget *>(u"gallery.voice.bar"_s);
    const auto filled = [bar] {
        const QImage drawn = bar->grab().toImage();
        const QColor accent = Skins::current().accent.resolve();
        int span = 0;
        for (int x = 0; x < drawn.width(); ++x)
            span += drawn.pixelColor(x, drawn.height() / 2) == accent;
        return double(span) / drawn.width();
    };
    browser().voice()->player().setPosition(0.5);
    ASSERT_TRUE(waitUntil([&] { return browser().voice()->progress() == 0.25; }));
    EXPECT_NEAR(filled(), 0.25, 0.05);
}

TEST_F(VoiceRows, TitlesLayOutInTheirOwnDirection)
{
    const auto direction = [this](qint64 id) {
        return row(id)->findChild<ClampedText *>()->parentWidget()->layoutDirection();
    };
    EXPECT_EQ(direction(tom), Qt::RightToLeft);
    EXPECT_EQ(direction(levi), Qt::LeftToRight);
    EXPECT_EQ(row(tom)->findChild<ClampedText *>()->text(), u"תום על הארובה"_s);
    // The time stands under the title's start, though the digits read left to right.
    const auto timeSide = [this](qint64 id) {
        return row(id)->findChild<QLabel *>(u"gallery.voice.time"_s)->alignment() & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(timeSide(tom), Qt::AlignAbsolute | Qt::AlignRight);
    EXPECT_EQ(timeSide(levi), Qt::AlignAbsolute | Qt::AlignLeft);
}

struct NameCase
{
    const char *name;
    L::Language language;
    QString play;
    QString pause;
};

class VoiceButtonNames : public VoiceRows, public testing::WithParamInterface<NameCase>
{
};

TEST_P(VoiceButtonNames, ReadInTheInterfaceLanguage)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(play(levi)->accessibleName(), GetParam().play);
    play(levi)->click();
    EXPECT_EQ(play(levi)->accessibleName(), GetParam().pause);
    EXPECT_EQ(play(tom)->accessibleName(), GetParam().play);
}

INSTANTIATE_TEST_SUITE_P(Rows, VoiceButtonNames,
    testing::Values(NameCase {"english", L::Language::En, u"Play"_s, u"Pause"_s},
        NameCase {"hebrew", L::Language::He, u"נגן"_s, u"השהה"_s},
        NameCase {"russian", L::Language::Ru, u"Играть"_s, u"Пауза"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(VoiceRows, LeavingTheBrowserStopsTheSound)
{
    play(levi)->click();
    ASSERT_TRUE(waitUntil([&] { return browser().voice()->player().playing(); }));
    fake.advance(0.2);
    ASSERT_TRUE(waitUntil([&] { return browser().voice()->progress() > 0; }));
    browser().hide();
    EXPECT_EQ(browser().voice()->playing(), std::nullopt);
    EXPECT_EQ(browser().voice()->progress(), 0);
    EXPECT_EQ(fake.playing(), 0);
    browser().show();
    ASSERT_TRUE(waitUntil([&] { return row(levi) != nullptr; }));
    EXPECT_EQ(look(levi), u"play.fill Play 0:48"_s);
}

TEST_F(VoiceRows, ATileOpensTheViewerOnItsItem)
{
    ProjectGallery gallery;
    gallery.items = {galleryItem(1201, u"repair"_s, u"image"_s), galleryItem(1202, u"repair"_s, u"image"_s)};
    model.setGallery(gallery);
    QWidget window;
    window.resize(480, 600);
    auto *shown = new GalleryBrowser(&model, u"repair"_s, &window);
    shown->resize(480, 400);
    window.show();
    ASSERT_EQ(shown->grid()->items().size(), 2);
    Q_EMIT shown->grid()->opened(1);
    auto *viewer = window.findChild<GalleryViewer *>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->items().size(), 2);
    ASSERT_TRUE(waitUntil([&] { return viewer->current().has_value(); }));
    EXPECT_EQ(viewer->current(), 1202);
}

// --- screenshots, for people to look at ---

class VoiceShots : public GalleryVoiceTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(VoiceShots, AShelfWithOneRowPlaying)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"gallery-voice"_s, dataFolder() + u"/shots"_s);
    ProjectGallery gallery = model.gallery();
    ProjectGallery::Shelf repair;
    repair.key = u"repair"_s;
    repair.title = u"During the repair"_s;
    repair.subtitle = u"Chimney, flashing and the gutter"_s;
    gallery.groups = {repair};
    gallery.items.append(galleryItem(1207, u"repair"_s, u"image"_s, u"approved"_s, u"Flashing"_s));
    model.setGallery(gallery);
    auto page = std::make_unique<GalleryShelfView>(&model, u"repair"_s);
    page->resize(560, 860);
    page->show();
    page->browser()->choose(GalleryKind::Voice);
    ASSERT_TRUE(waitUntil([&] { return page->browser()->voiceRow(longOne) != nullptr; }));
    page->browser()->voice()->toggle(longOne, &model);
    ASSERT_TRUE(waitUntil([&] { return page->browser()->voice()->player().playing(); }));
    fake.advance(0.9);
    ASSERT_TRUE(waitUntil([&] { return page->browser()->voice()->progress() == 0.45; }));
    QTest::qWait(300);
    shots.save(*page, u"repair"_s);
    widgets.push_back(std::move(page));
}

INSTANTIATE_TEST_SUITE_P(Looks, VoiceShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace gallery_voice_test_file
