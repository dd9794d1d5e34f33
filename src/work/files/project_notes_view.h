#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "core/newest_stamp.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class Screen;

namespace project_notes {
class Sheet;
}

// One of a project's two free notes ("device_notes" or "supplier_notes"): read from the project
// page, rewritten whole in an edit sheet. "Edit" waits for a load that succeeded, so the editor
// never starts from notes the user has not seen.
class ProjectNotesView : public QWidget
{
    Q_OBJECT
public:
    // `field` is the key written; the device notes are read for "device_notes", the supplier notes
    // for any other key.
    ProjectNotesView(qint64 id, QString field, QString title, QWidget *parent = nullptr);
    ~ProjectNotesView() override;

    static constexpr qsizetype limit = 30000; // user-perceived characters

    static QString deviceTitle();
    static QString supplierTitle();
    // At most `limit` user-perceived characters.
    static bool fits(const QString &draft);

    qint64 id() const { return m_id; }
    const QString &field() const { return m_field; }
    const QString &text() const { return m_text; }
    const QString &draft() const { return m_draft; }
    bool loading() const { return m_loading; }
    // A load has succeeded: only then is there something to edit.
    bool loaded() const { return m_loaded; }
    const QString &failure() const { return m_failure; }
    bool editing() const { return m_editing; }
    bool busy() const { return m_busy; }
    bool canEdit() const { return m_loaded && !m_editing; }
    bool canSave() const;

    // Reads the notes again; never shows the spinner after the first load.
    QCoro::Task<> load();
    // Opens the edit sheet on the notes shown.
    void edit();
    // Writes the editor's text whole; closes the sheet on success, keeps it and the text otherwise.
    QCoro::Task<> save();
    // The edit sheet while it is open.
    QWidget *sheet() const;

Q_SIGNALS:
    void changed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void setDraft(const QString &draft);

    qint64 m_id;
    QString m_field;
    QString m_title;
    QString m_text;
    QString m_draft;
    bool m_draftFits = true;
    bool m_loading = true;
    bool m_loaded = false;
    QString m_failure;
    bool m_editing = false;
    bool m_busy = false;
    NewestStamp m_loadStamp; // only the newest load applies its result

    Screen *m_screen;
    QLabel *m_notes;
    QPushButton *m_edit;
    QPointer<project_notes::Sheet> m_sheet;
};
