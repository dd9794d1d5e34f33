/*
 * Measures and paints chat rows and handles their mouse input without a widget for each message.
 * `rowOf` builds or reuses a row's content, `layOut` turns it into rectangles, and painting, hit
 * testing and accessibility read those same rectangles. `settle` decides from the scroll position
 * which rows rest as blank space, opens and closes the lane widgets, and then lets `syncBars`
 * place the voice bars. Long messages stand at a guessed height until they come near. Row state is
 * keyed by id, so it holds when rows are inserted or moved; user actions leave as signals and
 * callbacks.
 */
#include "chat/timeline/bubble_delegate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/dates.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "core/markup.h"
#include "core/open_address.h"
#include "kit/directed_layout.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/project_table.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "app/session.h"
#include "chat/store/attachment_marker.h"
#include "chat/timeline/bubble.h"
#include "chat/timeline/chat_list_model.h"
#include "chat/store/chat_store.h"
#include "chat/timeline/delivery_status.h"
#include "app/files/image_preview.h"
#include "chat/timeline/local_attachment.h"
#include "chat/timeline/reading_hold.h"
#include "chat/timeline/remote_image.h"
#include "chat/timeline/remote_image_look.h"
#include "chat/timeline/route_thumbs.h"
#include "chat/timeline/spin_turn.h"
#include "app/files/stored_files.h"
#include "chat/timeline/task_thread.h"
#include "chat/timeline/task_trigger_sheet.h"
#include "chat/timeline/thinking_bubble.h"
#include "chat/timeline/upload_bar.h"
#include "chat/store/upload_meter.h"
#include "chat/timeline/video_card.h"
#include "chat/timeline/voice_bar.h"
#include "chat/store/voice_player.h"

using namespace Qt::StringLiterals;

namespace {

// The row around the bubble.
constexpr int sidePadding = 12;
constexpr int rowGap = 4;
// Kept free beside the widest bubble so that the two sides of the chat stay apart: a 360 pixel
// list allows a bubble of 360 - 24 - 40 = 296, or 272 inside its insets.
constexpr int spacerWidth = 40;
// The bubble.
constexpr int insetX = 12;
constexpr int insetY = 9;
constexpr int sectionGap = 6;
constexpr qreal bubbleRadius = 16;
using RemoteImageLook::controlSide;
// The list's own rows.
constexpr int bottomHeight = 13;
constexpr int quoteHeight = 30;
// The button that opens the message that started the task: a finger's width and height.
constexpr int answerTriggerSide = 44;

using RemoteImageLook::advance;
using RemoteImageLook::centred;
using RemoteImageLook::drawLines;
using RemoteImageLook::drawSymbol;
using RemoteImageLook::drawWrapped;
using RemoteImageLook::fitted;
using RemoteImageLook::fullAdvance;
using RemoteImageLook::loadingText;
using RemoteImageLook::openImageText;
using RemoteImageLook::wordLines;
using RemoteImageLook::wrappedHeight;

QFont textFont()
{
    return TextStyle::callout();
}

// Whether a text surely needs more than `width` laid out unwrapped: the start of one of its shown
// lines already does, by a margin that no lighter or narrower span could make up. A long message's
// ideal width would otherwise shape all of it, only to be capped at the bubble's widest.
bool surelyWraps(const DirectedLayout &text, int width)
{
    const QString shown = text.selectable();
    const QFontMetricsF metrics(text.font());
    // At width 272 this is 408. With an average character of 8 pixels, the probe below is 816 / 8
    // = 102 characters, so at most that many are shaped for a line.
    const qreal enough = 1.5 * width;
    const qreal average = std::max<qreal>(1, metrics.averageCharWidth());
    // Enough characters of a line to pass `enough` at the average width, twice over.
    const qsizetype probe = qsizetype(std::ceil(2 * enough / average));
    for (qsizetype from = 0; from < shown.size();) {
        qsizetype end = shown.indexOf(u'\n', from);
        if (end < 0)
            end = shown.size();
        // The cheap length test comes first: at 8 pixels a character, a line needs more than 51
        // characters before it is measured at all. The measured width then decides, since narrow
        // characters can make a long line fit.
        if (qreal(end - from) * average > enough
            && metrics.horizontalAdvance(QStringView(shown).mid(from, std::min(end - from, probe)).toString())
                > enough)
            return true;
        from = end + 1;
    }
    return false;
}

QFont stampFont()
{
    return TextStyle::system(10);
}

// Messages at least this long are not laid out until they come near the view: they stand at an
// estimate of their height. Shorter ones cost little to measure and are measured at once.
constexpr qsizetype guessedChars = 2000;

// An estimate of a long message's row height at the list's `width`, from the length of its shown
// text alone (MeasureCut::guessedLines at the bubble's widest), with the footer under the text.
int guessedHeight(QStringView text, int width)
{
    // Must stay the same sum as `maxInner` in `layOut`; a guess made at another width would count
    // the wrong number of lines.
    const int maxInner = std::max(80, width - 2 * sidePadding - spacerWidth) - 2 * insetX;
    const QFontMetricsF metrics(textFont());
    const qsizetype lines
        = MeasureCut::guessedLines(text, metrics.averageCharWidth(), maxInner, BubbleDelegate::shownChars);
    const int footer = QFontMetrics(stampFont()).height();
    // Twice 4 + 9 for the space around, then the lines, then one gap and the footer. Quotes, files
    // and other sections are left out, so the height can still change when the row is really laid
    // out.
    return 2 * (rowGap + insetY) + int(std::ceil(double(lines) * metrics.lineSpacing())) + sectionGap
        + footer;
}

// The user's text size, which a kept measurement must match.
int textSize()
{
    return textFont().pixelSize();
}

QColor colour(const Tone &tone)
{
    return tone.resolve();
}

QString plainOf(const QString &text)
{
    return Markup::attributed(text).text;
}

// The quoted message as a reader sees it at the top of a reply: its own lines, each wrapped at
// words, at most `lines` of them; a cut quote ends in an ellipsis. A table that follows the
// message's first line stays out of sight instead of running into it as pipes.
QStringList quoteLines(const QFont &font, const QString &plain, int width, int lines)
{
    QStringList out;
    const QStringList paragraphs = plain.split(u'\n');
    qsizetype at = 0;
    for (; at < paragraphs.size() && out.size() < lines; ++at) {
        const QString paragraph = paragraphs.at(at).simplified();
        if (paragraph.isEmpty()) {
            // A blank line of the message uses up one of the allowed lines.
            out.append(QString());
            continue;
        }
        // Each paragraph may use only what earlier ones left over: with two lines allowed and one
        // taken, it wraps to a single line.
        const QStringList wrapped = wordLines(font, paragraph, width, int(lines - out.size()));
        out.append(wrapped);
        // An ellipsis at the end shows that the paragraph was shortened, unless it ends with one
        // of its own. The shortened line already carries the mark, so nothing more is added.
        if (wrapped.last().endsWith(QChar(0x2026)) && !paragraph.endsWith(QChar(0x2026)))
            return out; // the paragraph itself was cut
    }
    const bool more = std::any_of(paragraphs.cbegin() + at, paragraphs.cend(),
        [](const QString &paragraph) { return !paragraph.trimmed().isEmpty(); });
    // Trailing blank lines go only when nothing follows. Otherwise the last blank line stays as
    // the place for the ellipsis.
    while (!out.isEmpty() && out.last().isEmpty() && !more)
        out.removeLast();
    // For "one", a blank line and "two" at two lines, the result is "one" and "…". A full last
    // line gets the ellipsis appended and is then elided to the width, so the mark still fits.
    if (more && !out.isEmpty())
        out.last() = QFontMetricsF(font).elidedText(
            out.last().isEmpty() ? QString(QChar(0x2026)) : out.last() + QChar(0x2026), Qt::ElideRight,
            std::max(width, 1));
    return out;
}

Qt::LayoutDirection leanOf(const QString &text)
{
    // Text without a clear direction, such as digits alone, counts as left to right.
    return Markup::lean(text).value_or(false) ? Qt::RightToLeft : Qt::LeftToRight;
}

// The image drawn to fill `target`, cut where it overflows.
void drawFilled(QPainter &painter, const QRect &target, const QImage &image)
{
    if (image.isNull() || target.isEmpty())
        return;
    // The visible part is cut in image pixels: a 480 by 360 image for a 300 by 150 target scales
    // by 0.625, so 480 by 240 of it is drawn, starting 60 pixels down.
    const QSizeF scaled = QSizeF(image.size()).scaled(QSizeF(target.size()), Qt::KeepAspectRatioByExpanding);
    const qreal factor = scaled.width() / image.width();
    const QSizeF cut(target.width() / factor, target.height() / factor);
    const QRectF source(
        (image.width() - cut.width()) / 2, (image.height() - cut.height()) / 2, cut.width(), cut.height());
    painter.drawImage(QRectF(target), image, source);
}

// Thumb `i` of `count` in the row of thumbs: the first at the leading edge.
QRect thumbSlot(const QRect &row, qsizetype i, qsizetype count)
{
    // In a right-to-left interface the order is reversed: of two thumbs, number 0 takes place 1,
    // on the right. `paint` and `controls` both come here, so what is drawn and what can be
    // pressed agree.
    const qsizetype place = QGuiApplication::layoutDirection() == Qt::RightToLeft ? count - 1 - i : i;
    return QRect(
        row.left() + int(place) * RouteThumbs::side, row.top(), RouteThumbs::side, RouteThumbs::side);
}

// The button to the message that started a task, behind a device setting that is off at first.
bool triggerShown()
{
    return Defaults::flag(u"qv.exp.taskTrigger"_s, false);
}

QString continueText()
{
    return L::t(u"המשך משימה"_s, u"Continue task"_s, u"Продолжить задачу"_s);
}

QString taskText(qint64 number)
{
    return L::t(u"משימה"_s, u"Task"_s, u"Задача"_s) + u" #"_s + QString::number(number);
}

QString playText()
{
    return L::t(u"ניגון סרטון YouTube"_s, u"Play YouTube video"_s, u"Воспроизвести видео YouTube"_s);
}

QString openInText()
{
    return L::t(u"פתיחה ב־YouTube"_s, u"Open in YouTube"_s, u"Открыть в YouTube"_s);
}

ChatListModel::Kind kindOf(const QModelIndex &index)
{
    // The role carries the enum as an integer, which must be one of the model's kinds.
    return ChatListModel::Kind(index.data(ChatListModel::KindRole).toInt());
}

} // namespace

// ---- what a row holds while it is near

