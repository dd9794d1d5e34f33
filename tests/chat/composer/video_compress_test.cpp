/*
 * Checks video shrinking from its single decisions up to whole runs. The tables call the planning,
 * progress, argument and source-reading functions with plain values. The VideoEncoding cases then
 * run shrink() against shell scripts named ffprobe and ffmpeg, found through a PATH that holds
 * nothing else: the account of the source leads to a plan, the plan to an argument list, and
 * progress lines to fractions. A run ends in a new file in the scratch directory, in no value, or
 * in an exception. PATH, data directory and clock scale are process-wide, so the fixture resets
 * them after each case.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <thread>

#include "core/app_paths.h"
#include "core/clock.h"
#include "chat/composer/video_compress.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace VideoCompress {
// GoogleTest finds PrintTo through the argument's namespace, so it has to live in VideoCompress
// beside Plan; elsewhere a failing row would fall back to a dump of bytes.
inline void PrintTo(const Plan &plan, std::ostream *out)
{
    *out << plan.width << "x" << plan.height << " at " << plan.bitRate;
}
// A source with sound prints as "1920x1080, 60 s, 30 fps, picture #0, sound #1"; a silent one ends
// at the word "sound".
inline void PrintTo(const Source &source, std::ostream *out)
{
    *out << source.display.width() << "x" << source.display.height() << ", " << source.seconds << " s, "
         << source.frameRate << " fps, picture #" << source.video << ", sound";
    for (const int stream : source.audio)
        *out << " #" << stream;
}
} // namespace VideoCompress

namespace video_compress_test_file {

namespace {

using VideoCompress::Plan;
using VideoCompress::Source;

constexpr qint64 MiB = 1024 * 1024;
// Stands for a duration that could not be read. It never equals itself, which is why same() treats
// it apart.
const double nan = std::numeric_limits<double>::quiet_NaN();

// ---- planning

struct PlanCase
{
    const char *name;
    QSizeF display;
    double seconds;
    qint64 bytes;
    // No value means that the file is sent as it is, without encoding; a refusal is an exception
    // and has its own table.
    std::optional<Plan> expected;
};
class VideoPlanning : public testing::TestWithParam<PlanCase>
{
};

TEST_P(VideoPlanning, DecidesSizeAndRate)
{
    const PlanCase &row = GetParam();
    EXPECT_EQ(VideoCompress::plan(row.display, row.seconds, row.bytes), row.expected);
}

enum class Refusal { TooLong, Unreadable };
struct RefusalCase
{
    const char *name;
    QSizeF display;
    double seconds;
    qint64 bytes;
    Refusal expected;
};
class VideoPlanRefusals : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(VideoPlanRefusals, Throw)
{
    const RefusalCase &row = GetParam();
    // EXPECT_THROW needs the exception type at compile time, so the expected refusal is an enum
    // and each value gets its own branch.
    if (row.expected == Refusal::TooLong)
        EXPECT_THROW(VideoCompress::plan(row.display, row.seconds, row.bytes), VideoCompress::TooLong);
    else
        EXPECT_THROW(VideoCompress::plan(row.display, row.seconds, row.bytes), VideoCompress::Unreadable);
}

const std::optional<Plan> asItIs = std::nullopt;

// The rates add up to 83886080 bytes for picture and sound together, with 96000 bit/s for sound,
// capped at 2500000. At 600 s that is 671088640 / 600 = 1118481, less 96000 = 1022481. A rate
// below 1200000 also lowers the long side from 1280 to 854. The estimate for a minute at top rate
// is 2596000 x 60 / 8 = 19470000 bytes; a file whose four fifths are less than its estimate goes
// as it is, unless it exceeds 90 MiB (94371840 bytes). Sides become even, so 853 turns into 854,
// and 1e-12 s must not overflow the rate.
INSTANTIATE_TEST_SUITE_P(Rows, VideoPlanning,
    testing::Values(
        PlanCase {"fullHdMinuteKeepsTopRate", {1920, 1080}, 60, 200 * MiB, Plan {1280, 720, 2500000}},
        PlanCase {"smallClipGoesAsItIs", {1280, 720}, 20, 5 * MiB, asItIs},
        PlanCase {"tenMinutesDropTo854", {1920, 1080}, 600, 300 * MiB, Plan {854, 480, 1022481}},
        PlanCase {"longestThatFits", {1920, 1080}, 1504, 300 * MiB, Plan {854, 480, 350202}},
        PlanCase {"portrait", {1080, 1920}, 120, 150 * MiB, Plan {720, 1280, 2500000}},
        PlanCase {"fourKShrinks", {3840, 2160}, 30, 50 * MiB, Plan {1280, 720, 2500000}},
        PlanCase {"oddSideRoundsUpNeverEnlarged", {853, 480}, 300, 100 * MiB, Plan {854, 480, 2140962}},
        PlanCase {"oddSidesScaled", {1001, 333}, 60, 200 * MiB, Plan {1002, 334, 2500000}},
        PlanCase {"oddPortraitScaled", {1081, 1921}, 60, 200 * MiB, Plan {720, 1280, 2500000}},
        PlanCase {"tinyPictureAtLeastTwo", {3, 1}, 60, 200 * MiB, Plan {4, 2, 2500000}},
        PlanCase {"unknownSizeGoesAsItIs", {1920, 1080}, 60, 0, asItIs},
        // 0.8 x 24337500 is exactly the estimate of 19470000 bytes: not greater, so re-encoded.
        PlanCase {"estimateAtFourFifths", {1920, 1080}, 60, 24337500, Plan {1280, 720, 2500000}},
        PlanCase {"estimateAboveFourFifths", {1920, 1080}, 60, 24337499, asItIs},
        PlanCase {"fitsAtNinetyMiB", {1920, 1080}, 600, 94371840, asItIs},
        PlanCase {"beyondNinetyMiB", {1920, 1080}, 600, 94371841, Plan {854, 480, 1022481}},
        PlanCase {"rateAt1200000Keeps1280", {1920, 1080}, 517.8152, 300 * MiB, Plan {1280, 720, 1200000}},
        PlanCase {"rateAt1199999Drops", {1920, 1080}, 517.8155, 300 * MiB, Plan {854, 480, 1199999}},
        PlanCase {"splitSecondClipNoOverflow", {640, 480}, 1e-12, 200 * MiB, Plan {640, 480, 2500000}}),
    [](const auto &row) { return std::string(row.param.name); });

// The limit on length comes from the rate that is left. At 1504 s it is 350202 and still accepted;
// at 1505 s it is 671088640 / 1505 - 96000 = 349906 and refused. An infinite duration counts as
// too long, but NaN, zero and negative ones are unreadable, and so is a side shorter than one
// pixel.
INSTANTIATE_TEST_SUITE_P(Rows, VideoPlanRefusals,
    testing::Values(RefusalCase {"justTooLong", {1920, 1080}, 1505, 300 * MiB, Refusal::TooLong},
        RefusalCase {
            "endless", {1920, 1080}, std::numeric_limits<double>::infinity(), 300 * MiB, Refusal::TooLong},
        RefusalCase {"durationNaN", {1920, 1080}, nan, 300 * MiB, Refusal::Unreadable},
        RefusalCase {"durationZero", {1920, 1080}, 0, 300 * MiB, Refusal::Unreadable},
        RefusalCase {"durationNegative", {1920, 1080}, -5, 300 * MiB, Refusal::Unreadable},
        RefusalCase {"noWidth", {0, 1080}, 60, 300 * MiB, Refusal::Unreadable},
        RefusalCase {"noHeight", {1920, 0.5}, 60, 300 * MiB, Refusal::Unreadable},
        RefusalCase {"sizeNaN", {nan, 1080}, 60, 300 * MiB, Refusal::Unreadable},
        // Unreadable is checked before the length: a file with no picture is not "too long".
        RefusalCase {"noPictureAndTooLong", {0, 0}, 5000, 300 * MiB, Refusal::Unreadable}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- progress

struct ProgressCase
{
    const char *name;
    QByteArray line;
    double seconds;
    // No value means that the line says nothing about progress, which differs from 0.0, a position
    // at or before the start.
    std::optional<double> expected;
};
class EncoderProgress : public testing::TestWithParam<ProgressCase>
{
};

TEST_P(EncoderProgress, ReadsTheFractionDone)
{
    const std::optional<double> fraction = VideoCompress::progressOf(GetParam().line, GetParam().seconds);
    // Asserted first, so that the expected value is dereferenced below only when both sides hold
    // one.
    ASSERT_EQ(fraction.has_value(), GetParam().expected.has_value());
    if (fraction) {
        EXPECT_NEAR(*fraction, *GetParam().expected, 1e-9);
    }
}

// The position is in microseconds: 27402000 is 27.402 s, and over 60 s gives 0.4567. Results are
// held between 0 and 1, since an encoder may report slightly before the start or past the end.
// Very short clips are divided by at least a tenth of a second, so 0.04567 s of a 0.02 s clip
// gives 0.4567 and not 1.0.
INSTANTIATE_TEST_SUITE_P(Rows, EncoderProgress,
    testing::Values(ProgressCase {"midway", "out_time_us=27402000\n", 60, 0.4567},
        ProgressCase {"carriageReturn", "out_time_us=30000000\r\n", 60, 0.5},
        ProgressCase {"notYetKnown", "out_time_us=N/A\n", 60, std::nullopt},
        ProgressCase {"beforeTheStart", "out_time_us=-23220\n", 60, 0.0},
        ProgressCase {"pastTheEnd", "out_time_us=61000000\n", 60, 1.0},
        ProgressCase {"shortClipDividesByATenth", "out_time_us=45670\n", 0.02, 0.4567},
        ProgressCase {"otherKey", "frame=120\n", 60, std::nullopt},
        ProgressCase {"similarKey", "out_time_ms=27402000\n", 60, std::nullopt},
        ProgressCase {"end", "progress=end\n", 60, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the encoder's command line

TEST(EncoderArguments, CarryThePlanIntoAnH264AacMp4)
{
    // At 29.97 frames a second no fps filter appears in the graph, and with a single sound track
    // stream 1 is mapped directly as 0:1.
    const Source source {{1920, 1080}, 60, 29.97, 0, {1}};
    // The whole list is compared because order carries meaning: ffmpeg applies options to the next
    // file named, so the protocol whitelist stands before -i and the encoding options before the
    // output, which comes last. The "file:" prefix keeps a colon in a name from being read as a
    // protocol, -nostdin keeps ffmpeg away from the terminal, and -n makes it refuse to overwrite
    // an existing file.
    const QStringList expected {u"-hide_banner"_s, u"-nostdin"_s, u"-nostats"_s, u"-loglevel"_s, u"error"_s,
        u"-progress"_s, u"pipe:1"_s, u"-protocol_whitelist"_s, u"file"_s, u"-i"_s,
        u"file:/home/u/-clip.mov"_s, u"-filter_complex"_s,
        u"[0:0]scale=1280:720:out_color_matrix=bt709:out_range=tv,setsar=1,format=yuv420p[v]"_s, u"-map"_s,
        u"[v]"_s, u"-map"_s, u"0:1"_s, u"-c:v"_s, u"libx264"_s, u"-profile:v"_s, u"high"_s, u"-preset"_s,
        u"veryfast"_s, u"-b:v"_s, u"2500000"_s, u"-g"_s, u"60"_s, u"-color_primaries"_s, u"bt709"_s,
        u"-color_trc"_s, u"bt709"_s, u"-colorspace"_s, u"bt709"_s, u"-color_range"_s, u"tv"_s, u"-c:a"_s,
        u"aac"_s, u"-b:a"_s, u"96000"_s, u"-ar"_s, u"44100"_s, u"-ac"_s, u"2"_s, u"-movflags"_s,
        u"+faststart"_s, u"-f"_s, u"mp4"_s, u"-n"_s, u"file:/scratch/a.mp4"_s};
    EXPECT_EQ(
        VideoCompress::arguments(u"/home/u/-clip.mov"_s, u"/scratch/a.mp4"_s, {1280, 720, 2500000}, source),
        expected);
}

struct StreamsCase
{
    const char *name;
    Source source;
    QString graph;
    QStringList audio; // what follows "-map [v]"
    bool encodesSound;
};
class EncoderStreams : public testing::TestWithParam<StreamsCase>
{
};

TEST_P(EncoderStreams, MapPictureAndSound)
{
    const QStringList args
        = VideoCompress::arguments(u"/in.mov"_s, u"/out.mp4"_s, {854, 480, 1000000}, GetParam().source);
    const qsizetype graph = args.indexOf(u"-filter_complex"_s);
    // indexOf gives -1 when the option is missing, and the offsets below would then point at
    // unrelated arguments.
    ASSERT_GE(graph, 0);
    EXPECT_EQ(args.value(graph + 1), GetParam().graph);
    // Skips four entries, namely the option, its graph, "-map" and "[v]", to land on the arguments
    // for sound.
    EXPECT_EQ(args.mid(graph + 4, GetParam().audio.size()), GetParam().audio);
    EXPECT_EQ(args.contains(u"aac"_s), GetParam().encodesSound);
}

const QString scaled = u"scale=854:480:out_color_matrix=bt709:out_range=tv,setsar=1,format=yuv420p"_s;

// In "[0:2]" the first number is the input and the second is the stream's index in the file, which
// need not start with the picture: the mixed case has its picture at 2 and sound at 0, 1 and 3.
// Several tracks are mixed into "[a]" for as long as the longest lasts. The fps filter comes in
// only above 30, so exactly 30 and an unknown rate of 0 leave the graph alone.
INSTANTIATE_TEST_SUITE_P(Rows, EncoderStreams,
    testing::Values(StreamsCase {"silent", {{854, 480}, 10, 25, 0, {}}, u"[0:0]"_s + scaled + u"[v]"_s,
                        {u"-an"_s}, false},
        StreamsCase {"oneSoundTrack", {{854, 480}, 10, 25, 0, {1}}, u"[0:0]"_s + scaled + u"[v]"_s,
            {u"-map"_s, u"0:1"_s}, true},
        StreamsCase {"soundTracksMixed", {{854, 480}, 10, 25, 2, {0, 1, 3}},
            u"[0:2]"_s + scaled + u"[v];[0:0][0:1][0:3]amix=inputs=3:duration=longest[a]"_s,
            {u"-map"_s, u"[a]"_s}, true},
        StreamsCase {"sixtyFramesCappedAtThirty", {{854, 480}, 10, 60, 0, {}},
            u"[0:0]fps=30,"_s + scaled + u"[v]"_s, {u"-an"_s}, false},
        StreamsCase {"thirtyFramesKept", {{854, 480}, 10, 30, 0, {}}, u"[0:0]"_s + scaled + u"[v]"_s,
            {u"-an"_s}, false},
        StreamsCase {"unknownRateKept", {{854, 480}, 10, 0, 0, {}}, u"[0:0]"_s + scaled + u"[v]"_s,
            {u"-an"_s}, false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- reading what the tools say of the source

bool same(const std::optional<Source> &a, const std::optional<Source> &b)
{
    // When either side is missing, they match only if both are, so a file with no picture is not
    // mistaken for one with odd values.
    if (!a || !b)
        return a.has_value() == b.has_value();
    // Two unknown durations count as the same here, although NaN == NaN is false; a plain
    // comparison would fail the rows that expect no duration.
    const bool seconds = (std::isnan(a->seconds) && std::isnan(b->seconds)) || a->seconds == b->seconds;
    return seconds && a->display == b->display && a->frameRate == b->frameRate && a->video == b->video
        && a->audio == b->audio;
}

struct ProbeCase
{
    const char *name;
    QByteArray json;
    std::optional<Source> expected;
};
class VideoProbe : public testing::TestWithParam<ProbeCase>
{
};

TEST_P(VideoProbe, ReadsFfprobe)
{
    const std::optional<Source> source = VideoCompress::probed(GetParam().json);
    EXPECT_TRUE(same(source, GetParam().expected))
        << testing::PrintToString(source) << " instead of " << testing::PrintToString(GetParam().expected);
}

QByteArray probe(
    const char *video, const char *format = R"({"duration":"60.000000"})", const char *extra = "")
{
    // The pieces are pasted in as raw text, so `extra` must bring its own leading comma when it
    // adds another stream. `video` may itself hold several streams.
    return QByteArray(R"({"streams":[)") + video + extra + R"(],"format":)" + format + "}";
}

// A quarter turn swaps the sides, a half turn does not, and the display matrix outranks the older
// rotate tag: 180 beats "90", so the picture stays 1920x1080. Wide pixels stretch the width, 1440
// x 4 / 3 = 1920, while "0:1" counts as square. An average rate of "0/0" falls back to
// r_frame_rate. Attached cover art is never the picture, so a song gives no source, and a picture
// behind cover art keeps its own index, 1. The stream's duration is used when the container gives
// none.
INSTANTIATE_TEST_SUITE_P(Rows, VideoProbe,
    testing::Values(
        ProbeCase {"plain",
            probe(
                R"({"index":0,"codec_type":"video","width":1920,"height":1080,"sample_aspect_ratio":"1:1",)"
                R"("avg_frame_rate":"30000/1001","r_frame_rate":"30000/1001","disposition":{"attached_pic":0}})",
                R"({"duration":"60.000000"})", R"(,{"index":1,"codec_type":"audio"})"),
            Source {{1920, 1080}, 60, 30000.0 / 1001, 0, {1}}},
        ProbeCase {"quarterTurnMatrix",
            probe(R"({"index":0,"codec_type":"video","width":1920,"height":1080,"avg_frame_rate":"30/1",)"
                  R"("side_data_list":[{"side_data_type":"Display Matrix","rotation":-90}]})"),
            Source {{1080, 1920}, 60, 30, 0, {}}},
        ProbeCase {"matrixWinsOverOldTag",
            probe(R"({"index":0,"codec_type":"video","width":1920,"height":1080,"avg_frame_rate":"30/1",)"
                  R"("tags":{"rotate":"90"},"side_data_list":[{"rotation":180}]})"),
            Source {{1920, 1080}, 60, 30, 0, {}}},
        ProbeCase {"oldRotateTag",
            probe(R"({"index":0,"codec_type":"video","width":1280,"height":720,"avg_frame_rate":"25/1",)"
                  R"("tags":{"rotate":"270"}})"),
            Source {{720, 1280}, 60, 25, 0, {}}},
        ProbeCase {"halfTurnKeepsSides",
            probe(R"({"index":0,"codec_type":"video","width":1280,"height":720,"avg_frame_rate":"25/1",)"
                  R"("side_data_list":[{"rotation":180}]})"),
            Source {{1280, 720}, 60, 25, 0, {}}},
        ProbeCase {"widePixels",
            probe(R"({"index":0,"codec_type":"video","width":1440,"height":1080,"sample_aspect_ratio":"4:3",)"
                  R"("avg_frame_rate":"25/1"})"),
            Source {{1920, 1080}, 60, 25, 0, {}}},
        ProbeCase {"unknownPixelAspect",
            probe(R"({"index":0,"codec_type":"video","width":640,"height":480,"sample_aspect_ratio":"0:1",)"
                  R"("avg_frame_rate":"0/0","r_frame_rate":"60/1"})"),
            Source {{640, 480}, 60, 60, 0, {}}},
        ProbeCase {"songWithCoverArt",
            probe(
                R"({"index":0,"codec_type":"audio"},{"index":1,"codec_type":"video","width":600,"height":600,)"
                R"("disposition":{"attached_pic":1}})"),
            std::nullopt},
        ProbeCase {"coverArtBeforeThePicture",
            probe(
                R"({"index":0,"codec_type":"video","width":600,"height":600,"disposition":{"attached_pic":1}},)"
                R"({"index":1,"codec_type":"video","width":1280,"height":720,"avg_frame_rate":"24/1"},)"
                R"({"index":2,"codec_type":"audio"},{"index":3,"codec_type":"audio"})"),
            Source {{1280, 720}, 60, 24, 1, {2, 3}}},
        ProbeCase {"durationOnlyOnTheStream",
            probe(R"({"index":0,"codec_type":"video","width":1280,"height":720,"duration":"12.5"})", "{}"),
            Source {{1280, 720}, 12.5, 0, 0, {}}},
        ProbeCase {"noDuration",
            probe(R"({"index":0,"codec_type":"video","width":1280,"height":720})", R"({"duration":"N/A"})"),
            Source {{1280, 720}, nan, 0, 0, {}}},
        ProbeCase {"notJson", "Invalid data found when processing input", std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

struct BannerCase
{
    const char *name;
    QString banner;
    std::optional<Source> expected;
};
class VideoBanner : public testing::TestWithParam<BannerCase>
{
};

TEST_P(VideoBanner, ReadsFfmpegsAccountOfItsInput)
{
    const std::optional<Source> source = VideoCompress::described(GetParam().banner);
    EXPECT_TRUE(same(source, GetParam().expected))
        << testing::PrintToString(source) << " instead of " << testing::PrintToString(GetParam().expected);
}

// Here the tag says 90 and the matrix -90; either way it is one quarter turn, so 1920x1080 is
// shown as 1080x1920. The duration 00:02:03.45 is 2 x 60 + 3.45 = 123.45 s.
const QString phoneBanner = uR"(Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'file:/home/u/clip.mov':
  Metadata:
    major_brand     : qt
    creation_time   : 2024-05-01T10:00:00.000000Z
  Duration: 00:02:03.45, start: 0.000000, bitrate: 9876 kb/s
  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, progressive), 1920x1080, 9700 kb/s, 59.94 fps, 59.94 tbr, 600 tbn (default)
    Metadata:
      handler_name    : Core Media Video
      rotate          : 90
    Side data:
      displaymatrix: rotation of -90.00 degrees
  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, 160 kb/s (default)
    Metadata:
      handler_name    : Core Media Audio
At least one output file must be specified
)"_s;

// The picture stream is marked "(attached pic)", which makes this a song with a cover and not a
// video, despite the readable 600x600 size.
const QString songBanner = uR"(Input #0, mp3, from 'file:/home/u/song.mp3':
  Duration: 00:03:00.00, start: 0.025057, bitrate: 320 kb/s
  Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, 320 kb/s
  Stream #0:1: Video: mjpeg (Baseline), yuvj420p(pc, bt470bg/unknown/unknown), 600x600 [SAR 1:1 DAR 1:1], 90k tbr, 90k tbn (attached pic)
At least one output file must be specified
)"_s;

// Pixels are 64:45 wide, so the display width is 720 x 64 / 45 = 1024. The duration is "N/A" and
// must come out as NaN, not zero.
const QString anamorphicBanner = uR"(Input #0, mpeg, from 'file:/home/u/dvd.vob':
  Duration: N/A, start: 0.280000, bitrate: N/A
  Stream #0:0[0x1e0]: Video: mpeg2video (Main), yuv420p(tv, top first), 720x576 [SAR 64:45 DAR 16:9], 25 fps, 25 tbr, 90k tbn
  Stream #0:1[0x80]: Audio: ac3, 48000 Hz, 5.1(side), fltp, 448 kb/s
  Stream #0:2[0x81]: Audio: ac3, 48000 Hz, stereo, fltp, 192 kb/s
At least one output file must be specified
)"_s;

// The text form must yield the same Source as ffprobe's JSON would, since shrink() can work from
// either. Text without an input section yields none.
INSTANTIATE_TEST_SUITE_P(Rows, VideoBanner,
    testing::Values(
        BannerCase {"phoneQuarterTurn", phoneBanner, Source {{1080, 1920}, 123.45, 59.94, 0, {1}}},
        BannerCase {"songWithCoverArt", songBanner, std::nullopt},
        BannerCase {"widePixelsTwoSoundTracks", anamorphicBanner, Source {{1024, 576}, nan, 25, 0, {1, 2}}},
        BannerCase {"notAMediaFile", u"file:/home/u/notes.txt: Invalid data found when processing input\n"_s,
            std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- running the encoder (stand-in ffmpeg and ffprobe scripts on PATH)

// ffprobe's account of a 60 s 1920x1080 clip with sound.
const QByteArray fullHdProbe = R"({"streams":[{"index":0,"codec_type":"video","width":1920,"height":1080,)"
                               R"("avg_frame_rate":"30/1"},{"index":1,"codec_type":"audio"}],)"
                               R"("format":{"duration":"60.000000"}})";

// Each case gets its own tool and data directories, so recorded arguments and leftover files
// cannot leak from one case into the next. Cases put in the scripts they need with tool() or
// prober(); a tool that was not put in counts as not installed.
class VideoEncoding : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bin.isValid() && m_data.isValid());
        m_path = qgetenv("PATH");
        // Only the stand-in tools are found, whatever the machine has installed.
        qputenv("PATH", QFile::encodeName(m_bin.path()));
        AppPaths::setDataForTesting(m_data.path());
        m_clip = m_data.filePath(u"clip.mov"_s);
        // 100 MiB is above the 90 MiB limit, so the size of this clip never lets it go as it is.
        sparse(m_clip, 100 * MiB);
    }
    void TearDown() override
    {
        qputenv("PATH", m_path);
        AppPaths::setDataForTesting({});
        // The hanging cases speed the clock up; without this reset, later tests in the same
        // process would run on the fast one.
        Clock::shared().setScale(1.0);
    }

    // A file of this size that takes no room on disk.
    static void sparse(const QString &path, qint64 size)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    }

    // A stand-in tool: a shell script that records its arguments, one a line, then runs `body`.
    void tool(const QString &name, const QByteArray &body)
    {
        const QString path = m_bin.filePath(name);
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script sets its own PATH because it inherits one holding nothing but these tools,
        // where cat, touch and sleep would not be found. The arguments file is rewritten on each
        // run, so it tells of the last run only. The empty loop leaves the last argument in
        // `last`, and cutting "file:" off it gives the output path in `out`.
        script.write("#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(path)
            + ".args'\nfor last; do :; done\nout=\"${last#file:}\"\n" + body + "\n");
        // Closed before it is run, so that the whole text is on disk and the system does not
        // refuse to execute a file still open for writing.
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // The quoted 'EOF' stops the shell from expanding anything inside the JSON.
    void prober(const QByteArray &json) { tool(u"ffprobe"_s, "cat <<'EOF'\n" + json + "\nEOF"); }
    // The arguments a stand-in tool was last run with; empty when it never ran.
    QStringList argumentsOf(const QString &name) const
    {
        QFile file(m_bin.filePath(name + u".args"_s));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    static QStringList leftovers()
    {
        // Hidden entries are listed too, so a temporary file with a leading dot would also count
        // as left behind.
        return QDir(AppPaths::scratch()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir m_bin;
    QTemporaryDir m_data;
    QByteArray m_path;
    QString m_clip;
};

// Writes part of the output first, so a failure must clean it up.
const QByteArray partialOutput = "printf 'partial' > \"$out\"";

TEST_F(VideoEncoding, WithoutAnEncoderTheVideoGoesAsItIs)
{
    prober(fullHdProbe);
    EXPECT_EQ(run(VideoCompress::shrink(m_clip, {})), std::nullopt);
    // The search for an encoder comes before any reading of the source: ffprobe is there and would
    // answer, yet it is not run.
    EXPECT_TRUE(argumentsOf(u"ffprobe"_s).isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(VideoEncoding, ReportsProgressAndGivesTheNewFile)
{
    prober(fullHdProbe);
    tool(u"ffmpeg"_s,
        partialOutput
            + "\nprintf 'frame=1\\nout_time_us=N/A\\nprogress=continue\\n'"
              "\nprintf 'out_time_us=27402000\\nprogress=continue\\n'"
              "\nprintf 'out_time_us=60000000\\nprogress=end'"); // the last line unterminated
    QList<double> reports;
    const std::optional<QString> result
        = run(VideoCompress::shrink(m_clip, [&](double fraction) { reports.append(fraction); }));

    ASSERT_TRUE(result);
    EXPECT_EQ(QFileInfo(*result).absolutePath(), QFileInfo(AppPaths::scratch()).absoluteFilePath());
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.mp4$"_s)
                    .match(QFileInfo(*result).fileName())
                    .hasMatch())
        << result->toStdString();
    // Seven bytes are the word "partial", which shows that the result is the file the encoder
    // wrote.
    EXPECT_EQ(QFile(*result).size(), 7);
    // The "N/A" line reports nothing, then come 27.402 / 60 = 0.4567 and 60 / 60 = 1.0. As
    // "progress=end" carries no fraction, the last 1.0 is the report of a finished encoding.
    ASSERT_EQ(reports.size(), 3);
    EXPECT_NEAR(reports[0], 0.4567, 1e-9);
    EXPECT_EQ(reports[1], 1.0);
    EXPECT_EQ(reports[2], 1.0);

    const QStringList args = argumentsOf(u"ffmpeg"_s);
    EXPECT_EQ(args.value(args.indexOf(u"-i"_s) + 1), u"file:"_s + m_clip);
    // 671088640 / 60 is far above the cap, so a one-minute clip gets the top rate.
    EXPECT_EQ(args.value(args.indexOf(u"-b:v"_s) + 1), u"2500000"_s);
    EXPECT_EQ(args.last(), u"file:"_s + *result);
    EXPECT_EQ(argumentsOf(u"ffprobe"_s).last(), u"file:"_s + m_clip);
}

TEST_F(VideoEncoding, WithoutFfprobeFfmpegDescribesTheSource)
{
    // Asked to describe (no -progress), it prints a portrait phone clip and exits 1, as ffmpeg does.
    tool(u"ffmpeg"_s,
        "case \" $* \" in *' -progress '*) " + partialOutput + "; exit 0;; esac\ncat >&2 <<'EOF'\n"
            + phoneBanner.toUtf8() + "EOF\nexit 1");
    const std::optional<QString> result = run(VideoCompress::shrink(m_clip, {}));
    ASSERT_TRUE(result);
    // ffmpeg runs twice here, first to describe and then to encode; the recorded arguments are
    // those of the encoding.
    const QStringList args = argumentsOf(u"ffmpeg"_s);
    // The banner gives 59.94 fps, above 30, so the rate is capped, and the quarter turn makes the
    // target portrait.
    EXPECT_TRUE(
        args.value(args.indexOf(u"-filter_complex"_s) + 1).startsWith(u"[0:0]fps=30,scale=720:1280:"_s))
        << args.join(u' ').toStdString();
}

TEST_F(VideoEncoding, NeedlessOrImpossibleWorkRunsNoEncoder)
{
    tool(u"ffmpeg"_s, partialOutput);
    const QString small = m_data.filePath(u"small.mp4"_s);
    sparse(small, 5 * MiB);
    prober(R"({"streams":[{"index":0,"codec_type":"video","width":1280,"height":720}],)"
           R"("format":{"duration":"20.0"}})");
    // At 20 s the new file is estimated at 2596000 x 20 / 8 = 6490000 bytes, more than the 5 MiB
    // already there, so encoding would gain nothing.
    EXPECT_EQ(run(VideoCompress::shrink(small, {})), std::nullopt);

    prober(R"({"streams":[{"index":0,"codec_type":"video","width":1280,"height":720}],)"
           R"("format":{"duration":"1505.0"}})");
    // One second past the longest length that fits; the refusal comes from the plan, before an
    // output file exists.
    EXPECT_THROW(run(VideoCompress::shrink(m_clip, {})), VideoCompress::TooLong);

    // An encoder is installed in this case, so an empty record means that it was not started,
    // rather than not found.
    EXPECT_TRUE(argumentsOf(u"ffmpeg"_s).isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

struct FailureCase
{
    const char *name;
    QByteArray ffprobe; // script body
    QByteArray ffmpeg;
    bool hangs; // killed by the watchdog: the test runs on a fast clock
};
// Takes its parameter through WithParamInterface because VideoEncoding already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class VideoEncodingFailures : public VideoEncoding, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(VideoEncodingFailures, AreUnreadableAndLeaveNoFile)
{
    if (GetParam().hangs)
        Clock::shared().setScale(0.01); // the 30 s of silence last 0.3 s
    tool(u"ffprobe"_s, GetParam().ffprobe);
    tool(u"ffmpeg"_s, GetParam().ffmpeg);
    QList<double> reports;
    EXPECT_THROW(run(VideoCompress::shrink(m_clip, [&](double fraction) { reports.append(fraction); }), 2s),
        VideoCompress::Unreadable);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
    // A fraction of 1.0 tells the caller that the work is done, so a failed run must end without
    // having reported it.
    EXPECT_FALSE(reports.contains(1.0));
}

const QByteArray probeOk = "cat <<'EOF'\n" + fullHdProbe + "\nEOF";

// Every way to fail ends in the same exception: a bad exit code, a crash, silence, or a clean exit
// that wrote no file. The hanging scripts use exec so that sleep replaces the shell; killing the
// process then ends the sleep itself, with no child left holding the output pipe open. The probe
// rows pair a bad probe with a working encoder, so the failure can come from nothing but the
// probe.
INSTANTIATE_TEST_SUITE_P(Rows, VideoEncodingFailures,
    testing::Values(
        FailureCase {"encoderFails", probeOk,
            partialOutput + "\necho 'Error while decoding stream #0:0: Invalid data' >&2\nexit 1", false},
        FailureCase {"encoderCrashes", probeOk, partialOutput + "\nkill -SEGV $$", false},
        FailureCase {"encoderHangs", probeOk,
            partialOutput + "\nprintf 'out_time_us=1000000\\nprogress=continue\\n'\nexec sleep 30", true},
        FailureCase {"encoderWritesNothing", probeOk, "printf 'progress=end\\n'", false},
        FailureCase {"probeRefusesTheFile", "echo 'Invalid data found when processing input' >&2\nexit 1",
            partialOutput, false},
        FailureCase {"probeHangs", "exec sleep 30", partialOutput, true},
        FailureCase {"noPicture", R"(echo '{"streams":[{"index":0,"codec_type":"audio"}],"format":{}}')",
            partialOutput, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(VideoEncoding, ClosingTheComposerKillsTheEncoderAndLeavesNoFile)
{
    prober(fullHdProbe);
    tool(u"ffmpeg"_s, partialOutput + "\nprintf 'out_time_us=1000000\\nprogress=continue\\n'\nexec sleep 30");
    std::stop_source closing;
    int reports = 0;
    // The composer may close from any thread.
    const auto closeElsewhere = [&](double) {
        ++reports;
        // Joining at once means that the stop has been requested before the progress callback
        // returns, so no second report may follow. It also keeps the thread from outliving the
        // stop source it refers to.
        std::thread([&closing] { closing.request_stop(); }).join();
    };
    // Closing is not a failure: the call ends with no value instead of throwing Unreadable, even
    // though the encoder was killed halfway.
    EXPECT_EQ(run(VideoCompress::shrink(m_clip, closeElsewhere, closing.get_token()), 2s), std::nullopt);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

TEST_F(VideoEncoding, ClosingWhileTheSourceIsReadStopsTheProbe)
{
    const QString marker = m_bin.filePath(u"probing"_s);
    // The marker file appears once the script is really running, which gives the test a moment to
    // act on without guessing at a delay.
    tool(u"ffprobe"_s, "touch '" + QFile::encodeName(marker) + "'\nexec sleep 30");
    tool(u"ffmpeg"_s, partialOutput);
    std::stop_source closing;
    auto outcome = std::make_shared<detail::Outcome<std::optional<QString>>>();
    // Started without waiting for its end, unlike run(), because the stop has to be requested
    // while the probe is still asleep.
    detail::capture(VideoCompress::shrink(m_clip, {}, closing.get_token()), outcome);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(marker); }));
    closing.request_stop();
    detail::wait(outcome, 2s);
    ASSERT_TRUE(outcome->value);
    EXPECT_EQ(*outcome->value, std::nullopt);
    EXPECT_TRUE(argumentsOf(u"ffmpeg"_s).isEmpty());

    // A token stopped before the call must give the same answer as one stopped midway: no value
    // and no exception.
    std::stop_source closed;
    closed.request_stop();
    EXPECT_EQ(run(VideoCompress::shrink(m_clip, {}, closed.get_token())), std::nullopt);
}

// An exception escaping through Qt's event loop would end the app; it reaches the caller instead.
TEST_F(VideoEncoding, AFailingProgressReportEndsTheEncodingCleanly)
{
    prober(fullHdProbe);
    tool(u"ffmpeg"_s, partialOutput + "\nprintf 'out_time_us=1000000\\nprogress=continue\\n'\nexec sleep 30");
    const auto failing = [](double) { throw std::runtime_error("the composer is gone"); };
    // The type must be the one the callback threw, not Unreadable, so the caller can tell its own
    // error from a bad video. The script would sleep on for 30 s, so the encoder has to be ended
    // and its partial file removed.
    EXPECT_THROW(run(VideoCompress::shrink(m_clip, failing), 2s), std::runtime_error);
    EXPECT_TRUE(leftovers().isEmpty());
}

} // namespace

} // namespace video_compress_test_file
