#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QSlider;
class VoiceTuning;

// The live call's interruption threshold: the microphone's level on a gauge with the threshold
// marked on it, a slider that sets the threshold and a reset to the default. The threshold lives
// in VoiceTuning; the reading comes from whoever builds the panel (the call, or nothing at all on
// the settings page).
class VoiceInterruptionControls final : public QWidget
{
    Q_OBJECT
public:
    struct Reading
    {
        double levelDB = -80;
        bool active = false; // the microphone is live
        std::optional<double> appliedDB; // the stored threshold when absent
        bool filtered = false; // the gate holds the microphone back now
        bool operator==(const Reading &) const = default;
    };

    VoiceInterruptionControls(VoiceTuning &tuning, Reading reading, QWidget *parent = nullptr);

    const Reading &reading() const { return m_reading; }
    void setReading(const Reading &reading);

    // −80 unless the microphone is live.
    static double shownLevel(const Reading &reading);
    // Of the gauge's width: −60 dB empty, 0 dB full.
    static double levelFraction(double shownLevel);
    // Where the 3-wide threshold mark starts on a gauge `width` wide; it never leaves the track.
    static double markOffset(double width, double threshold);
    // Amber once a live microphone reaches the threshold.
    static bool levelReachesThreshold(const Reading &reading, double threshold);
    static QString valueText(double threshold);
    static QString statusText(const Reading &reading);
    // What a screen reader hears of the gauge, in English in every language.
    static QString gaugeValue(const Reading &reading, double threshold);
    static QString title();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();

    VoiceTuning &m_tuning;
    Reading m_reading;
    QLabel *m_value;
    QWidget *m_gauge;
    QLabel *m_status;
    QSlider *m_slider;
};
