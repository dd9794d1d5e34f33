/*
 * Answers queries over one gallery held in memory, streams media into private files and sends
 * verdicts to the service. A download goes from download() through fetchInto() to a Sink, which
 * opens its file only once a success status is known. A verdict shows at once through mark() and
 * setStatus(), then waits in m_verdicts until send() has posted it; a failure puts back the last
 * confirmed status unless a newer verdict is waiting. Views learn of new items, statuses and
 * failure texts through the one changed() signal.
 */
#include "work/gallery/gallery_model.h"

#include <QDir>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/file_names.h"
#include "core/lang.h"
#include "net/api.h"
#include "net/session_link.h"
#include "net/delete_later.h"
#include "net/reply_finished.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double downloadTimeout = 60; // seconds without progress

// A title or a suggested name is one name, not a path: "/" and control characters become "-",
// so "Logo/final" keeps its head and "a<newline>b" its two words. FileNames::safe does the rest.
QString flattened(QString name)
{
    for (QChar &c : name) {
        if (c == u'/' || c.category() == QChar::Other_Control)
            c = u'-';
    }
    return name;
}

// Writes a successful answer's body into its file as it arrives, so a video is never held in
// memory. The file is committed whole at the end or not at all.
class Sink
{
public:
    // Nothing on disk is touched here. The reply is borrowed and must outlive the sink; the item
    // serves only to name the file.
    Sink(QNetworkReply *reply, QString folder, ProjectGallery::Item item)
        : m_reply(reply)
        , m_folder(std::move(folder))
        , m_item(std::move(item))
    { }

    // Called whenever body bytes arrive, and once more at the end.
    void take()
    {
        if (!m_error.isEmpty())
            return;
        // The status is looked at before any file exists, so a refused download leaves the earlier
        // copy of the item in place.
        if (!m_opened) {
            const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            const int code = status.isValid() ? status.toInt() : 0;
            if (code < 200 || code > 299) {
                m_reply->readAll(); // a failure's body is not kept
                return;
            }
            open();
            if (!m_error.isEmpty()) {
                // m_error is set before the abort, so a further take() set off by it returns at
                // once, and fetchInto() can tell this abort from a network failure.
                m_reply->abort();
                return;
            }
        }
        const QByteArray bytes = m_reply->readAll();
        // A short write counts as a failure too. cancelWriting() makes sure that the partial file
        // cannot be committed.
        if (!bytes.isEmpty() && m_file->write(bytes) != bytes.size()) {
            m_error = m_file->errorString();
            m_file->cancelWriting();
            m_reply->abort();
        }
    }

    // The saved file's path; throws when it could not be written.
    QString finish()
    {
        // Picks up bytes that no readyRead announced. For an empty body this is also the call that
        // opens the file, so commit() has one to work on and the result is an empty file.
        take();
        if (m_error.isEmpty() && !m_file->commit())
            m_error = m_file->errorString();
        if (!m_error.isEmpty())
            throw GalleryModel::FileError(m_error);
        return m_file->fileName();
    }

