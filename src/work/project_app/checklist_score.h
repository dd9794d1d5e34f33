#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

#include "core/project_checklist.h"

// The score card of a checklist page: the day's ring and count with a cheer line, the banner of a
// day already saved, the log's totals, chips for the last days and the finish button. It keeps
// nothing: the page hands it each new checklist.
class ChecklistScore : public QWidget
{
    Q_OBJECT
public:
    // Without `finish` the card has no finish button.
    ChecklistScore(ProjectChecklist list, std::function<void()> finish, QWidget *parent = nullptr);
    ~ChecklistScore() override;

    const ProjectChecklist &list() const { return m_list; }
    // A new score moves the ring and its number with a spring (at once under reduced motion).
    void setList(ProjectChecklist list);

    // The line under the count for a score.
    static QString cheer(int score);

    // One day chip: "Today", "7.3" for 2025-03-07, or the day as written; " ✓" for a saved day.
    struct Chip
    {
        QString day;
        QString label;
        int percent = 0;
        bool closed = false;
        bool operator==(const Chip &) const = default;
    };
    static QList<Chip> chips(const ProjectChecklist &list);
    static QString chipLabel(const QString &day, const QString &today, bool closed);
    // Green from 80, amber from 40, faint below.
    static QColor chipColour(int percent);

    // One statistics tile.
    struct Tile
    {
        QString value;
        QString label;
        bool operator==(const Tile &) const = default;
    };
    // Empty when there are no stats or none saved yet.
    static QList<Tile> tiles(const ProjectChecklist &list);
    // The banner's second line: the saved time, the minutes and the volume that apply.
    static QStringList bannerParts(const ProjectChecklist &list);

    // The score the ring shows at this moment (moving towards list().score()).
    qreal shownScore() const;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Parts;
    void rebuild();

    ProjectChecklist m_list;
    std::function<void()> m_finish;
    std::unique_ptr<Parts> m_parts;
};
