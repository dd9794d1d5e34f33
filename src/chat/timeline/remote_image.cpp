#include "chat/timeline/remote_image.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLocale>
#include <QLoggingCategory>

#include <array>
#include <exception>

#include "core/lang.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "kit/image_fit.h"
#include "net/session_link.h"
#include "chat/store/attachment_cache.h"
#include "chat/store/chat_store.h"

using namespace Qt::StringLiterals;

namespace {

// Coroutines log through qWarning(lcRemoteImage) and the like: the loop of qCWarning holds a type of
// Qt's anonymous namespace, which a coroutine frame may not hold in a unity build.
Q_LOGGING_CATEGORY(lcRemoteImage, "qv.chat.image")

// The extension of a file name in lower case; empty when it has none (a leading dot starts a name).
QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1).toLower() : QString();
}

} // namespace

RemoteImage::RemoteImage(ChatStore &store, Source source, QObject *parent)
    : QObject(parent)
    , m_store(&store)
    , m_source(std::move(source))
    , m_connected(store.connected())
    , m_networkAvailable(store.networkAvailable())
{
    connect(&store, &ChatStore::changed, this, &RemoteImage::storeChanged);
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && !m_file && m_retryable)
                start();
        });
    }
}

RemoteImage::~RemoteImage() = default;

RemoteImage::State RemoteImage::state() const
{
    if (!m_picture.isNull())
        return State::Image;
    if (m_file)
        return State::File;
    return m_failed ? State::Failed : State::Waiting;
}

bool RemoteImage::isAudio() const
{
    if (m_source.path)
        return false;
    if (m_source.mime.startsWith(u"audio/"_s))
        return true;
    static const std::array<QString, 8> audio {
        u"ogg"_s, u"opus"_s, u"mp3"_s, u"m4a"_s, u"aac"_s, u"wav"_s, u"flac"_s, u"aiff"_s};
    const QString extension = extensionOf(m_name.isEmpty() ? m_source.label : m_name);
    return !extension.isEmpty() && std::find(audio.begin(), audio.end(), extension) != audio.end();
}

QString RemoteImage::detail() const
{
    QString text = extensionOf(m_name).toUpper();
    if (m_source.size)
        text += u" · "_s + QLocale().formattedDataSize(*m_source.size, 1, QLocale::DataSizeSIFormat);
    return text;
}

QString RemoteImage::retryText() const
{
    if (!m_source.label.isEmpty())
        return m_source.label;
    return L::t(u"טעינת קובץ"_s, u"Load attachment"_s, u"Загрузить файл"_s);
}

QSize RemoteImage::shownSize() const
{
    if (m_picture.isNull())
        return {};
    return m_picture.size().scaled(pictureWidth, pictureHeight, Qt::KeepAspectRatio);
}

ChatMessage RemoteImage::voiceMessage() const
{
    ChatMessage message;
    message.seq = 0;
    message.role.clear();
    message.kind = u"text"_s;
    message.voiceFile = u"attachment:"_s + m_source.fileID;
    message.createdAt = 0;
    // A fixed identity, so the file is the same message to the player every time it is made.
    message.localID = u"file:"_s + m_source.fileID;
    return message;
}

ChatScope RemoteImage::scope() const
{
    return m_store ? m_store->scope() : ChatScope {};
}

void RemoteImage::appear()
{
    start();
}

void RemoteImage::disappear()
{
    if (!m_loading)
        return;
    // The request itself cannot be cut short from here: a dropped ticket makes its answer land
    // nowhere, and the view stands as after a cancelled request.
    m_downloads.drop();
    fail(true);
}

void RemoteImage::retry()
{
    start();
}

void RemoteImage::start()
{
    QCoro::connect(fetch(), this, [] {});
}

void RemoteImage::storeChanged()
{
    if (!m_store)
        return;
    const bool connected = m_store->connected();
    const bool network = m_store->networkAvailable();
    const bool cameBack = (connected && !m_connected) || (network && !m_networkAvailable);
    m_connected = connected;
    m_networkAvailable = network;
    if (cameBack && m_retryable)
        start();
}

QCoro::Task<> RemoteImage::fetch()
{
    QPointer self(this);
    bool broke = false;
    try {
        co_await fetchSteps();
    } catch (const std::exception &error) {
        qWarning(lcRemoteImage) << "attachment fetch ended:" << error.what();
        broke = true;
    } catch (...) {
        qWarning(lcRemoteImage) << "attachment fetch ended";
        broke = true;
    }
    // The steps only throw while the view still lives (every wait is checked), and must not leave
    // it loading for good.
    if (broke && self)
        fail(false);
}

QCoro::Task<> RemoteImage::fetchSteps()
{
    if (m_file || m_loading || !m_store)
        co_return;
    const QString user = SessionLink::shared().currentUser();
    const QString account = m_store->scope().storageKey(user);
    const QString key = m_source.path.value_or(m_source.fileID);
    if (user.isEmpty()) {
        // Nobody to fetch for: what the service would answer without a session.
        fail(false);
        co_return;
    }
    if (const auto cached = AttachmentCache::cached(key, account)) {
        adopt(*cached);
        co_return;
    }

    QString path;
    if (m_source.path) {
        path = *m_source.path;
    } else if (const auto segment = pathSegment(m_source.fileID)) {
        path = m_store->scope().path(u"webapi/files/"_s + *segment);
    } else {
        fail(false); // an id such as ".." would name another path
        co_return;
    }

    m_loading = true;
    m_failed = false;
    m_failure.clear();
    Q_EMIT changed();
    const NewestStamp::Ticket ticket = m_downloads.next();

    QPointer self(this);
    std::optional<API::Named> named;
    std::exception_ptr error;
    bool transport = false;
    try {
        named = co_await API::fetchNamed(path);
    } catch (const API::TransportError &) {
        transport = true; // no connection, a time-out, a cancelled request: worth another try
        error = std::current_exception();
    } catch (...) {
        // An HTTP failure or a missing session: only the retry button tries again.
        error = std::current_exception();
    }
    if (!self || !m_downloads.isNewest(ticket))
        co_return; // gone, or cancelled when the row left the screen
    if (!named) {
        fail(transport, Say::failure(error).value_or(QString()));
        co_return;
    }
    if (SessionLink::shared().currentUser() != user) {
        // The bytes belong to the account that asked; the new one fetches its own copy on the
        // next trigger, so the view must not wait on a spinner that nothing will end.
        fail(true);
        co_return;
    }
    const QString wanted = named->fileName.isEmpty() ? m_source.label : named->fileName;
    const auto stored = AttachmentCache::store(named->data, wanted, key, account);
    if (!stored) {
        fail(false);
        co_return;
    }
    m_loading = false;
    adopt(*stored);
}

void RemoteImage::fail(bool retryable, QString failure)
{
    m_failed = true;
    m_retryable = retryable;
    m_failure = std::move(failure);
    m_loading = false;
    Q_EMIT changed();
}

void RemoteImage::adopt(const QString &file)
{
    m_file = file;
    m_name = QFileInfo(file).fileName();
    m_picture = ImageFit::read(file, QSize(2 * pictureWidth, 2 * pictureHeight));
    m_failed = false;
    m_failure.clear();
    Q_EMIT changed();
}
