#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <QCoroTask>

#include <optional>

#include "core/chat_scope.h"
#include "core/decode.h"

// The videos an agent's message links to and where each one lives: the ids a text links to, the
// watch, embed and thumbnail addresses of an id, and the title and channel the service tells about
// it. The card widget (YouTubeCard) and the checklist's video sheet build on these; the widget
// forwards its statics here (YouTubeCard::ids, YouTubeCard::Preview).
namespace VideoLinks {

// The origins (scheme, host and port, optionally a path prefix) of the three addresses, as settings
// so that a test or a mirror can point them elsewhere. A stored value that is not an http or https
// address with a host counts as unset.
inline constexpr QStringView watchKey = u"qv.video.watch";
inline constexpr QStringView embedKey = u"qv.video.embed";
inline constexpr QStringView thumbnailKey = u"qv.video.thumbnail";
inline constexpr QStringView defaultWatch = u"https://www.youtube.com";
inline constexpr QStringView defaultEmbed = u"https://www.youtube.com";
inline constexpr QStringView defaultThumbnail = u"https://i.ytimg.com";

// The title and channel of one video, as webapi/youtube/<id> answers. Both keys are required
// texts; anything else does not decode, and the card then shows no preview.
struct Preview
{
    QString title;
    QString author; // the channel; may be empty

    static constexpr const char *decodeName = "Preview";
    static Preview decode(const Json &json);

    bool operator==(const Preview &) const = default;
};

// The video ids the text links to, in the order of their first appearance, each once. Only real
// links of the rendered text count (Markdown links, anchors and bare web addresses), never text
// that merely looks like an address.
QStringList ids(const QString &text);

// Exactly 11 letters, digits, "_" or "-".
bool isVideoId(QStringView text);

// The addresses of a video; empty when the id cannot be placed in an address (empty, "." or
// "..": ids are percent-encoded, so any other text stays inside its own segment or query item).
QUrl watchAddress(const QString &id); // <watch>/watch?v=<id>
QUrl embedAddress(const QString &id); // <embed>/embed/<id>
QUrl thumbnailAddress(const QString &id); // <thumbnail>/vi/<id>/hqdefault.jpg
QUrl shortsAddress(const QString &id); // <watch>/shorts/<id>
// The embed page as the inline player loads it: playing at once, inside the card.
QUrl playerAddress(const QString &id);

// webapi/youtube/<id> in the chat's scope; none when the id cannot be one path segment.
std::optional<QString> previewPath(const QString &id, const ChatScope &scope);
// The preview from the service; none when the fetch fails for any reason or the reply does not
// decode. Never throws.
QCoro::Task<std::optional<Preview>> loadPreview(QString id, ChatScope scope);

} // namespace VideoLinks
