/*
 * Holds what a project draft dialog is opened with: the starting text, a callback and a workspace
 * id. The state answers are constant, Editing and not savable, and key presses, closing and
 * rejecting go straight on to QDialog.
 */
#include "work/project_draft_sheet.h"

#include <QCloseEvent>
#include <QKeyEvent>

class ProjectDraftSheet::Form : public QWidget
{
};

ProjectDraftSheet::ProjectDraftSheet(
    QString text, std::function<void()> saved, qint64 initialWorkspace, QWidget *parent)
    : QDialog(parent)
    , m_text(std::move(text))
    , m_saved(std::move(saved))
    , m_workspace(initialWorkspace)
{
}
ProjectDraftSheet::~ProjectDraftSheet() = default;
// Strips white space at both ends only: "  Plan a trip " gives "Plan a trip", with the inner
// spaces kept.
QString ProjectDraftSheet::initialTitle(const QString &text) { return text.trimmed(); }
std::optional<QByteArray> ProjectDraftSheet::reencode(const QString &, qint64) { return std::nullopt; }
ProjectDraftSheet::State ProjectDraftSheet::state() const { return State::Editing; }
QString ProjectDraftSheet::title() const { return {}; }
bool ProjectDraftSheet::canSave() const { return false; }
QCoro::Task<> ProjectDraftSheet::save() { co_return; }
QCoro::Task<> ProjectDraftSheet::usePhoto(QString) { co_return; }
void ProjectDraftSheet::removePhoto() { }
void ProjectDraftSheet::keyPressEvent(QKeyEvent *event) { QDialog::keyPressEvent(event); }
void ProjectDraftSheet::closeEvent(QCloseEvent *event) { QDialog::closeEvent(event); }
void ProjectDraftSheet::reject() { QDialog::reject(); }
bool ProjectDraftSheet::holdsOpen() const { return false; }
void ProjectDraftSheet::render() { }
