#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class SymbolView;
class TaskSteps;
class TaskStepsLine;
class WholeButton;

// The step line of a run inside the chat: its task's progress from the step store, a chevron,
// and a click that opens or closes the step list under it (the caller holds that state and is
// told through `opened`). While the run is live and the line is on screen, the store polls the
// chat's tasks page. Without a known line a live run's line keeps its height, empty; a finished
// run's takes no room and asks the store once for its task's line.
class ChatTaskSteps : public QWidget
{
    Q_OBJECT
public:
    static constexpr int lineHeight = 28;

    ChatTaskSteps(std::optional<qint64> number, QString run, QString path, bool live, bool open,
        std::function<void(bool)> opened, TaskSteps &store, QWidget *parent = nullptr);
    ~ChatTaskSteps() override;

    // Fills the chat's lane hooks; called once from the feature's install().
    static void installHooks();

    // "chat.steps." and the number when there is one, else the run id.
    static QString identifier(std::optional<qint64> number, const QString &run);

    bool isOpen() const { return m_open; }
    bool watching() const { return m_watching; }
    // The clickable line; hidden while the store knows no line for the run.
    QWidget *button() const;
    TaskStepsLine *line() const { return m_line; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void flip();
    void stopWatching();

    std::optional<qint64> m_number;
    QString m_run;
    QString m_path;
    bool m_live;
    bool m_open;
    std::function<void(bool)> m_opened;
    TaskSteps &m_store;
    bool m_watching = false;
    WholeButton *m_button;
    SymbolView *m_chevron;
    TaskStepsLine *m_line;
};
