#pragma once

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <stop_token>

#include "core/health_view.h"

// The Apple Health panel: the link card (state, Connect, Sync now, Disconnect, the spinner and
// the failure line) over the summary of the service's Health data. The summary is the link
// service's when it holds one, else the caller's `seed`. The panel writes nothing itself: every
// change goes through HealthSync, whose changes redraw it. Main thread.
class HealthPanel : public QWidget
{
    Q_OBJECT
public:
    HealthPanel(std::optional<HealthView> seed, bool explain, QWidget *parent = nullptr);
    ~HealthPanel() override;

    // The summary on show: the link service's, else the seed.
    const std::optional<HealthView> &shown() const;

    // What follows the card.
    enum class Body { Blocks, Empty, Nothing };
    static Body body(const std::optional<HealthView> &shown, bool linked);
    // The line under the card's title.
    static QString status(const std::optional<HealthView> &shown, bool linked);

    // The card's action area.
    enum class Actions { Unavailable, Connect, Linked };
    Actions actions() const { return m_actions; }
    // The open disconnect question, while it shows.
    QMessageBox *question() const { return m_question; }

    // The summary's sections.
    struct Tile
    {
        QString value;
        QString label;
        bool operator==(const Tile &) const = default;
    };
    static QList<Tile> tiles(const HealthView::Window &window, std::optional<double> streak);
    static QWidget *window(const QString &title, const HealthView::Window &window,
        std::optional<double> streak, QWidget *parent);
    static QWidget *split(const QList<HealthView::Activity> &activities, QWidget *parent);
    static QWidget *list(const QList<HealthView::Workout> &workouts, QWidget *parent);

    // The texts of the sections.
    static QString detail(const HealthView::Workout &workout);
    // A moment as weekday, day, month, hours and minutes in the interface language.
    static QString when(double seconds);
    // Counts of 10,000 and more in thousands with one decimal ("12.3k"), smaller ones whole.
    static QString shortText(double value);
    // Cut toward zero; a dash for a figure that is not finite or does not fit 64 bits.
    static QString whole(double value);
    static QString oneDecimal(double value);
    // A workout's minutes taken to the nearest whole, halves away from zero.
    static QString duration(double minutes);
    static QString activitySummary(const HealthView::Activity &activity);

    // The split's bar: at least 6 wide, `width` for the most minutes when those are above 1.
    static double top(const QList<HealthView::Activity> &activities);
    static qreal barWidth(double minutes, double top, qreal width);
    // For each workout whether a line follows it: not after the last nor after one sharing its
    // uuid.
    static QList<bool> separators(const QList<HealthView::Workout> &workouts);

    // Times the sections were built, for the tests and the benchmark.
    int builds() const { return m_builds; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void rebuildBlocks();
    void askDisconnect();

    struct Parts;
    std::optional<HealthView> m_seed;
    bool m_explain;
    std::unique_ptr<Parts> m_parts;
    Actions m_actions = Actions::Unavailable;
    // What the blocks were last built from.
    std::optional<HealthView> m_built;
    Body m_builtBody = Body::Nothing;
    bool m_everBuilt = false;
    int m_builds = 0;
    QPointer<QMessageBox> m_question;
    std::stop_source m_showing;
};
