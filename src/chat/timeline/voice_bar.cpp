/*
 * Draws the compact voice control that sits in a painted message row, and builds the playback bar
 * widget that replaces it while a message is active. Both act on the one shared VoicePlayer and
 * keep no playback state of their own. Clicks and slider moves go to the player. Its change
 * signals, and those of its progress object, call render, which copies phase, time and status into
 * the child widgets, places them and reports a changed height. The same geometry function serves
 * measuring and placing, so a reserved height fits what is laid out. A rendering flag separates
 * slider values written by render from those the user makes.
 */
#include "chat/timeline/voice_bar.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "core/common_words.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "chat/store/chat_store.h"
#include "chat/timeline/remote_image_look.h"
#include "chat/timeline/spin_turn.h"

using namespace Qt::StringLiterals;

namespace {

// The compact button, "small" in the platform's sizes.
constexpr int controlHeight = 28;
constexpr int controlPadding = 10;
constexpr int controlSymbol = 12;
constexpr int controlGap = 5;
// The bar.
constexpr int topPadding = 2;
constexpr int betweenRows = 2;
constexpr int toggleSide = 44;
constexpr int circleSide = 36;
constexpr int jumpWidth = 40;
constexpr int firstRowHeight = 44;
constexpr int firstRowSpacing = 6;
constexpr int secondRowHeight = 28;
constexpr int secondRowSpacing = 10;
constexpr int spacerMinimum = 4;
constexpr int miniWidth = 30;
// A longer status text is cut at this many lines, which bounds the height of the second row and so
// of the whole bar.
constexpr int statusLines = 3;

QFont controlFont()
{
    return TextStyle::weighted(TextStyle::caption(), QFont::Medium);
}

// Fixed-width digits keep the time label, and the status line that starts after it, from shifting
// on each tick. The width changes only when a number gains or loses a digit, as from 9:59 to
// 10:00.
QFont timeFont()
{
    QFont font = TextStyle::system(11);
    font.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    font.setStyleHint(QFont::Monospace);
    return font;
}

QFont rateFont()
{
    // The rounded face has no counterpart here; the weight and size carry the look.
    return TextStyle::system(11, QFont::DemiBold);
}

QFont statusFont()
{
    return TextStyle::caption2();
}

// A bordered button of the platform: the tint at a low opacity behind content in the tint.
void paintBordered(QPainter &painter, const QRectF &rect, const QColor &tint, bool down)
{
    // The opacity multiplies the tint's own alpha instead of replacing it, so a translucent tint
    // stays proportionally lighter: a tint at 0.5 gives 0.13 when pressed and 0.07 at rest.
    QColor fill = tint;
    fill.setAlphaF(tint.alphaF() * (down ? 0.26 : 0.14));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const qreal radius = std::min<qreal>(7, rect.height() / 2);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

using RemoteImageLook::advance;

int rateWidth()
{
    // As wide as the widest label, so the row does not move when the speed changes.
    return std::max(miniWidth, advance(rateFont(), VoiceBar::rateLabel(1.5F)) + 12);
}

// Measures the wrapped text in a rectangle so tall that only the width limits it, then caps the
// result. With a line spacing of 14, a text that wraps to four lines asks for 56 and gets 42. An
// empty text takes no height, so the second row falls back to its own minimum.
int statusHeight(const QString &text, int width)
{
    if (text.isEmpty())
        return 0;
    const QFontMetrics metrics(statusFont());
    const int full
        = metrics.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), int(Qt::TextWordWrap), text)
              .height();
    return std::min(full, statusLines * metrics.lineSpacing());
}

// The play toggle: a circle in the accent holding the phase's symbol, or a spinner while the
// audio is on its way. The circle is smaller than the place that takes the tap.
class ToggleButton final : public QAbstractButton
{
public:
    explicit ToggleButton(QWidget *parent)
        : QAbstractButton(parent)
        , m_turn(new SpinTurn(this))
    {
        setCursor(Qt::PointingHandCursor);
        // Tab focus only: a click does not take the focus, so the ring in paintEvent is brought up
        // by the keyboard and not by each tap.
        setFocusPolicy(Qt::TabFocus);
        Tint::repaint(this);
    }

