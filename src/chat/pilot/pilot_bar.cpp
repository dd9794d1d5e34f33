/*
 * Shows the voice pilot's state as a strip of widgets and passes clicks back to the pilot. The bar
 * keeps no copy of that state: render reads the phase and the muted flag anew each time it runs.
 * Clicks only call the pilot, and the widgets follow when its changed signal brings render round
 * again. The pilot is held by reference, so it must outlive the bar's use of it.
 */
#include "chat/pilot/pilot_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/look_store.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "chat/pilot/voice_pilot.h"

using namespace Qt::StringLiterals;

PilotBar::PilotBar(VoicePilot &pilot, QWidget *parent)
    : QWidget(parent)
    , m_pilot(pilot)
    , m_mark(new SymbolView(
          u"waveform"_s, 18, [] { return Skins::current().accent; }, this))
    , m_phase(new QLabel(this))
    , m_mute(new SymbolButton(
          u"mic.fill"_s, 18, [] { return Skins::current().text; }, this))
    , m_stop(new SymbolButton(
          u"xmark"_s, 16, [] { return Skins::current().dim; }, this))
{
    setObjectName(u"pilot.content"_s);
    setLayoutDirection(LookStore::shared().direction());
    m_phase->setObjectName(u"pilot.phase"_s);
    m_phase->setFont(TextStyle::weighted(TextStyle::callout(), QFont::DemiBold));
    m_mute->setObjectName(u"pilot.mute"_s);
    m_mute->setFrame({36, 36});
    m_mute->setCheckable(true);
    m_stop->setObjectName(u"pilot.stop"_s);
    m_stop->setFrame({36, 36});
    m_stop->setAccessibleName(
        L::t(u"עצירת הטייס הקולי"_s, u"Stop the voice pilot"_s, u"Остановить голосового пилота"_s));
    m_stop->setToolTip(m_stop->accessibleName());

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 8, 0);
    row->setSpacing(10);
    row->addWidget(m_mark);
    row->addWidget(m_phase, 1);
    row->addWidget(m_mute);
    row->addWidget(m_stop);

    // The click has already flipped the button's own checked state, so the new value is taken from
    // the pilot instead, and render sets the button to match.
    connect(m_mute, &QAbstractButton::clicked, this, [this] { m_pilot.setMuted(!m_pilot.muted()); });
    connect(m_stop, &QAbstractButton::clicked, this, [this] { m_pilot.stop(); });
    connect(&m_pilot, &VoicePilot::changed, this, &PilotBar::render);
    // The label's palette holds an already resolved colour, which would stay that of the old look
    // unless render set it again.
    connect(&LookStore::shared(), &LookStore::changed, this, [this] {
        setLayoutDirection(LookStore::shared().direction());
        render();
    });
    // The signals report only later changes, so the first state has to be filled in here.
    render();
}

void PilotBar::render()
{
    const VoicePilot::Phase phase = m_pilot.phase();
    const bool failed = phase.kind == VoicePilot::Phase::Kind::Failed;
    m_phase->setText(VoicePilot::phaseText(phase));
    QPalette palette = m_phase->palette();
    palette.setColor(QPalette::WindowText, (failed ? Ink::pink() : Skins::current().text).resolve());
    m_phase->setPalette(palette);
    m_mark->setName(failed ? u"mic.slash.fill"_s : u"waveform"_s);

    const bool muted = m_pilot.muted();
    m_mute->setVisible(!failed);
    // This emits toggled at most, not clicked, so it cannot call setMuted again.
    m_mute->setChecked(muted);
    m_mute->setSymbol(muted ? u"mic.slash.fill"_s : u"mic.fill"_s,
        muted ? std::function<Tone()>([] { return Ink::pink(); })
              : std::function<Tone()>([] { return Skins::current().text; }));
    m_mute->setAccessibleName(muted ? L::t(u"החזרת המיקרופון"_s, u"Unmute"_s, u"Включить микрофон"_s)
                                    : L::t(u"השתקת המיקרופון"_s, u"Mute"_s, u"Выключить микрофон"_s));
    m_mute->setToolTip(m_mute->accessibleName());
    // paintEvent reads the skin's colours itself, so a new look needs a repaint too.
    update();
}

void PilotBar::paintEvent(QPaintEvent *)
{
    // A strip across the top of the window, parted from the page by a hairline.
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().raised.resolve());
    // Drawn after the fill, which would cover it; at a height of 48 it takes row 47.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Skins::current().line.resolve());
}
