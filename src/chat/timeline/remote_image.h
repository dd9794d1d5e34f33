#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <optional>

#include "core/chat_records.h"
#include "core/chat_scope.h"
#include "core/newest_stamp.h"

class ChatStore;

// One file that lives on the service, shown inside a message: fetched once into the attachment
// cache, then shown as a picture, or as a chip with its name, type and size. While the file is
// missing the row shows a spinner; after a failed fetch a retry button, and a failure of the
// transport is fetched again by itself when the app becomes active, the network returns or the
// chat socket connects. Painted rows read this state; it lives as long as the row's laid-out
// content (a row made again starts waiting and normally finds the file in the cache at once).
// Main thread.
class RemoteImage : public QObject
{
    Q_OBJECT
public:
    struct Source
    {
        QString fileID;
        QString label; // the name the message gives; may be empty
        QString mime; // may be empty
        std::optional<qint64> size;
        // A service path to fetch instead of webapi/files/<fileID>.
        std::optional<QString> path;
        bool operator==(const Source &) const = default;
    };
    enum class State { Waiting, Failed, Image, File };

    // The picture is drawn within this many points.
    static constexpr int pictureWidth = 340;
    static constexpr int pictureHeight = 360;

    RemoteImage(ChatStore &store, Source source, QObject *parent = nullptr);
    ~RemoteImage() override;

    const Source &source() const { return m_source; }
    State state() const;
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    bool retryable() const { return m_retryable; }
    // Why the last fetch failed, in the user's words; empty when it did not, or when nothing
    // needs saying (a sign-out, a cancel, a file this device could not keep).
    const QString &failure() const { return m_failure; }
    // The stored file in the attachment cache, once there.
    const std::optional<QString> &file() const { return m_file; }
    // The stored file's name (its last path component); empty until stored.
    const QString &name() const { return m_name; }
    // Not audio with a path; audio by type, else by the extension of the name (of the label
    // while there is no name): ogg, opus, mp3, m4a, aac, wav, flac, aiff, in any case.
    bool isAudio() const;
    // The stored file's extension in capitals, then " · " and the size when it is known:
    // "PDF · 1.2 MB".
    QString detail() const;
    // The retry button's text: the label, or "Load attachment" when there is none.
    QString retryText() const;
    // The picture, decoded once when the file is adopted, scaled (never decoded at full size) to
    // fit twice the picture box; null unless the stored file is an image.
    const QImage &picture() const { return m_picture; }
    // Where the picture is drawn: the picture's size fitted into the picture box.
    QSize shownSize() const;

    // What the shared voice player plays for an audio file: a message made up for the file, which
    // the player fetches as the attachment with playback on (identity "file:<file id>").
    ChatMessage voiceMessage() const;
    // The chat the file belongs to; the main chat once its store is gone.
    ChatScope scope() const;

    // The row came on screen: fetch unless the file is there or a fetch runs.
    void appear();
    // The row left the screen: a running download is cancelled (a retryable failure).
    void disappear();
    // The retry button.
    void retry();

Q_SIGNALS:
    // Any of the state above changed.
    void changed();

private:
    // Private members beyond these are the implementation's to add.
    QCoro::Task<> fetch();
    void adopt(const QString &file);
    // Starts a fetch that nobody awaits; its guards make an extra start harmless.
    void start();
    QCoro::Task<> fetchSteps();
    void fail(bool retryable, QString failure = {});
    // The automatic fetches watch the store's connection and network for their rising edge.
    void storeChanged();

    QPointer<ChatStore> m_store;
    Source m_source;
    std::optional<QString> m_file;
    QString m_name;
    QImage m_picture;
    bool m_failed = false;
    bool m_loading = false;
    bool m_retryable = false;
    QString m_failure;
    bool m_connected = false;
    bool m_networkAvailable = false;
    // A ticket for every download, dropped by a cancel: an answer of an older one lands nowhere.
    NewestStamp m_downloads;
};
