#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "work/records/project_app_records.h"

class ProjectAppView;

// One page of a project app, as its tab shows it: the header, a rule, the Health summary, the
// score, the Markdown (task cards tick on a checklist page), the finish button, the page's file
// and the failure of the screen's last write. Each present field of the page adds its piece. It
// writes nothing: ticks, files and sheets go through the screen.
class ProjectAppPage : public QWidget
{
    Q_OBJECT
public:
    ProjectAppPage(ProjectApp::Page page, ProjectAppView *screen, QWidget *parent = nullptr);
    ~ProjectAppPage() override;

    const ProjectApp::Page &page() const { return m_page; }
    // A new record for the same page: the pieces are brought up to date in place.
    void setPage(ProjectApp::Page page);

    // Right to left when the title followed by the subtitle leans that way.
    static Qt::LayoutDirection direction(const ProjectApp::Page &page);

private:
    struct Parts;
    void rebuild();
    void follow();

    ProjectApp::Page m_page;
    QPointer<ProjectAppView> m_screen;
    std::unique_ptr<Parts> m_parts;
};
