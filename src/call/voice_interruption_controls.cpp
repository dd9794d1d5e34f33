/*
 * Shows the microphone level against the interruption threshold and lets the user move that
 * threshold. Slider and reset write to VoiceTuning and nothing else; its changed signal leads back
 * to render, which refreshes the value, slider, status and gauge. Readings take a second way in,
 * through setReading, and end in the same render. The static helpers hold the arithmetic and
 * wording, so the painted gauge and its spoken description work from the same rules.
 */
#include "call/voice_interruption_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "call/voice_tuning.h"
#include "core/bidi.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/session_link.h"

using namespace Qt::StringLiterals;

namespace {

// In dB, like the slider, and inside the slider's range, so a reset can be shown exactly.
constexpr double interruptionDefault = -33;
constexpr int interruptionGaugeHeight = 24;
constexpr int interruptionBarHeight = 12;

// The level bar and the threshold mark, drawn left to right in every interface direction.
class InterruptionGauge final : public QWidget
{
public:
    // Both are held by reference and read at paint time, so a plain update() is enough to show new
    // values. They must stay alive for as long as the gauge can paint.
    InterruptionGauge(const VoiceInterruptionControls &controls, const VoiceTuning &tuning, QWidget *parent)
        : QWidget(parent)
        , m_controls(controls)
        , m_tuning(tuning)
    {
        setLayoutDirection(Qt::LeftToRight);
        setFixedHeight(interruptionGaugeHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // Painted back to front: the track, the level, then the mark, which stays visible where the
    // level runs past it.
    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        const double width = this->width();
        const double threshold = m_tuning.threshold();
        const VoiceInterruptionControls::Reading &reading = m_controls.reading();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const double top = (height() - interruptionBarHeight) / 2.0;
        const double round = interruptionBarHeight / 2.0;
        painter.setBrush(skin.line.resolve());
        painter.drawRoundedRect(QRectF(0, top, width, interruptionBarHeight), round, round);
        // With a width of 300 and a live level of -45 dB the fraction is 0.25 and the bar is 75
        // wide. An inactive microphone gives 0, and no bar is drawn.
        const double level = width
            * VoiceInterruptionControls::levelFraction(VoiceInterruptionControls::shownLevel(reading));
        if (level > 0) {
            painter.setBrush(VoiceInterruptionControls::levelReachesThreshold(reading, threshold)
                    ? Ink::amber().resolve()
                    : skin.accent.resolve());
            // The radius shrinks with a short bar: at a level width of 4 it is 2 instead of 6, so
            // the corners never ask for more than the bar has.
            painter.drawRoundedRect(QRectF(0, top, level, interruptionBarHeight), std::min(round, level / 2),
                std::min(round, level / 2));
        }
        painter.setBrush(skin.text.resolve());
        const double mark = VoiceInterruptionControls::markOffset(width, threshold);
        painter.drawRoundedRect(QRectF(mark, (height() - 20) / 2.0, 3, 20), 2, 2);
    }

private:
    const VoiceInterruptionControls &m_controls;
    const VoiceTuning &m_tuning;
};

QLabel *interruptionLabel(const QString &text, const QFont &font, Tone Skin::*tone, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    Tint::text(label, tone);
    return label;
}

} // namespace

VoiceInterruptionControls::VoiceInterruptionControls(VoiceTuning &tuning, Reading reading, QWidget *parent)
    : QWidget(parent)
    , m_tuning(tuning)
    , m_reading(std::move(reading))
{
    setObjectName(u"voice.interruption"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(
        interruptionLabel(title(), TextStyle::semibold(TextStyle::subheadline()), &Skin::text, this));
    header->addStretch(1);
    m_value = interruptionLabel({}, TextStyle::monospaced(TextStyle::subheadline()), &Skin::text, this);
    m_value->setObjectName(u"voice.interruption.value"_s);
    header->addWidget(m_value);
    column->addLayout(header);

    m_gauge = new InterruptionGauge(*this, m_tuning, this);
    m_gauge->setObjectName(u"voice.interruption.gauge"_s);
    m_gauge->setAccessibleName(L::t(u"עוצמת המיקרופון וסף ההתפרצות"_s,
        u"Microphone level and interruption threshold"_s, u"Уровень микрофона и порог"_s));
    column->addWidget(m_gauge);

    auto *statusRow = new QHBoxLayout;
    m_status = interruptionLabel({}, TextStyle::caption2(), &Skin::dim, this);
    m_status->setObjectName(u"voice.interruption.status"_s);
    statusRow->addWidget(m_status);
    statusRow->addStretch(1);
    statusRow->addWidget(interruptionLabel(
        L::t(u"הקו מסמן את הסף"_s, u"Line marks the threshold"_s, u"Линия отмечает порог"_s),
        TextStyle::caption2(), &Skin::dim, this));
    column->addLayout(statusRow);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(u"voice.interruption.threshold"_s);
    m_slider->setAccessibleName(title());
    // Whole dB steps. A threshold outside these ends is clamped by the slider alone; the value
    // label still shows it as it is.
    m_slider->setRange(-50, -20);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    // Connected after setRange on purpose of order: a new slider stands at 0, and setRange pulls
    // it to -20 and emits valueChanged. Connected earlier, that would overwrite the user's
    // threshold while the panel is being built.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { m_tuning.set(value); });
    column->addWidget(m_slider);

    auto *note = interruptionLabel(
        L::t(
            u"העלה כדי לחסום יותר רעש והד. הנמך כדי שיהיה קל יותר להפריע. חל מיד ונשמר לחשבון שלך במכשיר הזה."_s,
            u"Raise to block more noise and echo. Lower to interrupt more easily. Applies immediately and saves for your account on this device."_s,
            u"Выше — меньше шума и эха. Ниже — легче перебить. Применяется сразу и сохраняется для вашего аккаунта на устройстве."_s),
        TextStyle::footnote(), &Skin::dim, this);
    note->setWordWrap(true);
    column->addWidget(note);

    auto *reset = new QPushButton(L::t(u"איפוס לברירת מחדל"_s, u"Reset to default"_s, u"Сбросить"_s), this);
    reset->setObjectName(u"voice.interruption.reset"_s);
    reset->setFont(TextStyle::footnote());
    reset->setFlat(true);
    reset->setMinimumHeight(44);
    reset->setCursor(Qt::PointingHandCursor);
    reset->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    Tint::text(reset, &Skin::accent);
    // Leaves the slider alone; it follows when VoiceTuning reports the change and render runs.
    connect(reset, &QPushButton::clicked, this, [this] { m_tuning.set(interruptionDefault); });
    column->addWidget(reset, 0, Qt::AlignLeading);

    connect(&m_tuning, &VoiceTuning::changed, this, &VoiceInterruptionControls::render);
    // The value and status labels were created empty and get their first text here, once every
    // widget that render touches exists.
    render();
}

void VoiceInterruptionControls::setReading(const Reading &reading)
{
    // Compares all four fields, so a change of the applied threshold or the filter flag also
    // refreshes the panel, even at the same level.
    if (m_reading == reading)
        return;
    m_reading = reading;
    render();
}

double VoiceInterruptionControls::shownLevel(const Reading &reading)
{
    return reading.active ? reading.levelDB : -80;
}

double VoiceInterruptionControls::levelFraction(double shownLevel)
{
    // std::clamp would pass NaN straight through into the bar's width. Infinities end here too, so
    // either one draws an empty bar.
    if (!std::isfinite(shownLevel))
        return 0;
    // -60 dB gives 0, -45 gives 0.25 and 0 gives 1. The -80 of an inactive microphone falls below
    // the scale and clamps to 0.
    return std::clamp((shownLevel + 60) / 60, 0.0, 1.0);
}

double VoiceInterruptionControls::markOffset(double width, double threshold)
{
    // Uses the same scale as levelFraction, so bar end and mark can be compared by eye: -33 dB on
    // a width of 300 lies at 135.
    const double along = width * std::clamp((threshold + 60) / 60, 0.0, 1.0);
    // At 0 dB the mark would start at 300 on that width; the limit moves it to 297 so that its 3
    // units fit. The outer max covers a gauge narrower than the mark, where width - 3 is negative.
    return std::max(std::min(along, width - 3), 0.0);
}

bool VoiceInterruptionControls::levelReachesThreshold(const Reading &reading, double threshold)
{
    // A level exactly on the threshold counts as reached. The active test keeps a leftover level
    // of a stopped microphone from turning the bar amber.
    return reading.active && reading.levelDB >= threshold;
}

QString VoiceInterruptionControls::valueText(double threshold)
{
    // Cuts towards zero, so -33.7 reads as -33. render cuts the slider value the same way, which
    // keeps label and slider in step.
    return QString::number(qint64(std::trunc(threshold))) + u" dB"_s;
}

QString VoiceInterruptionControls::statusText(const Reading &reading)
{
    if (!reading.active)
        return L::t(u"המיקרופון לא פעיל"_s, u"Microphone inactive"_s, u"Микрофон неактивен"_s);
    // The level is rounded, unlike the threshold: -42.6 reads as -43 dB.
    const QString level = QString::number(qint64(std::round(reading.levelDB))) + u" dB"_s;
    // In Hebrew the level keeps its minus sign in front.
    return L::t(u"מיקרופון"_s, u"Microphone"_s, u"Микрофон"_s) + u' '
        + (L::current() == L::Language::He ? Bidi::isolated(level, false) : level);
}

QString VoiceInterruptionControls::gaugeValue(const Reading &reading, double threshold)
{
    // A live reading of -42 with a threshold of -33 and no applied value becomes "-42 dB;
    // threshold -33 dB; applied -33 dB; passing". With the microphone off, the level part reads
    // -80 dB.
    const double applied = reading.appliedDB.value_or(threshold);
    return QString::number(qint64(std::round(shownLevel(reading)))) + u" dB; threshold "_s
        + QString::number(qint64(std::trunc(threshold))) + u" dB; applied "_s
        + QString::number(qint64(std::trunc(applied))) + u" dB; "_s
        + (reading.filtered ? u"filtered"_s : u"passing"_s);
}

QString VoiceInterruptionControls::title()
{
    return L::t(u"סף התפרצות לשיחה"_s, u"Interruption threshold"_s, u"Порог прерывания"_s);
}

void VoiceInterruptionControls::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Done on each show and not in the constructor, so a panel built earlier passes on the user
    // who is current when it appears.
    m_tuning.activate(SessionLink::shared().currentUser());
}

void VoiceInterruptionControls::render()
{
    const double threshold = m_tuning.threshold();
    m_value->setText(valueText(threshold));
    {
        // Without the blocker setValue would emit valueChanged and write the cut value back: a
        // stored -33.5 would turn into -33 merely by being displayed.
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(int(std::trunc(threshold)));
    }
    m_status->setText(statusText(m_reading));
    // The gauge is painted by hand, so its numbers reach a screen reader only through this
    // description.
    m_gauge->setAccessibleDescription(gaugeValue(m_reading, threshold));
    m_gauge->update();
}
