#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <utility>

#include "net/feed.h"
#include "work/records/project_app_records.h"
#include "work/project_app/project_sheet.h"

class Act;
class GalleryModel;
class QDialog;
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
    // Presents the sheet window-modal over the screen; when it closes, the sheet is none again.
    // A sheet with nothing to show (its page has no checklist, its task no key) is dropped.
    void setSheet(std::optional<ProjectSheet> sheet);
    // The dialog on screen for sheet(); null when none.
    QDialog *presented() const;

    // The path of a page's write; empty when the slug cannot be one path segment ("." or "..").
    static QString pagePath(qint64 projectId, const QString &slug, const QString &tail);
    std::optional<ProjectChecklist> checklist(const QString &slug) const;
    // By the task's key in the page's checklist, else by its own box.
    bool isDone(const QString &slug, const ProjectTask &task) const;
    // Ticks or unticks at once, then tells the service; a failure loads the app again.
    void toggle(const QString &slug, const QString &key);
    void finish(const QString &slug, const QString &note);
    void setTarget(const QString &slug, const QString &key, qint64 amount, qint64 rounds);
    // Fetches the file, keeps a private copy and hands it to the desktop when its type may go.
    void open(const ProjectRow::File &file);
    // A reply's checklist replaces the page's; none changes nothing.
    void apply(const QString &slug, const std::optional<ProjectChecklist> &checklist);
    // The last file copy opened; empty before any.
    const QString &preview() const { return m_preview; }
    // What a finish or target that did not succeed left unsent: the next sheet starts from it.
    std::optional<QString> unsentNote(const QString &slug) const;
    std::optional<ProjectChecklist::Target> unsentTarget(const QString &slug, const QString &key) const;

Q_SIGNALS:
    void changed();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Parts;
    void settle(bool fetched);
    // Draws the body from the state: the app, else the failure, else the spinner.
    void rebuild();
    // Brings the chips and the pager to the selection.
    void follow();
    ProjectApp::Page *pageOf(const QString &slug);
    // Stamps a write of the page; its reply applies only while the stamp is the page's newest.
    int stampWrite(const QString &slug);
    bool isNewestWrite(const QString &slug, int stamp) const;
    void present();
    QDialog *sheetDialog(const ProjectSheet &sheet);
    QCoro::Task<> sendCheck(QString slug, QString path, QJsonObject body, int stamp);
    QCoro::Task<> sendFinish(QString slug, QString path, QString note, int stamp);
    QCoro::Task<> sendTarget(
        QString slug, QString key, QString path, ProjectChecklist::Target target, int stamp);
    QCoro::Task<> download(ProjectRow::File file);

    qint64 m_projectId;
    int m_startTab;
    std::optional<ProjectApp> m_app;
    QString m_selection;
    QString m_failure;
    std::optional<ProjectSheet> m_sheet;
    Act *m_act;
    GalleryModel *m_gallery;
    std::unique_ptr<Parts> m_parts;
    Feed<ProjectAppResponse> m_feed;
    QString m_preview;
    QPointer<QDialog> m_presented;
    QHash<QString, int> m_writes; // writes sent per page slug
    QHash<QString, QString> m_unsentNotes; // by page slug
    QMap<std::pair<QString, QString>, ProjectChecklist::Target> m_unsentTargets; // by slug and key
};
