#pragma once

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <stop_token>

class CoachEngine;
class QLabel;
class ThinBar;
class SymbolView;

// What the preparation bar shows, from 0 to 1. It does not jump to the service's figure: each
// tick closes 5 % of the gap to it, creeps at least 1/400 of what is left to 95 % when the service
// reports nothing, never passes 95 % while preparing, and fills in four steps once it is over.
struct CoachPrepBar
{
    double shown = 0;

    // One tick of 0.1 s.
    static double next(double shown, bool preparing, double progress);
    // The figure beside the bar, in the locale of the moment, without decimals.
    static QString percent(double shown);
};

// The card the live coach shows while the service writes the session's lines: a title that turns
// green with "Ready", a percentage and a bar eased towards the engine's progress ten times a
// second while the card is shown. Every showing starts from 0.
class CoachPrepCard : public QWidget
{
    Q_OBJECT
public:
    explicit CoachPrepCard(CoachEngine &engine, QWidget *parent = nullptr);
    ~CoachPrepCard() override;

    double shown() const { return m_bar.shown; }
    static constexpr double tickEvery = 0.1;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void stopEasing();
    QCoro::Task<> ease(std::stop_token stop);

    CoachEngine &m_engine;
    CoachPrepBar m_bar;
    SymbolView *m_icon;
    QLabel *m_title;
    QLabel *m_figure;
    QLabel *m_text;
    ThinBar *m_progress;
    bool m_prepared = false;
    std::stop_source m_easing;
};
