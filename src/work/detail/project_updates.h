#pragma once

#include <QList>
#include <QPair>

#include "work/records/project_page.h"

class UpdateRow;

// The first progress updates ("updates") with their metrics; hidden when there are none.
class ProjectUpdates : public ProjectBlock
{
    Q_OBJECT
public:
    explicit ProjectUpdates(ProjectPageContext context, QWidget *parent = nullptr);
    void setProject(const ProjectRow &project) override;

    // How many of the project's updates show, first ones first.
    static constexpr qsizetype shown = 12;
    // An update's metrics as they are listed: by name, compared by Unicode value.
    static QList<QPair<QString, QString>> metricLines(const ProjectRow::Update &update);

private:
    ProjectPageContext m_context;
    ProjectSection *m_section;
    QList<UpdateRow *> m_rows;
};
