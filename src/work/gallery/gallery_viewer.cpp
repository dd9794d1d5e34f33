/*
 * Pages through a list of items in a full-window overlay, plays the videos among them, and offers
 * approving, rejecting and sharing. The viewer holds all state, and its `changed` signal is the
 * one route to the screen: a handler in the constructor reads the state and pushes it into the
 * page and the counter. Moving goes through `step()`, `showPlace()` and `setCurrent()` to
 * `play()`, which starts a coroutine to download and load the file. Coroutines can outlast both
 * the viewer and the item they were started for, so after a wait they check a guarded pointer,
 * then a ticket, a count or the pause state, before they touch anything.
 */
#include "work/gallery/gallery_viewer.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "core/bidi.h"
#include "core/clock.h"
#include "core/common_words.h"
#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "platform/audio_session.h"
#include "platform/clip_player.h"
#include "platform/share.h"
#include "kit/spinner.h"
#include "work/gallery/gallery_model.h"
#include "work/gallery/gallery_picture.h"

using namespace Qt::StringLiterals;

namespace gallery_viewer_file {

// Types stay out of the anonymous namespaces here: classes and coroutine frames of this file
// hold them, which a unity build refuses for anonymous types (-Wsubobject-linkage).

namespace {

constexpr int railSymbol = 34;
constexpr int pageInset = 16;
constexpr int panelTop = 60;
constexpr int panelBottom = 44;
constexpr int wheelNotch = 120;
constexpr qint64 wheelPauseMs = 250; // one page per flick of the wheel or the trackpad

// The two kinds that play. The answer decides which path the page's picture gets, whether the
// video surface is shown and whether the player is loaded; other kinds are handled as still
// pictures.
bool isVideo(const ProjectGallery::Item &item)
{
    return item.kind == u"short"_s || item.kind == u"video"_s;
}

// The dark frosted circle or capsule the top bar's controls stand on, so they read over a light
// picture as well as over black.
void paintFrost(QPainter &painter, const QRectF &rect)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter.setBrush(QColor(28, 28, 30, 150));
    // Half the height as radius turns a square into a circle and a wider box into a capsule: the
    // 40 by 40 close button gets a radius of 20.
    painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
}

void whiteText(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    widget->setPalette(palette);
}

// A symbol with a soft dark shadow, so it reads over any picture.
void paintShadowed(QPainter &painter, const QRectF &box, const QString &symbol, const QColor &colour,
    qreal blur, qreal shadow)
{
    // The blur is imitated by four faint copies, moved a third of `blur` left, right, up and down,
    // each with a third of the shadow's alpha. For the rail, 4 and 0.5 give an alpha of 127, so
    // four copies at 42, each shifted by 1.33. They add up where they overlap, which darkens the
    // middle and leaves the rim soft. The real symbol goes on last.
    const QColor dark(0, 0, 0, int(255 * shadow));
    for (const QPointF &shift :
        {QPointF(-blur / 3, 0), QPointF(blur / 3, 0), QPointF(0, -blur / 3), QPointF(0, blur / 3)})
        Symbols::paint(painter, box.translated(shift), symbol, QColor(0, 0, 0, dark.alpha() / 3));
    Symbols::paint(painter, box, symbol, colour);
}

} // namespace

