#pragma once

#include <QList>

#include "work/records/project_page.h"

class ProjectSection;

// The project's indicators ("kpis"): hidden when the project has none.
class ProjectIndicators : public ProjectBlock
{
    Q_OBJECT
public:
    explicit ProjectIndicators(ProjectPageContext context, QWidget *parent = nullptr);
    void setProject(const ProjectRow &project) override;

    // The indicator's name: its label, else its key.
    static QString nameOf(const ProjectRow::KPI &kpi);

private:
    class Row;

    ProjectPageContext m_context;
    ProjectSection *m_section;
    // One per indicator, by position: two indicators of one key are two rows.
    QList<Row *> m_rows;
};
