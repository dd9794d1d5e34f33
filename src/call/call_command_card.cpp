/*
 * Draws the call's controls and turns presses into calls on Call. The constructor builds every
 * widget once; after that render() alone fills them in, run by the call's changed(), by a change
 * of audio routes and once at the end of construction. Button presses do not touch the widgets:
 * they ask the call to start, hang up or mute, and the new look arrives with the next render().
 * The static helpers work out enabled state, opacity and texts from a given state alone. The two
 * small painted widgets resolve their colours while painting.
 */
#include "call/call_command_card.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "call/call_route_picker.h"
#include "call/call_status.h"
#include "call/voice_tuning.h"
#include "core/bidi.h"
#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/measured_label.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "platform/audio_session.h"

using namespace Qt::StringLiterals;

namespace {

// The header's symbol tile and its status dot, both in the phase's colour.
class CallStatusMark final : public QWidget
{
public:
    CallStatusMark(bool tile, QWidget *parent)
        : QWidget(parent)
        , m_tile(tile)
    {
        setFixedSize(tile ? QSize(48, 48) : QSize(7, 7));
        Tint::repaint(this);
    }
    void set(const QString &symbol, Tone tone)
    {
        // render() runs on every change of the call, so an unchanged symbol and tone must not cost
        // a repaint.
        if (m_symbol == symbol && m_tone == tone)
            return;
        m_symbol = symbol;
        m_tone = tone;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QColor color = m_tone.resolve();
        if (!m_tile) {
            painter.setBrush(color);
            painter.drawEllipse(QRectF(rect()));
            return;
        }
        painter.setBrush(Tone::faded(color, 0.12));
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
        // The 22 pixel symbol sits in the middle of the 48 pixel tile: 13 + 22 + 13. The dot
        // returned earlier and never uses its symbol.
        Symbols::paint(painter, QRectF(13, 13, 22, 22), m_symbol, color, layoutDirection());
    }

private:
    bool m_tile;
    QString m_symbol;
    Tone m_tone;
};

// AlignAbsolute stops Qt from swapping left and right by layout direction, so the side is picked
// by hand here, once, when the label is made. An empty id leaves the label without an object name.
QLabel *commandLabel(const QString &id, const QFont &font, QWidget *parent)
{
    // The service's texts (a voice, a notice, a failure) are laid out as what can show of them.
    auto *label = new MeasuredLabel(parent);
    if (!id.isEmpty())
        label->setObjectName(id);
    label->setFont(font);
    // Some of these texts come from outside the program. Plain text shows any markup in them as
    // characters instead of rendering it.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // A Latin text (the product's name, a failure from the desktop) keeps to the interface's
    // leading edge in a right-to-left page too.
    label->setAlignment(Qt::AlignAbsolute
        | (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
        | Qt::AlignVCenter);
    return label;
}

} // namespace

CallTileButton::CallTileButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // A click leaves no focus ring behind; the keyboard still reaches it.
    setFocusPolicy(Qt::TabFocus);
    Tint::repaint(this);
}

// The font goes to the widget because both the size hint and the painting measure with font().
// Looks hold functions and cannot be compared, so each call lays out and repaints anew.
void CallTileButton::setLook(Look look)
{
    m_look = std::move(look);
    setFont(m_look.font);
    updateGeometry();
    update();
}

// Beside the symbol, 40 covers the gap of 8 and a margin of 16 on either side. With a 17 pixel
// symbol, a caption 200 wide asks for 257, while one of 50 would come to 107 and is raised to 120.
// The painting subtracts the same 40, so at this width the caption is not cut; change both
// together.
QSize CallTileButton::sizeHint() const
{
    if (m_look.stacked)
        return {64, 54};
    const QFontMetrics metrics(font());
    return {std::max(120, metrics.horizontalAdvance(text()) + m_look.symbolSize + 40), 54};
}

// The main button may be squeezed below its hint, down to 80; its caption is then elided.
QSize CallTileButton::minimumSizeHint() const
{
    return m_look.stacked ? QSize(64, 54) : QSize(80, 54);
}

void CallTileButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_look.opacity);
    painter.setPen(Qt::NoPen);
    // Without a fill function the painter keeps its default of no brush, and the rounded shape
    // leaves no mark. A missing ink falls back to the skin's text colour.
    if (m_look.fill)
        painter.setBrush(m_look.fill().resolve());
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
    const QColor ink = m_look.ink ? m_look.ink().resolve() : Skins::current().text.resolve();
    const int size = m_look.symbolSize;
    painter.setFont(font());
    painter.setPen(ink);
    const QFontMetrics metrics(font());
    if (m_look.stacked) {
        const int top = (height() - size - 3 - metrics.height()) / 2;
        Symbols::paint(painter, QRectF((width() - size) / 2.0, top, size, size), m_look.symbol, ink);
        painter.drawText(QRect(0, top + size + 3, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
            metrics.elidedText(text(), Qt::ElideRight, width() - 4));
    } else {
        // The caption is cut first, so that the pair is centred by the width really drawn. In a
        // button 200 wide with a 17 pixel symbol, a caption of 100 makes a whole of 125, starting
        // at 37. Left to right the symbol stands at 37 and the text at 62; right to left the text
        // stands at 37 and the symbol at 145.
        const QString shown = metrics.elidedText(text(), Qt::ElideRight, width() - size - 40);
        const int textWidth = metrics.horizontalAdvance(shown);
        const int whole = size + 8 + textWidth;
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        const int start = (width() - whole) / 2;
        const QRectF symbol(rightToLeft ? start + textWidth + 8 : start, (height() - size) / 2.0, size, size);
        Symbols::paint(painter, symbol, m_look.symbol, ink, layoutDirection());
        const QRect line(rightToLeft ? start : start + size + 8, 0, textWidth + 1, height());
        painter.drawText(line, Qt::AlignVCenter | Qt::AlignLeft, shown);
    }
    painter.setOpacity(1);
    paintFocusRing(this, 14);
}