    void setPhase(VoicePlayer::Phase phase)
    {
        // The known flag lets the first call through even when its phase is Idle, the member's
        // initial value. Later calls with the same phase stop here, so the renders that come with
        // each time change do not repaint the button.
        if (phase == m_phase && m_known)
            return;
        m_known = true;
        m_phase = phase;
        m_turn->setWanted(phase == VoicePlayer::Phase::Loading);
        update();
    }

    QSize sizeHint() const override { return {toggleSide, toggleSide}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In the 44-pixel square this leaves 4 pixels around the 36-pixel circle. The focus ring
        // needs them: it lies 3 pixels out, and half of its 1.5 pen brings it to 3.75, still
        // inside the widget.
        const QRect circle((width() - circleSide) / 2, (height() - circleSide) / 2, circleSide, circleSide);
        QColor fill = Skins::current().accent.resolve();
        if (isDown())
            fill = fill.darker(115);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(circle);
        if (hasFocus()) {
            painter.setPen(QPen(fill, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(circle).adjusted(-3, -3, 3, 3));
        }
        const QColor ink = Ink::onAccent().resolve();
        if (m_phase == VoicePlayer::Phase::Loading) {
            RemoteImageLook::drawSpinner(painter, circle, ink, m_turn->step());
            return;
        }
        // The symbols have to agree with the words of VoiceBar::toggleLabel, which names the same
        // button for screen readers and the tooltip. A new phase needs a case in both.
        const QString name = m_phase == VoicePlayer::Phase::Playing ? u"pause.fill"_s
            : m_phase == VoicePlayer::Phase::Failed                 ? u"arrow.clockwise"_s
                                                                    : u"play.fill"_s;
        const int side = 15;
        // The play triangle looks centred a little right of the middle.
        const int nudge = name == u"play.fill"_s ? 1 : 0;
        Symbols::paint(painter,
            QRectF(circle.center().x() - side / 2.0 + 0.5 + nudge, circle.center().y() - side / 2.0 + 0.5,
                side, side),
            name, ink);
    }

private:
    VoicePlayer::Phase m_phase = VoicePlayer::Phase::Idle;
    bool m_known = false;
    SpinTurn *m_turn;
};

// A mini bordered button holding a text or a symbol, tinted with the skin's dim colour.
class MiniButton final : public QAbstractButton
{
public:
    // An empty symbol makes this a text button: sizeHint then takes the width of the widest speed
    // label, and paintEvent draws text(). The speed button is built this way and receives its text
    // from VoiceBar::render.
    MiniButton(QString symbol, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(std::move(symbol))
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFont(rateFont());
        Tint::repaint(this);
    }

