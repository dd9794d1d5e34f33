/*
 * Builds and paints one message row. The constructor derives the author line, the shown text and
 * the file views from a Content and lays them out once. The list from sources() serves twice: it
 * gives the file views and helps decide whether markers are cut from the text. Afterwards the
 * row's own setter only switches the frame, which needs a repaint but no new layout.
 */
#include "chat/timeline/task_thread_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "core/dates.h"
#include "core/markup.h"
#include "kit/directed_text.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "chat/store/attachment_marker.h"
#include "chat/timeline/remote_image_view.h"
#include "chat/timeline/task_thread.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int threadRowPadding = 14;
constexpr qreal threadRowRadius = 16;

} // namespace

QString TaskThreadRow::stamp(double seconds)
{
    return Dates::stamp(seconds);
}

QList<RemoteImage::Source> TaskThreadRow::sources(const Content &content)
{
    QStringList ids;
    for (const ChatAttachment &attachment : content.attachments)
        ids.append(attachment.fileId);
    if (!content.fetchByURL)
        ids.append(AttachmentMarker::ids(content.text));
    // Sorted first because std::unique drops only neighbouring repeats: b, a, b becomes a, b, b
    // and then a, b.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    QList<RemoteImage::Source> out;
    for (const QString &id : std::as_const(ids)) {
        RemoteImage::Source source {id, {}, {}, std::nullopt, std::nullopt};
        // An id that came only from a marker finds no attachment and keeps a bare source. When two
        // attachments share an id, the details of the first are used.
        const auto given = std::find_if(content.attachments.cbegin(), content.attachments.cend(),
            [&id](const ChatAttachment &attachment) { return attachment.fileId == id; });
        if (given != content.attachments.cend()) {
            source.label = given->name.value_or(QString());
            source.mime = given->mime.value_or(QString());
            source.size = given->size;
            if (content.fetchByURL)
                source.path = given->url;
        }
        out.append(source);
    }
    return out;
}

QString TaskThreadRow::shownText(const Content &content)
{
    // The second test matters when files are fetched by URL: markers then add no source, yet they
    // must still be cut. Text with neither files nor markers comes back untouched, outer white
    // space included.
    if (sources(content).isEmpty() && AttachmentMarker::ids(content.text).isEmpty())
        return content.text;
    return AttachmentMarker::without(content.text).trimmed();
}

// The label and text initialisers read m_content, so it must stay declared before them: members
// are built in declaration order, and `content` has already been moved from.
TaskThreadRow::TaskThreadRow(ChatStore &store, Content content, QWidget *parent)
    : QWidget(parent)
    , m_content(std::move(content))
    , m_author(new QLabel(author(), this))
    , m_time(new QLabel(this))
    , m_text(new DirectedText(shownText(m_content), this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(threadRowPadding, threadRowPadding, threadRowPadding, threadRowPadding);
    column->setSpacing(6);

    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    m_author->setTextFormat(Qt::PlainText);
    m_author->setFont(TextStyle::weighted(TextStyle::caption2(), QFont::Bold));
    Tint::text(m_author, m_content.mine ? &Skin::accent : &Skin::accent2);
    line->addWidget(m_author);
    line->addStretch(1);
    m_time->setTextFormat(Qt::PlainText);
    m_time->setFont(TextStyle::system(10));
    Tint::text(m_time, &Skin::faint);
    if (m_content.when)
        m_time->setText(stamp(*m_content.when));
    m_time->setVisible(m_content.when.has_value());
    line->addWidget(m_time);
    column->addLayout(line);

    m_text->setFont(TextStyle::callout());
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A message of files alone leaves no text; the hidden widget then takes neither height nor
    // spacing in the column.
    m_text->setVisible(!m_text->raw().isEmpty());
    column->addWidget(m_text);

    for (const RemoteImage::Source &source : sources(m_content)) {
        auto *file = new RemoteImageView(store, source, this);
        m_files.append(file);
        column->addWidget(file);
    }
}

QString TaskThreadRow::author() const
{
    // A label that is present but empty still wins; only a missing one brings the default name.
    return m_content.label.value_or(TaskThread::author(m_content.mine));
}

void TaskThreadRow::setFramed(bool framed)
{
    if (m_framed == framed)
        return;
    m_framed = framed;
    update();
}

void TaskThreadRow::paintEvent(QPaintEvent *)
{
    const Skin &skin = Skins::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_content.mine ? skin.accent.opacity(0.22).resolve() : skin.panel.resolve());
    painter.drawRoundedRect(QRectF(rect()), threadRowRadius, threadRowRadius);
    if (m_framed) {
        painter.setPen(QPen(skin.accent.resolve(), 2));
        painter.setBrush(Qt::NoBrush);
        // A pen 2 wide straddles its path, so the path lies 1 inside the edge and no half of the
        // line is clipped. The radius shrinks by the same 1, from 16 to 15, to keep the corners
        // parallel.
        painter.drawRoundedRect(
            QRectF(rect()).adjusted(1, 1, -1, -1), threadRowRadius - 1, threadRowRadius - 1);
    }
}