// The widgets are added in the order they appear, top to bottom. Those that come and go are kept
// and only shown or hidden later, so the members stay valid for the card's whole life. The call is
// held by reference and has to outlive the card.
CallCommandCard::CallCommandCard(Call &call, QWidget *parent)
    : QWidget(parent)
    , m_call(call)
{
    setObjectName(u"voice.command"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    m_tile = new CallStatusMark(true, this);
    header->addWidget(m_tile, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_status = commandLabel(u"voice.status"_s, TextStyle::headline(), this);
    Tint::text(m_status, &Skin::text);
    texts->addWidget(m_status);
    // Why the call stopped stands under the headline that says it stopped.
    m_failure = commandLabel(u"voice.failure"_s, TextStyle::caption(), this);
    // The reason for a failure can be selected, so that the user can copy it.
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Tint::text(m_failure, Ink::pink());
    texts->addWidget(m_failure);
    m_subtitle = commandLabel(u"voice.subtitle"_s, TextStyle::caption(), this);
    Tint::text(m_subtitle, &Skin::dim);
    texts->addWidget(m_subtitle);
    header->addLayout(texts, 1);
    m_dot = new CallStatusMark(false, this);
    header->addWidget(m_dot, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // The text of this row never changes; render() only switches its visibility. The container
    // carries the same sentence as its accessible name.
    m_webSearch = new QWidget(this);
    m_webSearch->setObjectName(u"voice.webSearch"_s);
    const QString searching = L::t(u"תגובה מהירה בודקת מידע עדכני"_s,
        u"Fast response is checking current information"_s, u"Быстрый ответ проверяет свежую информацию"_s);
    m_webSearch->setAccessibleName(searching);
    auto *searchRow = new QHBoxLayout(m_webSearch);
    searchRow->setContentsMargins({});
    searchRow->setSpacing(6);
    auto *bolt = new SymbolView(
        u"bolt.fill"_s, 12, [] { return Skins::current().dim; }, m_webSearch);
    searchRow->addWidget(bolt, 0, Qt::AlignTop);
    QLabel *searchText = commandLabel({}, TextStyle::caption(), m_webSearch);
    searchText->setText(searching);
    Tint::text(searchText, &Skin::dim);
    searchRow->addWidget(searchText, 1);
    column->addWidget(m_webSearch);

    m_heardBox = new QWidget(this);
    m_heardBox->setObjectName(u"voice.input"_s);
    auto *heardColumn = new QVBoxLayout(m_heardBox);
    heardColumn->setContentsMargins({});
    heardColumn->setSpacing(4);
    QLabel *you = commandLabel({}, TextStyle::semibold(TextStyle::caption()), m_heardBox);
    you->setText(L::t(u"אתה"_s, u"You"_s, u"Вы"_s));
    Tint::text(you, &Skin::accent);
    heardColumn->addWidget(you);
    m_heard = new ClampedText(TextStyle::subheadline(), &Skin::text, 4, m_heardBox);
    m_heard->setObjectName(u"voice.input.text"_s);
    m_heard->setOwnDirection(true);
    heardColumn->addWidget(m_heard);
    column->addWidget(m_heardBox);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_main = new CallTileButton(this);
    // The main button takes whatever width the fixed mute button leaves.
    m_main->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_main->setMinimumHeight(54);
    connect(m_main, &QAbstractButton::clicked, this, &CallCommandCard::pressMain);
    buttons->addWidget(m_main, 1);
    m_mute = new CallTileButton(this);
    m_mute->setObjectName(u"voice.mute"_s);
    m_mute->setFixedSize(64, 54);
    // The new value is worked out from the call's state at the click, not from what the button
    // shows.
    connect(m_mute, &QAbstractButton::clicked, this, [this] { m_call.setMuted(!m_call.state().muted); });
    buttons->addWidget(m_mute);
    column->addLayout(buttons);

    m_routes = new CallRoutePicker(call, this);
    column->addWidget(m_routes);
    // reading() needs only m_call, which the initializer list has set, so it can be used before
    // the card is complete.
    m_interruption = new VoiceInterruptionControls(VoiceTuning::shared(), reading(), this);
    column->addWidget(m_interruption);

    m_unavailable = commandLabel(u"voice.unavailable"_s, TextStyle::caption(), this);
    Tint::text(m_unavailable, Ink::amber());
    column->addWidget(m_unavailable);
    m_notice = commandLabel(u"voice.notice"_s, TextStyle::caption(), this);
    Tint::text(m_notice, Ink::amber());
    column->addWidget(m_notice);

    // render() writes to widgets made throughout the constructor, so the connections and the first
    // call come after all of them.
    connect(&call, &Call::changed, this, &CallCommandCard::render);
    // A microphone plugged in or taken away shows or hides the microphone switch.
    connect(&AudioSession::shared().routes(), &AudioRoutes::changed, this, &CallCommandCard::render);
    render();
}

// With no time left, a live call still gives true, so it can be ended, while an idle one gives
// false. An unavailable account gives false in either case.
bool CallCommandCard::mainEnabled(const Call::State &state)
{
    if (!state.available)
        return false;
    return state.phase.live() || state.remainingSeconds > 0;
}

// The fading marks a start that cannot be made, for want of an account or of time. A live call is
// drawn at full strength.
double CallCommandCard::mainOpacity(const Call::State &state)
{
    if (state.phase.live())
        return 1;
    return state.available && state.remainingSeconds > 0 ? 1 : 0.4;
}

// For the one named provider the voice is ignored and a fixed label returned; any other voice name
// passes through the shared cut for long texts.
QString CallCommandCard::voiceLabel(const QString &provider, const QString &voice)
{
    return provider == u"openai"_s ? u"Stone"_s : MeasureCut::head(voice);
}

// A live call gets a fixed hint and ignores the language. An idle one gives the voice, a dot and
// the language, such as "Ash · English". For an idle right-to-left page render() joins the parts
// itself, isolating each so that its direction cannot reorder its neighbours.
QString CallCommandCard::subtitle(const Call::State &state, const QString &languageLabel)
{
    if (state.phase.live())
        return L::t(
            u"אפשר לדבר באופן טבעי"_s, u"Speak naturally, take your time"_s, u"Говорите в своём темпе"_s);
    return voiceLabel(state.provider, state.voice) + u" · "_s + languageLabel;
}

// Until availability has been checked the answer is empty, so that the card does not report an
// account as unavailable too early. The service's own reason comes before the general sentence.
QString CallCommandCard::unavailableNote(const Call::State &state)
{
    if (!state.availabilityChecked || state.available)
        return {};
    if (!state.unavailableReason.isEmpty())
        return state.unavailableReason;
    return L::t(u"שיחה חיה אינה זמינה בחשבון הזה."_s, u"Live calling is unavailable for this account."_s,
        u"Живой разговор недоступен для этого аккаунта."_s);
}

// The second value is true only in a live call that is not muted. The threshold passed on is the
// effective one from the call's state.
VoiceInterruptionControls::Reading CallCommandCard::reading() const
{
    const Call::State &state = m_call.state();
    return {state.microphoneDB, state.phase.live() && !state.muted, state.effectiveThresholdDB,
        state.microphoneSuppressed};
}

void CallCommandCard::pressMain()
{
    // What the press does is decided by the phase at the moment of the press.
    if (m_call.state().phase.live())
        m_call.hangUp();
    else
        m_call.start();
}

void CallCommandCard::render()
{
    const Call::State &state = m_call.state();
    const bool live = state.phase.live();
    const Tone statusTone = callStatusTone(state.phase);
    // The header declares both marks as plain QWidget because their class is local to this file.
    // The constructor creates them as CallStatusMark, which makes these casts valid.
    static_cast<CallStatusMark *>(m_tile)->set(live ? u"waveform"_s : u"mic.fill"_s, statusTone);
    static_cast<CallStatusMark *>(m_dot)->set({}, statusTone);
    m_status->setText(callStatus(state.phase));
    // In a right-to-left page the voice still comes first, read from the right.
    m_subtitle->setText(!live && layoutDirection() == Qt::RightToLeft
            ? Bidi::mark(true) + Bidi::isolated(voiceLabel(state.provider, state.voice)) + u" · "_s
                + Bidi::isolated(m_call.languageLabel())
            : subtitle(state, m_call.languageLabel()));
    m_webSearch->setVisible(state.searchingWeb);
    // The text heard goes out of sight when the call ends, even if the state still holds it.
    m_heardBox->setVisible(live && !state.heard.isEmpty());
    m_heard->setText(state.heard);

    const QString mainText = live ? L::t(u"סיום שיחה"_s, u"End call"_s, u"Завершить"_s)
                                  : L::t(u"נתחיל לדבר"_s, u"Start a conversation"_s, u"Начать разговор"_s);
    // One button serves both roles, and its object name follows the role: a lookup for the start
    // button finds nothing during a live call.
    m_main->setObjectName(live ? u"voice.end"_s : u"voice.start"_s);
    m_main->setText(mainText);
    m_main->setAccessibleName(mainText);
    m_main->setEnabled(mainEnabled(state));
    // The colours are passed as functions and looked up at each painting, so a change of skin
    // needs only a repaint, not a new look.
    m_main->setLook({live ? u"stop.fill"_s : u"waveform"_s, 17, TextStyle::semibold(TextStyle::subheadline()),
        live ? std::function<Tone()>([] { return Skins::current().text; })
             : std::function<Tone()>([] { return Skins::current().shell; }),
        live ? std::function<Tone()>([] { return Skins::current().raised; })
             : std::function<Tone()>([] { return Skins::current().accent; }),
        mainOpacity(state), false});

    const bool muted = state.muted;
    // No microphone: nothing to switch on or off until one comes.
    m_mute->setVisible(live || !AudioSession::shared().availableInputs().isEmpty());
    m_mute->setText(
        muted ? L::t(u"מושתק"_s, u"Muted"_s, u"Выкл."_s) : L::t(u"מיקרופון"_s, u"Mic on"_s, u"Микр."_s));
    // Plain English for the platform, as the screen readers of every language get it.
    m_mute->setAccessibleName(muted ? u"Unmute microphone"_s : u"Mute microphone"_s);
    // Muted turns the symbol and caption amber on a faint amber fill. The button itself is never
    // disabled here, only hidden.
    m_mute->setLook({muted ? u"mic.slash.fill"_s : u"mic.fill"_s, 17, TextStyle::system(10, QFont::Medium),
        muted ? std::function<Tone()>([] { return Ink::amber(); })
              : std::function<Tone()>([] { return Skins::current().text; }),
        muted ? std::function<Tone()>([] { return Ink::amber().opacity(0.12); })
              : std::function<Tone()>([] { return Skins::current().raised; }),
        1, true});

    m_interruption->setReading(reading());

    m_failure->setVisible(state.phase.kind == Call::Phase::Kind::Failed);
    m_failure->setText(state.phase.failure);
    // An empty text is the sign to hide the line, for this note as for the notice below; the
    // failure line goes by the phase instead.
    const QString unavailable = unavailableNote(state);
    m_unavailable->setVisible(!unavailable.isEmpty());
    m_unavailable->setText(unavailable);
    m_notice->setVisible(!state.notice.isEmpty());
    m_notice->setText(state.notice);
}