    QSize sizeHint() const override
    {
        return {m_symbol.isEmpty() ? rateWidth() : miniWidth, secondRowHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A painter starts in the application's direction, which would print "1×" as "×1".
        painter.setLayoutDirection(Qt::LeftToRight);
        const QColor tint = Skins::current().dim.resolve();
        paintBordered(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), tint, isDown());
        if (hasFocus()) {
            painter.setPen(QPen(Skins::current().accent.resolve(), 1.2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
        }
        if (m_symbol.isEmpty()) {
            painter.setFont(font());
            painter.setPen(tint);
            painter.drawText(rect(), int(Qt::AlignCenter), text());
        } else {
            const int side = 11;
            Symbols::paint(
                painter, QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), m_symbol, tint);
        }
    }

private:
    QString m_symbol;
};

// The position slider: a thin track filled in the accent up to a round knob. A press on the track
// takes the knob there at once and drags it from there, as people expect of a media slider.
class TimeSlider final : public QSlider
{
public:
    explicit TimeSlider(QWidget *parent)
        : QSlider(Qt::Horizontal, parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        Tint::repaint(this);
    }

protected:
    // The style is asked with the slider's own option, so the press test and the painted knob both
    // follow the place where QSlider itself puts the handle.
    QRect handleRect() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // Off the handle, the base class would normally answer a press with a page step. Moving
        // the handle under the pointer first lets the base class find the press on the handle and
        // begin a drag. The move happens before the slider counts as down, so its valueChanged
        // passes through VoiceBar::scrub and seeks at once.
        if (event->button() == Qt::LeftButton && isEnabled()
            && !handleRect().contains(event->position().toPoint())) {
            const int handle = handleRect().width();
            const int span = std::max(1, width() - handle);
            // Puts the middle of the handle under the pointer. With a width of 158 and a handle of
            // 18, the span is 140, and a press at 79 gives 70, half of the range. Presses within
            // half a handle of either end are held to the minimum or maximum. Positions count from
            // the left, which relies on the bar's fixed left-to-right direction.
            const int x = std::clamp(int(event->position().x()) - handle / 2, 0, span);
            setSliderPosition(QStyle::sliderValueFromPosition(minimum(), maximum(), x, span));
        }
        QSlider::mousePressEvent(event);
    }

    // The wheel scrolls the chat the slider sits in; it never moves the position by accident.
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Skin &skin = Skins::current();
        const QRect handle = handleRect();
        const qreal y = height() / 2.0;
        // The track begins and ends half a handle inside the widget, where the knob's centre
        // stands at the two ends of the range.
        const qreal left = handle.width() / 2.0;
        const qreal right = width() - handle.width() / 2.0;
        const qreal knob = handle.center().x() + 0.5;
        const QColor accent = isEnabled() ? skin.accent.resolve() : skin.faint.resolve();
        painter.setPen(QPen(skin.line.resolve(), 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(left, y), QPointF(right, y));
        // At the minimum, an 18-pixel handle starting at 0 gives a knob of 8.5 against a left of
        // 9, so nothing is filled. Without this test the round cap would leave an accent dot at
        // the start.
        if (isEnabled() && knob > left) {
            painter.setPen(QPen(accent, 4, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(left, y), QPointF(knob, y));
        }
        const qreal radius = 7;
        painter.setPen(QPen(skin.line.resolve(), 0.8));
        painter.setBrush(isEnabled() ? QColor(Qt::white) : skin.panel.resolve());
        painter.drawEllipse(QPointF(knob, y), radius, radius);
        if (hasFocus()) {
            painter.setPen(QPen(accent, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QPointF(knob, y), radius + 3, radius + 3);
        }
    }
};

VoicePlayer &player()
{
    return VoicePlayer::shared();
}

} // namespace

// ---- the compact control

namespace VoiceControl {

QString identifier(const ChatMessage &message)
{
    return u"chat.voice."_s + message.id();
}

// A present but empty file name counts as no recording. The label, symbol and tone below all ask
// here, so the three always describe the same state.
bool voiced(const ChatMessage &message)
{
    return message.voiceFile && !message.voiceFile->isEmpty();
}

QString label(const ChatMessage &message)
{
    return voiced(message) ? L::t(u"הודעה קולית"_s, u"Voice message"_s, u"Голосовое сообщение"_s)
                           : L::t(u"השמע"_s, u"Listen"_s, u"Прослушать"_s);
}

QString symbol(const ChatMessage &message)
{
    return voiced(message) ? u"play.fill"_s : u"speaker.wave.2.fill"_s;
}

Tone tone(const ChatMessage &message)
{
    return voiced(message) ? Skins::current().accent : Skins::current().dim;
}

// Adds up the same paddings and gap that paint uses, so a change to one must be made in the other.
// A label 60 pixels wide gives 10 + 12 + 5 + 60 + 10 = 97 by 28, and paint starts that label at
// 27.
QSize size(const ChatMessage &message)
{
    return {
        controlPadding + controlSymbol + controlGap + advance(controlFont(), label(message)) + controlPadding,
        controlHeight};
}

void paint(QPainter &painter, const QRect &rect, const ChatMessage &message)
{
    const QColor tint = tone(message).resolve();
    paintBordered(painter, QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), tint, false);
    // The painter belongs to the caller, which gets its direction, font and pen back at the
    // restore. The bordered background above saves and restores for itself.
    painter.save();
    // The symbol stands before the text in every language, as in the bar.
    painter.setLayoutDirection(Qt::LeftToRight);
    const QRect inner = rect.adjusted(controlPadding, 0, -controlPadding, 0);
    Symbols::paint(painter,
        QRectF(inner.left(), rect.center().y() - controlSymbol / 2.0 + 0.5, controlSymbol, controlSymbol),
        symbol(message), tint);
    painter.setFont(controlFont());
    painter.setPen(tint);
    painter.drawText(inner.adjusted(controlSymbol + controlGap, 0, 0, 0),
        int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), label(message));
    painter.restore();
}

bool showsBar(const ChatMessage &message, const ChatScope &scope)
{
    return player().isActive(message, scope);
}

// Serves both the first tap on a message and the bar's toggle. For the active message the phase
// decides: playing pauses, paused resumes, failed leaves the switch and starts again. A message
// that is not active in this store's scope goes straight to start.
void play(const ChatMessage &message, ChatStore &store)
{
    VoicePlayer &shared = player();
    if (shared.isActive(message, store.scope())) {
        switch (shared.phase()) {
        case VoicePlayer::Phase::Playing:
            shared.pause();
            return;
        case VoicePlayer::Phase::Paused:
            shared.resume();
            return;
        case VoicePlayer::Phase::Failed:
            break; // start over
        case VoicePlayer::Phase::Idle:
        case VoicePlayer::Phase::Loading:
            return; // a second tap while the audio is fetched is not a second fetch
        }
    }
    // The callback may run after the store is gone, so it holds a guarded pointer and checks it.
    // The sequence number is copied because the message is only a reference owned by the caller.
    QPointer<ChatStore> held(&store);
    const qint64 seq = message.seq;
    shared.start(message, store.scope(), [held, seq](QString name) {
        // A file played for an attachment stands for no stored message.
        if (held && seq >= 1 && !name.isEmpty())
            held->attachVoice(seq, name);
    });
}

} // namespace VoiceControl

