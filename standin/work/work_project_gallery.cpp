/*
 * Answers requests for one gallery item of a project's app and makes up the bytes instead of
 * reading files. projectMedia() resolves the path to an app and an item position, then either
 * hands over to setStatus() or picks the thumbnail or the full medium. mediumOf() turns the item's
 * kind into a type, bytes and a file extension, and dispositionOf() builds the download name from
 * the title and that extension. Pictures and clips share one cache in WorkProjectGallery, while
 * statuses are written into the app's own JSON in WorkProjectApps, so that JSON has to be seeded
 * before the lookup.
 */
#include "standin/work/work_project_gallery.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include "standin/chat/chat_query.h"
#include "standin/sample_files.h"
#include "standin/work/work_project_app.h"
#include "standin/work/work_state.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace {

Reply noSuchItem()
{
    return Reply::failure(404, u"not_found"_s, u"No such medium."_s);
}

// Half a second of a 440 Hz tone: 8 kHz, mono, 16-bit PCM.
QByteArray voiceWav()
{
    constexpr quint32 rate = 8000;
    constexpr quint32 samples = rate / 2;
    // At two bytes a sample, the 4000 samples take 8000 bytes.
    constexpr quint32 dataBytes = samples * 2;
    QByteArray out;
    out.append("RIFF");
    // The RIFF size leaves out its own eight leading bytes: 36 bytes of remaining header plus 8000
    // of data give 8036, in a file of 8044.
    SampleFiles::appendLittle(out, 36 + dataBytes, 4);
    out.append("WAVEfmt ");
    SampleFiles::appendLittle(out, 16, 4); // size of the format chunk
    SampleFiles::appendLittle(out, 1, 2); // PCM
    SampleFiles::appendLittle(out, 1, 2); // channels
    SampleFiles::appendLittle(out, rate, 4);
    SampleFiles::appendLittle(out, rate * 2, 4); // bytes a second
    SampleFiles::appendLittle(out, 2, 2); // bytes a frame
    SampleFiles::appendLittle(out, 16, 2); // bits a sample
    out.append("data");
    SampleFiles::appendLittle(out, dataBytes, 4);
    for (quint32 n = 0; n < samples; ++n) {
        const double wave = std::sin(2 * std::numbers::pi * 440 * double(n) / rate);
        // The casts keep the two's complement bits of a negative sample within 16 bits: -1 becomes
        // 65535. The peak of 8000 is about a quarter of the 16-bit range, so nothing clips.
        SampleFiles::appendLittle(out, quint32(quint16(qint16(std::lround(wave * 8000)))), 2);
    }
    return out;
}

// Two colours that follow the key, so pictures look apart.
std::pair<SampleFiles::Rgb, SampleFiles::Rgb> coloursOf(const QString &key)
{
    // FNV-1a, not qHash: the same key gives the same picture on every run.
    quint32 seed = 2166136261u;
    for (const QChar c : key)
        seed = (seed ^ c.unicode()) * 16777619u;
    // Keeps a channel between 40 and 215, so the first colour is neither black nor white.
    const auto channel = [seed](int shift) { return quint8(40 + (seed >> shift) % 176); };
    const SampleFiles::Rgb from {channel(0), channel(8), channel(16)};
    // Half of a different channel of the first colour is taken from 255, which puts the second
    // colour between 148 and 235: 40 gives 235 and 215 gives 148. Crossing the channels also
    // shifts the hue.
    const SampleFiles::Rgb to {
        quint8(255 - from[1] / 2), quint8(255 - from[2] / 2), quint8(255 - from[0] / 2)};
    return {from, to};
}

// t runs from 0 (all `from`) to 1 (all `to`), with fractions cut off: halfway from 40 to 235 is
// 137.5, stored as 137.
SampleFiles::Rgb blend(const SampleFiles::Rgb &from, const SampleFiles::Rgb &to, double t)
{
    SampleFiles::Rgb rgb {};
    for (std::size_t k = 0; k < 3; ++k)
        rgb[k] = quint8(std::clamp(int(from[k] + (to[k] - from[k]) * t), 0, 255));
    return rgb;
}

// A diagonal gradient in the key's colours.
QByteArray drawn(const QString &key, int width, int height)
{
    const auto [from, to] = coloursOf(key);
    return SampleFiles::png(width, height, [&](int x, int y) {
        // Averages the horizontal and vertical shares, so t is 0 in the top left corner and 1 in
        // the bottom right. Width and height must be at least 2, or the divisions by width - 1 and
        // height - 1 have a zero divisor.
        return blend(from, to, (double(x) / (width - 1) + double(y) / (height - 1)) / 2);
    });
}