struct BubbleDelegate::Row
{
    QString id;
    // Together with `bubble`, the value everything below was built from; `rowOf` compares both to
    // decide whether the row still stands. A lane has no bubble, and code here tells lanes from
    // messages by that.
    std::optional<ChatRow> source;
    std::optional<Bubble> bubble;
    Bubble::Sections sections;
    DirectedLayout text;
    QString quote; // plain characters
    Qt::LayoutDirection quoteDirection = Qt::LeftToRight;
    QString laneLabel;
    // The deleter is a plain function, so an object can be released from one row and adopted by
    // its successor without being destroyed. After such a hand-over the old slot holds null.
    std::vector<std::unique_ptr<RemoteImage, void (*)(RemoteImage *)>> remote;
    std::vector<std::unique_ptr<VideoCard, void (*)(VideoCard *)>> videos;
    std::vector<LocalAttachment> local;
    // Null means that the row must be laid out again; the content above stays valid without it.
    std::unique_ptr<Geometry> geometry;
    // The row has been on screen: its files and videos were asked to load.
    bool appeared = false;
};

struct BubbleDelegate::Geometry
{
    // The width this layout was made for; `geometryOf` lays the row out again when another is
    // asked. The rectangles below are relative to the row's top left corner and are moved to the
    // row's place by whoever uses them.
    int width = -1;
    int height = 0;
    QRect bubble;
    QRect quote;
    QStringList quoteLines; // the quote as it is drawn in quote
    QRect quoteBar;
    QRect taskLabel;
    QRect taskContinue;
    QRect taskTrigger; // empty unless the device setting shows the button
    QRect text;
    struct Card
    {
        QRect card;
        QRect media;
        QRect source;
        QRect title;
        QRect channel;
        QRect open;
    };
    // This list and the two after it run parallel to the row's own lists: entry i describes video
    // or file i.
    std::vector<Card> videos;
    std::vector<QRect> remote;
    std::vector<RemoteImageLook::Voice> remoteVoice;
    struct Local
    {
        QRect item;
        QRect bar;
        std::optional<UploadBar::Look> look;
    };
    std::vector<Local> local;
    QRect voiceBar;
    std::optional<UploadBar::Look> voiceLook;
    std::optional<DeliveryStatus::Line> status;
    QRect statusSymbol;
    QRect statusText;
    QStringList statusLines; // the status text as it is drawn in statusText
    QRect statusButton;
    QRect listen; // the listen control, or the room of the voice bar
    bool listenBar = false;
    QRect routeVote; // the route card's thumbs, side by side
    QRect footer;
    QString stamp;
    QRect laneLabel;
};

namespace {

void dispose(QObject *object)
{
    // Deleted later and not at once, because a row can be rebuilt in answer to a signal from one
    // of its own files or videos.
    if (object)
        object->deleteLater();
}

// The local file's name chip.
QSize localChip(const LocalAttachment &local, int width)
{
    const QFont font = TextStyle::caption();
    // Symbol 16, gap 6, the name, padding 12: a name of 100 pixels makes a chip of 134. A chip
    // capped at `width` wraps the name in what is left after those 34 pixels, over at most two
    // lines.
    const int natural = 16 + 6 + advance(font, local.file().name) + 12;
    const int chip = std::min(width, natural);
    return {chip, std::max(controlSide, wrappedHeight(font, local.file().name, chip - 34, 2) + 12)};
}

int cardHeight(const VideoCard &card, int width)
{
    const int textWidth = width - 24;
    // The sum has to follow the placing of the card's parts in `layOut` step by step, gaps
    // included, or the link at the bottom leaves the card. A missing channel takes its gap away
    // with it.
    int height = VideoCard::mediaHeight + 10;
    height += QFontMetrics(TextStyle::weighted(TextStyle::caption(), QFont::DemiBold)).height() + 5;
    height += wrappedHeight(
                  TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), card.title(), textWidth, 3)
        + 5;
    if (!card.channel().isEmpty())
        height += QFontMetrics(TextStyle::caption()).height() + 5;
    return height + controlSide;
}

} // namespace

BubbleDelegate::BubbleDelegate(
    QListView *view, ChatListModel &model, ChatStore &store, const ReadingHold &hold)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_viewport(view->viewport())
    , m_model(&model)
    , m_store(&store)
    , m_hold(hold)
{
    // The viewport receives mouse and wheel events and the view receives keys, so both are
    // watched; `eventFilter` tells them apart by the watched object.
    m_viewport->installEventFilter(this);
    view->installEventFilter(this);
    // Without tracking, moves arrive only while a button is down and the cursor would not change
    // over links and controls.
    m_viewport->setMouseTracking(true);
    // Emitted by the view's destructor before it deletes its children, this delegate among them.
    connect(view, &QObject::destroyed, this, &BubbleDelegate::detach);
    // Lanes are opened as widgets by the delegate itself, never by a click.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(&store, &ChatStore::changed, this, [this] {
        if (!m_model || !m_store)
            return;
        // Whether a task is being cancelled is known to the store and is not part of the lane's
        // own value, so open lane widgets are told again on each change. A lane without a task
        // number is never shown as cancelling.
        for (const Editor<ThinkingBubble> &held : std::as_const(m_lanes)) {
            ThinkingBubble *open = held.get();
            if (!open)
                continue;
            const std::optional<qint64> number = ThinkingBubble::task(open->lane());
            open->setLane(open->lane(), number && m_store->cancellingTasks().contains(*number));
        }
    });

    // A changed value lays its row out again; its files and videos are kept when they are the same.
    connect(&model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &first, const QModelIndex &last) {
            for (int row = first.row(); row <= last.row(); ++row) {
                // Only rows already built have anything to reset. `rowOf` sees the changed value
                // at the next request and rebuilds the content; here just the layout goes.
                const auto found = m_rows.constFind(m_model->ids().value(row));
                if (found != m_rows.cend())
                    (*found)->geometry.reset();
            }
        });
    connect(&model, &QAbstractItemModel::modelReset, this, [this] { m_selection.reset(); });

    // Turns the waiting symbols. `paint` switches it on when it draws a waiting file, and each
    // step redraws the rows that still have one; once none is left it switches itself off, so an
    // idle chat does not keep a timer running.
    m_turn = new SpinTurn(view->viewport(), [this] {
        bool spinning = false;
        for (const auto &row : std::as_const(m_rows)) {
            for (const auto &remote : row->remote) {
                if (remote->state() == RemoteImage::State::Waiting) {
                    redrawRow(row->id);
                    spinning = true;
                    // One waiting file is enough, because the whole row is redrawn.
                    break;
                }
            }
        }
        if (!spinning)
            m_turn->setWanted(false);
    });
    m_statusTimer.setSingleShot(true);
    connect(&m_statusTimer, &QTimer::timeout, this, [this] {
        for (const auto &row : std::as_const(m_rows)) {
            // Status lines change with time alone, so every row that has one is measured again.
            // Laying such a row out calls `scheduleRedraw`, which arms the timer for the next
            // change.
            if (row->sections.status)
                remeasure(row->id);
        }
    });
    m_midnight.setSingleShot(true);
    const auto armMidnight = [this] {
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime next(now.date().addDays(1), QTime(0, 0, 1));
        // Aims one second past midnight, to be surely in the new day. On a day of 25 hours the cap
        // of 24 makes the timer fire early once; it is then simply armed again for the rest. The
        // lower bound avoids a rush of timeouts near the target.
        m_midnight.start(int(std::clamp<qint64>(now.msecsTo(next), 1000, 86400000)));
    };
    connect(&m_midnight, &QTimer::timeout, this, [this, armMidnight] {
        if (m_model)
            m_model->dayChanged();
        armMidnight();
    });
    armMidnight();

    // The bar takes the place of the listen control while the player serves that message; the
    // row it stands in wakes first if it rested, as the message that plays never rests.
    connect(&VoicePlayer::shared(), &VoicePlayer::changed, this, [this] { settle(); });
}

BubbleDelegate::~BubbleDelegate() = default;

void BubbleDelegate::detach()
{
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    // Whatever would lay out, measure or repaint a row now would reach into the dying view.
    disconnect(&VoicePlayer::shared(), nullptr, this, nullptr);
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_statusTimer.stop();
    m_midnight.stop();
    // The editors belong to the view and are destroyed after this. Their `destroyed` handlers
    // change `m_lanes` and `m_bars`, so the connections are cut before the maps are cleared.
    for (const Editor<ThinkingBubble> &held : std::as_const(m_lanes)) {
        if (held.alive)
            disconnect(held.alive, nullptr, this, nullptr);
    }
    for (const Editor<VoiceBar> &held : std::as_const(m_bars)) {
        if (held.alive)
            disconnect(held.alive, nullptr, this, nullptr);
    }
    m_lanes.clear();
    m_bars.clear();
}

QString BubbleDelegate::rowIdentifier(const QString &id)
{
    return u"chat.message."_s + id;
}

int BubbleDelegate::rowWidth() const
{
    return m_view->viewport()->width();
}

QString BubbleDelegate::shownText(const QString &text)
{
    if (text.size() <= shownChars)
        return text;
    // The cut falls after the last line break or space of the final few hundred characters, and
    // never between the halves of a surrogate pair.
    qsizetype cut = shownChars;
    // A line break in the last 400 characters wins even over a later space. With neither, the cut
    // is exactly at `shownChars`, or one earlier when a surrogate pair stands there. The mark adds
    // two characters to the result.
    const qsizetype floor = shownChars - 400;
    const qsizetype lineEnd = text.lastIndexOf(u'\n', shownChars - 1);
    const qsizetype wordEnd = text.lastIndexOf(u' ', shownChars - 1);
    if (lineEnd >= floor)
        cut = lineEnd;
    else if (wordEnd >= floor)
        cut = wordEnd;
    else if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + u" …"_s;
}