// ---- the bar

struct VoiceBar::Geometry
{
    // The rectangles are in the bar's own coordinates. The time, status, speed and close share the
    // second row.
    QRect toggle;
    QRect back;
    QRect slider;
    QRect forward;
    QRect time;
    QRect status;
    QRect rate;
    QRect close;
    // The full height down to the end of the second row, with the top padding included.
    int height = 0;
};

// Lays out both rows from the width and the two texts alone, without touching a widget. That lets
// heightFor measure before anything is placed, and place apply the identical result.
VoiceBar::Geometry VoiceBar::geometryFor(int width, const QString &clock, const QString &status)
{
    Geometry g;
    width = std::max(width, 1);
    // First row: toggle, back, slider, forward.
    int y = topPadding;
    g.toggle = QRect(0, y, toggleSide, firstRowHeight);
    // QRect::right() is the last pixel inside, hence the added 1. At a width of 300 the toggle
    // covers 0 to 43, back starts at 50, the slider at 96 and forward at 260, which leaves the
    // slider 260 - 6 - 96 = 158. At 142 or less the slider's width is 0.
    g.back = QRect(g.toggle.right() + 1 + firstRowSpacing, y, jumpWidth, firstRowHeight);
    g.forward = QRect(width - jumpWidth, y, jumpWidth, firstRowHeight);
    const int sliderLeft = g.back.right() + 1 + firstRowSpacing;
    g.slider
        = QRect(sliderLeft, y, std::max(0, g.forward.left() - firstRowSpacing - sliderLeft), firstRowHeight);

    // Second row: time, status line, a spacer, speed, close.
    y += firstRowHeight + betweenRows;
    const int timeWidth = advance(timeFont(), clock) + 1;
    // Close and speed are fixed from the right edge first, because the status gets only the room
    // left between them and the time. Their top of 0 is provisional: the row's height depends on
    // the wrapped status, so they are moved once it is known.
    g.close = QRect(width - miniWidth, 0, miniWidth, secondRowHeight);
    g.rate = QRect(g.close.left() - secondRowSpacing - rateWidth(), 0, rateWidth(), secondRowHeight);
    const int statusLeft = timeWidth + secondRowSpacing;
    const int room
        = std::max(0, g.rate.left() - secondRowSpacing - spacerMinimum - secondRowSpacing - statusLeft);
    // The status is no wider than its text, plus a spare pixel, and no wider than the room. Its
    // height must be measured at this final width, since a narrower line wraps into more lines.
    const int statusWidth = std::min(room, advance(statusFont(), status) + 1);
    const int statusTall = statusHeight(status, statusWidth);
    // A tall status stretches the row, and the other items are centred in it. The row starts at 2
    // + 44 + 2 = 48, so without a status the bar is 76 high. A status 45 high makes it 93 and puts
    // the close button's top at 48 + 17 / 2 = 56.
    const int row = std::max(secondRowHeight, statusTall);
    const auto centred = [&](int height) { return y + (row - height) / 2; };
    g.time
        = QRect(0, centred(QFontMetrics(timeFont()).height()), timeWidth, QFontMetrics(timeFont()).height());
    g.status = QRect(statusLeft, centred(statusTall), statusWidth, statusTall);
    g.rate.moveTop(centred(secondRowHeight));
    g.close.moveTop(centred(secondRowHeight));
    g.height = y + row;
    return g;
}

