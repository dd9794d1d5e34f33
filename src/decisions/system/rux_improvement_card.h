#pragma once

#include <QCoroTask>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "decisions/records/loop_records.h"

class OnOffSwitch;
class QPushButton;
class QVBoxLayout;
class RuxFlip;

// "Improvement system (System 2)": for a learning loop (no `system` in the reply) the switch of
// automatic improvement; for a system that describes itself, its improvement loop's state and
// the install, asked first. Every write waits for the page's reload and then shows what the
// service holds. "learning-loop.improvement".
class RuxImprovementCard : public QWidget
{
    Q_OBJECT
public:
    using Reload = std::function<QCoro::Task<>()>;

    RuxImprovementCard(QString name, LearningLoopPayload data, Reload reload, QWidget *parent = nullptr);

    void setData(LearningLoopPayload data);

    // Install mode by the presence of `system`, else switch mode.
    static bool installMode(const LearningLoopPayload &data);
    // The improvement's status word, "none" when absent.
    static QString status(const LearningLoopPayload &data);

    const RuxFlip &flip() const { return *m_flip; }
    // The install question while it is open, else null.
    QMessageBox *question() const { return m_question; }

private:
    void render();
    void askInstall();
    void turn(bool wanted);

    QString m_name;
    LearningLoopPayload m_data;
    RuxFlip *m_flip;
    QVBoxLayout *m_lines;
    QWidget *m_body = nullptr;
    QPointer<QMessageBox> m_question;
};
