#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <stop_token>

// Re-encodes a video the user attaches so that it fits the upload budget (about 80 MiB) and
// travels quickly, or says it may go as it is. The encoder is the ffmpeg program when installed.
namespace VideoCompress {

struct Plan
{
    int width = 0; // even, at least 2
    int height = 0; // even, at least 2
    int bitRate = 0; // average video bits per second
    bool operator==(const Plan &) const = default;
};

// Not a video that can be read or re-encoded. The caller words it.
struct Unreadable : std::exception
{
    const char *what() const noexcept override;
};
// Too long to fit the budget at the lowest acceptable quality. The caller words it.
struct TooLong : std::exception
{
    const char *what() const noexcept override;
};

// What the encoder is told about the source, read from ffprobe (or from ffmpeg's own account
// of its input when ffprobe is missing).
struct Source
{
    QSizeF display; // as shown: rotation and pixel aspect applied
    double seconds = 0;
    double frameRate = 0; // nominal; 0 when unknown
    int video = 0; // index of the picture stream in the file
    QList<int> audio; // indices of every audio stream, mixed into one stereo track
    bool operator==(const Source &) const = default;
};

// From the display size, duration in seconds and source size in bytes (0 when unknown): none
// when re-encoding is not needed; throws Unreadable or TooLong.
std::optional<Plan> plan(QSizeF display, double seconds, qint64 bytes);

// Re-encodes `file` per the plan into a new scratch file and gives its path; none when the video
// needs no re-encoding or no encoder is installed; throws TooLong or Unreadable (and
// std::runtime_error when there is no scratch folder to write to). `progress` may be called on
// any thread. Ends with none when `stop` is requested (the encoder is killed).
QCoro::Task<std::optional<QString>> shrink(
    QString file, std::function<void(double)> progress, std::stop_token stop = {});

// The encoder's command line (without the program) turning `input` into `output`.
QStringList arguments(QString input, QString output, Plan plan, Source source);
// The source as ffprobe's JSON describes it; none when it has no picture stream.
std::optional<Source> probed(QByteArray json);
// The source as `ffmpeg -i` describes its first input on stderr; none when it has no picture.
std::optional<Source> described(QString banner);
// The fraction done that one line of the encoder's `-progress` output tells, if any.
std::optional<double> progressOf(QByteArrayView line, double seconds);

} // namespace VideoCompress