class CloseButton : public QAbstractButton
{
public:
    explicit CloseButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(u"gallery.viewer.close"_s);
        setAccessibleName(CommonWords::close());
        setCursor(Qt::PointingHandCursor);
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintFrost(painter, QRectF(rect()));
        Symbols::paint(painter, QRectF(10, 10, 20, 20), u"xmark"_s, Qt::white);
        // The button paints itself entirely, so the style adds no focus mark; without this ring
        // keyboard users could not see where they are.
        if (hasFocus()) {
            painter.setPen(QPen(Qt::white, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }
};

// White text on a capsule that `fill` paints.
class CapsuleLabel : public QLabel
{
public:
    CapsuleLabel(const QString &name, const QFont &font, QMargins padding,
        std::function<void(QPainter &, const QRectF &)> fill, QWidget *parent)
        : QLabel(parent)
        , m_fill(std::move(fill))
    {
        setObjectName(name);
        setFont(font);
        // The padding is set as contents margins so that `sizeHint()` includes it; the code that
        // places these labels sizes the capsule from that hint.
        setContentsMargins(padding);
        setAlignment(Qt::AlignCenter);
        whiteText(this);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        m_fill(painter, QRectF(rect()));
        // The painter is ended before the base class opens its own on the same widget, since a
        // widget can have just one active painter. The text thus lands on top of the capsule.
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    std::function<void(QPainter &, const QRectF &)> m_fill;
};

// One action of the rail: a large shadowed symbol over a small label.
class RailButton : public QAbstractButton
{
public:
    RailButton(const QString &name, QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(name);
        setCursor(Qt::PointingHandCursor);
        setFont(TextStyle::weighted(TextStyle::caption2(), QFont::Bold));
    }

    void set(const QString &symbol, const QColor &tint, const QString &label)
    {
        // The rail is set again on every `changed`, also for a mere pause or page turn, so an
        // unchanged button returns early and causes no new layout or repaint.
        if (symbol == m_symbol && tint == m_tint && label == text())
            return;
        m_symbol = symbol;
        m_tint = tint;
        setText(label);
        setAccessibleName(label);
        // The label's width is part of the size hint, so the layout must be told that the old hint
        // no longer holds.
        updateGeometry();
        update();
    }
    const QString &symbol() const { return m_symbol; }
    const QColor &tint() const { return m_tint; }

    QSize sizeHint() const override
    {
        // Must agree with `paintEvent()`, which starts the label at 34 + 4 = 38. A label 60 wide
        // makes the button 64 wide, while one of 20 leaves it at the minimum of 42, which keeps
        // room around the symbol for its shadow.
        const QFontMetrics metrics = fontMetrics();
        return {std::max(railSymbol + 8, metrics.horizontalAdvance(text()) + 4),
            railSymbol + 4 + metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF symbol((width() - railSymbol) / 2.0, 0, railSymbol, railSymbol);
        paintShadowed(painter, symbol, m_symbol, m_tint, 4, 0.5);
        painter.setFont(font());
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, railSymbol + 4, width(), height() - railSymbol - 4),
            Qt::AlignHCenter | Qt::AlignTop, text());
        if (hasFocus()) {
            painter.setPen(QPen(Qt::white, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        }
    }

private:
    QString m_symbol;
    QColor m_tint = Qt::white;
};

// The spinner that stands in for the share button while its file is prepared.
class ShareLoading : public QWidget
{
public:
    explicit ShareLoading(QWidget *parent)
        : QWidget(parent)
        , m_label(new QLabel(this))
    {
        setObjectName(u"gallery.viewer.share.loading"_s);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins({});
        column->setSpacing(4);
        auto *spinner = new Spinner(
            28, [] { return Tone(Qt::white, Qt::white); }, this);
        // The fixed frame is as wide as a rail symbol and centres the smaller spinner, so the
        // label below sits much as it does under the share button.
        auto *frame = new QWidget(this);
        frame->setFixedSize(railSymbol, 40);
        auto *centre = new QVBoxLayout(frame);
        centre->setContentsMargins({});
        centre->addWidget(spinner, 0, Qt::AlignCenter);
        column->addWidget(frame, 0, Qt::AlignHCenter);
        m_label->setFont(TextStyle::weighted(TextStyle::caption2(), QFont::Bold));
        whiteText(m_label);
        column->addWidget(m_label, 0, Qt::AlignHCenter);
    }
    void setLabel(const QString &label) { m_label->setText(label); }

private:
    QLabel *m_label;
};

// Where a video's pictures are drawn: covering the page for a short, whole for a video; clear
// until the first picture, so the still shows through. A click is the pause toggle, and while
// paused the play mark stands in the middle.
class VideoSurface : public QWidget
{
public:
    VideoSurface(ClipPlayer *player, std::function<void()> clicked, QWidget *parent)
        : QWidget(parent)
        , m_clicked(std::move(clicked))
    {
        setObjectName(u"gallery.viewer.video"_s);
        connect(player, &ClipPlayer::frame, this, [this](const QImage &picture) {
            // Pictures can still arrive after the surface is hidden. Keeping one would show a
            // stale picture the next time the surface appears.
            if (!isVisible())
                return;
            m_frame = picture;
            update();
        });
    }

    void setLook(bool fill, bool paused)
    {
        m_fill = fill;
        m_paused = paused;
        update();
    }
    // Without a frame the surface paints no picture, so the still beneath it is seen again.
    void clear()
    {
        m_frame = QImage();
        update();
    }
    bool showsPauseMark() const { return m_paused; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        // `draw()` asks whether to fit and this class stores whether to fill, hence the negation:
        // a short covers the page, a video is shown whole.
        if (!m_frame.isNull())
            GalleryPicture::draw(painter, m_frame, QRectF(rect()), !m_fill, 0);
        if (m_paused) {
            QRectF mark(0, 0, 54, 54);
            mark.moveCenter(QRectF(rect()).center());
            paintShadowed(painter, mark, u"play.fill"_s, QColor(255, 255, 255, 217), 8, 0.33);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release must happen inside the surface, so a press can be called off by dragging
        // away before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_clicked();
    }
    // QWidget ignores presses by default, which would pass this one to the parent along with the
    // release that follows it. Accepting it is what brings the release here.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

private:
    std::function<void()> m_clicked;
    QImage m_frame;
    bool m_fill = false;
    bool m_paused = false;
};

// The shade at the bottom of the page behind the title and the rail; it takes no clicks.
class Shade : public QWidget
{
public:
    explicit Shade(QWidget *parent)
        : QWidget(parent)
    {
        // It lies above the video surface, so without this a click on the lower part of the page
        // would not toggle the pause.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 191));
        painter.fillRect(rect(), shade);
    }
};

} // namespace gallery_viewer_file

using namespace gallery_viewer_file;

// The item on screen: its picture, its video while it plays, and over them at the bottom its
// title and note beside the rail of actions.
class GalleryViewerPage : public QWidget
{
public:
    GalleryViewerPage(GalleryViewer *viewer, ClipPlayer *player)
        : QWidget(viewer)
        , m_video(new VideoSurface(
              player, [viewer] { viewer->togglePause(); }, this))
        , m_shade(new Shade(this))
        , m_info(new QWidget(this))
        , m_title(new QLabel(m_info))
        , m_note(new ClampedText(TextStyle::footnote(), &Skin::text, 4, m_info))
        , m_rail(new QWidget(this))
        , m_approve(new RailButton(u"gallery.viewer.approve"_s, m_rail))
        , m_reject(new RailButton(u"gallery.viewer.reject"_s, m_rail))
        , m_share(new RailButton(u"gallery.viewer.share"_s, m_rail))
        , m_loading(new ShareLoading(m_rail))
        , m_failure(new CapsuleLabel(
              u"gallery.viewer.share.failure"_s, TextStyle::weighted(TextStyle::footnote(), QFont::DemiBold),
              QMargins(12, 8, 12, 8),
              [](QPainter &painter, const QRectF &rect) {
                  painter.setRenderHint(QPainter::Antialiasing);
                  painter.setPen(Qt::NoPen);
                  painter.setBrush(Ink::pink().opacity(0.85).resolve());
                  painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
              },
              this))
    {
        setObjectName(u"gallery.viewer.page"_s);
        // The text block also covers part of the video; clicks on the title or note go through to
        // the surface below.
        m_info->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_title->setObjectName(u"gallery.viewer.title"_s);
        m_title->setFont(TextStyle::headline());
        m_title->setWordWrap(true);
        m_title->setTextFormat(Qt::PlainText);
        whiteText(m_title);
        m_note->setObjectName(u"gallery.viewer.note"_s);
        // The note is built with a skin colour, but it stands on a dark shade under either
        // appearance, so its tone is fixed to a near-white for both.
        m_note->setFixedTone(Tone(QColor(255, 255, 255, 217), QColor(255, 255, 255, 217)));
        auto *column = new QVBoxLayout(m_info);
        column->setContentsMargins({});
        column->setSpacing(6);
        column->addWidget(m_title);
        column->addWidget(m_note);
        auto *rail = new QVBoxLayout(m_rail);
        rail->setContentsMargins({});
        rail->setSpacing(20);
        // The share button and its spinner both sit in the column. A hidden widget takes no room
        // in a layout, so whichever is visible occupies the last place.
        for (QWidget *button : {static_cast<QWidget *>(m_approve), static_cast<QWidget *>(m_reject),
                 static_cast<QWidget *>(m_share), static_cast<QWidget *>(m_loading)})
            rail->addWidget(button, 0, Qt::AlignHCenter);
        m_loading->hide();
        m_failure->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_failure->hide();
    }

    RailButton *approve() const { return m_approve; }
    RailButton *reject() const { return m_reject; }
    RailButton *shareButton() const { return m_share; }
    VideoSurface *video() const { return m_video; }

    // Shows `item` (none: an empty page), its picture from `path`.
    void setItem(const ProjectGallery::Item *item, const QString &path)
    {
        // A refresh for the same item and path keeps the picture widget, so a verdict or a pause
        // neither loads it again nor flickers. The path is compared too, because an item can come
        // back with another one.
        const bool same = item && m_item && m_item->id == item->id && m_path == path;
        // A copy and not the pointer, since it has to be there for comparison at the next call,
        // whatever became of the caller's list.
        m_item = item ? std::optional(*item) : std::nullopt;
        if (!same) {
            delete m_picture;
            m_picture = nullptr;
            if (item) {
                // The still of a video or short, the picture itself for every other kind; a short
                // covers the page.
                m_picture = new GalleryPicture(path, item->kind != u"short"_s, this);
                m_picture->setObjectName(u"gallery.viewer.picture"_s);
                m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
                m_picture->setGeometry(rect());
                // New children start on top, which would put the still over the video and the
                // text; it belongs at the very bottom.
                m_picture->lower();
                m_picture->show();
            }
            m_path = path;
            // The last frame of the item before would otherwise cover the new still until the next
            // video delivers a picture.
            m_video->clear();
        }
        m_title->setText(item ? item->title : QString());
        m_note->setText(item ? item->note : QString());
        m_note->setVisible(item && !item->note.isEmpty());
        // Written by the service: laid out the way the title and the note lean.
        contentDirection(m_info, item ? item->title + item->note : QString());
        m_title->setAlignment(Qt::AlignLeading | Qt::AlignBottom);
        place();
    }

    GalleryPicture *picture() const { return m_picture; }

    void setVideo(bool shown, bool fill, bool paused)
    {
        m_video->setVisible(shown);
        m_video->setLook(fill, paused);
    }

    void setRail(const QString &status, bool sharingThis, const QString &failure)
    {
        // Any status other than these two leaves both symbols as white outlines. A verdict fills
        // and colours its own symbol, so at most one of the two is filled.
        const bool approved = status == u"approved"_s;
        const bool rejected = status == u"rejected"_s;
        m_approve->set(approved ? u"checkmark.circle.fill"_s : u"checkmark.circle"_s,
            approved ? Ink::green().resolve(true) : QColor(Qt::white),
            L::t(u"אישור"_s, u"Approve"_s, u"Одобрить"_s));
        m_reject->set(rejected ? u"xmark.circle.fill"_s : u"xmark.circle"_s,
            rejected ? Ink::pink().resolve(true) : QColor(Qt::white),
            L::t(u"דחייה"_s, u"Reject"_s, u"Отклонить"_s));
        const QString shareLabel = L::t(u"שיתוף"_s, u"Share"_s, u"Поделиться"_s);
        m_share->set(u"square.and.arrow.up"_s, Qt::white, shareLabel);
        m_loading->setLabel(shareLabel);
        m_share->setVisible(!sharingThis);
        m_loading->setVisible(sharingThis);
        m_failure->setText(failure);
        m_failure->setVisible(!failure.isEmpty());
        // New labels can widen the rail, and the failure capsule is sized by its text, so the
        // positions are worked out again.
        place();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        // A change of direction swaps the sides of the rail and the text without any resize, so it
        // has to trigger the placing itself.
        if (event->type() == QEvent::LayoutDirectionChange)
            place();
    }

private:
    // The row of title and rail stands on the bottom edge, the rail at the trailing side; the
    // shade reaches 60 above the row; the failure lies over the row's top edge.
    void place()
    {
        if (m_picture)
            m_picture->setGeometry(rect());
        m_video->setGeometry(rect());
        // Labels and visibility may have changed just before, and a layout normally catches up on
        // a later event. Activating it now makes the size hint below current.
        m_rail->layout()->activate();
        const QSize rail = m_rail->sizeHint();
        const int rowBottom = height() - panelBottom;
        const bool rtl = isRightToLeft();
        const int railX = rtl ? pageInset : width() - pageInset - rail.width();
        m_rail->setGeometry(railX, rowBottom - rail.height(), rail.width(), rail.height());
        // On a page 400 by 800 with a rail 50 by 200, the row ends at 756, the rail starts at 334
        // and the text gets 400 - 32 - 50 - 14 = 304. The clamp keeps the width from going
        // negative in a very narrow window.
        const int infoWidth = std::max(0, width() - 2 * pageInset - rail.width() - 14);
        // The title wraps, so the height depends on the width just found. The block hangs upwards
        // from the row's bottom edge and grows towards the top.
        const int infoHeight = m_info->layout()->totalHeightForWidth(infoWidth);
        const int infoX = rtl ? width() - pageInset - infoWidth : pageInset;
        m_info->setGeometry(infoX, rowBottom - infoHeight, infoWidth, infoHeight);
        const int rowTop = std::min(m_rail->y(), m_info->y());
        // Starts above the taller of the two blocks and ends exactly at the page's bottom. With
        // the rail's top at 556 on a page 800 high, it starts at 496 and is 800 - 556 + 60 = 304
        // high.
        m_shade->setGeometry(0, rowTop - panelTop, width(), height() - rowTop + panelTop);
        const QSize failure = m_failure->sizeHint();
        const int failureWidth = std::min(failure.width(), width() - 2 * pageInset);
        m_failure->setGeometry((width() - failureWidth) / 2, rowTop + 16, failureWidth, failure.height());
        // Each call puts its widget above all siblings, so the order counts: shade, text, rail,
        // and the failure on top of everything. The picture and the video stay below.
        m_shade->raise();
        m_info->raise();
        m_rail->raise();
        m_failure->raise();
    }

    std::optional<ProjectGallery::Item> m_item;
    QString m_path;
    GalleryPicture *m_picture = nullptr;
    VideoSurface *m_video;
    Shade *m_shade;
    QWidget *m_info;
    QLabel *m_title;
    ClampedText *m_note;
    QWidget *m_rail;
    RailButton *m_approve;
    RailButton *m_reject;
    RailButton *m_share;
    ShareLoading *m_loading;
    CapsuleLabel *m_failure;
};

GalleryViewer::GalleryViewer(QWidget *window, GalleryModel *model, GalleryOpen open)
    : WindowOverlay(window)
    , m_model(model)
    , m_items(std::move(open.items))
    , m_start(open.start)
    , m_player(std::make_unique<ClipPlayer>())
{
    setObjectName(u"gallery.viewer"_s);
    // Closing destroys the viewer, even while a download is being awaited; this is why the
    // coroutines below hold a guarded pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    m_player->setVideoOutput(true);
    m_page = new GalleryViewerPage(this, m_player.get());
    m_close = new CloseButton(this);
    auto *counter = new CapsuleLabel(u"gallery.viewer.counter"_s,
        TextStyle::weighted(TextStyle::subheadline(), QFont::Bold), QMargins(12, 7, 12, 7), paintFrost, this);
    // "3 / 5" reads the same in every language.
    counter->setLayoutDirection(Qt::LeftToRight);
    m_counter = counter;
    connect(
        static_cast<QAbstractButton *>(m_close), &QAbstractButton::clicked, this, &WindowOverlay::dismiss);
    // The rail acts on the page on screen.
    connect(m_page->approve(), &QAbstractButton::clicked, this, [this] {
        // The item is looked up at the moment of the click, so one connection serves whichever
        // page is on screen.
        if (const ProjectGallery::Item *item = shownItem(); item && m_model)
            m_model->mark(item->id, u"approved"_s);
    });
    connect(m_page->reject(), &QAbstractButton::clicked, this, [this] {
        if (const ProjectGallery::Item *item = shownItem(); item && m_model)
            m_model->mark(item->id, u"rejected"_s);
    });
    connect(m_page->shareButton(), &QAbstractButton::clicked, this, [this] {
        if (const ProjectGallery::Item *item = shownItem())
            share(*item);
    });
    // A video that reaches its end starts again from its beginning.
    connect(m_player.get(), &ClipPlayer::finished, this, [this] {
        // With nothing loaded there is nothing to repeat, and a clip paused right at its end must
        // not start again by itself.
        if (!m_loaded || m_paused)
            return;
        m_player->setPosition(0);
        m_player->play();
    });
    // News from the model is passed on as the viewer's own signal, so verdicts and local changes
    // share the refresh below.
    if (m_model)
        connect(m_model, &GalleryModel::changed, this, [this] { Q_EMIT changed(); });
    // Recomputes everything from the current state instead of applying differences, so it may run
    // any number of times. Code that changes the current item, the pause, the share or the failure
    // has to emit `changed` afterwards, or the screen stays behind.
    connect(this, &GalleryViewer::changed, this, [this] {
        const ProjectGallery::Item *item = shownItem();
        const QString path = item && m_model ? m_model->path(item->id, isVideo(*item)) : QString();
        m_page->setItem(item, path);
        // `shownItem()` falls back to the first item when none is current. Such an item shows its
        // still but no video surface, as nothing was started for it.
        const bool playsHere = item && isVideo(*item) && m_current == item->id;
        m_page->setVideo(playsHere, item && item->kind == u"short"_s, m_paused);
        m_page->setRail(item && m_model ? m_model->status(item->id) : QString(),
            item && m_sharing && *m_sharing == item->id, m_shareFailure);
        static_cast<QLabel *>(m_counter)->setText(
            QString::number(index()) + u" / "_s + QString::number(m_items.size()));
        // The counter's width follows its text: going from "9 / 10" to "10 / 10" needs more room,
        // so it is placed again.
        placeTopBar();
    });
    // Fills the page before the viewer is first shown, by way of the handler connected just above.
    Q_EMIT changed();
}

GalleryViewer::~GalleryViewer()
{
    // The player first: it may still hand pictures to the page.
    m_player.reset();
}

// Returns null when there is no window to cover. The viewer deletes itself on closing, so a caller
// that keeps the pointer should guard it and not delete it.
GalleryViewer *GalleryViewer::present(
    QWidget *from, GalleryModel *model, QList<ProjectGallery::Item> items, int start)
{
    QWidget *window = from ? from->window() : nullptr;
    if (!window)
        return nullptr;
    GalleryOpen open;
    open.id = QUuid::createUuid();
    open.items = std::move(items);
    open.start = start;
    auto *viewer = new GalleryViewer(window, model, std::move(open));
    viewer->show();
    return viewer;
}

QString GalleryViewer::shareFailureText()
{
    return L::t(u"השיתוף נכשל, נסה שוב."_s, u"Could not prepare the file. Try again."_s,
        u"Не удалось подготовить файл."_s);
}

// Counts from 1, for the counter. Without a current item, or with one that is not in the list, it
// gives 1, matching the first item that `shownItem()` falls back to.
int GalleryViewer::index() const
{
    if (!m_current)
        return 1;
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
        [this](const ProjectGallery::Item &item) { return item.id == *m_current; });
    return found == m_items.cend() ? 1 : int(found - m_items.cbegin()) + 1;
}

// Counts from 0, unlike `index()`. A place outside the list is ignored, not clamped.
void GalleryViewer::showPlace(int place)
{
    if (place < 0 || place >= m_items.size())
        return;
    setCurrent(m_items.at(place).id);
}

void GalleryViewer::step(int by)
{
    if (m_items.isEmpty())
        return;
    // Without an item on screen the pager still stands at its first page.
    const int at = m_current ? index() - 1 : 0;
    // Clamped, so paging stops at both ends without wrapping round: with 5 items, a step of 1 from
    // place 4 stays at 4, and the running video is not restarted.
    const int next = std::clamp(at + by, 0, int(m_items.size()) - 1);
    if (next != at)
        showPlace(next);
}

// Null just for an empty list; otherwise the current item, or the first one if none is current or
// its id is not found. The pointer leads into `m_items`, so it must not outlive a change to that
// list.
const ProjectGallery::Item *GalleryViewer::shownItem() const
{
    if (m_items.isEmpty())
        return nullptr;
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
        [this](const ProjectGallery::Item &item) { return m_current && item.id == *m_current; });
    return found == m_items.cend() ? &m_items.first() : &*found;
}

void GalleryViewer::setCurrent(std::optional<qint64> id)
{
    // The same id again is a no-op, so a repeated request does not restart the video.
    if (id == m_current)
        return;
    // Stored before `play()`, which emits `changed` itself: the handler must already find the new
    // item.
    m_current = id;
    play(m_current);
    Q_EMIT changed();
}

void GalleryViewer::play(std::optional<qint64> id)
{
    m_player->pause();
    // Drawing a new ticket makes every earlier start outdated, so a slow download for a page
    // already left cannot begin playing over this one. It is drawn for pictures too, since they
    // also replace a video.
    const NewestStamp::Ticket ticket = m_plays.next();
    std::optional<ProjectGallery::Item> item;
    if (id) {
        const auto found = std::find_if(
            m_items.cbegin(), m_items.cend(), [&](const ProjectGallery::Item &one) { return one.id == *id; });
        if (found != m_items.cend())
            item = *found;
    }
    if (item && isVideo(*item) && m_model && m_model->asset(item->id)) {
        // Set before the file has arrived: it names the item the player is meant for. A click
        // during the download therefore already counts as a pause, which `startVideo()` respects.
        m_loaded = item->id;
        // A pause belongs to the item it was made on; the next video starts by itself.
        m_paused = false;
        m_page->video()->clear();
        QCoro::connect(startVideo(*item, ticket), this, [] {});
    } else {
        // The player is emptied: nothing of the page left behind plays on.
        m_player->stop();
        // With no item here, `togglePause()` and the repeat at the end leave the player alone.
        m_loaded.reset();
        m_page->video()->clear();
    }
    Q_EMIT changed();
}

// Takes the item by value because the coroutine goes on after `play()` has returned and its local
// copy is gone.
QCoro::Task<> GalleryViewer::startVideo(ProjectGallery::Item item, NewestStamp::Ticket ticket)
{
    QPointer self(this);
    QPointer<GalleryModel> model = m_model;
    QString file;
    try {
        const QUrl url = co_await model->download(item, u"gallery-play"_s);
        file = url.toLocalFile();
    } catch (...) {
        // The still stays; a video that cannot be had shows nothing over it.
        co_return;
    }
    // `self` has to be tested first: if the viewer was closed during the wait, reading `m_plays`
    // would touch freed memory. An outdated ticket means that another start or a hide came in
    // between.
    if (!self || !m_plays.isNewest(ticket))
        co_return;
    // Loading is a second wait, so both checks are repeated after it. The pause is checked as
    // well: someone who clicked during the download gets the clip loaded but standing still, and
    // the next click plays it.
    const bool loaded = co_await m_player->loadFile(file);
    if (!self || !m_plays.isNewest(ticket) || !loaded || m_paused)
        co_return;
    m_player->play();
}

// The flag flips first and the player follows it. `changed` then shows or removes the play mark.
void GalleryViewer::togglePause()
{
    m_paused = !m_paused;
    if (m_paused)
        m_player->pause();
    else if (m_loaded)
        m_player->play();
    Q_EMIT changed();
}

void GalleryViewer::share(const ProjectGallery::Item &item)
{
    // One share at a time; the other pages' share buttons do nothing meanwhile.
    if (m_sharing || !m_model)
        return;
    // Set before the coroutine is started, because that one runs at once up to its first wait and
    // clears the mark when it is done. Set afterwards, it could stay behind and block all further
    // shares.
    m_sharing = item.id;
    // An old failure goes as soon as a new attempt starts, so it cannot be taken for the result of
    // this one.
    m_shareFailure.clear();
    Q_EMIT changed();
    QCoro::connect(prepareShare(item), this, [] {});
}

// Downloads the file, then either shows a failure for a while or pauses the video and opens the
// save dialog. The item is a copy, as the caller's reference may not last through the wait.
QCoro::Task<> GalleryViewer::prepareShare(ProjectGallery::Item item)
{
    QPointer self(this);
    QPointer<GalleryModel> model = m_model;
    QString file;
    bool failed = false;
    try {
        // A model that is gone takes the same way as a failed download, so there is one failure
        // path to keep right.
        if (!model)
            throw GalleryModel::FileError(QString());
        const QUrl url = co_await model->download(item);
        file = url.toLocalFile();
    } catch (...) {
        // Just noted here: the viewer's members may be touched no earlier than after the check of
        // `self` below.
        failed = true;
    }
    if (!self)
        co_return;
    // Cleared on success and failure alike, before `changed` is emitted, so the spinner gives way
    // to the share button and the next share is possible.
    m_sharing.reset();
    if (failed) {
        m_shareFailure = shareFailureText();
        Q_EMIT changed();
        QCoro::connect(clearFailureLater(m_shareFailure), this, [] {});
        co_return;
    }
    m_player->pause();
    // Besides stopping the clip that runs, this holds back one still loading, since `startVideo()`
    // looks at the flag before it plays. The video stays paused after the dialog until it is
    // clicked.
    m_paused = true;
    Q_EMIT changed();
    // The copy stays in the private folder: the dialog copies it where the user says.
    Share::saveCopy(this, file, [](Share::Outcome) {});
}

QCoro::Task<> GalleryViewer::clearFailureLater(QString text)
{
    QPointer self(this);
    // Numbers the failures, so a timer can tell whether its own is still the latest. If a second
    // failure comes while the first timer runs, the count is 2 when that timer wakes with 1, and
    // it leaves the newer message alone.
    const quint64 failure = ++m_failureCount;
    co_await Clock::shared().sleep(failureSeconds);
    // A later failure shows its own full time; a share started meanwhile has emptied it already.
    if (!self || failure != m_failureCount || m_shareFailure != text)
        co_return;
    m_shareFailure.clear();
    Q_EMIT changed();
}

QList<QWidget *> GalleryViewer::focusOrder() const
{
    QList<QWidget *> order {m_close};
    for (QWidget *button : {static_cast<QWidget *>(m_page->approve()),
             static_cast<QWidget *>(m_page->reject()), static_cast<QWidget *>(m_page->shareButton())}) {
        // While a share is prepared its button is hidden behind the spinner and drops out, so the
        // focus cannot land on something unseen.
        if (button->isVisible())
            order.append(button);
    }
    return order;
}

void GalleryViewer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        step(1);
        return;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        step(-1);
        return;
    // Left and right page too, as in a desktop viewer: towards the reading direction is on.
    case Qt::Key_Right:
    case Qt::Key_Left:
        // Both comparisons yield true or false, and equal answers mean forward. Left to right,
        // Right gives true and true, so 1; right to left, Left gives false and false, also 1. The
        // two other pairings differ and give -1.
        step((event->key() == Qt::Key_Right) == (layoutDirection() == Qt::LeftToRight) ? 1 : -1);
        return;
    default:
        WindowOverlay::keyPressEvent(event);
    }
}