VoiceBar::VoiceBar(ChatMessage message, ChatStore &store, QWidget *parent)
    : QWidget(parent)
    , m_message(std::move(message))
    , m_store(&store)
    , m_toggle(new ToggleButton(this))
    , m_back(new SymbolButton(
          u"gobackward.10"_s, 18, [] { return Skins::current().text; }, this))
    , m_slider(new TimeSlider(this))
    , m_forward(new SymbolButton(
          u"goforward.10"_s, 18, [] { return Skins::current().text; }, this))
    , m_time(new QLabel(this))
    , m_waiting(new QLabel(this))
    , m_preparing(new QLabel(this))
    , m_failed(new QLabel(this))
    , m_rate(new MiniButton(QString(), this))
    , m_close(new MiniButton(u"xmark"_s, this))
{
    // Players run left to right in every language; the status lines keep the language's direction.
    setLayoutDirection(Qt::LeftToRight);
    // The bubble shows through: the bar lies over a painted row.
    setAutoFillBackground(false);
    const QString id = m_message.id();
    setObjectName(u"chat.voice.bar."_s + id);
    setAccessibleName(objectName());
    m_toggle->setObjectName(u"chat.voice.toggle."_s + id);
    m_back->setObjectName(u"chat.voice.back."_s + id);
    m_back->setAccessibleName(L::t(u"עשר שניות אחורה"_s, u"Back ten seconds"_s));
    m_back->setToolTip(m_back->accessibleName());
    m_slider->setObjectName(u"chat.voice.slider."_s + id);
    m_forward->setObjectName(u"chat.voice.forward."_s + id);
    m_forward->setAccessibleName(L::t(u"עשר שניות קדימה"_s, u"Forward ten seconds"_s));
    m_forward->setToolTip(m_forward->accessibleName());
    m_time->setObjectName(u"chat.voice.time."_s + id);
    m_time->setFont(timeFont());
    m_time->setTextFormat(Qt::PlainText);
    Tint::text(m_time, &Skin::dim);
    // Taken from the application, since the bar itself is forced left to right. Set explicitly on
    // each label below, it keeps them from inheriting the bar's direction, and the leading
    // alignment then follows it: right for Hebrew, left for English.
    const Qt::LayoutDirection language = QGuiApplication::layoutDirection();
    for (QLabel *line : {m_waiting, m_preparing, m_failed}) {
        line->setFont(statusFont());
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        line->setLayoutDirection(language);
        line->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        line->hide();
    }
    m_waiting->setObjectName(u"chat.voice.waiting."_s + id);
    m_preparing->setObjectName(u"chat.voice.preparing."_s + id);
    m_failed->setObjectName(u"chat.voice.failed."_s + id);
    Tint::text(m_waiting, &Skin::dim);
    Tint::text(m_preparing, &Skin::dim);
    Tint::text(m_failed, Ink::pink());
    m_rate->setObjectName(u"chat.voice.rate."_s + id);
    m_close->setObjectName(u"chat.voice.close."_s + id);
    m_close->setAccessibleName(CommonWords::close());
    m_close->setToolTip(m_close->accessibleName());

    // The toggle goes through the same function as the painted control, so a tap means the same in
    // both places.
    connect(m_toggle, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            VoiceControl::play(m_message, *m_store);
    });
    connect(m_back, &QAbstractButton::clicked, this, [] { player().seek(player().progress().time() - 10); });
    connect(
        m_forward, &QAbstractButton::clicked, this, [] { player().seek(player().progress().time() + 10); });
    connect(m_rate, &QAbstractButton::clicked, this, [] { player().cycleRate(); });
    connect(m_close, &QAbstractButton::clicked, this, [] { player().stop(); });
    // Dragging writes the position the finger is at, so the time follows it; the player seeks
    // once, when the finger lets go. A press on the track, a wheel or a key seeks at once.
    connect(m_slider, &QSlider::sliderPressed, this, [] { player().setScrubbing(true); });
    connect(m_slider, &QSlider::sliderMoved, this,
        [](int value) { player().progress().setTime(value / 1000.0); });
    connect(m_slider, &QSlider::sliderReleased, this, [] {
        // The last move of the drag left its position in the progress object, and that is what is
        // sought: a slider value of 42500 was stored as 42.5 seconds. Scrubbing ends first, so the
        // seek is made with the player out of its dragging state.
        player().setScrubbing(false);
        player().seek(player().progress().time());
    });
    connect(m_slider, &QSlider::valueChanged, this, &VoiceBar::scrub);

    connect(&player(), &VoicePlayer::changed, this, &VoiceBar::render);
    connect(&player().progress(), &VoiceProgress::changed, this, &VoiceBar::render);
    // The signals report only later changes, so a bar created while audio already plays must read
    // the current state once here. Nobody outside can be connected to heightChanged yet; a creator
    // learns the first height from the size hint.
    render();
}

