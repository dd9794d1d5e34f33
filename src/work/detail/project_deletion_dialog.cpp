/*
 * Asks before a project is deleted and offers archiving as the milder choice. The dialog writes
 * nothing itself: it keeps its own copy of the project and hands it to the callback that matches
 * the pressed button. present() opens it without blocking, so the answer arrives through those
 * callbacks and not as a return value.
 */
#include "work/detail/project_deletion_dialog.h"

#include <QPushButton>

#include "core/bidi.h"
#include "core/common_words.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

ProjectDeleteDialog::ProjectDeleteDialog(ProjectRow project, Action archive, Action remove, QWidget *parent)
    : QMessageBox(parent)
    , m_project(std::move(project))
{
    setObjectName(u"project.delete.dialog"_s);
    setIcon(QMessageBox::Warning);
    setWindowTitle(title(m_project.title));
    // The title may run in the other direction than the sentence around it; isolated, it stays
    // between its quotes.
    setText(title(Bidi::isolated(m_project.title)));
    setInformativeText(message());

    QPushButton *confirm
        = addButton(L::t(u"מחיקה"_s, u"Delete"_s, u"Удалить"_s), QMessageBox::DestructiveRole);
    confirm->setObjectName(u"project.delete.confirm"_s);
    Tint::text(confirm, Ink::red());
    // Stays null for a project that is already archived, which then gets only Delete and Cancel.
    QPushButton *instead = nullptr;
    if (m_project.status != u"archived"_s) {
        instead = addButton(L::t(u"להעביר לארכיון במקום"_s, u"Archive instead"_s, u"Лучше в архив"_s),
            QMessageBox::AcceptRole);
        instead->setObjectName(u"project.delete.archive"_s);
    }
    QPushButton *cancel = addButton(CommonWords::cancel(), QMessageBox::RejectRole);
    cancel->setObjectName(u"project.delete.cancel"_s);
    // Nothing permanent happens on Enter or Escape.
    setDefaultButton(cancel);
    setEscapeButton(cancel);

    connect(this, &QMessageBox::buttonClicked, this,
        [this, confirm, instead, archive = std::move(archive), remove = std::move(remove)](
            QAbstractButton *button) {
            // Either callback may be empty; its button then just closes the dialog. Cancel matches
            // neither branch.
            if (button == confirm && remove)
                remove(m_project);
            else if (button == instead && instead && archive)
                archive(m_project);
        });
}

ProjectDeleteDialog *ProjectDeleteDialog::present(
    ProjectRow project, Action archive, Action remove, QWidget *parent)
{
    auto *dialog = new ProjectDeleteDialog(std::move(project), std::move(archive), std::move(remove), parent);
    // The dialog deletes itself once closed, so the returned pointer must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With a parent only that window is blocked; without one there is no window to tie it to, so
    // the whole application is.
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
    return dialog;
}

QString ProjectDeleteDialog::title(const QString &projectTitle)
{
    return L::t(u"למחוק את \""_s + projectTitle + u"\"?"_s, u"Delete \""_s + projectTitle + u"\"?"_s,
        u"Удалить «"_s + projectTitle + u"»?"_s);
}

QString ProjectDeleteDialog::message()
{
    return L::t(u"המחיקה לצמיתות: הקבצים והתזמונים של הפרויקט נמחקים איתו. אי אפשר לבטל."_s,
        u"This is permanent: the project's files and schedules are removed with it. It cannot be undone."_s,
        u"Это навсегда: файлы и расписания проекта удаляются вместе с ним. Отменить нельзя."_s);
}