// Two seconds of the key's gradient with a light band sweeping down it: a clip that really
// plays, small enough to draw at start-up. Shorts stand upright, videos lie wide.
QByteArray clip(const QString &key, bool upright)
{
    constexpr int frames = 12;
    const int width = upright ? 48 : 96;
    const int height = upright ? 84 : 54;
    const auto [from, to] = coloursOf(key);
    return SampleFiles::avi(width, height, frames, 6, [&](int frame, int x, int y) {
        // Distance between the row and the band's centre, both as shares of the height. In frame 3
        // of 12 the centre lies at 0.25, so in an upright clip of 84 rows the rows 15 to 27 come
        // within 0.08 and are mixed half with white.
        const double band = std::abs(double(y) / height - double(frame) / frames);
        const double t = (double(x) / (width - 1) + double(y) / (height - 1)) / 2;
        return blend(blend(from, to, t), SampleFiles::Rgb {255, 255, 255}, band < 0.08 ? 0.5 : 0.0);
    });
}

// Draws a picture on its first request and serves later ones from the cache. Project and item
// together form the key, as the full picture and the thumbnail need separate entries.
QByteArray picture(WorkProjectGallery &media, qint64 project, qint64 item, bool thumb)
{
    const QString key = u"%1-%2%3"_s.arg(project).arg(item).arg(thumb ? u"-thumb"_s : QString());
    auto found = media.pictures.find(key);
    if (found == media.pictures.end()) {
        // The seed leaves out "-thumb", so a thumbnail gets the same colours as its full picture.
        const QString seed = u"%1-%2"_s.arg(project).arg(item);
        found = media.pictures.insert(key, thumb ? drawn(seed, 90, 160) : drawn(seed, 360, 640));
    }
    return *found;
}

QByteArray documentPdf(const QString &title)
{
    // Helvetica in a PDF string takes Latin-1; anything else and the string's own escapes go.
    QByteArray line;
    for (const QChar c : title) {
        const char16_t u = c.unicode();
        // Parentheses and backslashes have a meaning inside a PDF string and would break the one
        // built below. The test runs per UTF-16 unit: "Plan (B)" becomes "Plan ?B?", and an emoji
        // outside the basic plane becomes two question marks.
        line.append(u >= 0x20 && u < 0x7F && u != u'(' && u != u')' && u != u'\\' ? char(u) : '?');
    }
    return SampleFiles::pdf("BT /F1 24 Tf 72 760 Td (" + line + ") Tj ET");
}

// What an item is served as; the extension includes its dot and is appended to the title in the
// download name.
struct Medium
{
    QByteArray type;
    QByteArray bytes;
    QString extension;
};

Medium mediumOf(WorkProjectGallery &media, qint64 project, const QJsonObject &item)
{
    const QString kind = item.value(u"kind"_s).toString();
    const auto id = qint64(item.value(u"id"_s).toDouble());
    const QString title = item.value(u"title"_s).toString();
    if (kind == u"image"_s)
        return {"image/png", picture(media, project, id, false), u".png"_s};
    if (kind == u"short"_s || kind == u"video"_s) {
        // Clips live in the same hash as the pictures, so the "-clip" suffix keeps them from
        // colliding with "<project>-<item>". The colours come from the key without the suffix.
        const QString key = u"%1-%2-clip"_s.arg(project).arg(id);
        auto found = media.pictures.find(key);
        if (found == media.pictures.end())
            found = media.pictures.insert(key, clip(u"%1-%2"_s.arg(project).arg(id), kind == u"short"_s));
        return {"video/x-msvideo", *found, u".avi"_s};
    }
    if (kind == u"voice"_s)
        return {"audio/wav", voiceWav(), u".wav"_s};
    // Must come before the general "doc" case, which would otherwise answer with a PDF for these
    // ids too.
    if (kind == u"doc"_s && media.plainText.contains(id))
        return {"text/plain; charset=utf-8",
            (title + u"\n\n"_s + item.value(u"note"_s).toString() + u'\n').toUtf8(), u".txt"_s};
    if (kind == u"doc"_s)
        return {"application/pdf", documentPdf(title), u".pdf"_s};
    return {"application/octet-stream", QByteArray("medium ") + QByteArray::number(id), u".bin"_s};
}