VoiceBar::~VoiceBar()
{
    // A bar taken away mid-drag must not leave the player's ticks switched off.
    if (m_slider->isSliderDown())
        player().setScrubbing(false);
}

// Counts whole seconds already passed and has no hours: 75.9 reads 1:15 and 3605 reads 60:05.
// Negative times read 0:00, as infinite ones do.
QString VoiceBar::stamp(double seconds)
{
    // A time that is not a number says nothing: it reads as the start. A finite one is held far
    // beyond any recording and within what the pattern can print.
    constexpr double longest = 1e12;
    const double whole = std::isfinite(seconds) ? std::floor(std::clamp(seconds, 0.0, longest)) : 0.0;
    const auto total = qint64(whole);
    return u"%1:%2"_s.arg(total / 60).arg(total % 60, 2, 10, QChar(u'0'));
}

QString VoiceBar::clock(double time, double duration)
{
    return stamp(time) + u" / "_s + stamp(duration);
}

// Failure outranks everything, then waiting, then preparing. Loading while waiting shows Waiting,
// while Failed shows Failed even if waiting or a stage is still set. A stage alone is enough for
// Preparing, even when the phase is Playing.
VoiceBar::Status VoiceBar::status(
    VoicePlayer::Phase phase, bool waiting, std::optional<std::pair<int, int>> stage)
{
    const bool failed = phase == VoicePlayer::Phase::Failed;
    if (waiting && !failed)
        return Status::Waiting;
    if (phase == VoicePlayer::Phase::Loading || (stage && !failed))
        return Status::Preparing;
    if (failed)
        return Status::Failed;
    return Status::None;
}