BubbleDelegate::Row *BubbleDelegate::rowOf(const QModelIndex &index) const
{
    // The pointer returned belongs to `m_rows`. It holds until the row is rebuilt or dropped, so
    // code that runs later must keep the id and ask again.
    if (!m_model || !m_store)
        return nullptr;
    const int at = index.row();
    const ChatRow *source = m_model->chatRow(at);
    if (!source)
        return nullptr;
    const QString id = m_model->ids().value(at);
    std::optional<Bubble> bubble = m_model->bubble(at);
    std::shared_ptr<Row> &slot = m_rows[id];
    // The bubble is compared as well as the source, because it also carries the day it was made
    // on: after midnight the same message needs a new time stamp.
    if (slot && slot->source == *source && slot->bubble == bubble) {
        // The same message, now taken from the newest list, so that no older list stays alive.
        slot->source = *source;
        return slot.get();
    }

    auto row = std::make_shared<Row>();
    row->id = id;
    row->source = *source;
    row->bubble = bubble;
    row->text.setFont(textFont());
    if (const ChatLane *lane = source->lane()) {
        // A lane without a label is shown under the assistant's name.
        row->laneLabel = lane->label.isEmpty() ? ChatListModel::author(u"assistant"_s) : lane->label;
        row->text.setRaw(ChatListModel::laneText(*lane));
        slot = row;
        return slot.get();
    }
    row->sections = bubble->sections(Session::shared().isOwner());
    // What is painted and measured is the shortened text. Copying the message and reading it aloud
    // take the whole text instead.
    row->text.setRaw(shownText(row->sections.text.value_or(QString())));
    if (row->sections.quote) {
        // The quoted message's file markers mean nothing to a reader.
        // Its lines stay lines: the quote shows the first of them.
        QString plain = plainOf(AttachmentMarker::without(*row->sections.quote));
        // The pair has to be replaced before the lone carriage return, or each Windows line end
        // would become two breaks and add an empty line to the quote.
        plain.replace(u"\r\n"_s, u"\n"_s);
        plain.replace(u'\r', u'\n');
        row->quote = plain.trimmed();
        row->quoteDirection = leanOf(*row->sections.quote);
    }
    // Files and videos that stay keep their state (and their downloads); new ones start loading
    // when the row is first painted.
    const auto oldRow = slot;
    for (const RemoteImage::Source &file : row->sections.remote) {
        RemoteImage *kept = nullptr;
        if (oldRow) {
            for (auto &candidate : oldRow->remote) {
                if (candidate && candidate->source() == file) {
                    // Releasing empties the old slot, so the same object cannot be taken twice:
                    // when a message lists one file twice, each entry finds its own.
                    kept = candidate.release();
                    break;
                }
            }
        }
        if (!kept) {
            kept = new RemoteImage(*m_store, file);
            // The handler keeps the id and not the row, so the connection stays right when the
            // object moves on to the row's next version.
            connect(kept, &RemoteImage::changed, this, [this, id] { remeasure(id); });
        }
        row->remote.emplace_back(kept, [](RemoteImage *object) {
            if (object) {
                // Its row is being torn down: a change it reports now must not measure that row.
                object->disconnect();
                object->disappear();
            }
            dispose(object);
        });
    }
    for (const QString &video : row->sections.videos) {
        VideoCard *kept = nullptr;
        if (oldRow) {
            for (auto &candidate : oldRow->videos) {
                if (candidate && candidate->videoID() == video) {
                    kept = candidate.release();
                    break;
                }
            }
        }
        if (!kept) {
            kept = new VideoCard(video, m_store->scope());
            connect(kept, &VideoCard::changed, this, [this, id] { remeasure(id); });
        }
        row->videos.emplace_back(kept, [](VideoCard *object) {
            if (object)
                object->disappear();
            dispose(object);
        });
    }
    // Local files are made anew with every rebuild; unlike remote files and videos they are not
    // handed over.
    for (const Bubble::Local &local : row->sections.local)
        row->local.emplace_back(*m_store, local.file);
    // Stored last. What the old row still owns was not wanted again and is disposed of when
    // `oldRow` goes out of scope.
    slot = row;
    return slot.get();
}

const BubbleDelegate::Geometry &BubbleDelegate::geometryOf(Row &row, int width) const
{
    // The reference stays good until the geometry is reset or made for another width, so it must
    // not be kept across a call that can measure the row.
    if (!row.geometry || row.geometry->width != width)
        layOut(row, width);
    return *row.geometry;
}

