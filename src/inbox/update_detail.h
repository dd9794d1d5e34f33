#pragma once

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "work/records/project_app_records.h"

class Act;
class Card;
class QVBoxLayout;

// One update report: its title, type and date, what triggered it, its body and, for a workspace
// approval, the approval with its state, decided here while it is pending. Everything it shows
// comes from the report it was opened with and, after a decision, from the service's answer;
// it loads nothing when shown.
class UpdateDetail : public QWidget
{
    Q_OBJECT
public:
    // Called with the resulting action after every decision that succeeds.
    using Decided = std::function<void(const UpdateReport::Action &)>;

    UpdateDetail(UpdateReport report, Decided onDecided, QWidget *parent = nullptr);

    static QString title();

    const UpdateReport &report() const { return m_report; }
    // The action as this screen's last successful decision left it.
    const std::optional<UpdateReport::Action> &decided() const { return m_decided; }
    // The action the screen shows: the decided one, else the report's.
    const std::optional<UpdateReport::Action> &shown() const;
    Act &act() const { return *m_act; }
    // "approve" or "decline", through the action runner: once at a time.
    void decide(const QString &word);

    // Posts the decision and answers the action the service now holds: after a 409 the report as
    // the service now has it gives the action; without one the 409 stands.
    static QCoro::Task<UpdateReport::Action> post(qint64 id, QString word);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend QCoro::Task<> decideOn(QPointer<UpdateDetail> self, qint64 id, QString word);
    void apply(const UpdateReport::Action &action);
    void renderApproval();

    UpdateReport m_report;
    Decided m_onDecided;
    std::optional<UpdateReport::Action> m_decided;
    Act *m_act;
    QWidget *m_column;
    QVBoxLayout *m_stack;
    Card *m_approval = nullptr;
};
