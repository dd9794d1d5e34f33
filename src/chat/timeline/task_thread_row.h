#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/chat_records.h"
#include "chat/timeline/remote_image.h"

class ChatStore;
class DirectedText;
class QLabel;
class RemoteImageView;

// One message as a framed row: its author and time over its text and its attachments.
class TaskThreadRow : public QWidget
{
    Q_OBJECT
public:
    struct Content
    {
        QString text;
        bool mine = false;
        // Seconds since 1970; none hides the time.
        std::optional<double> when;
        QList<ChatAttachment> attachments;
        // Names the author in place of the default name.
        std::optional<QString> label;
        // The attachments are fetched from their own `url`, and markers in the text name none.
        bool fetchByURL = false;
    };

    TaskThreadRow(ChatStore &store, Content content, QWidget *parent = nullptr);

    // The time of a message: "HH:mm" today, otherwise "d MMM HH:mm".
    static QString stamp(double seconds);
    // One file for each distinct id of the attachments (and of the markers, unless fetched by
    // address), in ascending order of id.
    static QList<RemoteImage::Source> sources(const Content &content);
    // The text without its markers when it names any file.
    static QString shownText(const Content &content);

    const Content &content() const { return m_content; }
    QString author() const;
    // A frame in the accent colour around the row, for the message the user went looking for.
    void setFramed(bool framed);
    bool framed() const { return m_framed; }
    const QList<RemoteImageView *> &files() const { return m_files; }
    // The message's text as drawn.
    DirectedText *text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Content m_content;
    bool m_framed = false;
    QLabel *m_author;
    QLabel *m_time;
    DirectedText *m_text;
    QList<RemoteImageView *> m_files;
};