void BubbleDelegate::layOut(Row &row, int width) const
{
    auto geometry = std::make_unique<Geometry>();
    Geometry &g = *geometry;
    g.width = width;
    // In a very narrow list the bubble stays 80 pixels wide, even if that leaves no room for the
    // spacer.
    const int maxBubble = std::max(80, width - 2 * sidePadding - spacerWidth);
    const int maxInner = maxBubble - 2 * insetX;

    if (!row.bubble) {
        // A run's lane: its label over its summary, on the panel.
        const QFont labelFont = TextStyle::weighted(TextStyle::caption(), QFont::DemiBold);
        // The wider of label and summary sets the width, up to the widest bubble; a longer summary
        // wraps.
        const int inner = std::min(maxInner,
            std::max<int>(advance(labelFont, row.laneLabel), int(std::ceil(row.text.idealWidth()))));
        const int labelHeight = QFontMetrics(labelFont).height();
        const int textHeight = row.text.isEmpty() ? 0 : row.text.heightForWidth(inner);
        const int left = sidePadding + insetX;
        g.laneLabel = QRect(left, rowGap + insetY, inner, labelHeight);
        // `QRect::bottom()` is the last pixel inside, so the next free one is one further: top 13
        // and height 14 give bottom 26, and the gap starts at 27. The same step returns wherever
        // rectangles are stacked here.
        g.text = QRect(left, g.laneLabel.bottom() + 1 + sectionGap, inner, textHeight);
        const int bottom = (textHeight > 0 ? g.text.bottom() : g.laneLabel.bottom()) + 1 + insetY;
        g.bubble = QRect(sidePadding, rowGap, inner + 2 * insetX, bottom - rowGap);
        g.height = g.bubble.bottom() + 1 + rowGap;
        row.geometry = std::move(geometry);
        return;
    }

    const Bubble &bubble = *row.bubble;
    const Bubble::Sections &s = row.sections;
    const bool own = bubble.own();
    const double now = Clock::shared().now();
    // The line depends on the time, so one `now` serves the whole layout, and the upload bars are
    // measured at the same moment.
    g.status = s.status ? DeliveryStatus::line(bubble.pending, bubble.message, now) : std::nullopt;
    g.stamp = Dates::stamp(bubble.message.createdAt);
    const auto &readings = UploadMeter::shared().readings();

    // The narrowest bubble that holds every section's natural width.
    int natural = 0;
    // Collects the widest wish, each capped at the inner maximum, so one long section cannot push
    // the bubble past its limit. Heights are worked out afterwards, at the final width.
    const auto want = [&](int w) { natural = std::max(natural, std::min(w, maxInner)); };
    if (s.quote) {
        // Only the quote's first lines can show.
        int widest = 0;
        for (const QString &line : row.quote.split(u'\n').mid(0, 2))
            widest = std::max(widest, fullAdvance(TextStyle::caption2(), line.simplified()));
        // The bar is 2 wide with a gap of 6, which is why the quote's text starts 8 pixels in when
        // it is placed below.
        want(2 + 6 + widest);
    }
    if (s.task)
        want(advance(TextStyle::weighted(TextStyle::caption2(), QFont::Bold), taskText(*s.task)) + 4
            + (triggerShown() ? 4 + answerTriggerSide : 0) + controlSide);
    if (!row.text.isEmpty())
        want(surelyWraps(row.text, maxInner) ? maxInner : int(std::ceil(row.text.idealWidth())) + 1);
    if (!row.videos.empty())
        want(VideoCard::width);
    for (const auto &remote : row.remote)
        want(RemoteImageLook::size(*remote, maxInner, RemoteImageLook::voiceOf(*remote)).width());
    const bool listenBar = s.listen && VoiceControl::showsBar(bubble.message, m_store->scope());
    if (s.listen)
        want(listenBar ? VoiceBar::preferredWidth : VoiceControl::size(bubble.message).width());
    // No thumbs, for want of a hook or of an answer from it, means that the section takes no space
    // and no gap.
    const qsizetype thumbCount = s.routeVote ? routeThumbs(bubble.message).size() : 0;
    if (thumbCount > 0)
        want(int(thumbCount) * RouteThumbs::side);
    for (qsizetype i = 0; i < qsizetype(row.local.size()); ++i) {
        const LocalAttachment &local = row.local[size_t(i)];
        want(local.picture().isNull() ? localChip(local, maxInner).width() : local.shownSize().width());
        if (s.local.at(i).upload)
            want(UploadBar::widest);
    }
    if (s.voiceUpload)
        want(UploadBar::widest);
    // Symbol 14, gap 4, the text; with a button also a gap of 8 and its label with 16 of padding.
    // Placing the line below uses the same figures.
    if (g.status) {
        int w = 14 + 4 + fullAdvance(TextStyle::caption(), g.status->text);
        if (g.status->action != DeliveryStatus::Action::None)
            w += 8 + advance(TextStyle::caption(), g.status->actionText) + 16;
        want(w);
    }
    want((s.telegram ? 8 + 6 : 0) + advance(stampFont(), g.stamp));
    const int inner = std::max(natural, 40);

    // The user's bubble ends at the right padding. With a list of 360 and an inner width of 200 it
    // is 224 wide and starts at 360 - 12 - 224 = 124; other bubbles start at 12.
    const int bubbleLeft = own ? width - sidePadding - (inner + 2 * insetX) : sidePadding;
    const int left = bubbleLeft + insetX;
    // Narrower items sit at the trailing edge of the user's bubble and the leading edge of others'.
    const auto place = [&](int itemWidth) { return own ? left + inner - itemWidth : left; };
    int y = rowGap + insetY;
    bool first = true;
    // Hands out the top of the next section and moves on, with a gap before all but the first.
    // Starting at 13, heights 30 and 40 get tops 13 and 49. It changes `y`, so it must be called
    // once for each section, in drawing order.
    const auto next = [&](int height) {
        if (!first)
            y += sectionGap;
        first = false;
        const int top = y;
        y += height;
        return top;
    };

    if (s.quote) {
        const int textWidth = inner - 8;
        // At most two lines, and never more than the quote's height holds.
        const int spacing = QFontMetrics(TextStyle::caption2()).lineSpacing();
        // As many lines as fit into 30 pixels, but one at least and two at most: a spacing of 14
        // allows two, a spacing of 16 only one.
        g.quoteLines = quoteLines(TextStyle::caption2(), row.quote, textWidth,
            std::clamp(quoteHeight / std::max(spacing, 1), 1, 2));
        const int height = std::min(quoteHeight, int(std::max<qsizetype>(1, g.quoteLines.size())) * spacing);
        const int top = next(height);
        g.quoteBar = QRect(left, top, 2, height);
        g.quote = QRect(left + 8, top, textWidth, height);
    }
    if (s.task) {
        const QFont font = TextStyle::weighted(TextStyle::caption2(), QFont::Bold);
        const int labelWidth = advance(font, taskText(*s.task));
        const bool trigger = triggerShown();
        // The taller trigger makes the row its height; the label and the continue button stand in
        // its middle.
        const int rowHeight = trigger ? std::max(controlSide, answerTriggerSide) : controlSide;
        const int top = next(rowHeight);
        // Without the trigger the row is as high as the controls and this equals `top`.
        const int middle = top + (rowHeight - controlSide) / 2;
        const int x = place(labelWidth + 4 + controlSide + (trigger ? 4 + answerTriggerSide : 0));
        g.taskLabel = QRect(x, middle, labelWidth, controlSide);
        // Starts 4 pixels after the label, matching the width reserved for the row when the
        // natural width was collected.
        g.taskContinue = QRect(x + labelWidth + 4, middle, controlSide, controlSide);
        if (trigger)
            g.taskTrigger = QRect(g.taskContinue.right() + 1 + 4, top, answerTriggerSide, rowHeight);
    }
    if (!row.text.isEmpty()) {
        const int height = row.text.heightForWidth(inner);
        g.text = QRect(left, next(height), inner, height);
    }
    for (const auto &card : row.videos) {
        // The card shrinks with a narrow bubble, and its height is then measured at the narrower
        // width, where the title may need more lines.
        const int cardWidth = std::min(VideoCard::width, inner);
        const int height = cardHeight(*card, cardWidth);
        Geometry::Card c;
        c.card = QRect(place(cardWidth), next(height), cardWidth, height);
        c.media = QRect(c.card.left(), c.card.top(), cardWidth, VideoCard::mediaHeight);
        int ty = c.media.bottom() + 1 + 10;
        const int tx = c.card.left() + 12;
        const int tw = cardWidth - 24;
        const QFont sourceFont = TextStyle::weighted(TextStyle::caption(), QFont::DemiBold);
        c.source = QRect(tx, ty, tw, QFontMetrics(sourceFont).height());
        ty = c.source.bottom() + 1 + 5;
        const int titleHeight = wrappedHeight(
            TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), card->title(), tw, 3);
        c.title = QRect(tx, ty, tw, titleHeight);
        ty = c.title.bottom() + 1 + 5;
        if (!card->channel().isEmpty()) {
            c.channel = QRect(tx, ty, tw, QFontMetrics(TextStyle::caption()).height());
            // Moved only when there is a channel, so the link closes up to the title otherwise, as
            // `cardHeight` assumes.
            ty = c.channel.bottom() + 1 + 5;
        }
        c.open = QRect(
            tx, ty, std::min(tw, 14 + 4 + advance(TextStyle::caption(), openInText()) + 4), controlSide);
        g.videos.push_back(c);
    }
    for (const auto &remote : row.remote) {
        const RemoteImageLook::Voice voice = RemoteImageLook::voiceOf(*remote);
        const QSize size = RemoteImageLook::size(*remote, inner, voice);
        g.remote.push_back(QRect(place(size.width()), next(size.height()), size.width(), size.height()));
        // Stored for every file, also those without a voice part, to keep the index in step with
        // `remote`. `paint`, `controls` and `barRect` thus use the state the row was measured
        // with.
        g.remoteVoice.push_back(voice);
    }
    for (qsizetype i = 0; i < qsizetype(row.local.size()); ++i) {
        const LocalAttachment &local = row.local[size_t(i)];
        Geometry::Local box;
        // A picture is scaled down to fit the bubble; any other file is shown as a chip with its
        // name.
        const QSize size
            = local.picture().isNull() ? localChip(local, inner) : fitted(local.shownSize(), inner);
        box.item = QRect(place(size.width()), next(size.height()), size.width(), size.height());
        // The bar comes right under its own file and takes a gap like any section. Without an
        // upload `look` stays empty, and that is what the painting code tests.
        if (const std::optional<QString> &upload = s.local.at(i).upload) {
            box.look = UploadBar::look(*upload, readings, now);
            const int barWidth = std::min(inner, UploadBar::widest);
            const int height = UploadBar::height(*box.look, barWidth);
            box.bar = QRect(place(barWidth), next(height), barWidth, height);
        }
        g.local.push_back(box);
    }
    if (s.voiceUpload) {
        // The look holds a snapshot of the meter's readings, so the bar shows the state at the
        // time of this layout until the row is laid out again.
        g.voiceLook = UploadBar::look(*s.voiceUpload, readings, now);
        const int barWidth = std::min(inner, UploadBar::widest);
        const int height = UploadBar::height(*g.voiceLook, barWidth);
        g.voiceBar = QRect(place(barWidth), next(height), barWidth, height);
    }
    if (g.status) {
        const QFont font = TextStyle::caption();
        const bool button = g.status->action != DeliveryStatus::Action::None;
        const int buttonWidth = button ? advance(font, g.status->actionText) + 16 : 0;
        // The text is measured and broken at the width it is drawn at: a text cut to a narrower
        // box than it was measured for loses its end.
        const int textWidth = std::max(
            20, std::min(fullAdvance(font, g.status->text), inner - 18 - (button ? buttonWidth + 8 : 0)));
        g.statusLines = wordLines(font, g.status->text, textWidth, 4);
        const int textHeight
            = int(std::max<qsizetype>(1, g.statusLines.size())) * QFontMetrics(font).lineSpacing();
        // The button is 26 high; whichever of text and button is lower is centred against the
        // other.
        const int height = std::max(textHeight, button ? 26 : 0);
        const int top = next(height);
        // Symbol and gap make 18. With an inner width of 200 and a button of 60, the text gets at
        // most 200 - 18 - 68 = 114 and the whole line is at most 200.
        const int lineWidth = std::min(inner, 18 + textWidth + (button ? 8 + buttonWidth : 0));
        const int x = place(lineWidth);
        g.statusSymbol = QRect(x, top + (height - 14) / 2, 14, 14);
        g.statusText = QRect(x + 18, top + (height - textHeight) / 2, textWidth, textHeight);
        if (button)
            g.statusButton = QRect(g.statusText.right() + 1 + 8, top + (height - 26) / 2, buttonWidth, 26);
        // The line speaks the interface's language: in a right-to-left interface it reads from
        // the right, the symbol first.
        if (QGuiApplication::layoutDirection() == Qt::RightToLeft) {
            // Reflects a rectangle within the line: for a line from 100 to 179, the symbol at 100
            // to 113 moves to left edge 100 + 179 - 113 = 166 and ends at 179. An empty rectangle,
            // as for a missing button, stays empty.
            const auto mirror = [&](QRect &rect) {
                if (!rect.isEmpty())
                    rect.moveLeft(x + (x + lineWidth - 1) - rect.right());
            };
            mirror(g.statusSymbol);
            mirror(g.statusText);
            mirror(g.statusButton);
        }
    }
    if (s.listen) {
        g.listenBar = listenBar;
        QSize size = VoiceControl::size(bubble.message);
        // The bar takes the bubble's whole width: its slider is the longer for it.
        if (listenBar)
            size = QSize(inner, VoiceBar::heightFor(inner));
        // The natural size can exceed a very narrow bubble, so the width is capped; the height is
        // left alone.
        size.setWidth(std::min(size.width(), inner));
        g.listen = QRect(place(size.width()), next(size.height()), size.width(), size.height());
    }
    if (thumbCount > 0) {
        const int rowWidth = std::min(inner, int(thumbCount) * RouteThumbs::side);
        g.routeVote = QRect(place(rowWidth), next(RouteThumbs::side), rowWidth, RouteThumbs::side);
    }
    {
        // The telegram symbol is 8 wide with a gap of 6; `paint` starts the stamp at that same
        // distance of 14.
        const int footerWidth = (s.telegram ? 8 + 6 : 0) + advance(stampFont(), g.stamp);
        g.footer = QRect(place(footerWidth), next(QFontMetrics(stampFont()).height()), footerWidth,
            QFontMetrics(stampFont()).height());
    }
    // `y` is now the end of the last section, measured from the row's top, so the gap above the
    // bubble is taken off to get its height.
    g.bubble = QRect(bubbleLeft, rowGap, inner + 2 * insetX, y + insetY - rowGap);
    g.height = g.bubble.bottom() + 1 + rowGap;
    row.geometry = std::move(geometry);
    // Has to follow the move above: `scheduleRedraw` reads the geometries stored in the rows, and
    // this one would be overlooked before.
    if (g.status && g.status->redrawAt)
        scheduleRedraw();
}

void BubbleDelegate::scheduleRedraw() const
{
    // One timer serves all rows, so it is set for the earliest moment at which any laid-out status
    // line wants to change.
    std::optional<double> soonest;
    for (const auto &row : std::as_const(m_rows)) {
        if (row->geometry && row->geometry->status && row->geometry->status->redrawAt)
            soonest = std::min(
                soonest.value_or(*row->geometry->status->redrawAt), *row->geometry->status->redrawAt);
    }
    if (!soonest)
        return;
    // Turns a time on the shared clock into timer milliseconds, using the clock's scale. At scale
    // 1, a change 2.5 seconds ahead gives 2501: the extra one makes up for the cut-off fraction,
    // so the timer does not fire just before the change. A moment already past gives 1.
    const double wait = (*soonest - Clock::shared().now()) * 1000 * Clock::shared().scale();
    const int ms = int(std::clamp(wait, 0.0, 3600000.0)) + 1;
    // A timer that would fire sooner is left running; its timeout lays the status rows out again
    // and arms the next one.
    if (!m_statusTimer.isActive() || m_statusTimer.remainingTime() > ms)
        m_statusTimer.start(ms);
}

void BubbleDelegate::remeasure(const QString &id) const
{
    const auto found = m_rows.constFind(id);
    // The old layout goes before the signal, so that a size asked for while the signal is handled
    // is worked out afresh.
    if (found != m_rows.cend() && *found)
        (*found)->geometry.reset();
    if (!m_model)
        return;
    const int at = m_model->rowOf(id);
    if (at < 0)
        return;
    const QModelIndex index = m_model->index(at);
    // The method is const because painting and layout paths reach it, while emitting a signal
    // needs a non-const object.
    Q_EMIT const_cast<BubbleDelegate *>(this)->sizeHintChanged(index);
    m_view->viewport()->update(m_view->visualRect(index));
}

void BubbleDelegate::appear(const QString &id) const
{
    const auto found = m_rows.constFind(id);
    if (found == m_rows.cend() || !*found)
        return;
    // A file found at once can change the row's size, and measuring may rebuild the row, handing
    // its files over to the new row and leaving this one's slots empty: go through what was there
    // when the call began, and only what still lives.
    QList<QPointer<RemoteImage>> remotes;
    for (const auto &remote : (*found)->remote)
        remotes.append(remote.get());
    QList<QPointer<VideoCard>> cards;
    for (const auto &card : (*found)->videos)
        cards.append(card.get());
    for (const QPointer<RemoteImage> &remote : remotes) {
        if (remote)
            remote->appear();
    }
    for (const QPointer<VideoCard> &card : cards) {
        if (card)
            card->appear();
    }
}

void BubbleDelegate::redrawRow(const QString &id) const
{
    if (!m_model)
        return;
    const int at = m_model->rowOf(id);
    if (at >= 0)
        m_view->viewport()->update(m_view->visualRect(m_model->index(at)));
}

void BubbleDelegate::drop(const QString &id) const
{
    // Destroying the row runs the deleters of its remote files and videos, which tell them that
    // they are no longer shown and then dispose of them.
    m_rows.remove(id);
}

