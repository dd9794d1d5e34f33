#pragma once

#include <QDialog>
#include <QPointer>

class ChatStore;
class QLabel;
class QVBoxLayout;
class TaskThread;

// The message that started a task and the task's history, as a window-modal sheet.
class TaskTriggerSheet : public QDialog
{
    Q_OBJECT
public:
    // Opens the sheet over the parent's window; it deletes itself when closed.
    static TaskTriggerSheet *open(QWidget *parent, ChatStore &store, qint64 number);

    TaskTriggerSheet(ChatStore &store, qint64 number, QWidget *parent = nullptr);
    ~TaskTriggerSheet() override;

    const TaskThread &thread() const { return *m_thread; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Builds the content again from the thread's present state.
    void rebuild();

    QPointer<ChatStore> m_store;
    TaskThread *m_thread;
    QLabel *m_title;
    QWidget *m_content;
    QVBoxLayout *m_column;
};
