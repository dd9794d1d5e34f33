#include "chat/composer/video_compress.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include <cmath>
#include <coroutine>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/app_paths.h"
#include "core/clock.h"

using namespace Qt::StringLiterals;

// Coroutines log through qWarning(lcVideo) and the like: the loop of qCWarning holds a type of
// Qt's anonymous namespace, which a coroutine frame may not hold in a unity build.
Q_LOGGING_CATEGORY(lcVideo, "qv.chat.video")

namespace VideoCompress {

// Held in the frame of shrink(), so outside the anonymous namespace: a unity build would have
// g++ refuse such a frame (-Wsubobject-linkage).
struct Finish
{
    bool started = false;
    bool clean = false; // exited by itself with 0
    bool stalled = false;
    int exitCode = -1;
    QByteArray out; // all of stdout when no line handler was given
    QByteArray errors; // the head of stderr
    std::exception_ptr failure; // thrown by the line handler
};

// Leaves no partial output behind, whichever way the encoding ends; unlinking never follows a link.
struct Scratch
{
    QString path;
    bool kept = false;
    ~Scratch()
    {
        if (!kept && !path.isEmpty())
            QFile::remove(path);
    }
};

namespace {

constexpr double totalBits = 671088640.0; // 80 MiB: leaves room under the 90 MiB attachment limit
constexpr int audioRate = 96000;
constexpr int highestVideoRate = 2500000;
constexpr int lowestVideoRate = 350000;
constexpr int sharpRate = 1200000; // from here on the picture may keep 1280 pixels on its long side
constexpr qint64 passLimit = 94371840; // 90 MiB
constexpr double frameCap = 30.0;
constexpr double divisorFloor = 0.1;
// A tool that says nothing for this long is stuck on the file (a pipe, a broken stream), not busy:
// ffmpeg reports progress twice a second while it works.
constexpr double stallSeconds = 30.0;
constexpr double watchTick = 1.0;
constexpr qsizetype keptOutput = 4 * 1024 * 1024;
constexpr qsizetype keptErrors = 64 * 1024;

double frameRateOf(const QString &fraction)
{
    const QStringList parts = fraction.split(u'/');
    bool numeratorOk = false;
    bool denominatorOk = true;
    const double numerator = parts.value(0).toDouble(&numeratorOk);
    const double denominator = parts.size() > 1 ? parts.value(1).toDouble(&denominatorOk) : 1.0;
    if (!numeratorOk || !denominatorOk || !(numerator > 0) || !(denominator > 0))
        return 0;
    return numerator / denominator;
}

// The size as shown: pixel aspect stretches the width, and a quarter turn swaps the sides.
QSizeF displayOf(double width, double height, double aspect, double rotation)
{
    if (aspect > 0 && std::isfinite(aspect))
        width *= aspect;
    if (std::isfinite(rotation) && std::lround(rotation / 90.0) % 2 != 0)
        std::swap(width, height);
    return {std::trunc(std::abs(width)), std::trunc(std::abs(height))};
}

double aspectOf(qint64 numerator, qint64 denominator)
{
    return numerator > 0 && denominator > 0 ? double(numerator) / double(denominator) : 0.0;
}

// Wakes the one coroutine that waits on it, once; waiting after that goes straight through.
// Awaited through `wait()`: g++ 12 copies an lvalue awaitable handed on by QCoro's await_transform,
// so the latch itself would never learn who waits.
class Latch
{
public:
    struct Waiter
    {
        Latch *latch;
        bool await_ready() const noexcept { return latch->m_open; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { latch->m_waiter = waiter; }
        void await_resume() const noexcept { }
    };
    Waiter wait() { return {this}; }
    void open()
    {
        if (m_open)
            return;
        m_open = true;
        if (auto waiter = std::exchange(m_waiter, {}))
            waiter.resume();
    }

private:
    bool m_open = false;
    std::coroutine_handle<> m_waiter;
};

// The process is killed and deleted from the event loop: the run may end inside one of its
// signals, where deleting it at once would pull the object out from under Qt.
struct KillLater
{
    void operator()(QProcess *process) const
    {
        process->disconnect();
        if (process->state() != QProcess::NotRunning)
            process->kill();
        process->deleteLater();
    }
};

// Shared by a run and its watchdog, which may wake once more after the run is over.
struct Watch
{
    QPointer<QProcess> process;
    double silent = 0;
    bool stalled = false;
    bool over = false;
};

QCoro::Task<> watch(std::shared_ptr<Watch> state)
{
    try {
        while (true) {
            co_await Clock::shared().sleep(watchTick);
            if (state->over || !state->process)
                co_return;
            state->silent += watchTick;
            if (state->silent >= stallSeconds) {
                state->stalled = true;
                state->process->kill();
                co_return;
            }
        }
    } catch (const std::exception &e) {
        qWarning(lcVideo) << "the encoder's watchdog stopped:" << e.what();
    }
}

// Runs a tool to its end (never through a shell), handing each stdout line to `eachLine` or
// keeping stdout whole. A stop request or a stall kills it.
QCoro::Task<Finish> runTool(
    QString program, QStringList arguments, std::stop_token stop, std::function<void(QByteArray)> eachLine)
{
    Finish finish;
    Latch ended;
    std::unique_ptr<QProcess, KillLater> process(new QProcess);
    auto state = std::make_shared<Watch>();
    state->process = process.get();

    QProcess *raw = process.get();
    QObject::connect(raw, &QProcess::started, raw, [&finish] { finish.started = true; });
    QObject::connect(raw, &QProcess::finished, raw, [&ended] { ended.open(); });
    QObject::connect(raw, &QProcess::errorOccurred, raw, [&ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended.open();
    });
    const auto takeLine = [&finish, &eachLine, raw](const QByteArray &line) {
        if (finish.failure)
            return;
        try {
            eachLine(line);
        } catch (...) {
            // Thrown through Qt's event loop it would end the app; it is thrown from the run instead.
            finish.failure = std::current_exception();
            raw->kill();
        }
    };
    QObject::connect(
        raw, &QProcess::readyReadStandardOutput, raw, [&finish, &eachLine, &takeLine, raw, state] {
            state->silent = 0;
            if (!eachLine) {
                const QByteArray chunk = raw->readAllStandardOutput();
                finish.out.append(chunk.left(std::max<qsizetype>(0, keptOutput - finish.out.size())));
                return;
            }
            while (raw->canReadLine())
                takeLine(raw->readLine());
        });
    QObject::connect(raw, &QProcess::readyReadStandardError, raw, [&finish, raw, state] {
        state->silent = 0;
        const QByteArray chunk = raw->readAllStandardError();
        finish.errors.append(chunk.left(std::max<qsizetype>(0, keptErrors - finish.errors.size())));
    });

    // The stop may come from any thread; the kill is posted to the process's own thread, and a
    // post to a process deleted meanwhile is dropped with it.
    std::stop_callback onStop(stop, [raw] {
        QMetaObject::invokeMethod(
            raw, [raw] { raw->kill(); }, Qt::QueuedConnection);
    });

    raw->start(program, arguments, QIODevice::ReadOnly);
    watch(state);
    co_await ended.wait();
    state->over = true;

    if (eachLine) {
        const QByteArray rest = raw->readAllStandardOutput();
        if (!rest.isEmpty())
            takeLine(rest);
    }
    finish.stalled = state->stalled;
    finish.exitCode = raw->exitCode();
    finish.clean = finish.started && !finish.stalled && raw->exitStatus() == QProcess::NormalExit
        && raw->exitCode() == 0;
    co_return finish;
}

QString head(const QByteArray &errors)
{
    return QString::fromUtf8(errors.left(600)).trimmed();
}

// The source as the installed tools see it; none when stopped or when no tool would start.
QCoro::Task<std::optional<Source>> probe(QString encoder, QString input, std::stop_token stop)
{
    const QString prober = QStandardPaths::findExecutable(u"ffprobe"_s);
    std::optional<Source> source;
    if (!prober.isEmpty()) {
        const QStringList arguments {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-protocol_whitelist"_s,
            u"file"_s, u"-show_format"_s, u"-show_streams"_s, u"-of"_s, u"json"_s, u"file:"_s + input};
        const Finish finish = co_await runTool(prober, arguments, stop, {});
        if (stop.stop_requested())
            co_return std::nullopt;
        if (!finish.started) {
            qWarning(lcVideo) << "ffprobe would not start";
            co_return std::nullopt;
        }
        if (!finish.clean) {
            qInfo(lcVideo) << "ffprobe cannot read the video:" << head(finish.errors);
            throw Unreadable();
        }
        source = probed(finish.out);
    } else {
        // Without an output ffmpeg describes its input and exits with 1, which is no failure here.
        const QStringList arguments {u"-hide_banner"_s, u"-nostdin"_s, u"-protocol_whitelist"_s, u"file"_s,
            u"-i"_s, u"file:"_s + input};
        const Finish finish = co_await runTool(encoder, arguments, stop, {});
        if (stop.stop_requested())
            co_return std::nullopt;
        if (!finish.started) {
            qWarning(lcVideo) << "ffmpeg would not start";
            co_return std::nullopt;
        }
        if (finish.stalled)
            throw Unreadable();
        source = described(QString::fromUtf8(finish.errors));
    }
    if (!source) {
        qInfo(lcVideo) << "the file holds no picture to re-encode";
        throw Unreadable();
    }
    co_return source;
}

} // namespace

const char *Unreadable::what() const noexcept
{
    return "the video cannot be read or re-encoded";
}

const char *TooLong::what() const noexcept
{
    return "the video is too long to fit the upload budget";
}

std::optional<Plan> plan(QSizeF display, double seconds, qint64 bytes)
{
    if (!(display.width() >= 1) || !(display.height() >= 1) || !(seconds > 0))
        throw Unreadable();
    // In floating point: a very short clip would overflow an integer rate.
    const double total = std::trunc(totalBits / seconds);
    const double wanted = total - audioRate;
    int videoRate = highestVideoRate;
    if (!(wanted > highestVideoRate - 1)) {
        if (wanted < lowestVideoRate)
            throw TooLong();
        videoRate = int(wanted);
    }
    const double estimate = std::trunc(seconds * double(videoRate + audioRate) * 0.125);
    // The source already fits and re-encoding would not save a fifth of it.
    if (bytes <= passLimit && estimate > 0.8 * double(bytes))
        return std::nullopt;
    const double longSide = videoRate >= sharpRate ? 1280.0 : 854.0;
    const double scale = std::min(longSide / std::max(display.width(), display.height()), 1.0);
    const auto even = [scale](double side) {
        const double rounded = 2.0 * std::round(side * scale * 0.5);
        return int(std::clamp(rounded, 2.0, double(std::numeric_limits<int>::max() - 1)));
    };
    return Plan {even(display.width()), even(display.height()), videoRate};
}

QStringList arguments(QString input, QString output, Plan plan, Source source)
{
    QStringList filters;
    if (source.frameRate > frameCap)
        filters << u"fps=30"_s;
    // The matrix and range are converted here; the encoder only labels the result.
    filters << u"scale=%1:%2:out_color_matrix=bt709:out_range=tv"_s.arg(plan.width).arg(plan.height)
            << u"setsar=1"_s << u"format=yuv420p"_s;
    QString graph = u"[0:%1]"_s.arg(source.video) + filters.join(u',') + u"[v]"_s;
    QStringList audio;
    if (source.audio.size() > 1) {
        graph += u';';
        for (const int stream : source.audio)
            graph += u"[0:%1]"_s.arg(stream);
        graph += u"amix=inputs=%1:duration=longest[a]"_s.arg(source.audio.size());
        audio = {u"-map"_s, u"[a]"_s};
    } else if (source.audio.size() == 1) {
        audio = {u"-map"_s, u"0:%1"_s.arg(source.audio.first())};
    } else {
        audio = {u"-an"_s};
    }

    // Paths go in as file: addresses so that no name is taken for an option or a protocol, and
    // only local files may be opened, whatever a crafted file (a playlist) points at.
    QStringList result {u"-hide_banner"_s, u"-nostdin"_s, u"-nostats"_s, u"-loglevel"_s, u"error"_s,
        u"-progress"_s, u"pipe:1"_s, u"-protocol_whitelist"_s, u"file"_s, u"-i"_s, u"file:"_s + input,
        u"-filter_complex"_s, graph, u"-map"_s, u"[v]"_s};
    result += audio;
    result += {u"-c:v"_s, u"libx264"_s, u"-profile:v"_s, u"high"_s, u"-preset"_s, u"veryfast"_s, u"-b:v"_s,
        QString::number(plan.bitRate), u"-g"_s, u"60"_s, u"-color_primaries"_s, u"bt709"_s, u"-color_trc"_s,
        u"bt709"_s, u"-colorspace"_s, u"bt709"_s, u"-color_range"_s, u"tv"_s};
    if (!source.audio.isEmpty())
        result += {u"-c:a"_s, u"aac"_s, u"-b:a"_s, QString::number(audioRate), u"-ar"_s, u"44100"_s, u"-ac"_s,
            u"2"_s};
    result += {u"-movflags"_s, u"+faststart"_s, u"-f"_s, u"mp4"_s, u"-n"_s, u"file:"_s + output};
    return result;
}

std::optional<Source> probed(QByteArray json)
{
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    Source source;
    bool found = false;
    double streamSeconds = std::numeric_limits<double>::quiet_NaN();
    for (const QJsonValue &value : root.value(u"streams"_s).toArray()) {
        const QJsonObject stream = value.toObject();
        const int index = stream.value(u"index"_s).toInt(-1);
        const QString type = stream.value(u"codec_type"_s).toString();
        if (index < 0)
            continue;
        if (type == u"audio"_s) {
            source.audio.append(index);
            continue;
        }
        // Cover art of a song is a picture stream too, but no video.
        const bool cover = stream.value(u"disposition"_s).toObject().value(u"attached_pic"_s).toInt() != 0;
        if (type != u"video"_s || cover || found)
            continue;
        found = true;
        source.video = index;
        const QStringList aspect = stream.value(u"sample_aspect_ratio"_s).toString().split(u':');
        double rotation = 0;
        bool rotated = false;
        for (const QJsonValue &side : stream.value(u"side_data_list"_s).toArray()) {
            const QJsonValue angle = side.toObject().value(u"rotation"_s);
            if (angle.isDouble()) {
                rotation = angle.toDouble();
                rotated = true;
            }
        }
        if (!rotated)
            rotation = stream.value(u"tags"_s).toObject().value(u"rotate"_s).toString().toDouble();
        source.display = displayOf(stream.value(u"width"_s).toDouble(), stream.value(u"height"_s).toDouble(),
            aspectOf(aspect.value(0).toLongLong(), aspect.value(1).toLongLong()), rotation);
        source.frameRate = frameRateOf(stream.value(u"avg_frame_rate"_s).toString());
        if (source.frameRate == 0)
            source.frameRate = frameRateOf(stream.value(u"r_frame_rate"_s).toString());
        bool ok = false;
        const double seconds = stream.value(u"duration"_s).toString().toDouble(&ok);
        if (ok)
            streamSeconds = seconds;
    }
    if (!found)
        return std::nullopt;
    bool ok = false;
    source.seconds = root.value(u"format"_s).toObject().value(u"duration"_s).toString().toDouble(&ok);
    if (!ok)
        source.seconds = streamSeconds;
    return source;
}

std::optional<Source> described(QString banner)
{
    static const QRegularExpression durationLine(
        u"^\\s*Duration: (?:(\\d+):(\\d+):(\\d+(?:\\.\\d+)?)|N/A)"_s);
    static const QRegularExpression streamLine(u"^\\s*Stream #0:(\\d+)\\S*: (Video|Audio): (.*)$"_s);
    static const QRegularExpression sizeOf(u",\\s(\\d+)x(\\d+)(?=[\\s,]|$)"_s);
    static const QRegularExpression aspectOfLine(u"\\[SAR (\\d+):(\\d+) DAR"_s);
    static const QRegularExpression rateOf(u",\\s(\\d+(?:\\.\\d+)?)\\sfps"_s);
    static const QRegularExpression matrixLine(u"displaymatrix: rotation of (-?\\d+(?:\\.\\d+)?) degrees"_s);
    static const QRegularExpression rotateTag(u"^\\s*rotate\\s*:\\s*(-?\\d+(?:\\.\\d+)?)\\s*$"_s);

    struct Picture
    {
        int index = 0;
        QString details;
        double rotation = 0;
        bool matrix = false; // the display matrix wins over the older rotate tag
    };
    std::optional<Picture> picture;
    bool inPicture = false;
    bool inFirstInput = false;
    Source source;
    source.seconds = std::numeric_limits<double>::quiet_NaN();
    for (const QString &line : banner.split(u'\n')) {
        if (line.startsWith(u"Input #"_s)) {
            inFirstInput = line.startsWith(u"Input #0"_s);
            inPicture = false;
            continue;
        }
        if (line.startsWith(u"Output #"_s))
            break;
        if (!inFirstInput)
            continue;
        if (const auto match = durationLine.match(line); match.hasMatch()) {
            if (match.hasCaptured(1))
                source.seconds = match.captured(1).toDouble() * 3600 + match.captured(2).toDouble() * 60
                    + match.captured(3).toDouble();
            continue;
        }
        if (const auto match = streamLine.match(line); match.hasMatch()) {
            inPicture = false;
            const int index = match.captured(1).toInt();
            if (match.captured(2) == u"Audio"_s) {
                source.audio.append(index);
            } else if (!picture && !match.captured(3).contains(u"(attached pic)"_s)) {
                picture = Picture {index, match.captured(3)};
                inPicture = true;
            }
            continue;
        }
        if (!inPicture)
            continue;
        if (const auto match = matrixLine.match(line); match.hasMatch()) {
            picture->rotation = match.captured(1).toDouble();
            picture->matrix = true;
        } else if (const auto tag = rotateTag.match(line); tag.hasMatch() && !picture->matrix) {
            picture->rotation = tag.captured(1).toDouble();
        }
    }
    if (!picture)
        return std::nullopt;
    const auto size = sizeOf.match(picture->details);
    const auto aspect = aspectOfLine.match(picture->details);
    const auto rate = rateOf.match(picture->details);
    source.video = picture->index;
    source.display = displayOf(size.captured(1).toDouble(), size.captured(2).toDouble(),
        aspect.hasMatch() ? aspectOf(aspect.captured(1).toLongLong(), aspect.captured(2).toLongLong()) : 0.0,
        picture->rotation);
    source.frameRate = rate.hasMatch() ? rate.captured(1).toDouble() : 0.0;
    return source;
}

std::optional<double> progressOf(QByteArrayView line, double seconds)
{
    constexpr QByteArrayView key("out_time_us=");
    line = line.trimmed();
    if (!line.startsWith(key))
        return std::nullopt;
    bool ok = false;
    const qlonglong micros = line.sliced(key.size()).toLongLong(&ok);
    if (!ok) // "N/A" before the first frame
        return std::nullopt;
    const double divisor = seconds > divisorFloor ? seconds : divisorFloor;
    return std::clamp(double(micros) / 1e6 / divisor, 0.0, 1.0);
}

QCoro::Task<std::optional<QString>> shrink(
    QString file, std::function<void(double)> progress, std::stop_token stop)
{
    if (stop.stop_requested())
        co_return std::nullopt;
    const QString encoder = QStandardPaths::findExecutable(u"ffmpeg"_s);
    if (encoder.isEmpty()) {
        qInfo(lcVideo) << "ffmpeg is not installed: the video goes as it is";
        co_return std::nullopt;
    }
    const QString input = QFileInfo(file).absoluteFilePath();
    const std::optional<Source> source = co_await probe(encoder, input, stop);
    if (!source)
        co_return std::nullopt;
    const std::optional<Plan> planned = plan(source->display, source->seconds, QFileInfo(input).size());
    if (!planned || stop.stop_requested())
        co_return std::nullopt;

    const QString folder = AppPaths::scratch();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw std::runtime_error("no scratch folder for the re-encoded video");
    Scratch output {folder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".mp4"_s};

    const double seconds = source->seconds;
    const std::function<void(QByteArray)> eachLine = [progress, seconds](QByteArray line) {
        const std::optional<double> fraction = progressOf(line, seconds);
        if (fraction && progress)
            progress(*fraction);
    };
    const Finish finish
        = co_await runTool(encoder, arguments(input, output.path, *planned, *source), stop, eachLine);
    if (finish.failure)
        std::rethrow_exception(finish.failure);
    if (stop.stop_requested())
        co_return std::nullopt;
    if (!finish.started) {
        qWarning(lcVideo) << "ffmpeg would not start";
        co_return std::nullopt;
    }
    if (!finish.clean || QFileInfo(output.path).size() <= 0) {
        if (finish.stalled)
            qWarning(lcVideo) << "ffmpeg stalled and was stopped";
        else
            qWarning(lcVideo) << "ffmpeg failed with" << finish.exitCode << head(finish.errors);
        throw Unreadable();
    }
    if (progress)
        progress(1.0);
    output.kept = true;
    co_return output.path;
}

} // namespace VideoCompress