// attachment; filename="<ASCII stand-in>"; filename*=UTF-8''<the title, escaped>. Separators and
// control characters leave the name, so no title can name a folder.
QByteArray dispositionOf(const QString &title, const QString &extension)
{
    QString name;
    for (const QChar c : title)
        name.append(c == u'/' || c == u'\\' || c.category() == QChar::Other_Control ? u'-' : c);
    name = name.trimmed();
    // Tested before the extension is added, since afterwards the name could no longer be empty or
    // a bare dot name.
    if (name.isEmpty() || name == u"."_s || name == u".."_s)
        name = u"file"_s;
    name += extension;
    QByteArray plain;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // A quotation mark would end the quoted filename early, so it becomes an underscore, as
        // does each UTF-16 unit outside printable ASCII. The title Q1/Q2 "plan" of a PDF gives
        // Q1-Q2 _plan_.pdf here and Q1-Q2%20%22plan%22.pdf in the encoded form.
        plain.append(u >= 0x20 && u < 0x7F && u != u'"' ? char(u) : '_');
    }
    return "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" + QUrl::toPercentEncoding(name);
}

QJsonObject galleryOf(const QJsonObject &app)
{
    return app.value(u"gallery"_s).toObject();
}

// The position of the first item with the id in the gallery's items; nothing when none has it.
std::optional<qsizetype> indexOf(const QJsonArray &items, qint64 id)
{
    for (qsizetype at = 0; at < items.size(); ++at) {
        const QJsonValue value = items.at(at).toObject().value(u"id"_s);
        if (value.isDouble() && value.toDouble() == double(id))
            return at;
    }
    return std::nullopt;
}

// Writes the status of the item at position `at`, which must come from the current items of this
// same app. A bad method or body is answered before anything is changed.
Reply setStatus(QJsonObject &app, qsizetype at, const Standin::Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    static const QStringList words {u"approved"_s, u"rejected"_s, u"new"_s};
    const auto body = objectOf(seen.body);
    const QJsonValue status = body ? body->value(u"status"_s) : QJsonValue();
    if (!status.isString() || !words.contains(status.toString()))
        return Reply::failure(
            400, u"bad_request"_s, u"Send {\"status\": \"approved\", \"rejected\" or \"new\"}."_s);
    QJsonObject gallery = galleryOf(app);
    QJsonArray items = gallery.value(u"items"_s).toArray();
    QJsonObject item = items.at(at).toObject();
    item.insert(u"status"_s, status);
    // Qt's JSON values are copies, so the change has to be put back level by level: item into
    // items, items into gallery, gallery into the app. Leaving out one step would lose the new
    // status.
    items.replace(at, item);
    gallery.insert(u"items"_s, items);
    app.insert(u"gallery"_s, gallery);
    return Reply::json(200, {{u"id"_s, item.value(u"id"_s)}, {u"status"_s, status}});
}

} // namespace

Reply projectMedia(
    Standin &standin, const Standin::Seen &seen, WorkProjects::Project &project, const QStringList &rest)
{
    const bool statusPath = rest.size() == 2 && rest.at(1) == u"status"_s;
    if (rest.size() != 1 && !statusPath)
        return noSuchItem();
    const auto id = wholeNumber(rest.at(0));
    if (!id)
        return noSuchItem();
    WorkProjectApps &apps = standin.state<WorkProjectApps>();
    // A medium may be requested before the apps have been filled in, and the lookup below needs
    // them.
    if (!apps.seeded)
        apps.seed(standin.state<WorkState>().now());
    const auto app = apps.apps.find(project.id);
    if (app == apps.apps.end())
        return noSuchItem();
    const QJsonArray items = galleryOf(*app).value(u"items"_s).toArray();
    const auto at = indexOf(items, *id);
    if (!at)
        return noSuchItem();
    // The item has been found by now, so an unknown one answers 404 whatever the method; the
    // method is checked only afterwards, separately for the two paths.
    if (statusPath)
        return setStatus(*app, *at, seen);
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const QJsonObject item = items.at(*at).toObject();
    WorkProjectGallery &media = standin.state<WorkProjectGallery>();
    // The router compares paths without their query; the thumbnail is the same path with ?thumb=1.
    if (seen.queryItem(u"thumb"_s) == u"1"_s) {
        // The flag alone decides, not the kind: a document with the flag set gets a drawn
        // thumbnail too.
        if (!item.value(u"thumb"_s).toBool())
            return Reply::failure(404, u"not_found"_s, u"This medium has no thumbnail."_s);
        return {200, "image/png", picture(media, project.id, *id, true), {}, false};
    }
    const Medium medium = mediumOf(media, project.id, item);
    Reply reply {200, medium.type, medium.bytes, {}, false};
    reply.headers.append(
        {"Content-Disposition", dispositionOf(item.value(u"title"_s).toString(), medium.extension)});
    return reply;
}

} // namespace standin
