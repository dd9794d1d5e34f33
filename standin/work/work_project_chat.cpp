/*
 * Plays two parts of a project's chat: the report on how far its files and records are prepared as
 * context, and the download of a single file. projectChatContext picks the status, either one set
 * for the project or one that follows from how often the account has asked, and contextOf turns it
 * into JSON with the project's fields. projectFile looks a file up in the same `files` list but
 * makes up its content from the recorded type and name, as no real bytes are kept.
 */
#include "standin/work/work_project_chat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "standin/chat/chat_query.h"
#include "standin/sample_files.h"

using namespace Qt::StringLiterals;

namespace standin {
namespace {

using Project = WorkProjects::Project;

// ---- the files' bytes

// A 120×80 picture of a roof against the sky, as a PNG.
QByteArray chatPicture()
{
    constexpr int width = 120;
    return SampleFiles::png(width, 80, [](int x, int y) -> SampleFiles::Rgb {
        // The ridge is in the middle, where the roof starts below y = 30, and each side drops one
        // row for two columns, reaching y = 60 at the left edge.
        const bool roof = y > 30 + std::abs(x - width / 2) / 2;
        // The sky grows lighter downwards. With y at most 79 the sums stay at or under 199, so
        // they fit in a byte.
        return {quint8(roof ? 150 : 110 + y), quint8(roof ? 60 : 160 + y / 2), quint8(roof ? 40 : 230)};
    });
}

// One A4 page with one line naming the file.
QByteArray pdf(const QString &name)
{
    // Brackets delimit text in a PDF, so those in the name need a backslash. Backslashes are
    // doubled first, since doing it last would double the ones just added: "a(1).pdf" becomes
    // "a\(1\).pdf".
    QByteArray title = name.toLatin1();
    title.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    return SampleFiles::pdf("BT /F1 18 Tf 72 760 Td (" + title + ") Tj ET");
}

// One row is in Hebrew, so the bytes must be announced as UTF-8, which projectFile does in the
// content type.
QByteArray text(const QString &name)
{
    return (name
        + u"\n\nSupplier,Clay,Price per 10 kg\nNorth Clay,Stoneware,18.40\nRiver Works,Porcelain,"
          u"26.90\nשדה חימר,Earthenware,12.50\n"_s)
        .toUtf8();
}

// ---- the context

struct Prepared
{
    // "ready" or "needs_review" when judged by type; contextOf may put "pending" or "failed" in
    // its place.
    QString status;
    QString detail;
    QStringList limitations;
};

// What the service makes of a file once it is prepared, by its type.
Prepared preparedOf(const QString &type)
{
    if (type.startsWith(u"image/"_s))
        return {u"ready"_s, u"Image available for visual review when needed."_s, {}};
    if (type == u"application/pdf"_s)
        return {u"ready"_s, u"Full text extracted."_s,
            {u"Text extracted from every page; page imagery requires visual examination."_s}};
    if (type.startsWith(u"text/"_s))
        return {u"ready"_s, u"Full text extracted."_s, {}};
    // Word and presentation files of the Office Open XML family have "officedocument" in their
    // type as well, so they get the same spreadsheet wording. CSV sent as text/csv has already
    // been answered above.
    if (type.contains(u"spreadsheet"_s) || type.contains(u"officedocument"_s))
        return {u"ready"_s,
            u"All document text and spreadsheet cells extracted; embedded images are not visually interpreted."_s,
            {u"Embedded charts are read as pictures only."_s,
                u"Formulas are read as their last saved values."_s}};
    if (type.startsWith(u"audio/"_s) || type.startsWith(u"video/"_s))
        return {u"needs_review"_s,
            u"Original recording available. Its spoken and visual content has not been reviewed yet."_s, {}};
    // Reached by every type not named above, an empty one included.
    return {u"needs_review"_s,
        u"Original file available. Its content could not be prepared as readable text."_s, {}};
}

QByteArray contextOf(const Project &project, const QString &status, const WorkProjectChat::Setting &setting)
{
    const QJsonArray listed = project.fields.value(u"files"_s).toArray();
    // Without files the whole body is a JSON null, even if the project has notes.
    if (listed.isEmpty())
        return "null";
    const bool preparing = status == u"preparing"_s;
    QJsonArray files;
    QJsonArray sources;
    qint64 ready = 0;
    for (const QJsonValue &value : listed) {
        const QJsonObject held = value.toObject();
        const QString name = held.value(u"name"_s).toString();
        // The type gives the first verdict and the overall status may then override it.
        // "preparing" makes every file pending, "error" fails the first one and "partial" marks
        // the last: of three files, the one reached when two are already in the array.
        Prepared prepared = preparedOf(held.value(u"content_type"_s).toString());
        if (preparing)
            prepared = {u"pending"_s, {}, {}};
        else if (status == u"error"_s && files.isEmpty())
            prepared = {u"failed"_s, u"Registered original is missing."_s, {}};
        else if (status == u"partial"_s && files.size() == listed.size() - 1)
            prepared = {u"needs_review"_s,
                u"Original file available. Its content could not be prepared as readable text."_s, {}};
        // Counted after the override, so a PDF that "partial" has marked for review is not among
        // the ready ones.
        if (prepared.status == u"ready"_s)
            ++ready;
        files.append(QJsonObject {{u"id"_s, held.value(u"id"_s)}, {u"name"_s, name},
            {u"status"_s, prepared.status}, {u"detail"_s, prepared.detail},
            {u"limitations"_s, QJsonArray::fromStringList(prepared.limitations)}});
        // Files, notes and the project share this list, and the prefix keeps their ids apart: file
        // 3 is "file-3" and note 3 is "note-3".
        sources.append(QJsonObject {{u"id"_s, u"file-"_s + QString::number(held.value(u"id"_s).toInteger())},
            {u"name"_s, name}, {u"kind"_s, u"file"_s}, {u"status"_s, prepared.status},
            {u"detail"_s, prepared.detail}});
    }
    // The project's fields and notes need no extraction, so they wait during "preparing" alone and
    // are ready even under "error".
    const bool recordsReady = !preparing;
    sources.append(QJsonObject {{u"id"_s, u"project-"_s + QString::number(project.id)},
        {u"name"_s, project.fields.value(u"title"_s).toString()}, {u"kind"_s, u"record"_s},
        {u"status"_s, recordsReady ? u"ready"_s : u"pending"_s},
        {u"detail"_s, recordsReady ? u"All registered project fields."_s : QString()}});
    ready += recordsReady ? 1 : 0;
    for (const QJsonValue &value : project.fields.value(u"knowledge"_s).toArray()) {
        const QJsonObject note = value.toObject();
        sources.append(QJsonObject {{u"id"_s, u"note-"_s + QString::number(note.value(u"id"_s).toInteger())},
            {u"name"_s, note.value(u"title"_s).toString()}, {u"kind"_s, u"note"_s},
            {u"status"_s, recordsReady ? u"ready"_s : u"pending"_s},
            {u"detail"_s, recordsReady ? u"Complete registered record."_s : QString()}});
        ready += recordsReady ? 1 : 0;
    }
    const QString mode = setting.mode.value_or(u"complete"_s);
    // The counts span all sources, not just files. Two PDFs, the project and one note make 4
    // sources; under "partial" 3 are ready, which gives "Text prepared for 3 of 4 sources." and
    // the revision "partial-3".
    QJsonObject context {{u"counts"_s, QJsonObject {{u"sources"_s, sources.size()}, {u"ready"_s, ready}}},
        {u"status"_s, status}, {u"mode"_s, mode},
        {u"summary"_s,
            u"Text prepared for "_s + QString::number(ready) + u" of "_s + QString::number(sources.size())
                + u" sources."_s},
        {u"revision"_s, status + u'-' + QString::number(ready)}, {u"files"_s, files},
        {u"sources"_s, sources}};
    // The field is left out altogether when nothing is set, which a client can tell from false.
    if (setting.runtimeReady)
        context.insert(u"runtime_ready"_s, *setting.runtimeReady);
    return QJsonDocument(context).toJson(QJsonDocument::Compact);
}

// A name in a header: a plain ASCII fallback and the exact name percent-encoded (RFC 6266).
QByteArray dispositionOf(const QString &name)
{
    // A quote or backslash would upset the quoted form, so these, control characters and all
    // non-ASCII become "_": "שדה.txt" turns into "___.txt". The second form carries the exact name
    // in percent-encoded UTF-8.
    QByteArray plain;
    for (const QChar c : name)
        plain.append(
            c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'"' && c != u'\\' ? char(c.unicode()) : '_');
    return "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" + QUrl::toPercentEncoding(name);
}

} // namespace

Reply projectChatContext(Standin &standin, const Standin::Seen &seen, const Project &project)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    WorkProjectChat &state = standin.state<WorkProjectChat>();
    const WorkProjectChat::Setting setting = state.settings.value(project.id);
    // Counted per account and project, so one reader's requests do not move another's report
    // along. The count rises even while a set status decides the answer.
    int &polls = state.polls[seen.user + u'|' + QString::number(project.id)];
    ++polls;
    // With preparingPolls at 2, the first two requests see "preparing" and the third "ready". A
    // status set for the project wins over the count.
    const QString status
        = setting.status.value_or(polls <= state.preparingPolls ? u"preparing"_s : u"ready"_s);
    return Reply::page(contextOf(project, status, setting), seen.header("x-qv-have"));
}