    const QString &error() const { return m_error; }

private:
    void open()
    {
        // Set before anything can fail, so the folder is cleared at most once per download.
        m_opened = true;
        const QString name = GalleryModel::fileName(
            API::nameFromDisposition(m_reply->rawHeader("Content-Disposition"), QString()), m_item);
        // A later download of the same item replaces the earlier folder whole.
        AppPaths::removeFolder(m_folder);
        if (!AppPaths::makePrivateFolder(m_folder)) {
            m_error = u"Cannot create the folder %1"_s.arg(m_folder);
            return;
        }
        m_file = std::make_unique<QSaveFile>(QDir(m_folder).filePath(name));
        if (!m_file->open(QIODevice::WriteOnly))
            m_error = m_file->errorString();
        else
            m_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    QNetworkReply *m_reply;
    QString m_folder;
    ProjectGallery::Item m_item;
    std::unique_ptr<QSaveFile> m_file;
    QString m_error;
    bool m_opened = false;
};

// Carries over the address and headers only; out.timeout is left to the caller. Manual cookie
// handling keeps the network manager's own cookie jar out, so a session cookie comes only from the
// given headers and none from the answer is stored.
QNetworkRequest networkRequest(const API::Outgoing &out)
{
    QNetworkRequest request(out.url);
    for (const auto &[name, value] : out.headers)
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

// The streaming form of API::fetchNamed: the same answers and the same 401 rule, the body going
// into a file in `folder` instead of memory.
QCoro::Task<QString> fetchInto(API::Outgoing out, QString folder, ProjectGallery::Item item)
{
    // Declared before the sink and the timer, so it is destroyed after them; both work on the raw
    // pointer.
    std::unique_ptr<QNetworkReply, DeleteLater> reply(API::network().get(networkRequest(out)));
    QNetworkReply *live = reply.get();
    Sink sink(live, std::move(folder), std::move(item));

    bool timedOut = false;
    QTimer idle;
    idle.setSingleShot(true);
    // An idle limit, not a total one: each progress signal restarts it. 60 seconds at a scale of 1
    // give 60000 ms, and the clamp keeps the product within the range of int and above zero.
    idle.setInterval(int(std::clamp(out.timeout * 1000 * Clock::shared().deadlineScale(), 1.0, 2e9)));
    QObject::connect(&idle, &QTimer::timeout, live, [&timedOut, live] {
        timedOut = true;
        live->abort();
    });
    QObject::connect(live, &QNetworkReply::downloadProgress, &idle, qOverload<>(&QTimer::start));
    QObject::connect(live, &QNetworkReply::readyRead, live, [&sink] { sink.take(); });
    idle.start();

    co_await replyFinished(live);
    idle.stop();
    // The handler holds a reference to the local sink, so it must not run once this coroutine has
    // ended.
    QObject::disconnect(live, &QNetworkReply::readyRead, nullptr, nullptr);

    // The sink and the timer both end the reply by aborting it, which looks like a cancelled
    // request. Their own causes are therefore checked before the reply's error.
    if (!sink.error().isEmpty())
        throw GalleryModel::FileError(sink.error());
    if (timedOut)
        throw API::TransportError(QNetworkReply::TimeoutError);
    const QNetworkReply::NetworkError error = live->error();
    const QVariant status = live->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt numbers connection and proxy errors below 200 and maps HTTP refusals to higher values. A
    // 404 arrives as error 203 with a valid status, so it passes here and becomes API::Failed(404)
    // below.
    if (error != QNetworkReply::NoError && (int(error) < 200 || !status.isValid()))
        throw API::TransportError(error);
    const int code = status.isValid() ? status.toInt() : 0;
    if (code == 0)
        throw API::Failed(0, QString(), QString());
    if (code == 401) {
        API::applyExpiryRule(out);
        throw API::Unauthorized();
    }
    if (code < 200 || code > 299)
        throw API::Failed(code, QString(), QString());
    co_return sink.finish();
}

} // namespace

// The parameter shadows the member and has been moved from, hence this->message. The converted
// copy is stored because what() returns a pointer into it.
GalleryModel::FileError::FileError(QString message)
    : message(std::move(message))
    , m_what(this->message.toStdString())
{ }

GalleryModel::GalleryModel(qint64 projectId, QObject *parent)
    : QObject(parent)
    , m_projectId(projectId)
{ }

// Verdicts still being sent live in m_verdicts and are not dropped with the old gallery.
void GalleryModel::setGallery(ProjectGallery gallery)
{
    if (gallery == m_gallery)
        return; // an unchanged reload wakes no view
    m_gallery = std::move(gallery);
    Q_EMIT changed();
}

QString GalleryModel::title() const
{
    if (!m_gallery.title.isEmpty())
        return m_gallery.title;
    return L::t(u"גלריה"_s, u"Gallery"_s, u"Галерея"_s);
}

QList<ProjectGallery::Item> GalleryModel::items(const QString &shelf, GalleryKind kind) const
{
    const QString raw = kind.raw();
    QList<ProjectGallery::Item> found;
    QSet<qint64> seen;
    for (const ProjectGallery::Item &item : m_gallery.items) {
        if (seen.contains(item.id))
            continue;
        // An id is noted before the shelf and kind are compared, so a repeat stays hidden even
        // when its first item is elsewhere. With id 7 first on shelf "a" and again on "b", a query
        // for "b" does not return it, which agrees with find().
        seen.insert(item.id);
        if (item.grp == shelf && item.kind == raw)
            found.append(item);
    }
    return found;
}

QList<GalleryKind> GalleryModel::kinds(const QString &shelf) const
{
    QSet<QString> present;
    QSet<qint64> seen;
    for (const ProjectGallery::Item &item : m_gallery.items) {
        if (seen.contains(item.id))
            continue;
        seen.insert(item.id);
        if (item.grp == shelf)
            present.insert(item.kind);
    }
    QList<GalleryKind> found;
    // Walking the fixed list instead of the set gives the order, and leaves out kind words that
    // the table does not know.
    for (const GalleryKind &kind : GalleryKind::all()) {
        if (present.contains(kind.raw()))
            found.append(kind);
    }
    return found;
}

std::pair<int, int> GalleryModel::approved(const QString &shelf) const
{
    int yes = 0;
    int all = 0;
    QSet<qint64> seen;
    for (const ProjectGallery::Item &item : m_gallery.items) {
        if (seen.contains(item.id))
            continue;
        seen.insert(item.id);
        if (item.grp != shelf)
            continue;
        // No kind is checked, so an item with an unknown kind word counts here though items()
        // never lists it. Three items with one approved give {1, 3}.
        ++all;
        if (item.status == u"approved"_s)
            ++yes;
    }
    return {yes, all};
}

std::optional<ProjectGallery::Item> GalleryModel::item(qint64 id) const
{
    if (const ProjectGallery::Item *found = find(id))
        return *found;
    return std::nullopt;
}

QString GalleryModel::status(qint64 id) const
{
    const ProjectGallery::Item *item = find(id);
    return item ? item->status : QString();
}

// Item 12 of project 5 gives "webapi/projects/5/media/12". send() appends "/status" to it, so it
// needs the form without the thumbnail query.
QString GalleryModel::path(qint64 id, bool thumb) const
{
    QString path = u"webapi/projects/%1/media/%2"_s.arg(m_projectId).arg(id);
    if (thumb)
        path += u"?thumb=1"_s;
    return path;
}

std::optional<QNetworkRequest> GalleryModel::asset(qint64 id) const
{
    const QString cookie = SessionLink::shared().currentCookie();
    if (cookie.isEmpty())
        return std::nullopt;
    return networkRequest(API::build(path(id, false), "GET", cookie));
}

QString GalleryModel::fileName(const QString &suggested, const ProjectGallery::Item &item)
{
    const QString extension = item.kind == u"image"_s ? u".jpg"_s : u".mp4"_s;
    QString name = flattened(suggested);
    // "." and ".." contain a dot but name folders, so they are tested apart. "clip.mov" is kept as
    // it is; "clip" for an image titled "Logo/final" becomes "Logo-final.jpg".
    if (name == u"."_s || name == u".."_s || !name.contains(u'.')) {
        name = flattened(item.title);
        if (name.isEmpty() || name == u"."_s || name == u".."_s)
            name = u"file"_s;
        name += extension;
    }
    return FileNames::safe(name, u"file"_s + extension);
}

QCoro::Task<QUrl> GalleryModel::download(ProjectGallery::Item item, QString purpose)
{
    const QString cookie = SessionLink::shared().currentCookie();
    if (cookie.isEmpty())
        throw API::Unauthorized();
    API::Outgoing request = API::build(path(item.id, false), "GET", cookie);
    request.timeout = downloadTimeout;
    const QString scratch = AppPaths::scratch();
    if (scratch.isEmpty())
        throw FileError(u"No folder for temporary files"_s);
    // Purpose, project and item together make the folder, such as "gallery-share-5-12". It must
    // belong to this download alone, because the sink removes it whole before writing.
    const QString folder = QDir(scratch).filePath(u"%1-%2-%3"_s.arg(purpose).arg(m_projectId).arg(item.id));
    const QString file = co_await fetchInto(std::move(request), folder, std::move(item));
    co_return QUrl::fromLocalFile(file);
}

void GalleryModel::mark(qint64 id, const QString &verdict)
{
    const ProjectGallery::Item *item = find(id);
    if (!item)
        return;
    // A copy, since setStatus() below changes the item this pointer leads to.
    const QString old = item->status;
    // The toggle goes by the status on show, not the confirmed one. Approving a "new" item twice
    // in quick succession queues "approved" and then "new".
    const QString next = old == verdict ? u"new"_s : verdict;
    auto pending = m_verdicts.find(id);
    // An entry in m_verdicts means that a send() is already running for this item and will reach
    // the new verdict itself, so a second one must not start.
    const bool idle = pending == m_verdicts.end();
    if (idle)
        pending = m_verdicts.insert(id, Verdicts {old, {}});
    pending->waiting.push_back(next);
    setStatus(id, next);
    // One item's verdicts go one after another, so the service ends with the last one given.
    if (idle)
        QCoro::connect(send(id), this, [] {});
}

QCoro::Task<> GalleryModel::send(qint64 id)
{
    // The model may be destroyed during the post while this coroutine goes on, so no member may be
    // touched after the wait until this pointer is checked.
    QPointer<GalleryModel> self(this);
    const QString address = path(id, false) + u"/status"_s;
    while (true) {
        auto pending = m_verdicts.find(id);
        if (pending == m_verdicts.end() || pending->waiting.empty()) {
            // Nothing suspends between finding the queue empty and removing it, so no verdict can
            // slip in unsent.
            m_verdicts.remove(id);
            co_return;
        }
        // The verdict stays at the front while it is being posted, which keeps the entry alive for
        // mark(). The copy is needed after pop_front().
        const QString status = pending->waiting.front();
        QJsonObject body;
        body.insert(u"status"_s, status);
        bool sent = false;
        QString failure;
        try {
            co_await API::post(address, body);
            sent = true;
        } catch (const API::Failed &refusal) {
            failure = refusal.reason; // a refusal without a reason puts the status back in silence
        } catch (const API::Unauthorized &) {
            // The session deals with the sign-in; the verdict it cost did not reach the service.
            failure = Say::cannotReach();
        } catch (...) {
            failure = Say::failure(std::current_exception()).value_or(QString());
        }
        if (!self)
            co_return;
        // Looked up again because marks made during the wait may have inserted entries and
        // invalidated the iterator.
        pending = m_verdicts.find(id);
        if (pending == m_verdicts.end())
            co_return;
        pending->waiting.pop_front();
        if (sent) {
            pending->confirmed = status;
            setFailure(QString());
            continue;
        }
        // A newer verdict still to be sent keeps its status; otherwise the item goes back to what
        // the service last confirmed.
        if (pending->waiting.empty())
            setStatus(id, pending->confirmed);
        setFailure(failure);
    }
}

// The pointer leads into m_gallery.items and holds only until the gallery is next changed or
// replaced.
const ProjectGallery::Item *GalleryModel::find(qint64 id) const
{
    for (const ProjectGallery::Item &item : m_gallery.items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

void GalleryModel::setStatus(qint64 id, const QString &status)
{
    for (ProjectGallery::Item &item : m_gallery.items) {
        if (item.id != id)
            continue;
        if (item.status == status)
            return;
        item.status = status;
        Q_EMIT changed();
        // Leaves right after the signal, since a slot may have replaced the list being walked.
        return;
    }
}

void GalleryModel::setFailure(const QString &failure)
{
    if (failure == m_failure)
        return;
    m_failure = failure;
    Q_EMIT changed();
}
