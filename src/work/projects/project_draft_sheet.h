#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class ProjectWorkspacePicker;

// "Add to Projects?": creates one project from a title, a workspace, the request it was opened
// with and at most one photo. The project is created first, then the photo attached to it; a
// failure between the two leaves the sheet half-done (title and workspace locked, Cancel and
// closing refused) until the photo is attached or removed and Save pressed again. Every creation
// attempt of one sheet carries the same client request id. Once stored, the sheet shows the new
// project's page with "Done". Window-modal over its parent.
class ProjectDraftSheet : public QDialog
{
    Q_OBJECT
public:
    ProjectDraftSheet(
        QString text, std::function<void()> saved, qint64 initialWorkspace, QWidget *parent = nullptr);
    ~ProjectDraftSheet() override;

    static constexpr qsizetype titleLimit = 200; // user-perceived characters
    static constexpr qint64 photoLimit = 64 * 1024 * 1024; // bytes of the JPEG; exactly this is accepted

    // The first 200 user-perceived characters of the request, trimmed of blanks and line breaks.
    static QString initialTitle(const QString &text);
    // The picked file as JPEG at quality 90, or nothing when it is not a readable image, too big to
    // decode, or its JPEG is over the limit. Safe on any thread.
    static std::optional<QByteArray> reencode(const QString &file, qint64 limit = photoLimit);

    enum class State { Editing, Saving, HalfDone, Finished };
    State state() const;

    QString title() const;
    qint64 workspace() const { return m_workspace; }
    const QString &requestId() const { return m_requestId; }
    const std::optional<qint64> &projectId() const { return m_projectId; }
    bool complete() const { return m_complete; }
    bool busy() const { return m_busy; }
    const QString &failure() const { return m_failure; }
    const std::optional<QByteArray> &imageData() const { return m_imageData; }
    bool loadingPhoto() const { return m_loadingPhoto; }
    bool canSave() const;

    // Creates the project unless already created, then attaches the photo if there is one.
    QCoro::Task<> save();
    // Reads a picked file off the main thread; an unreadable one keeps the photo chosen before.
    QCoro::Task<> usePhoto(QString file);
    void removePhoto();
    // Refused while busy or half-done, like Escape and closing the window.
    void reject() override;

Q_SIGNALS:
    void stateChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Busy, or created but not finished: leaving now would lose the photo still owed to the project.
    bool holdsOpen() const;
    void render();
    void changed();
    void finish();
    QCoro::Task<> pickPhoto();

    QString m_text;
    std::function<void()> m_saved;
    qint64 m_workspace = 0;
    QString m_requestId;
    std::optional<qint64> m_projectId;
    bool m_complete = false;
    bool m_busy = false;
    QString m_failure;
    std::optional<QByteArray> m_imageData;
    bool m_loadingPhoto = false;
    QString m_title;
    QString m_projectTitle; // as the service stored it
    QImage m_preview; // imageData decoded small, for showing

    class Form;
    Form *m_form = nullptr;
    QWidget *m_finished = nullptr;
};
