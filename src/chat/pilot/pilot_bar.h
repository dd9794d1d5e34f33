#pragma once

#include <QWidget>

class QLabel;
class SymbolButton;
class SymbolView;
class VoicePilot;

// What the voice pilot's bar shows: where the pilot stands, a switch that mutes the microphone
// and a button that stops the pilot.
class PilotBar final : public QWidget
{
    Q_OBJECT
public:
    explicit PilotBar(VoicePilot &pilot, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render();

    VoicePilot &m_pilot;
    SymbolView *m_mark;
    QLabel *m_phase;
    SymbolButton *m_mute;
    SymbolButton *m_stop;
};