void GalleryViewer::wheelEvent(QWheelEvent *event)
{
    event->accept();
    // Trackpads send many small amounts, so they are summed until a full notch is reached: three
    // events of -40 make -120 and turn one page forward. Movement the other way cancels what has
    // gathered.
    m_wheel += event->angleDelta().y();
    // A steady clock: a wall clock set back would otherwise ignore every flick until it caught up.
    const qint64 now = qint64(Clock::shared().uptime() * 1000.0);
    if (std::abs(m_wheel) < wheelNotch)
        return;
    // A full notch too soon after the last turn is thrown away together with its sum, so the tail
    // of a long flick does not pile up and turn another page once the pause is over.
    if (now - m_lastWheelStep < wheelPauseMs) {
        m_wheel = 0;
        return;
    }
    // A negative sum is a scroll down and goes to the next item. The sum is reset and not reduced
    // by a notch, so one event of -360 still turns a single page.
    step(m_wheel < 0 ? 1 : -1);
    m_wheel = 0;
    m_lastWheelStep = now;
}

void GalleryViewer::showEvent(QShowEvent *event)
{
    WindowOverlay::showEvent(event);
    try {
        AudioSession::shared().setCategory(
            AudioSession::Category::Playback, AudioSession::Mode::MoviePlayback, AudioSession::Options());
    } catch (const AudioSession::Failed &) {
        // Playback goes on all the same.
    }
    // The start place is applied on showing and not in the constructor, so no video is fetched
    // before the viewer is visible. A place outside the list leaves no current item. When shown
    // again, the current item is played directly, since `setCurrent()` would ignore the same id.
    if (!m_current && m_start >= 0 && m_start < m_items.size())
        setCurrent(m_items.at(m_start).id);
    else
        play(m_current);
}

