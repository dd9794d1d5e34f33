#pragma once

#include <QPointer>
#include <QWidget>

class ExplorerState;
class QLabel;
class QPushButton;
class QSlider;
class SymbolButton;

// The explorer's growth timeline: play or pause, the shown date, a way back to Latest, a slider
// over the graph's dates, the colour key and note of the graph's source, and a hint while the
// app asks for reduced motion. It reads the explorer's state and calls its operations.
class ExplorerTimelinePanel : public QWidget
{
    Q_OBJECT
public:
    explicit ExplorerTimelinePanel(ExplorerState *state, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render();

    QPointer<ExplorerState> m_state;
    SymbolButton *m_play;
    QLabel *m_date;
    QPushButton *m_latest;
    QSlider *m_slider;
    QLabel *m_hint;
};