Reply projectFile(const Standin::Seen &seen, const Project &project, const QString &fileId)
{
    // Text that is no whole number gives no id; the search then matches nothing and ends in the
    // 404. Testing `id` first in the lambda keeps an empty optional from being read.
    const auto id = wholeNumber(fileId);
    const QJsonArray listed = project.fields.value(u"files"_s).toArray();
    const auto found = std::find_if(listed.begin(), listed.end(),
        [&](const QJsonValue &value) { return id && value.toObject().value(u"id"_s).toInteger() == *id; });
    if (found == listed.end())
        return Reply::failure(404, u"not_found"_s, u"No such file."_s);
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const QJsonObject held = found->toObject();
    const QString name = held.value(u"name"_s).toString();
    const QString type = held.value(u"content_type"_s).toString();
    QByteArray mime = "application/octet-stream";
    QByteArray bytes; // opaque: no viewer of ours or the desktop's takes it
    // As 37 is odd, the 256 steps hit each byte value once, in mixed order: 0, 37, 74 and so on,
    // with 259 wrapping to 3.
    for (int i = 0; i < 256; ++i)
        bytes.append(char((i * 37) % 256));
    // Every image type is sent as image/png, because the bytes are a PNG whatever the record says.
    // Audio, video and office files match no branch and keep the opaque bytes.
    if (type.startsWith(u"image/"_s)) {
        mime = "image/png";
        bytes = chatPicture();
    } else if (type == u"application/pdf"_s) {
        mime = "application/pdf";
        bytes = pdf(name);
    } else if (type.startsWith(u"text/"_s)) {
        mime = type.toLatin1() + "; charset=utf-8";
        bytes = text(name);
    }
    return {200, mime, bytes, {{"Content-Disposition", dispositionOf(name)}}, false};
}

} // namespace standin
