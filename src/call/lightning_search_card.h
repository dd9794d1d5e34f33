#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "call/call.h"
#include "kit/tone.h"

class FastAnswerText;
class FastBadge;
class FastSources;
class QLabel;
class QVBoxLayout;
class QVariantAnimation;

// The newest fast answer as it happens: its stage, a four-step bar, a running timer, the
// searched query and phrases, the answer or the failure, the sources and the model's badge.
class LightningSearchCard final : public QWidget
{
    Q_OBJECT
public:
    explicit LightningSearchCard(QWidget *parent = nullptr);

    void setAnswer(const Call::FastAnswer &answer);
    const Call::FastAnswer &answer() const { return m_answer; }

    // The step ids and their labels, in order.
    static QList<QPair<QString, QString>> steps();
    static QString stageText(const Call::FastAnswer &answer);
    static bool reached(const Call::FastAnswer &answer, const QString &step);
    // The elapsed time at `now`, "%.1f" and the unit.
    static QString seconds(const Call::FastAnswer &answer, const QDateTime &now);
    static QString badge(const Call::FastAnswer &answer);
    // Pink for a failure, amber otherwise.
    static Tone tone(const Call::FastAnswer &answer);

    // What the clock shows now.
    QString timerText() const;
    // The 0.1 s timer runs: the card is shown and the answer is still running.
    bool ticking() const { return m_tick.isActive(); }
    // The icon's shadow pulses.
    bool glowing() const;
    double glow() const { return m_glow; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void tick();
    void follow();

    Call::FastAnswer m_answer;
    bool m_filled = false;
    QWidget *m_icon;
    QLabel *m_stage;
    QWidget *m_timer;
    QWidget *m_bar;
    QLabel *m_query;
    QWidget *m_backup;
    QWidget *m_queries;
    QVBoxLayout *m_queryRows;
    QStringList m_queriesShown;
    FastAnswerText *m_text;
    QLabel *m_error;
    FastSources *m_sources;
    FastBadge *m_badge;
    QTimer m_tick;
    QVariantAnimation *m_pulse;
    QElapsedTimer m_pulseFrame;
    double m_glow = 0;
};