QSize BubbleDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int width = rowWidth();
    switch (kindOf(index)) {
    case ChatListModel::Kind::Bottom:
        return {width, bottomHeight};
    case ChatListModel::Kind::Earlier:
    case ChatListModel::Kind::Newer:
        // The button is a widget placed on the row by the view's index widget; until it is there,
        // a fixed height stands in.
        if (QWidget *button = m_view->indexWidget(index))
            return {width, button->sizeHint().height()};
        return {width, 30};
    default:
        break;
    }
    const QString id = index.data(ChatListModel::IdRole).toString();
    RestingRow &rest = m_resting[id];
    // The kept answers belong to one width, so the new width has to be told before any of them is
    // asked for.
    rest.widthChanged(width);
    // The answers come from the cheapest to the dearest: the space of a resting row, a kept guess,
    // an open lane widget, a new guess and last a full layout. The view asks this for a great many
    // rows, so rows far away should end early.
    if (const std::optional<double> space = rest.space(textSize()))
        return {width, int(std::lround(*space))};
    if (const std::optional<double> guess = rest.guess(textSize()))
        return {width, int(std::lround(*guess))};
    // An open lane knows its own height, which changes as it is expanded, so the painted layout is
    // not consulted.
    if (ThinkingBubble *open = lane(id)) {
        const int height = open->heightForWidth(width);
        rest.measured(textSize(), width, height);
        return {width, height};
    }
    if (rest.mayGuess()) {
        if (const std::optional<int> guess = guessFor(index, id, width)) {
            rest.guessed(textSize(), width, *guess);
            return {width, *guess};
        }
    }
    Row *row = rowOf(index);
    if (!row)
        return {width, 0};
    const Geometry &g = geometryOf(*row, width);
    // The measured height is remembered with its text size and width, so the row can later rest at
    // exactly this height and the list does not jump.
    rest.measured(textSize(), width, g.height);
    return {width, g.height};
}

void BubbleDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ChatListModel::Kind kind = kindOf(index);
    if (kind != ChatListModel::Kind::Message && kind != ChatListModel::Kind::Lane)
        return;
    const QString id = index.data(ChatListModel::IdRole).toString();
    const auto rest = m_resting.constFind(id);
    // A resting row is blank space and must not be built here, as that would bring back the
    // content `settle` has dropped.
    if (rest != m_resting.cend() && rest->space(textSize()))
        return;
    if (rest != m_resting.cend() && rest->kept() && rest->kept()->guessed) {
        // Still at its estimate: the row is drawn once the list has measured it.
        Q_EMIT const_cast<BubbleDelegate *>(this)->sizeHintChanged(index);
        return;
    }
    if (lane(id))
        return; // the lane's widget draws itself
    Row *row = rowOf(index);
    if (!row)
        return;
    const Geometry &g = geometryOf(*row, option.rect.width());
    // Set before the timer is started, so repeated painting asks once. A rebuilt row starts with
    // the flag off, and the files it has newly gained are therefore asked to load as well.
    if (!row->appeared) {
        row->appeared = true;
        // After this paint: a file found in the cache changes the row's size at once.
        QTimer::singleShot(0, this, [this, id] { appear(id); });
    }
    const Skin &skin = Skins::current();
    const QPoint origin = option.rect.topLeft();
    const auto at = [&](const QRect &rect) { return rect.translated(origin); };

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Keeps the drawing inside the row, so a stale or too tall layout cannot spill over its
    // neighbours.
    painter->setClipRect(option.rect);
    // Rows are laid out left to right in every language; each text sets its own direction.
    painter->setLayoutDirection(Qt::LeftToRight);
    const Qt::LayoutDirection interface = QGuiApplication::layoutDirection();
    const bool own = row->bubble && row->bubble->own();
    painter->setPen(Qt::NoPen);
    painter->setBrush(own ? colour(skin.accent.opacity(0.22)) : colour(skin.panel));
    painter->drawRoundedRect(QRectF(at(g.bubble)), bubbleRadius, bubbleRadius);

    if (!row->bubble) {
        drawWrapped(*painter, at(g.laneLabel), row->laneLabel,
            TextStyle::weighted(TextStyle::caption(), QFont::DemiBold), colour(skin.dim),
            leanOf(row->laneLabel));
        // A lane whose text is empty has an empty rectangle and shows its label alone.
        if (!g.text.isEmpty())
            row->text.paint(*painter, at(g.text).topLeft(), g.text.width(), colour(skin.text));
        painter->restore();
        return;
    }
    const Bubble::Sections &s = row->sections;

    if (s.quote) {
        painter->fillRect(at(g.quoteBar), colour(skin.accent.opacity(0.7)));
        drawLines(*painter, at(g.quote), g.quoteLines, TextStyle::caption2(), colour(skin.dim),
            row->quoteDirection);
    }
    if (s.task) {
        painter->setFont(TextStyle::weighted(TextStyle::caption2(), QFont::Bold));
        painter->setPen(colour(skin.faint));
        painter->drawText(at(g.taskLabel), int(Qt::AlignLeft | Qt::AlignVCenter), taskText(*s.task));
        drawSymbol(
            *painter, centred(at(g.taskContinue), 14), u"arrowshape.turn.up.right"_s, colour(skin.accent));
        if (!g.taskTrigger.isEmpty())
            drawSymbol(*painter, centred(at(g.taskTrigger), 14), u"text.bubble"_s, colour(skin.accent));
    }
    if (!g.text.isEmpty()) {
        std::optional<DirectedLayout::Selection> selection;
        // Anchor and cursor are compared because a plain click sets both to one position, which is
        // not a selection. Dragging backwards leaves the cursor before the anchor, so the smaller
        // goes first.
        if (m_selection && m_selection->row == row->id && m_selection->anchor != m_selection->cursor) {
            const QPalette palette = m_view->palette();
            selection = DirectedLayout::Selection {std::min(m_selection->anchor, m_selection->cursor),
                std::max(m_selection->anchor, m_selection->cursor), palette.color(QPalette::Highlight),
                palette.color(QPalette::HighlightedText)};
        }
        row->text.paint(*painter, at(g.text).topLeft(), g.text.width(),
            s.error ? colour(Ink::pink()) : colour(skin.text), selection);
    }
    for (size_t i = 0; i < row->videos.size() && i < g.videos.size(); ++i) {
        const VideoCard &card = *row->videos[i];
        const Geometry::Card &c = g.videos[i];
        QPainterPath shape;
        shape.addRoundedRect(QRectF(at(c.card)), 12, 12);
        // The rounded clip applies to the picture and the play symbol; the restore below ends it
        // before the texts are drawn, and brings back the brush and pen too.
        painter->save();
        painter->setClipPath(shape, Qt::IntersectClip);
        painter->fillRect(at(c.card), colour(skin.accent.opacity(0.07)));
        painter->fillRect(at(c.media), Qt::black);
        drawFilled(*painter, at(c.media), card.thumbnail());
        const QRect play = centred(at(c.media), 56);
        painter->setBrush(QColor(0, 0, 0, 166));
        painter->setPen(Qt::NoPen);
        painter->drawEllipse(play);
        drawSymbol(*painter, centred(play, 20), u"play.fill"_s, Qt::white);
        painter->restore();
        painter->setFont(TextStyle::weighted(TextStyle::caption(), QFont::DemiBold));
        painter->setPen(colour(skin.accent));
        painter->drawText(at(c.source), int(Qt::AlignLeft | Qt::AlignVCenter), u"YouTube"_s);
        drawWrapped(*painter, at(c.title), card.title(),
            TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), colour(skin.text),
            card.titleRtl() ? Qt::RightToLeft : Qt::LeftToRight);
        if (!c.channel.isEmpty())
            drawWrapped(*painter, at(c.channel), card.channel(), TextStyle::caption(), colour(skin.dim),
                leanOf(card.channel()));
        const QRect open = at(c.open);
        drawSymbol(*painter, QRect(open.left(), open.center().y() - 6, 12, 12), u"arrow.up.right"_s,
            colour(skin.accent));
        painter->setFont(TextStyle::caption());
        painter->setPen(colour(skin.accent));
        painter->drawText(open.adjusted(18, 0, 0, 0), int(Qt::AlignLeft | Qt::AlignVCenter), openInText());
    }
    for (size_t i = 0; i < row->remote.size() && i < g.remote.size(); ++i) {
        const RemoteImage &remote = *row->remote[i];
        const QRect box = at(g.remote[i]);
        RemoteImageLook::paint(*painter, box, remote,
            i < g.remoteVoice.size() ? g.remoteVoice[i] : RemoteImageLook::Voice::None, m_turn->step());
        // Painting is what starts the turning, so files that wait out of sight do not start it.
        // The symbol's position is the shared step, which keeps all of them in time.
        if (remote.state() == RemoteImage::State::Waiting)
            m_turn->setWanted(true);
    }
    for (size_t i = 0; i < row->local.size() && i < g.local.size(); ++i) {
        const LocalAttachment &local = row->local[i];
        const Geometry::Local &box = g.local[i];
        const QRect item = at(box.item);
        if (!local.picture().isNull()) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(item), 10, 10);
            painter->save();
            painter->setClipPath(shape, Qt::IntersectClip);
            painter->drawImage(QRectF(item), local.picture());
            painter->restore();
        } else {
            drawSymbol(
                *painter, QRect(item.left() + 4, item.top() + 8, 16, 16), u"doc.fill"_s, colour(skin.accent));
            drawWrapped(*painter, item.adjusted(26, 6, -4, -4), local.file().name, TextStyle::caption(),
                colour(skin.text), leanOf(local.file().name));
        }
        // The bar is painted from the stored look and not from the meter, so what is drawn matches
        // the height that was measured.
        if (box.look)
            UploadBar::paint(*painter, at(box.bar), *box.look, interface);
    }
    if (g.voiceLook)
        UploadBar::paint(*painter, at(g.voiceBar), *g.voiceLook, interface);
    if (g.status) {
        const QColor ink
            = g.status->status == DeliveryStatus::Case::Failed ? colour(Ink::pink()) : colour(skin.dim);
        drawSymbol(*painter, at(g.statusSymbol), g.status->symbol, ink);
        drawLines(*painter, at(g.statusText), g.statusLines, TextStyle::caption(), ink, interface);
        if (!g.statusButton.isEmpty()) {
            const QRect button = at(g.statusButton);
            painter->setPen(QPen(colour(skin.accent), 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
            painter->setFont(TextStyle::caption());
            painter->drawText(button, int(Qt::AlignCenter), g.status->actionText);
        }
    }
    // While the bar plays, this space belongs to a widget of its own and the delegate leaves it
    // empty.
    if (!g.listen.isEmpty() && !g.listenBar)
        VoiceControl::paint(*painter, at(g.listen), row->bubble->message);
    if (!g.routeVote.isEmpty()) {
        // Asked again at each painting, so symbol and tone show the present vote; only the place
        // was fixed by the layout.
        const QList<Control> thumbs = routeThumbs(row->bubble->message);
        for (qsizetype i = 0; i < thumbs.size(); ++i)
            drawSymbol(*painter, centred(at(thumbSlot(g.routeVote, i, thumbs.size())), 18),
                thumbs.at(i).symbol, colour(thumbs.at(i).tone));
    }
    {
        QRect footer = at(g.footer);
        if (s.telegram) {
            drawSymbol(*painter, QRect(footer.left(), footer.center().y() - 4, 8, 8), u"paperplane.fill"_s,
                colour(skin.faint));
            footer.setLeft(footer.left() + 14);
        }
        painter->setFont(stampFont());
        painter->setPen(colour(skin.faint));
        painter->drawText(footer, int(Qt::AlignLeft | Qt::AlignVCenter), g.stamp);
    }
    painter->restore();
}

QList<BubbleDelegate::Control> BubbleDelegate::routeThumbs(const ChatMessage &message) const
{
    const auto &thumbs = RouteThumbs::hooks().thumbs;
    // The thumbs come from a function set elsewhere. Without it the list is empty, and then
    // layout, painting and controls all skip the section.
    if (!thumbs || !m_store)
        return {};
    return thumbs(message, *m_store, m_view->window());
}

QList<BubbleDelegate::Control> BubbleDelegate::controls(const QModelIndex &index) const
{
    // Lists what the row paints, with rectangles in viewport coordinates. Mouse handling and the
    // accessible tree both work from this list, so a control added to the painting but not here
    // can be neither pressed nor announced. An entry without a press function is for reading only.
    QList<Control> out;
    const ChatListModel::Kind kind = kindOf(index);
    if (kind != ChatListModel::Kind::Message && kind != ChatListModel::Kind::Lane)
        return out;
    const QString id = index.data(ChatListModel::IdRole).toString();
    const auto rest = m_resting.constFind(id);
    // Answered before `rowOf`, so asking about a resting row does not build its content again.
    if (rest != m_resting.cend() && rest->space(textSize()))
        return out;
    Row *row = rowOf(index);
    if (!row)
        return out;
    const QRect rowRect = m_view->visualRect(index);
    // The view can report an empty rectangle for a row it has not placed; the viewport's width
    // then gives a usable layout.
    const Geometry &g = geometryOf(*row, rowRect.width() > 0 ? rowRect.width() : rowWidth());
    const QPoint origin = rowRect.topLeft();
    const auto at = [&](const QRect &rect) { return rect.translated(origin); };
    // Presses may run long after this call, when the store or window could be gone, so they hold
    // guarded pointers and test them. The same goes for the files and videos captured below.
    QPointer<ChatStore> store = m_store;
    QPointer<QWidget> window = m_view->window();
    // The controls are read in const paths, but a press acts later, when the delegate signals.
    QPointer<BubbleDelegate> self = const_cast<BubbleDelegate *>(this);

    if (!row->bubble) {
        if (!g.text.isEmpty())
            out.append({QString(), row->text.raw(), QAccessible::StaticText, at(g.text), {}});
        return out;
    }
    const Bubble &bubble = *row->bubble;
    const Bubble::Sections &s = row->sections;
    if (s.quote)
        out.append({QString(), g.quoteLines.join(u'\n'), QAccessible::StaticText, at(g.quote), {}});
    if (s.task) {
        const qint64 number = *s.task;
        out.append({QString(), taskText(number), QAccessible::StaticText, at(g.taskLabel), {}});
        // Worked out now and captured by value: the press must not reach into the row, which may
        // have been rebuilt by then.
        const QString clean = bubble.cleanText();
        out.append({u"chat.answer.continue."_s + QString::number(number), continueText(), QAccessible::Button,
            at(g.taskContinue), [self, number, clean] {
                if (self)
                    Q_EMIT self->replyRequested(ChatMessage::taskTarget(number, clean));
            }});
        if (!g.taskTrigger.isEmpty()) {
            out.append({u"chat.answer.trigger."_s + QString::number(number), TaskThread::buttonLabel(),
                QAccessible::Button, at(g.taskTrigger), [store, number, window] {
                    if (store && window)
                        TaskTriggerSheet::open(window->window(), *store, number);
                }});
        }
    }
    if (!g.text.isEmpty()) {
        // `g.text` is filled only when the row's text is not empty, and that text is made from
        // `s.text`, so the optional is set here. The whole text is given, even where the painted
        // one is cut.
        out.append({QString(), plainOf(*s.text), QAccessible::StaticText, at(g.text), {}});
        // Table rectangles are relative to the text, so they are moved twice: to the text's corner
        // within the row and then to the row's place.
        for (const DirectedLayout::TableRegion &table : row->text.tables(g.text.width())) {
            out.append({table.identifier, table.spoken, QAccessible::Table,
                at(table.rect.toAlignedRect().translated(g.text.topLeft())), {}});
        }
    }
    for (size_t i = 0; i < row->videos.size() && i < g.videos.size(); ++i) {
        QPointer<VideoCard> card = row->videos[i].get();
        const QString video = card->videoID();
        // The picture and the link below it share this one press.
        const auto play = [card] {
            if (card)
                card->play();
        };
        out.append(
            {u"chat.youtube.play."_s + video, playText(), QAccessible::Button, at(g.videos[i].media), play});
        out.append({QString(), card->title(), QAccessible::StaticText, at(g.videos[i].title), {}});
        out.append(
            {u"chat.youtube.open."_s + video, openInText(), QAccessible::Link, at(g.videos[i].open), play});
    }
    for (size_t i = 0; i < row->remote.size() && i < g.remote.size(); ++i) {
        QPointer<RemoteImage> remote = row->remote[i].get();
        const QString fileID = remote->source().fileID;
        const QRect box = at(g.remote[i]);
        // A file offers what its state allows: an image opens a preview, a failed one can be
        // retried, a waiting one only reports itself, and any other kind of file has up to three
        // controls.
        switch (remote->state()) {
        case RemoteImage::State::Image:
            out.append(
                {u"chat.image."_s + fileID, openImageText(), QAccessible::Button, box, [remote, window] {
                     if (remote && remote->file() && window)
                         ChatImagePreview::present(window->window(), *remote->file());
                 }});
            break;
        case RemoteImage::State::Waiting:
            out.append({u"chat.file.loading."_s + fileID, loadingText(), QAccessible::Animation, box, {}});
            break;
        case RemoteImage::State::Failed:
            out.append({u"chat.file.retry."_s + fileID, RemoteImageLook::retryLabel(*remote),
                QAccessible::Button, box, [remote] {
                    if (remote)
                        remote->retry();
                }});
            break;
        case RemoteImage::State::File: {
            const RemoteImageLook::Voice voice
                = i < g.remoteVoice.size() ? g.remoteVoice[i] : RemoteImageLook::Voice::None;
            const RemoteImageLook::Parts parts = RemoteImageLook::parts(box, *remote, voice);
            const QString mime = remote->source().mime;
            const bool audio = remote->isAudio();
            // An audio file plays in the chat's own player; other files open on the desktop.
            out.append({u"chat.file."_s + fileID, remote->name() + u", "_s + remote->detail(),
                QAccessible::Button, parts.open, [remote, window, mime, store, audio] {
                    if (audio) {
                        if (remote && store)
                            VoiceControl::play(remote->voiceMessage(), *store);
                        return;
                    }
                    if (remote && remote->file() && window)
                        StoredFiles::open(window->window(), *remote->file(), mime);
                }});
            out.append({u"chat.file.share."_s + fileID, StoredFiles::saveCopyText(), QAccessible::Button,
                parts.save, [remote, window] {
                    if (remote && remote->file() && window)
                        StoredFiles::saveCopy(window->window(), *remote->file());
                }});
            // Only the resting form of the voice part is a painted control. While the bar plays,
            // its own widget answers for that place.
            if (voice == RemoteImageLook::Voice::Control) {
                const ChatMessage made = remote->voiceMessage();
                out.append({VoiceControl::identifier(made), VoiceControl::label(made), QAccessible::Button,
                    parts.voice, [made, store] {
                        if (store)
                            VoiceControl::play(made, *store);
                    }});
            }
            break;
        }
        }
    }
    for (size_t i = 0; i < row->local.size() && i < g.local.size(); ++i) {
        // A copy, since the press below captures it and may outlive the row.
        const LocalAttachment local = row->local[i];
        out.append({u"chat.local."_s + local.file().id, local.accessibleLabel(), QAccessible::Button,
            at(g.local[i].item), [local, window] {
                // The file is looked up at the moment of the press; without a target, nothing
                // happens.
                const std::optional<LocalAttachment::Target> target = local.open();
                if (!target || !window)
                    return;
                if (target->image)
                    ChatImagePreview::present(window->window(), target->file);
                else
                    StoredFiles::open(window->window(), target->file, local.file().mime);
            }});
        if (g.local[i].look) {
            const UploadBar::Look &look = *g.local[i].look;
            out.append({QString::fromLatin1(UploadBar::identifier),
                look.text + u", "_s + UploadBar::accessibleValue(look), QAccessible::ProgressBar,
                at(g.local[i].bar), {}});
        }
    }
    if (g.voiceLook) {
        out.append({QString::fromLatin1(UploadBar::identifier),
            g.voiceLook->text + u", "_s + UploadBar::accessibleValue(*g.voiceLook), QAccessible::ProgressBar,
            at(g.voiceBar), {}});
    }
    if (g.status) {
        // Copied because the geometry holding it is replaced at the next layout, which for a
        // status line can be soon.
        const DeliveryStatus::Line line = *g.status;
        out.append({line.identifier, line.text, QAccessible::StaticText, at(g.statusText), {}});
        if (!g.statusButton.isEmpty()) {
            out.append({line.actionIdentifier, line.actionText, QAccessible::Button, at(g.statusButton),
                [self, line] {
                    // A line without a turn id has nothing to send again, so the press does
                    // nothing.
                    if (!self || !line.turnId)
                        return;
                    if (line.action == DeliveryStatus::Action::Retry)
                        Q_EMIT self->retryRequested(*line.turnId);
                    else
                        Q_EMIT self->resendRequested(*line.turnId);
                }});
        }
    }
    if (!g.listen.isEmpty() && !g.listenBar) {
        const ChatMessage message = bubble.message;
        out.append({VoiceControl::identifier(message), VoiceControl::label(message), QAccessible::Button,
            at(g.listen), [message, store] {
                if (store)
                    VoiceControl::play(message, *store);
            }});
    }
    if (!g.routeVote.isEmpty()) {
        QList<Control> thumbs = routeThumbs(bubble.message);
        for (qsizetype i = 0; i < thumbs.size(); ++i) {
            // The hook supplies label, symbol and press; the rectangle is filled in here, because
            // only the layout knows the place.
            thumbs[i].rect = at(thumbSlot(g.routeVote, i, thumbs.size()));
            out.append(thumbs.at(i));
        }
    }
    out.append({QString(), g.stamp, QAccessible::StaticText, at(g.footer), {}});
    return out;
}

void BubbleDelegate::settle()
{
    // Goes through all rows after a scroll, a change of the list or a change of the player, and
    // brings their state in line: near rows are awake, far ones may rest, and lanes have their
    // widget only while awake. What is kept for vanished rows is removed at the end.
    if (!m_model || !m_store)
        return;
    const int viewHeight = m_view->viewport()->height();
    QSet<QString> present;
    for (int at = 0; at < m_model->rowCount(); ++at) {
        const ChatRow *source = m_model->chatRow(at);
        if (!source)
            continue;
        const QString &id = m_model->ids().at(at);
        present.insert(id);
        const QRect rect = m_view->visualRect(m_model->index(at));
        // A row the view has not placed keeps its former state. It is already noted as present, so
        // its kept height survives the clean-up below.
        if (!rect.isValid())
            continue;
        RestingRow &rest = m_resting[id];
        const bool wasResting = rest.resting();
        // The viewport's top and bottom are given as seen from the row: with a row at -200 and a
        // view of 600, the view reaches from 200 to 800 in the row's own coordinates.
        const bool near = RestingRow::near(-rect.top(), viewHeight - rect.top(), rect.height());
        // A near row does not rest whatever it holds: its text (megabytes, at worst) is not searched.
        rest.nearnessChanged(near, !near && RestingRow::restable(*source, *m_store, m_hold));
        const QModelIndex index = m_model->index(at);
        // A guessed row now close to the view must get its true height, so the view is told to ask
        // again. The flag lets the owner learn through `takeGuessesNear` that heights are about to
        // change.
        if (rest.guessCameNear()) {
            m_guessesNear = true;
            Q_EMIT sizeHintChanged(index);
        }
        // A resting row keeps nothing but its height: the content goes and a lane's widget is
        // closed.
        if (rest.space(textSize())) {
            drop(id);
            if (source->isLane() && m_view->isPersistentEditorOpen(index))
                m_view->closePersistentEditor(index);
        } else {
            // It was blank until now and nothing else would ask for it to be painted.
            if (wasResting)
                m_view->viewport()->update(rect);
            // Opening goes through `createEditor`, which puts the widget into `m_lanes`. The test
            // keeps an open lane from being opened a second time.
            if (source->isLane() && !m_view->isPersistentEditorOpen(index))
                m_view->openPersistentEditor(index);
        }
    }
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (present.contains(it.key()))
            ++it;
        else
            it = m_rows.erase(it);
    }
    for (auto it = m_resting.begin(); it != m_resting.end();) {
        if (present.contains(it.key()))
            ++it;
        else
            it = m_resting.erase(it);
    }
    if (m_selection && !present.contains(m_selection->row))
        m_selection.reset();
    // Comes last because it skips resting rows and so needs the states decided above.
    syncBars();
}

