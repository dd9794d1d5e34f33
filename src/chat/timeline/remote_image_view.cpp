/*
 * Shows one service file as a widget and turns clicks and keys into the action its state offers. A
 * change of the file or of the shared player runs refresh(), which renames the widget, places the
 * child controls and asks for a new layout and a repaint. Painting, hit testing and placing all
 * start from box() and voice(), so what is drawn and what reacts stay in the same spot. Showing
 * the widget starts the fetch and hiding it cancels a running one.
 */
#include "chat/timeline/remote_image_view.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "kit/skins.h"
#include "kit/whole_button.h"
#include "app/files/image_preview.h"
#include "chat/timeline/spin_turn.h"
#include "chat/timeline/voice_bar.h"
#include "app/files/stored_files.h"

using namespace Qt::StringLiterals;

namespace {

// The chip's save button and voice control: the look draws them, the button only takes the click
// and the keyboard focus, and shows the focus.
class SaveButton : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

protected:
    // QAbstractButton leaves this pure virtual. A child paints over its parent, so a background
    // filled here would hide the symbol the view has drawn beneath.
    void paintEvent(QPaintEvent *) override { paintFocusRing(this, 8); }
};

} // namespace

RemoteImageView::RemoteImageView(ChatStore &store, RemoteImage::Source source, QWidget *parent)
    : QWidget(parent)
    , m_store(&store)
    , m_remote(new RemoteImage(store, std::move(source), this))
    , m_save(new SaveButton(this))
    , m_voice(new SaveButton(this))
    , m_turn(new SpinTurn(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // The layout may not stretch the height: it belongs to the file's state and comes from
    // heightForWidth().
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_save->setFocusPolicy(Qt::StrongFocus);
    m_save->setCursor(Qt::PointingHandCursor);
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        if (m_remote->file())
            StoredFiles::saveCopy(window(), *m_remote->file());
    });
    m_voice->setFocusPolicy(Qt::StrongFocus);
    m_voice->setCursor(Qt::PointingHandCursor);
    m_voice->setVisible(false);
    // The store is held by a QPointer and may be gone by the time of the click, so it is checked
    // here and not only when the button is shown.
    connect(m_voice, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            VoiceControl::play(m_remote->voiceMessage(), *m_store);
    });
    connect(m_remote, &RemoteImage::changed, this, &RemoteImageView::refresh);
    // The player taking up the file, or letting it go, swaps the control and the bar.
    connect(&VoicePlayer::shared(), &VoicePlayer::changed, this, &RemoteImageView::refresh);
    // Gives the widget its name, sizes and controls before the first signal arrives.
    refresh();
}

RemoteImageView::~RemoteImageView() = default;

// The button object exists in every state; callers get it only while the chip that shows it is
// there.
QAbstractButton *RemoteImageView::saveButton() const
{
    return m_remote->state() == RemoteImage::State::File ? m_save : nullptr;
}

QAbstractButton *RemoteImageView::voiceButton() const
{
    return voice() == RemoteImageLook::Voice::Control ? m_voice : nullptr;
}

// Without a store nothing can be played, so the control and the bar go at the next refresh() and
// the chip is measured without them.
RemoteImageLook::Voice RemoteImageView::voice() const
{
    return m_store ? RemoteImageLook::voiceOf(*m_remote) : RemoteImageLook::Voice::None;
}

int RemoteImageView::heightForWidth(int width) const
{
    return RemoteImageLook::size(*m_remote, width, voice()).height();
}

QSize RemoteImageView::sizeHint() const
{
    return RemoteImageLook::size(*m_remote, RemoteImage::pictureWidth, voice());
}

QSize RemoteImageView::minimumSizeHint() const
{
    return {RemoteImageLook::controlSide, heightForWidth(RemoteImage::pictureWidth)};
}

QRect RemoteImageView::box() const
{
    const QSize size = RemoteImageLook::size(*m_remote, width(), voice());
    // The box sits at the side where the layout begins: 340 wide in a widget of 400, it starts at
    // 0 from left to right and at 60 from right to left.
    return QStyle::alignedRect(layoutDirection(), Qt::AlignLeading | Qt::AlignTop, size, rect());
}

