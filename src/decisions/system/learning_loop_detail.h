#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "decisions/records/loop_records.h"
#include "net/feed.h"

class QToolButton;
class QVBoxLayout;
class Screen;

// The page of one decision system, opened by its name: a system that describes itself (the
// reply has `system`) gets the system layout, a learning loop the loop layout. It loads when it
// appears, on its refresh button and on the refresh key, never while a load runs; the cards'
// writes reload it at once whatever runs, and the newest reply is the one shown. A failed load
// takes the place of the sections; nothing polls.
class LearningLoopDetail : public QWidget
{
    Q_OBJECT
public:
    explicit LearningLoopDetail(QString name, QWidget *parent = nullptr);
    ~LearningLoopDetail() override;

    const QString &name() const { return m_name; }

    // webapi/learning-loops/<name>?lang=<code>, the name as one segment; none for "." or "..".
    static std::optional<QString> path(const QString &name, const QString &language);
    // The sections of a reply in their order, by identity, each only when its condition holds.
    static QStringList sections(const LearningLoopPayload &reply);
    // The loop's title, else its name; the opened name before any reply.
    static QString title(const QString &name, const LearningLoopPayload *reply);
    // "Evaluation set 2": sets numbered by first appearance in the versions, then the events, then
    // the loop; the bare "Evaluation set" for one found nowhere.
    static QString evaluationSet(const QString &id, const LearningLoopPayload &reply);
    // The side of the icon badges in the place and stage rows: 28 at the subheadline's size.
    static int badgeSide();

    // The measured effect's formats, numbers in the device's region. A duration: "<1 s" below a
    // second, else at most one fraction digit (ties to even) and " s"; unknown when absent.
    static QString seconds(std::optional<double> value);
    // US dollars to 2 significant digits in the region's currency layout; unknown when absent.
    static QString dollars(std::optional<double> value);
    // "Checked accuracy (34/40)" once something was checked, else "Checked accuracy".
    static QString accuracyLabel(const std::optional<RuxImpact::Metrics> &metrics);
    // "62.0% → 81.0%" from baseline to best holdout, left to right; unknown without both.
    static QString gain(const std::optional<RuxImpact::Metrics> &metrics);
    // "2025-03-09" is "09/03"; any other text comes back as it is.
    static QString shortDay(const QString &day);

    // Loads unless a load runs already.
    QCoro::Task<> load();
    // What the cards' writes await: a load now, whatever runs.
    QCoro::Task<> reload();

    bool refreshing() const { return m_refreshing; }
    int revision() const { return m_revision; }
    Screen *screen() const { return m_screen; }
    QToolButton *refreshButton() const { return m_refresh; }
    // The sections on the page now, in order, and one of them by identity.
    QStringList shownSections() const;
    QWidget *section(const QString &key) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void bump();
    QWidget *build(const QString &key, const LearningLoopPayload &reply);
    void give(QWidget *slot, const QString &key, const LearningLoopPayload &reply);

    QString m_name;
    std::unique_ptr<Feed<LearningLoopPayload>> m_feed; // none for a name that is no path segment
    Screen *m_screen;
    QToolButton *m_refresh;
    QVBoxLayout *m_column;
    QList<QWidget *> m_slots;
    bool m_refreshing = false;
    int m_revision = 0;
    int m_badge;
    std::optional<LearningLoopPayload> m_drawn;
};