std::optional<ChatMessage> BubbleDelegate::barMessage(Row &row) const
{
    if (!row.bubble || !m_store)
        return std::nullopt;
    // The message's own voice goes before that of an attached file. `barRect` looks in the same
    // order, so the bar lands where the message it plays belongs.
    if (row.sections.listen && VoiceControl::showsBar(row.bubble->message, m_store->scope()))
        return row.bubble->message;
    for (const auto &remote : row.remote) {
        if (RemoteImageLook::voiceOf(*remote) == RemoteImageLook::Voice::Bar)
            return remote->voiceMessage();
    }
    return std::nullopt;
}

QRect BubbleDelegate::barRect(Row &row, const Geometry &g) const
{
    // The flag and the voice states are those of the layout, so the row must be laid out after the
    // player changed; `syncBars` sees to that before it opens the bar.
    if (g.listenBar)
        return g.listen;
    for (size_t i = 0; i < row.remote.size() && i < g.remote.size() && i < g.remoteVoice.size(); ++i) {
        if (g.remoteVoice[i] == RemoteImageLook::Voice::Bar)
            return RemoteImageLook::parts(g.remote[i], *row.remote[i], RemoteImageLook::Voice::Bar).voice;
    }
    return {};
}

void BubbleDelegate::syncBars() const
{
    if (!m_model || !m_store)
        return;
    QHash<QString, ChatMessage> wanted;
    const VoicePlayer &player = VoicePlayer::shared();
    const QString active = player.active();
    // The player is shared by the whole application; what plays in another scope gets no bar in
    // this list.
    if (!active.isEmpty() && player.activeScope() == m_store->scope()) {
        // A message plays in its own row; a file in every row that shows it.
        const bool file = active.startsWith(u"file:"_s);
        for (int at = 0; at < m_model->rowCount(); ++at) {
            if (m_model->kind(at) != ChatListModel::Kind::Message)
                continue;
            const QString &id = m_model->ids().at(at);
            // Building a resting row here would undo its rest, so such rows are passed over.
            if ((!file && id != active) || resting(id))
                continue;
            Row *row = rowOf(m_model->index(at));
            if (!row)
                continue;
            if (const std::optional<ChatMessage> message = barMessage(*row))
                wanted.insert(id, *message);
        }
    }
    if (wanted.isEmpty() && m_bars.isEmpty())
        return;

    for (auto it = m_bars.begin(); it != m_bars.end();) {
        const QString id = it.key();
        const int at = m_model->rowOf(id);
        const QModelIndex index = at >= 0 ? m_model->index(at) : QModelIndex();
        const auto want = wanted.constFind(id);
        const bool open = index.isValid() && m_view->isPersistentEditorOpen(index);
        VoiceBar *shown = it->get();
        // A bar stays only if its widget lives, the view still has it open and it plays the wanted
        // message; otherwise it goes and may be made again in the second loop.
        if (shown && open && want != wanted.cend() && shown->message().id() == want->id()) {
            ++it;
            continue;
        }
        // Taken before the erase, which ends the entry's life; the id above is copied for the same
        // reason. With the entry already gone, the widget's `destroyed` handler finds nothing to
        // remove.
        const QPointer<QObject> gone = it->alive;
        it = m_bars.erase(it);
        if (open)
            m_view->closePersistentEditor(index);
        else if (gone)
            gone->deleteLater();
        // The row changes back from the bar to the listen control, which has another height.
        remeasure(id);
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (m_bars.contains(it.key()))
            continue;
        // The row is laid out afresh before the bar is placed on it, and measured again once the
        // bar is there.
        if (const auto row = m_rows.constFind(it.key()); row != m_rows.cend() && *row)
            (*row)->geometry.reset();
        // The view calls `createEditor`, which adds the bar to `m_bars`, or nothing if the row
        // turns out to have no message to play. The test after it tells the two apart.
        m_view->openPersistentEditor(m_model->index(m_model->rowOf(it.key())));
        if (m_bars.contains(it.key()))
            remeasure(it.key());
    }
}

VoiceBar *BubbleDelegate::bar(const QString &id) const
{
    const auto found = m_bars.constFind(id);
    return found == m_bars.cend() ? nullptr : found->get();
}

QString BubbleDelegate::rowPlaying(const QString &active) const
{
    if (!m_model || active.isEmpty())
        return {};
    // An id without the prefix is a message, whose id is also its row's; it is returned only if
    // the list still has it.
    if (!active.startsWith(u"file:"_s))
        return m_model->rowOf(active) >= 0 ? active : QString();
    // Drops the five characters of the prefix: "file:abc" gives "abc". A file shown in several
    // rows answers with the first of them.
    const QString fileID = active.mid(5);
    for (int at = 0; at < m_model->rowCount(); ++at) {
        const std::optional<Bubble> bubble
            = m_model->kind(at) == ChatListModel::Kind::Message ? m_model->bubble(at) : std::nullopt;
        if (bubble && bubble->attachmentIds().contains(fileID))
            return m_model->ids().at(at);
    }
    return {};
}

ThinkingBubble *BubbleDelegate::lane(const QString &id) const
{
    const auto found = m_lanes.constFind(id);
    return found == m_lanes.cend() ? nullptr : found->get();
}

QWidget *BubbleDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const ChatRow *source = m_model ? m_model->chatRow(index.row()) : nullptr;
    if (!source || !m_store)
        return nullptr;
    // A row that is not a lane gets an editor only while it has a voice to play; a null return
    // leaves it painted.
    if (!source->lane()) {
        Row *row = rowOf(index);
        const std::optional<ChatMessage> message = row ? barMessage(*row) : std::nullopt;
        if (!message)
            return nullptr;
        // `parent` is given by the view and owns the bar; `m_bars` merely refers to it.
        auto *made = new VoiceBar(*message, *m_store, parent);
        const QString id = m_model->ids().at(index.row());
        m_bars.insert(id, {made, made});
        auto *self = const_cast<BubbleDelegate *>(this);
        connect(made, &VoiceBar::heightChanged, self, [self, id] { self->remeasure(id); });
        connect(made, &QObject::destroyed, self, [self, id, made] {
            // The entry may already belong to a newer bar for the same row. It is removed only if
            // it names this widget or one that no longer lives, so a late `destroyed` does not
            // lose the new bar.
            const auto found = self->m_bars.constFind(id);
            if (found != self->m_bars.cend() && (found->widget == made || !found->alive))
                self->m_bars.remove(id);
        });
        return made;
    }
    const ChatLane &shown = *source->lane();
    const std::optional<qint64> number = ThinkingBubble::task(shown);
    auto *bubble
        = new ThinkingBubble(*m_store, shown, number && m_store->cancellingTasks().contains(*number), parent);
    const QString id = m_model->ids().at(index.row());
    // The same identifier as the painted row has, so a lane is found under one name whether it is
    // painted or open.
    bubble->setObjectName(rowIdentifier(id));
    m_lanes.insert(id, {bubble, bubble});
    auto *self = const_cast<BubbleDelegate *>(this);
    connect(bubble, &ThinkingBubble::expandAsked, self, [self, id] {
        // The callback is optional, and so is `onPin` below; without one the request has no
        // effect.
        if (self->onExpand)
            self->onExpand(id);
    });
    connect(bubble, &ThinkingBubble::pinChanged, self, [self, id](bool pinned) {
        if (self->onPin)
            self->onPin(id, pinned);
    });
    connect(bubble, &ThinkingBubble::heightChanged, self, [self, id] { self->remeasure(id); });
    connect(bubble, &QObject::destroyed, self, [self, id, bubble] {
        const auto found = self->m_lanes.constFind(id);
        if (found != self->m_lanes.cend() && (found->widget == bubble || !found->alive))
            self->m_lanes.remove(id);
    });
    // The row's measured height changes from the painted estimate to the widget's.
    QTimer::singleShot(0, self, [self, id] { self->remeasure(id); });
    return bubble;
}

void BubbleDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *bubble = qobject_cast<ThinkingBubble *>(editor);
    const ChatRow *source = m_model ? m_model->chatRow(index.row()) : nullptr;
    // A voice bar ends here as well, because the cast gives null for it; it is not updated from
    // the row's data.
    if (!bubble || !source || !source->lane() || !m_store)
        return;
    const std::optional<qint64> number = ThinkingBubble::task(*source->lane());
    bubble->setLane(*source->lane(), number && m_store->cancellingTasks().contains(*number));
}

void BubbleDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (qobject_cast<VoiceBar *>(editor)) {
        Row *row = rowOf(index);
        // Worked out at the width the view offers, which is the width the row is painted at.
        // Without a row the bar gets an empty rectangle and is not seen.
        const QRect place = row ? barRect(*row, geometryOf(*row, option.rect.width())) : QRect();
        editor->setGeometry(place.translated(option.rect.topLeft()));
        return;
    }
    // A lane's widget fills the row and draws its own margins.
    editor->setGeometry(option.rect);
}

bool BubbleDelegate::resting(const QString &id) const
{
    const auto found = m_resting.constFind(id);
    // The kept space counts only for the current text size, so a change of size ends the rest of
    // all rows at once.
    return found != m_resting.cend() && found->space(textSize()).has_value();
}

bool BubbleDelegate::guessed(const QString &id) const
{
    const auto found = m_resting.constFind(id);
    return found != m_resting.cend() && found->kept() && found->kept()->guessed;
}

bool BubbleDelegate::takeGuessesNear()
{
    // Reads and clears in one step, so rows that came near are reported once.
    return std::exchange(m_guessesNear, false);
}

std::optional<int> BubbleDelegate::guessFor(const QModelIndex &index, const QString &id, int width) const
{
    if (!m_model || !m_store)
        return std::nullopt;
    const ChatRow *source = m_model->chatRow(index.row());
    // Guessing is for long messages alone: lanes and short texts are measured at once, as is a row
    // that could not rest. The dearest question, `restable`, is asked last.
    if (!source || source->isLane() || source->message()->text.size() < guessedChars)
        return std::nullopt;
    // A row already laid out at this width answers for itself.
    const auto built = m_rows.constFind(id);
    if (built != m_rows.cend() && *built && (*built)->geometry && (*built)->geometry->width == width)
        return std::nullopt;
    if (!RestingRow::restable(*source, *m_store, m_hold))
        return std::nullopt;
    return guessedHeight(source->message()->text, width);
}

bool BubbleDelegate::scrollTable(const QWheelEvent &wheel)
{
    // A sideways turn over a table too wide for its bubble moves the table; anything else is the
    // list's to scroll.
    const std::optional<qreal> dx = ProjectTable::sideways(wheel);
    const QPoint point = wheel.position().toPoint();
    const QModelIndex index = m_view->indexAt(point);
    if (!dx || !index.isValid() || kindOf(index) != ChatListModel::Kind::Message)
        return false;
    Row *row = rowOf(index);
    if (!row)
        return false;
    // The row may be taller than the viewport and partly out of sight; its rectangle is then
    // negative at the top, and the text's place follows from it.
    const QRect rowRect = m_view->visualRect(index);
    const QRect textRect = geometryOf(*row, rowRect.width()).text.translated(rowRect.topLeft());
    // `scrollAt` takes a point within the text and tells whether a table there moved. If none did,
    // false is returned and the list gets the wheel event.
    if (!textRect.contains(point)
        || !row->text.scrollAt(QPointF(point - textRect.topLeft()), textRect.width(), *dx))
        return false;
    redrawRow(row->id);
    return true;
}

QString BubbleDelegate::selectedText() const
{
    if (!m_selection || m_selection->anchor == m_selection->cursor)
        return {};
    const auto found = m_rows.constFind(m_selection->row);
    // The selection stores positions and not the text itself, so nothing can be copied once the
    // row has been dropped.
    if (found == m_rows.cend())
        return {};
    return (*found)->text.selectedText(std::min(m_selection->anchor, m_selection->cursor),
        std::max(m_selection->anchor, m_selection->cursor));
}

void BubbleDelegate::reply(const QModelIndex &index)
{
    const std::optional<Bubble> bubble = m_model ? m_model->bubble(index.row()) : std::nullopt;
    // A lane has no bubble and cannot be replied to; the same test guards `copy`.
    if (!bubble)
        return;
    Q_EMIT replyRequested(bubble->message);
}

void BubbleDelegate::copy(const QModelIndex &index)
{
    const std::optional<Bubble> bubble = m_model ? m_model->bubble(index.row()) : std::nullopt;
    if (!bubble)
        return;
    // Takes the whole text with its markup resolved, even when the painted one was cut, whereas a
    // selection can only reach what is shown.
    Q_EMIT copyRequested(plainOf(bubble->cleanText()));
}

void BubbleDelegate::showMenu(const QPoint &viewportPoint, const QPoint &globalPoint)
{
    const QModelIndex index = m_view->indexAt(viewportPoint);
    if (!index.isValid() || kindOf(index) != ChatListModel::Kind::Message)
        return;
    // `exec` runs an event loop of its own, during which messages can arrive and move or remove
    // rows. A persistent index follows its row and turns invalid when it goes, which both actions
    // test.
    const QPersistentModelIndex held(index);
    QMenu menu(m_view);
    menu.setObjectName(u"chat.message.menu"_s);
    const QColor ink = colour(Skins::current().text);
    menu.addAction(Symbols::icon(u"arrowshape.turn.up.left"_s, ink),
        L::t(u"השב"_s, u"Reply"_s, u"Ответить"_s), this, [this, held] {
            if (held.isValid())
                reply(held);
        });
    menu.addAction(
        Symbols::icon(u"doc.on.doc"_s, ink), L::t(u"העתק"_s, u"Copy"_s, u"Копировать"_s), this, [this, held] {
            if (held.isValid())
                copy(held);
        });
    menu.exec(globalPoint);
}

bool BubbleDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Taken only when there is a selection; otherwise the view handles the key as usual.
            if (key->matches(QKeySequence::Copy) && !selectedText().isEmpty()) {
                Q_EMIT copyRequested(selectedText());
                return true;
            }
        }
        return false;
    }
    // Events that reach a view or viewport being destroyed (a focus or hover change) are none of
    // those below, which are the only ones that ask the view anything.
    if (!m_viewport || watched != m_viewport)
        return false;
    if (event->type() == QEvent::Wheel)
        return scrollTable(*static_cast<QWheelEvent *>(event));
    switch (event->type()) {
    case QEvent::ContextMenu: {
        const auto *menu = static_cast<QContextMenuEvent *>(event);
        showMenu(menu->pos(), menu->globalPos());
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        break;
    default:
        return false;
    }
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint point = mouse->position().toPoint();
    const QModelIndex index = m_view->indexAt(point);
    const ChatListModel::Kind kind = index.isValid() ? kindOf(index) : ChatListModel::Kind::Bottom;
    Row *row = (kind == ChatListModel::Kind::Message || kind == ChatListModel::Kind::Lane) ? rowOf(index)
                                                                                           : nullptr;
    const QRect rowRect = index.isValid() ? m_view->visualRect(index) : QRect();
    const Geometry *g = row ? &geometryOf(*row, rowRect.width()) : nullptr;
    const QRect textRect = g ? g->text.translated(rowRect.topLeft()) : QRect();
    const auto control = [&]() -> std::optional<Control> {
        if (!row)
            return std::nullopt;
        // Entries without a press are passed over: the text itself is listed as static text, and
        // would otherwise hide its own links and prevent selecting.
        for (const Control &candidate : controls(index)) {
            if (candidate.press && candidate.rect.contains(point))
                return candidate;
        }
        return std::nullopt;
    };
    const auto link = [&]() -> QUrl {
        if (!row || !textRect.contains(point))
            return {};
        return row->text.linkAt(QPointF(point - textRect.topLeft()), textRect.width());
    };

    if (event->type() == QEvent::MouseMove) {
        if (m_selection && m_selection->dragging && mouse->buttons().testFlag(Qt::LeftButton)) {
            // The pointer may have left the row where the drag began. A selection stays within one
            // message, so the cursor position waits until the pointer returns.
            if (row && row->id == m_selection->row && !textRect.isEmpty()) {
                // Beside or below the text, but still in the row, the nearest point of the text
                // counts, so dragging past the end of a line selects up to it.
                const QPoint clamped(std::clamp(point.x(), textRect.left(), textRect.right()),
                    std::clamp(point.y(), textRect.top(), textRect.bottom()));
                m_selection->cursor
                    = row->text.positionAt(QPointF(clamped - textRect.topLeft()), textRect.width());
                redrawRow(m_selection->row);
            }
            // Consumed even when nothing changed, or the view would begin a drag of its own.
            return true;
        }
        if (control() || !link().isEmpty())
            m_view->viewport()->setCursor(Qt::PointingHandCursor);
        else if (textRect.contains(point))
            m_view->viewport()->setCursor(Qt::IBeamCursor);
        else
            m_view->viewport()->unsetCursor();
        return false;
    }
    if (mouse->button() != Qt::LeftButton)
        return false;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // A press of the left button ends the old selection wherever it lands, and its row is
        // redrawn to take the highlight away.
        if (m_selection) {
            const QString was = m_selection->row;
            m_selection.reset();
            redrawRow(was);
        }
        if (control() || !link().isEmpty())
            return true; // acted on at release, over the same control
        if (row && textRect.contains(point)) {
            const int position = row->text.positionAt(QPointF(point - textRect.topLeft()), textRect.width());
            // Anchor and cursor start together, so a click without a drag selects nothing. The
            // view takes the focus next, since the copy key is watched on the view.
            m_selection = Selection {row->id, position, position, true};
            m_view->setFocus(Qt::MouseFocusReason);
            return true;
        }
        return false;
    }
    // Release.
    if (m_selection && m_selection->dragging) {
        // Ended first in any case. A real selection then consumes the release, while an empty one
        // is dropped and the release goes on to the tests below.
        m_selection->dragging = false;
        if (m_selection->anchor != m_selection->cursor)
            return true;
        m_selection.reset();
    }
    if (const std::optional<Control> hit = control()) {
        // `hit` is a copy, so the press can safely rebuild the row or remove it. After it nothing
        // here touches `row` or `g`.
        hit->press();
        return true;
    }
    if (const QUrl address = link(); !address.isEmpty()) {
        openAddress(address);
        return true;
    }
    return false;
}