QString VoiceBar::statusText(Status status, std::optional<std::pair<int, int>> stage)
{
    switch (status) {
    case Status::Waiting:
        return L::t(u"ממתין לחיבור… ימשיך לבד"_s, u"Waiting for the connection… it carries on by itself"_s,
            u"Жду связь… продолжу сам"_s);
    case Status::Preparing: {
        QString text = L::t(u"מכין את ההקלטה…"_s, u"Preparing the recording…"_s, u"Готовлю запись…"_s);
        // The count is added only when the total is at least 1: a stage of 2 and 5 ends the line
        // with 2/5, while a total of 0 leaves the words alone.
        if (stage && stage->second >= 1)
            text += u' ' + QString::number(stage->first) + u'/' + QString::number(stage->second);
        return text;
    }
    case Status::Failed:
        return L::t(u"ההשמעה לא הצליחה. הקש שוב."_s, u"Playback failed. Tap again."_s,
            u"Не удалось воспроизвести. Нажмите ещё раз."_s);
    case Status::None:
        break;
    }
    return {};
}

// Comparing floats exactly works here because 1 and 1.5 have exact binary forms. Any other rate
// reads as 2×, so a further speed needs its own case, and rateWidth must then still measure the
// widest label.
QString VoiceBar::rateLabel(float rate)
{
    if (rate == 1.0F)
        return u"1×"_s;
    if (rate == 1.5F)
        return u"1.5×"_s;
    return u"2×"_s;
}

QString VoiceBar::toggleLabel(VoicePlayer::Phase phase)
{
    switch (phase) {
    case VoicePlayer::Phase::Playing:
        return L::t(u"השהה"_s, u"Pause"_s, u"Пауза"_s);
    case VoicePlayer::Phase::Failed:
        return L::t(u"נסה שוב"_s, u"Retry"_s, u"Повторить"_s);
    case VoicePlayer::Phase::Loading:
        return L::t(u"מכין"_s, u"Preparing"_s, u"Готовлю"_s);
    case VoicePlayer::Phase::Idle:
    case VoicePlayer::Phase::Paused:
        break;
    }
    return L::t(u"נגן"_s, u"Play"_s, u"Воспроизвести"_s);
}

// Reads the shared player and no member of a bar, so the answer holds for this moment only: a
// status that appears, goes or wraps differently can change it.
int VoiceBar::heightFor(int width)
{
    const VoiceProgress &progress = player().progress();
    const Status shown = status(player().phase(), progress.waiting(), progress.stage());
    return geometryFor(
        width, clock(progress.time(), progress.duration()), statusText(shown, progress.stage()))
        .height;
}

QSize VoiceBar::sizeHint() const
{
    return {preferredWidth, heightFor(preferredWidth)};
}

QSize VoiceBar::minimumSizeHint() const
{
    return {minimumWidth, heightFor(minimumWidth)};
}

