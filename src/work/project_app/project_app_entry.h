#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

#include "work/records/project_records.h"

class QLabel;

// The project app's square glyph: four white tiles on the accent, every length scaled by
// size / 46.
class AppGlyph : public QWidget
{
    Q_OBJECT
public:
    explicit AppGlyph(qreal size, QWidget *parent = nullptr);

    struct Geometry
    {
        qreal spacing;
        qreal margin;
        qreal tileRadius;
        qreal backgroundRadius;
        qreal tile;
    };
    static Geometry geometry(qreal size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    qreal m_size;
};

// The card through which the project page presents the project's app: glyph, label, title,
// description and counts, and a row of chips, one per tab. A project with no pages and no gallery
// items gets the card that explains how the app comes about, which opens nothing.
class ProjectAppEntry : public QWidget
{
    Q_OBJECT
public:
    ProjectAppEntry(qint64 projectId, QString projectTitle, std::optional<ProjectAppSummary> summary,
        QWidget *parent = nullptr);
    ~ProjectAppEntry() override;

    void set(qint64 projectId, QString projectTitle, std::optional<ProjectAppSummary> summary);

    static bool isOpen(const std::optional<ProjectAppSummary> &summary);
    // The gallery's chip first when it has items, then the tabs: chip i opens tab i.
    static QStringList chips(const std::optional<ProjectAppSummary> &summary);
    // "3 pages · 5 deliverables · updated 7 Mar 2026", for an open app.
    static QString countLine(const std::optional<ProjectAppSummary> &summary);

private:
    struct Parts;
    void rebuild();

    qint64 m_projectId;
    QString m_projectTitle;
    std::optional<ProjectAppSummary> m_summary;
    std::unique_ptr<Parts> m_parts;
};
