#include "chat/store/chat_outbox.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUuid>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/digest.h"
#include "net/api.h"

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcOutbox, "qv.chat.outbox")

constexpr auto privateFile = QFile::ReadOwner | QFile::WriteOwner;

QString stateFile(const QString &folder)
{
    return folder + u"/state.json"_s;
}

// The shortest decimal that reads back as this float, so 0.3 is stored as 0.3 (as earlier versions
// of the app wrote it) rather than as the double nearest to the float. Where that decimal would
// round to another float when read as a double, the exact value of the float is written instead.
QJsonValue encodePeak(float peak)
{
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, peak);
    if (written.ec == std::errc()) {
        double shortest = 0;
        const auto read = std::from_chars(text, written.ptr, shortest);
        if (read.ec == std::errc() && float(shortest) == peak)
            return shortest;
    }
    return double(peak);
}

float decodePeak(const Json &json)
{
    const float peak = float(Decode::readDouble(json));
    if (std::isinf(peak))
        json.mismatch(u"Float"_s);
    return peak;
}

QByteArray decodeGeo(const QString &text, const QStringList &path)
{
    auto bytes = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        throw Decode::Error(Decode::Error::Kind::Corrupt, path, u"Data"_s);
    return *bytes;
}

// The items of one list of the state that decode on their own; a list that is missing or no
// array gives none.
template <typename T> QList<T> salvageList(const Json &root, const QString &key)
{
    const Json list = root.at(key, ChatOutbox::State::decodeName);
    QList<T> kept;
    if (!list.value().isArray())
        return kept;
    const qsizetype size = list.value().toArray().size();
    for (qsizetype i = 0; i < size; ++i) {
        try {
            kept.append(Coder<T>::decode(list.element(i)));
        } catch (const Decode::Error &) { }
    }
    return kept;
}

template <typename T> std::optional<T> salvageField(const Json &root, const QString &key)
{
    try {
        return root.opt<T, ChatOutbox::State>(key);
    } catch (const Decode::Error &) {
        return std::nullopt;
    }
}

// What can be kept of a state file that does not decode whole: every turn and draft that decodes
// on its own, and the composer's text and reply target when they decode.
ChatOutbox::State salvage(const Json &root)
{
    ChatOutbox::State state;
    if (!root.value().isObject())
        return state;
    state.turns = salvageList<ChatOutbox::Turn>(root, u"turns"_s);
    state.drafts = salvageList<ChatOutbox::File>(root, u"drafts"_s);
    state.composerText = salvageField<QString>(root, u"composerText"_s);
    state.replyTo = salvageField<ChatMessage>(root, u"replyTo"_s);
    return state;
}

bool isEmpty(const ChatOutbox::State &state)
{
    return state.turns.isEmpty() && state.drafts.isEmpty() && !state.composerText && !state.replyTo;
}

bool occupied(const QString &file)
{
    const QFileInfo info(file);
    return info.exists() || info.isSymLink();
}

// Puts a state file that did not read whole under "state.json.unreadable-<UTC time>", or that name
// followed by "-1", "-2" …, whichever no earlier file has: a damaged outbox may still hold the
// only copy of unsent turns, so its bytes are kept for the user or for support to recover.
template <typename Place> std::optional<QString> setAside(const QString &folder, Place place)
{
    const auto now = QDateTime::fromMSecsSinceEpoch(qint64(Clock::shared().now() * 1000), Qt::UTC);
    const QString stem = folder + u"/state.json.unreadable-"_s + now.toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    for (int n = 0; n < 1000; ++n) {
        const QString name = n == 0 ? stem : stem + u'-' + QString::number(n);
        if (occupied(name))
            continue;
        if (place(name))
            return name;
        // Taken between the look and the move by another reader: try the next name.
        if (!occupied(name))
            return std::nullopt;
    }
    return std::nullopt;
}