void GalleryViewer::hideEvent(QHideEvent *event)
{
    WindowOverlay::hideEvent(event);
    // Nothing plays behind the window once the viewer is gone.
    m_plays.drop();
    // Paused and not emptied; showing the viewer again goes through `play()`, which loads the clip
    // afresh.
    m_player->pause();
}

void GalleryViewer::resizeEvent(QResizeEvent *event)
{
    WindowOverlay::resizeEvent(event);
    placeTopBar();
}

void GalleryViewer::placeTopBar()
{
    // Resizing the page here makes it place its own contents, so this one method lays out the
    // whole viewer.
    m_page->setGeometry(rect());
    const bool rtl = isRightToLeft();
    const QSize counter = m_counter->sizeHint();
    const int closeX = rtl ? width() - pageInset - m_close->width() : pageInset;
    // The close button stands at the leading side and the counter opposite. At a width of 400,
    // left to right, a counter 60 by 32 starts at x 324 and at y 8 + (40 - 32) / 2 = 12, level
    // with the middle of the button.
    const int counterX = rtl ? pageInset : width() - pageInset - counter.width();
    m_close->move(closeX, 8);
    m_counter->setGeometry(
        counterX, 8 + (m_close->height() - counter.height()) / 2, counter.width(), counter.height());
    // The page fills the whole viewer, so both controls are kept above it to stay visible and
    // clickable.
    m_close->raise();
    m_counter->raise();
}

void GalleryViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Black shows wherever the picture leaves room: beside a letterboxed one, and on the whole
    // page when there is no item.
    painter.fillRect(rect(), Qt::black);
}