// Sets everything anew from the present state, so it can run at any signal, also when nothing
// visible has changed.
void RemoteImageView::refresh()
{
    const QString fileID = m_remote->source().fileID;
    QString name;
    QString label;
    switch (m_remote->state()) {
    case RemoteImage::State::Image:
        name = u"chat.image."_s + fileID;
        label = RemoteImageLook::openImageText();
        break;
    case RemoteImage::State::Waiting:
        name = u"chat.file.loading."_s + fileID;
        label = RemoteImageLook::loadingText();
        break;
    case RemoteImage::State::Failed:
        name = u"chat.file.retry."_s + fileID;
        label = RemoteImageLook::retryLabel(*m_remote);
        break;
    case RemoteImage::State::File:
        name = u"chat.file."_s + fileID;
        label = m_remote->name() + u", "_s + m_remote->detail();
        break;
    }
    setObjectName(name);
    setAccessibleName(label);
    // Why a fetch failed stands beside the retry button.
    const QString why = m_remote->state() == RemoteImage::State::Failed ? m_remote->failure() : QString();
    // Outside the failed state the reason is empty, which clears the text of an earlier failure.
    setAccessibleDescription(why);
    setToolTip(why);
    m_save->setObjectName(u"chat.file.share."_s + fileID);
    m_save->setAccessibleName(StoredFiles::saveCopyText());
    m_save->setToolTip(StoredFiles::saveCopyText());
    placeControls();
    setCursor(m_remote->state() == RemoteImage::State::Waiting ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_turn->setWanted(m_remote->state() == RemoteImage::State::Waiting);
    // The hints depend on the state, so the layout has to ask for them again. If that resizes the
    // widget, resizeEvent() places the controls once more.
    updateGeometry();
    update();
}

void RemoteImageView::placeControls()
{
    const bool chip = m_remote->state() == RemoteImage::State::File;
    const RemoteImageLook::Voice shown = voice();
    // Computed in every state but used only for a chip: voice() gives a control or a bar only
    // while the file is shown as one.
    const RemoteImageLook::Parts parts = RemoteImageLook::parts(box(), *m_remote, shown);
    m_save->setVisible(chip);
    if (chip)
        m_save->setGeometry(parts.save);

    const ChatMessage message = m_remote->voiceMessage();
    const bool control = shown == RemoteImageLook::Voice::Control;
    m_voice->setVisible(control);
    if (control) {
        m_voice->setObjectName(VoiceControl::identifier(message));
        m_voice->setAccessibleName(VoiceControl::label(message));
        m_voice->setGeometry(parts.voice);
    }

    if (shown == RemoteImageLook::Voice::Bar) {
        // The bar is made on first need and then kept while the player serves the file; later
        // calls only move it.
        if (!m_bar && m_store) {
            m_bar = new VoiceBar(message, *m_store, this);
            connect(m_bar, &VoiceBar::heightChanged, this, [this] {
                updateGeometry();
                placeControls();
            });
        }
        if (m_bar) {
            m_bar->setGeometry(parts.voice);
            m_bar->show();
        }
    } else if (m_bar) {
        // The bar's own close button may be what let the file go: it goes once its click is over.
        m_bar->hide();
        m_bar->deleteLater();
        // Cleared now and not when the deletion runs: a file taken up again before that gets a new
        // bar, not the one about to go.
        m_bar = nullptr;
    }
}

void RemoteImageView::activate()
{
    const std::optional<QString> &file = m_remote->file();
    switch (m_remote->state()) {
    case RemoteImage::State::Image:
        if (file)
            ChatImagePreview::present(window(), *file);
        break;
    // With the store gone an audio file takes the second branch and opens on the desktop like
    // other files.
    case RemoteImage::State::File:
        // An audio file plays in the chat's own player; other files open on the desktop.
        if (m_remote->isAudio() && m_store)
            VoiceControl::play(m_remote->voiceMessage(), *m_store);
        else if (file)
            StoredFiles::open(window(), *file, m_remote->source().mime);
        break;
    case RemoteImage::State::Failed:
        m_remote->retry();
        break;
    case RemoteImage::State::Waiting:
        break;
    }
}

void RemoteImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The picture is kept at up to twice its shown size, so it is usually scaled down while drawn.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    RemoteImageLook::paint(painter, box(), *m_remote, voice(), m_turn->step());
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Skins::current().accent.resolve(), 1.5));
        // Painting a chip leaves its fill brush set on the painter; without this the ring would be
        // filled over the chip.
        painter.setBrush(Qt::NoBrush);
        // The inset of 1 keeps the whole 1.5 wide line inside the box, its outer edge 0.25 from
        // the border.
        painter.drawRoundedRect(QRectF(box()).adjusted(1, 1, -1, -1), 10, 10);
    }
}

void RemoteImageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The box depends on the width and, from right to left, so does its left edge.
    placeControls();
}

void RemoteImageView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_remote->appear();
    refresh();
}

void RemoteImageView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The cancelled download counts as a failure, but appear() fetches again when the widget is
    // next shown.
    m_remote->disappear();
}

void RemoteImageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    const QRect shown = box();
    // On a chip only the opening area reacts: with the box at x 0 and 280 wide, a click at 235
    // falls in the gap before the save button and does nothing.
    const bool inside = m_remote->state() == RemoteImage::State::File
        ? RemoteImageLook::parts(shown, *m_remote, voice()).open.contains(point)
        : shown.contains(point);
    if (inside)
        activate();
}

void RemoteImageView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate();
        return;
    default:
        // Other keys go to the base class, which passes them on to the parent.
        QWidget::keyPressEvent(event);
    }
}
