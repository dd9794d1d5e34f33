#pragma once

#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <utility>

#include "kit/motion.h"

class QLabel;

// The title card of the app catalogue: a rounded panel over a band of colours that drifts slowly
// across it, with a sparkles tile, a bold title and a short line in white. It has no action.
class PalivondraAppsCard : public QWidget
{
    Q_OBJECT
public:
    explicit PalivondraAppsCard(QWidget *parent = nullptr);
    PalivondraAppsCard(
        const QString &title, const QString &subtitle, int minHeight, QWidget *parent = nullptr);
    ~PalivondraAppsCard() override;

    // In the interface language of the moment.
    static QString name();
    static QString line();

    static constexpr double period = 14;
    static constexpr double travel = 0.55;
    // From 0 to 1 and back once a period; at rest half way while motion is reduced.
    static double phase(double t, bool reduceMotion);
    // The band's gradient from and to, in the card's unit square, mirrored right to left.
    static std::pair<QPointF, QPointF> band(double phase, Qt::LayoutDirection direction);

    bool ticking() const { return m_frames.isActive(); }
    // The time the band shows now.
    double time() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_frames;
    // Holds the band still once nobody has touched the app for a while.
    Motion::Hold m_hold;
};
