#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "core/newest_stamp.h"
#include "work/records/project_records.h"

class ProjectConnectionAdd;
class QLabel;
class QMessageBox;
class QVBoxLayout;
class Screen;
class Spinner;

// The WhatsApp people and groups linked to one project, each with its project role and
// communication rules: unlinking after a confirmation, and the link sheet to add one. The list
// changes only with a page read again: after an unlink that succeeded, and whenever the sheet goes.
class ProjectConnectionsView : public QWidget
{
    Q_OBJECT
public:
    using Connection = ProjectRow::Connection;

    explicit ProjectConnectionsView(qint64 id, QWidget *parent = nullptr);
    ~ProjectConnectionsView() override;

    static QString title();
    // The symbol of a link's kind: a group's, or a person's for any other kind.
    static QString symbolOf(const QString &kind);

    qint64 id() const { return m_id; }
    const QList<Connection> &links() const { return m_links; }
    bool loading() const { return m_loading; }
    const QString &failure() const { return m_failure; }
    bool adding() const { return m_adding; }
    const std::optional<Connection> &removing() const { return m_removing; }

    // Reads the links again; never shows the spinner after the first load.
    QCoro::Task<> load();
    // Opens the link sheet.
    void add();
    // Asks whether to unlink `link`; the confirmation's Unlink unlinks it.
    void confirmUnlink(const Connection &link);

    // The link sheet and the unlink confirmation while they are open.
    ProjectConnectionAdd *sheet() const;
    QMessageBox *confirmation() const;

Q_SIGNALS:
    void changed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Runs to its end even when the view goes meanwhile; touches the view only while it lives.
    static QCoro::Task<> unlink(QPointer<ProjectConnectionsView> self, qint64 id, Connection link);
    void render();
    void renderRows();
    QWidget *row(const Connection &link);

    qint64 m_id;
    QList<Connection> m_links;
    bool m_adding = false;
    QString m_failure;
    bool m_loading = true;
    std::optional<Connection> m_removing;
    NewestStamp m_loadStamp; // only the newest load applies its result

    Screen *m_screen;
    QWidget *m_rowsBox;
    QVBoxLayout *m_rows;
    QList<Connection> m_shown;
    QLabel *m_empty;
    Spinner *m_spinner;
    QLabel *m_failureLine;
    QPointer<ProjectConnectionAdd> m_sheet;
    QPointer<QMessageBox> m_confirmation;
};