// A copy of the bytes that never replaces a file: created exclusively, 0600 from the start.
std::optional<QString> copyAside(const QString &folder, const QByteArray &bytes)
{
    return setAside(folder, [&](const QString &name) {
        QFile out(name);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, privateFile))
            return false;
        if (out.write(bytes) == bytes.size() && out.flush())
            return true;
        out.remove();
        return false;
    });
}

// A file we cannot even open is moved as it is (a rename never replaces an existing name).
std::optional<QString> moveAside(const QString &folder, const QString &file)
{
    return setAside(folder, [&](const QString &name) {
        if (!QFile::rename(file, name))
            return false;
        QFile::setPermissions(name, privateFile);
        return true;
    });
}

} // namespace

ChatOutbox::File ChatOutbox::File::decode(const Json &json)
{
    Fields<File> f(json);
    File file;
    file.id = f.req<QString>(u"id"_s);
    file.name = f.req<QString>(u"name"_s);
    file.mime = f.req<QString>(u"mime"_s);
    file.fileID = f.req<QString>(u"fileID"_s);
    return file;
}

QJsonObject ChatOutbox::File::encode() const
{
    return {{u"id"_s, id}, {u"name"_s, name}, {u"mime"_s, mime}, {u"fileID"_s, fileID}};
}

bool ChatOutbox::Turn::carriesBytes() const
{
    return voiceNote
        || std::any_of(files.begin(), files.end(), [](const File &f) { return f.fileID.isEmpty(); });
}

ChatOutbox::Turn ChatOutbox::Turn::decode(const Json &json)
{
    Fields<Turn> f(json);
    Turn turn;
    turn.id = f.req<QString>(u"id"_s);
    turn.text = f.req<QString>(u"text"_s);
    turn.fromVoice = f.req<bool>(u"fromVoice"_s);
    turn.voiceReply = f.req<bool>(u"voiceReply"_s);
    turn.replyID = f.req<QString>(u"replyID"_s);
    turn.replyText = f.req<QString>(u"replyText"_s);
    turn.replyRole = f.req<QString>(u"replyRole"_s);
    turn.created = f.req<double>(u"created"_s);
    turn.files = f.req<QList<File>>(u"files"_s);
    turn.error = f.req<QString>(u"error"_s);
    if (const auto geo = f.opt<QString>(u"geo"_s))
        turn.geo = decodeGeo(*geo, json.path() + QStringList {u"geo"_s});
    turn.voiceNote = f.opt<File>(u"voiceNote"_s);
    if (const Json peak = json.at(u"voicePeak"_s, decodeName); !peak.isNull())
        turn.voicePeak = decodePeak(peak);
    turn.afterSeq = f.opt<qint64>(u"afterSeq"_s);
    turn.typed = f.opt<QString>(u"typed"_s);
    return turn;
}

QJsonObject ChatOutbox::Turn::encode() const
{
    QJsonObject out {{u"id"_s, id}, {u"text"_s, text}, {u"fromVoice"_s, fromVoice},
        {u"voiceReply"_s, voiceReply}, {u"replyID"_s, replyID}, {u"replyText"_s, replyText},
        {u"replyRole"_s, replyRole}, {u"created"_s, created}, {u"files"_s, Coder<QList<File>>::encode(files)},
        {u"error"_s, error}};
    if (geo)
        out.insert(u"geo"_s, QString::fromLatin1(geo->toBase64()));
    encodeOptional(out, u"voiceNote"_s, voiceNote);
    // JSON has no infinity or NaN; a peak without a number is left out rather than written as null.
    if (voicePeak && std::isfinite(*voicePeak))
        out.insert(u"voicePeak"_s, encodePeak(*voicePeak));
    encodeOptional(out, u"afterSeq"_s, afterSeq);
    encodeOptional(out, u"typed"_s, typed);
    return out;
}

ChatOutbox::State ChatOutbox::State::decode(const Json &json)
{
    Fields<State> f(json);
    State state;
    state.turns = f.req<QList<Turn>>(u"turns"_s);
    state.drafts = f.req<QList<File>>(u"drafts"_s);
    state.composerText = f.opt<QString>(u"composerText"_s);
    // The reply target is a message record, read with that record's own lenient rules.
    state.replyTo = f.opt<ChatMessage>(u"replyTo"_s);
    return state;
}

