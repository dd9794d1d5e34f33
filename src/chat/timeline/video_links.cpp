#include "chat/timeline/video_links.h"

#include <QUrlQuery>

#include <array>
#include <mutex>

#include "core/defaults.h"
#include "core/markup.h"
#include "core/open_address.h"
#include "net/api.h"
#include "net/path_segment.h"

using namespace Qt::StringLiterals;

namespace VideoLinks {

namespace {

// The link forms a card is made for. Any other host of the service, however close its name,
// yields no card.
constexpr std::array<QStringView, 2> shortHosts {u"youtu.be", u"www.youtu.be"};
constexpr std::array<QStringView, 4> webHosts {
    u"youtube.com", u"www.youtube.com", u"m.youtube.com", u"music.youtube.com"};
constexpr std::array<QStringView, 3> idPaths {u"shorts", u"embed", u"live"};

template <std::size_t N> bool listed(const std::array<QStringView, N> &list, QStringView value)
{
    for (QStringView entry : list) {
        if (entry == value)
            return true;
    }
    return false;
}

// The candidate id a link names, before it is checked.
std::optional<QString> candidateOf(const QUrl &url)
{
    if (!isWebAddress(url))
        return std::nullopt;
    const QString host = url.host().toLower();
    const QStringList parts = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);

    if (listed(shortHosts, host)) {
        if (parts.isEmpty())
            return std::nullopt;
        return parts.first();
    }
    if (!listed(webHosts, host) || parts.isEmpty())
        return std::nullopt;
    if (parts.first() == u"watch"_s) {
        // Only the first "v" counts, even when a later one would be a valid id.
        const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        for (const auto &[name, value] : items) {
            if (name == u"v"_s)
                return value;
        }
        return std::nullopt;
    }
    if (parts.size() == 2 && listed(idPaths, parts.first()))
        return parts.at(1);
    return std::nullopt;
}

// The configured origin of one address, or its default when the stored value is unusable.
QUrl originOf(QStringView key, QStringView fallback)
{
    const QUrl stored(Defaults::text(key.toString()), QUrl::StrictMode);
    const bool usable
        = stored.isValid() && isWebAddress(stored) && !stored.hasQuery() && !stored.hasFragment();
    return usable ? stored : QUrl(fallback.toString());
}

// The origin with `tail` (already percent-encoded) added to its path.
QUrl under(QStringView key, QStringView fallback, const QString &tail)
{
    QUrl url = originOf(key, fallback);
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u'/' + tail, QUrl::TolerantMode);
    return url;
}

QStringList linkedIds(const QString &text)
{
    QStringList found;
    const Markup::Styled styled = Markup::attributed(text);
    for (const Markup::Run &run : styled.runs) {
        if (run.link.isEmpty())
            continue;
        const std::optional<QString> candidate = candidateOf(run.link);
        if (candidate && isVideoId(*candidate) && !found.contains(*candidate))
            found.append(*candidate);
    }
    return found;
}

// The ids of the last few long texts. The same message comes again as a new copy of its text (the
// whole page after its first page, the transcript after the page): reading a long text's markup
// takes tens of milliseconds a megabyte, comparing it with the copy kept one or two.
constexpr qsizetype longLinkedText = 64 * 1024;
constexpr qsizetype longLinkedTextsKept = 2;

struct KeptIds
{
    QString text;
    QStringList ids;
};

struct KeptLinkedIds
{
    std::mutex lock;
    QList<KeptIds> texts; // the newest last
};

KeptLinkedIds &keptLinkedIds()
{
    static KeptLinkedIds kept;
    return kept;
}

} // namespace

Preview Preview::decode(const Json &json)
{
    Fields<Preview> f(json);
    return {f.req<QString>(u"title"_s), f.req<QString>(u"author"_s)};
}

QStringList ids(const QString &text)
{
    if (text.size() < longLinkedText)
        return linkedIds(text);
    KeptLinkedIds &kept = keptLinkedIds();
    {
        std::lock_guard guard(kept.lock);
        for (const KeptIds &entry : std::as_const(kept.texts)) {
            if (entry.text == text)
                return entry.ids;
        }
    }
    QStringList found = linkedIds(text);
    std::lock_guard guard(kept.lock);
    kept.texts.append({text, found});
    while (kept.texts.size() > longLinkedTextsKept)
        kept.texts.removeFirst();
    return found;
}

bool isVideoId(QStringView text)
{
    if (text.size() != 11)
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool fits = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')
            || u == u'_' || u == u'-';
        if (!fits)
            return false;
    }
    return true;
}

QUrl watchAddress(const QString &id)
{
    const std::optional<QString> segment = pathSegment(id);
    if (!segment)
        return {};
    QUrl url = under(watchKey, defaultWatch, u"watch"_s);
    url.setQuery(u"v="_s + *segment, QUrl::TolerantMode);
    return url;
}

QUrl embedAddress(const QString &id)
{
    const std::optional<QString> segment = pathSegment(id);
    return segment ? under(embedKey, defaultEmbed, u"embed/"_s + *segment) : QUrl();
}

QUrl thumbnailAddress(const QString &id)
{
    const std::optional<QString> segment = pathSegment(id);
    return segment ? under(thumbnailKey, defaultThumbnail, u"vi/"_s + *segment + u"/hqdefault.jpg"_s)
                   : QUrl();
}

QUrl shortsAddress(const QString &id)
{
    const std::optional<QString> segment = pathSegment(id);
    return segment ? under(watchKey, defaultWatch, u"shorts/"_s + *segment) : QUrl();
}

QUrl playerAddress(const QString &id)
{
    QUrl url = embedAddress(id);
    if (!url.isEmpty())
        url.setQuery(u"playsinline=1&autoplay=1"_s);
    return url;
}

std::optional<QString> previewPath(const QString &id, const ChatScope &scope)
{
    const std::optional<QString> segment = pathSegment(id);
    if (!segment)
        return std::nullopt;
    return scope.path(u"webapi/youtube/"_s + *segment);
}

QCoro::Task<std::optional<Preview>> loadPreview(QString id, ChatScope scope)
{
    const std::optional<QString> path = previewPath(id, scope);
    if (!path)
        co_return std::nullopt;
    try {
        const API::Typed<Preview> page = co_await API::page<Preview>(*path);
        co_return *page.value;
    } catch (...) {
        // Every failure looks the same to the card: no title, no channel.
        co_return std::nullopt;
    }
}

} // namespace VideoLinks
