#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QString>

#include <functional>

#include "core/project_checklist.h"

class QPlainTextEdit;

// The wide green button that ends a checklist sheet: a check mark and its text in the headline
// style, on Ink::green with round corners. The finish, target and video sheets share it.
class SheetDoneButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SheetDoneButton(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Medium height: about half the parent's window, and never shorter than the content needs; the
// user may drag it larger.
void sizeAsMediumSheet(QDialog *sheet);

// The sheet that saves the day to the page's log: the day's summary, a note and "Save to the
// log", which hands the note as typed to `save` and closes at once. Window-modal over its parent.
class FinishSheet : public QDialog
{
    Q_OBJECT
public:
    // `note` is where the editor starts: the saved day's note, or what a failed save left unsent.
    FinishSheet(ProjectChecklist list, QString note, std::function<void(const QString &note)> save,
        QWidget *parent = nullptr);

    // The sum of amount × rounds (rounds below 2 count as 1) over the done entries that have a
    // target, repeated entries counted each time.
    static qint64 targetTotal(const ProjectChecklist &list);

    QString note() const;

private:
    ProjectChecklist m_list;
    std::function<void(const QString &)> m_save;
    QPlainTextEdit *m_editor = nullptr;
};