// Runs on every change of the player or its progress. It updates the slider, then the texts and
// visibility, and places the children last, because place reads the texts back from the labels.
void VoiceBar::render()
{
    const VoicePlayer &shared = player();
    VoiceProgress &progress = player().progress();
    const VoicePlayer::Phase phase = shared.phase();

    static_cast<ToggleButton *>(m_toggle)->setPhase(phase);
    m_toggle->setAccessibleName(toggleLabel(phase));
    m_toggle->setToolTip(m_toggle->accessibleName());

    // Both setRange and setValue can emit valueChanged. With the flag up, scrub ignores it;
    // otherwise each tick of playback would send the player a seek to its own position.
    m_rendering = true;
    const bool usable = phase != VoicePlayer::Phase::Loading && phase != VoicePlayer::Phase::Failed;
    m_slider->setEnabled(usable);
    // Milliseconds: fine enough for a drag, far within an int for any recording.
    const double longest = std::max(0.1, std::isfinite(progress.duration()) ? progress.duration() : 0.0);
    // The range is 0 to 100 while the duration is zero or not finite, so it is never empty. At the
    // other end, 2.0e6 seconds become 2,000,000,000, below the 2,147,483,647 an int can hold.
    m_slider->setRange(0, int(std::lround(std::min(longest, 2.0e6) * 1000)));
    // One second for an arrow key and ten for a page key, the latter matching the jump buttons.
    // Both reach the player through scrub.
    m_slider->setSingleStep(1000);
    m_slider->setPageStep(10000);
    // During a drag the knob belongs to the user. Writing the player's time here would pull it
    // from under the pointer.
    if (!m_slider->isSliderDown()) {
        const double time = std::isfinite(progress.time()) ? progress.time() : 0.0;
        m_slider->setValue(int(std::lround(std::clamp(time * 1000, 0.0, double(m_slider->maximum())))));
    }
    m_rendering = false;

    const QString clockText = clock(progress.time(), progress.duration());
    m_time->setText(clockText);
    m_slider->setAccessibleName(clockText);
    const Status shown = status(phase, progress.waiting(), progress.stage());
    const QString text = statusText(shown, progress.stage());
    m_waiting->setVisible(shown == Status::Waiting);
    m_preparing->setVisible(shown == Status::Preparing);
    m_failed->setVisible(shown == Status::Failed);
    for (QLabel *line : {m_waiting, m_preparing, m_failed}) {
        // isVisibleTo asks whether the label would show if the bar did, so this also works before
        // the bar is on screen. Hidden labels keep an old text, which place never reads.
        if (line->isVisibleTo(this))
            line->setText(text);
    }
    m_rate->setText(rateLabel(shared.rate()));
    m_rate->setAccessibleName(m_rate->text());
    place();

    // A bar not yet laid out may be very narrow, and the status would wrap into more lines than it
    // will need, so the height is measured at no less than the minimum width.
    const int height = heightFor(std::max(width(), minimumWidth));
    if (height != m_height) {
        // Stored before the signal, so a handler that leads back into render finds no difference
        // and does not emit again. Ticks that leave the height as it was stop at the test above.
        m_height = height;
        updateGeometry();
        Q_EMIT heightChanged();
    }
}

void VoiceBar::place()
{
    const Geometry g = geometryFor(width(), m_time->text(),
        m_waiting->isVisibleTo(this)         ? m_waiting->text()
            : m_preparing->isVisibleTo(this) ? m_preparing->text()
            : m_failed->isVisibleTo(this)    ? m_failed->text()
                                             : QString());
    m_toggle->setGeometry(g.toggle);
    m_back->setGeometry(g.back);
    m_slider->setGeometry(g.slider);
    m_forward->setGeometry(g.forward);
    m_time->setGeometry(g.time);
    // At most one of the three is visible, so they can share a rectangle.
    for (QLabel *line : {m_waiting, m_preparing, m_failed})
        line->setGeometry(g.status);
    m_rate->setGeometry(g.rate);
    m_close->setGeometry(g.close);
}

// Receives every valueChanged, whoever caused it. Values from render are dropped by the flag, and
// those of a drag wait for the release. What remains is a key or the first jump of a press on the
// track, in milliseconds: 42500 seeks to 42.5 seconds.
void VoiceBar::scrub(int value)
{
    // Only the user's own moves that are not a drag: a drag seeks when it ends.
    if (m_rendering || m_slider->isSliderDown())
        return;
    player().seek(value / 1000.0);
}

// The children are in no layout, so each new width needs them placed by hand.
void VoiceBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}