QJsonObject ChatOutbox::State::encode() const
{
    QJsonObject out {
        {u"turns"_s, Coder<QList<Turn>>::encode(turns)}, {u"drafts"_s, Coder<QList<File>>::encode(drafts)}};
    encodeOptional(out, u"composerText"_s, composerText);
    encodeOptional(out, u"replyTo"_s, replyTo);
    return out;
}

qsizetype ChatOutbox::State::indexOf(const QString &turnId) const
{
    for (qsizetype i = 0; i < turns.size(); ++i) {
        if (turns[i].id == turnId)
            return i;
    }
    return -1;
}

int ChatOutbox::State::waiting() const
{
    return int(
        std::count_if(turns.cbegin(), turns.cend(), [](const Turn &turn) { return turn.error.isEmpty(); }));
}

QString ChatOutbox::newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QByteArray ChatOutbox::State::toJson() const
{
    return QJsonDocument(encode()).toJson(QJsonDocument::Compact);
}

QString ChatOutbox::directory(const QString &key)
{
    if (key.isEmpty())
        throw API::Unauthorized();
    const QString data = AppPaths::data();
    if (data.isEmpty())
        throw WriteError("no app data folder");
    const QString root = data + u"/chat-outbox"_s;
    const QString folder = root + u'/' + sha256Hex(key.toUtf8());
    if (!AppPaths::makePrivateFolder(root) || !AppPaths::makePrivateFolder(folder))
        throw WriteError("cannot make the chat's outbox folder");
    return folder;
}

ChatOutbox::State ChatOutbox::read(const QString &key)
{
    QString folder;
    try {
        folder = directory(key);
    } catch (const std::exception &) {
        return {};
    }
    const QString file = stateFile(folder);
    if (!occupied(file))
        return {};
    QFile in(file);
    QByteArray bytes;
    if (in.open(QIODevice::ReadOnly))
        bytes = in.readAll();
    if (!in.isOpen() || in.error() != QFileDevice::NoError) {
        // Saving would replace it, and with it whatever it holds.
        in.close();
        const auto aside = moveAside(folder, file);
        qCWarning(lcOutbox) << "outbox file cannot be read; moved aside:" << aside.value_or(u"(failed)"_s);
        return {};
    }
    in.close();

    Json root;
    try {
        root = Json::parse(bytes);
        return State::decode(root);
    } catch (const Decode::Error &error) {
        qCWarning(lcOutbox) << "outbox file does not read whole:" << Decode::describe(error);
    }

    const State kept = salvage(root);
    const auto aside = copyAside(folder, bytes);
    if (!aside) {
        qCWarning(lcOutbox) << "outbox file could not be set aside; it stays in place";
        return kept;
    }
    qCWarning(lcOutbox) << "outbox file set aside as" << *aside << "keeping" << kept.turns.size()
                        << "turns and" << kept.drafts.size() << "drafts";
    // The kept part goes back in place at once, so a second reading before the next save finds it.
    if (isEmpty(kept))
        QFile::remove(file);
    else
        AppPaths::writeWhole(file, kept.toJson());
    return kept;
}

void ChatOutbox::write(const QString &key, const State &state)
{
    const QByteArray bytes = state.toJson();
    const QString folder = directory(key);
    if (!AppPaths::writeWhole(stateFile(folder), bytes))
        throw WriteError("cannot write the outbox");
}

void ChatOutbox::writeBytes(const QString &key, const QString &fileId, const QByteArray &bytes)
{
    // The id names a file in the chat's own folder and must not lead anywhere else.
    if (fileId.isEmpty() || fileId == u"."_s || fileId == u".."_s || fileId.contains(u'/')
        || fileId.contains(QChar(0)))
        throw WriteError("not a file id");
    const QString folder = directory(key);
    if (!AppPaths::writeWhole(folder + u'/' + fileId + u".data"_s, bytes))
        throw WriteError("cannot write the attached file");
}
