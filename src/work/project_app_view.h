#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "work/project_app_records.h"
#include "work/project_sheet.h"

class Act;
class GalleryModel;
class QStackedWidget;
class QScrollArea;

// The screen of one project's app: its header, a row of chips (the gallery first when it has
// items, then the pages in the service's order) and the pages under them, one at a time. It opens
// with the app the memo holds, else with the disk copy, and then asks the service again with the
// digest of what it has; an app on screen is never replaced by an error.
class ProjectAppView : public QWidget
{
    Q_OBJECT
public:
    // Reads only the in-memory memo: no disk, no network.
    ProjectAppView(qint64 projectId, int startTab, QWidget *parent = nullptr);
    ~ProjectAppView() override;

    // Pushes the screen over the page stack that holds `from`.
    static void push(QWidget *from, qint64 projectId, int startTab = 0);
    static QString path(qint64 projectId);
    // "__gallery" when the gallery has items, then every page's slug.
    static QStringList tabKeys(const ProjectApp &app);
    // The key at min(max(start, 0), n - 1); empty for no keys.
    static QString startKey(const QStringList &keys, int startTab);

    qint64 projectId() const { return m_projectId; }
    const std::optional<ProjectApp> &app() const { return m_app; }
    const QString &selection() const { return m_selection; }
    const QString &failure() const { return m_failure; }
    const std::optional<ProjectSheet> &sheet() const { return m_sheet; }
    Act &act() const { return *m_act; }
    GalleryModel &gallery() const { return *m_gallery; }

    // Shows the tab with this key (as a chip would).
    void select(const QString &key);
    // The memo, else the disk copy when nothing is shown, then the conditional fetch.
    QCoro::Task<> load();
    // Puts an app on screen, keeping the selection while its key still exists.
    void show(ProjectApp app);
    using QWidget::show; // the widget's own show() stays callable beside it
    void setSheet(std::optional<ProjectSheet> sheet);

Q_SIGNALS:
    void changed();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Parts;
    // Draws the body from the state: the app, else the failure, else the spinner.
    void rebuild();
    // Brings the chips and the pager to the selection.
    void follow();

    qint64 m_projectId;
    int m_startTab;
    std::optional<ProjectApp> m_app;
    QString m_selection;
    QString m_failure;
    std::optional<ProjectSheet> m_sheet;
    Act *m_act;
    GalleryModel *m_gallery;
    std::unique_ptr<Parts> m_parts;
    int m_loads = 0; // bumped by every load; only the newest applies its result
};
