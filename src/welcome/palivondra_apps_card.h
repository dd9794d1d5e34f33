#pragma once

#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <utility>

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
    // Seconds without a key, a click, a wheel turn or a pointer move in the app after which the
    // band holds still: a catalogue left open on an idle desktop spends nothing on it.
    static constexpr double stillAfter = 20;
    static bool settled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Also called by the app's input watch when a held band may move again.
    Q_INVOKABLE void follow();

    QTimer m_frames;
    // While settled: the moment the band holds; m_lag keeps it going on from there afterwards.
    std::optional<double> m_held;
    double m_lag = 0;
};
