#pragma once

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "watcher/records/cyber_records.h"

class Act;
class CyberCardButton;
class QLabel;
class QPushButton;

// What the automations and ideas panel says and sends, apart from its widgets.
namespace CyberAutonomy {

using Reload = std::function<QCoro::Task<>()>;
using Say = std::function<void(const QString &)>;

inline const QString ideasKey = QStringLiteral("ideas");
QString ideaKey(const CyberRule &idea);
QString ruleKey(const CyberRule &rule);

// The headline: the heading, else the trigger.
QString headline(const CyberRule &rule);
// The trigger under a headline: only with a heading, never for a one-time action.
std::optional<QString> trigger(const CyberRule &rule);
// One action's line: its title, or the name as sent for an action no one knows.
QString actionLine(const QString &raw);
// "now 93%" for a hot idea that says how far it is; none otherwise or for a figure no whole
// number holds.
std::optional<QString> nowPill(const CyberRule &idea);
// "Acted 2h ago" or "Has not needed to act yet".
QString status(const CyberRule &rule, double now);
// The delete question's message: the trigger, a line break and the machine's label, isolated.
QString deleteMessage(const CyberRule &rule);
// What adopting an idea says on success: the started text for a one-time action, else nothing.
QString adopted(const CyberRule &idea);

// The writes. Each runs in the Act under its key, hands its failure to `say` in the command
// sheet's words and ends by awaiting the reload, so the key stays busy until it has returned. An id
// that cannot be one path segment sends nothing; the feed reloads all the same.
void adopt(Act &act, const CyberRule &idea, Reload reload, Say say);
void drop(Act &act, const CyberRule &idea, Reload reload, Say say);
void askForIdeas(Act &act, Reload reload, Say say);
void toggle(Act &act, const CyberRule &rule, Reload reload, Say say);
void remove(Act &act, const CyberRule &rule, Reload reload, Say say);

} // namespace CyberAutonomy

// The autonomy world's body: the intro, "Other ideas", the ideas split into automation ideas and
// one-time actions, the automations running by themselves, and "New automation". Only the cards in
// or near the visible part of the enclosing scroll area exist; they are kept per rule id and take
// each new feed value in place.
class CyberAutonomyPanel : public QWidget
{
    Q_OBJECT
public:
    CyberAutonomyPanel(const CyberFeed &feed, Act &act, std::function<void()> newRule,
        CyberAutonomy::Reload reload, CyberAutonomy::Say say, QWidget *parent = nullptr);

    void refresh(const CyberFeed &feed);
    // The rule whose delete question is open.
    const std::optional<CyberRule> &deleting() const { return m_deleting; }
    void askDelete(const CyberRule &rule);
    QMessageBox *question() const { return m_question; }

    class Card;
    class Cards;

private:
    void follow();

    QPointer<Act> m_act;
    std::function<void()> m_newRule;
    CyberAutonomy::Reload m_reload;
    CyberAutonomy::Say m_say;
    std::optional<CyberRule> m_deleting;
    QPointer<QMessageBox> m_question;
    bool m_making = false;

    CyberCardButton *m_other;
    class Spinner *m_otherSpinner;
    QLabel *m_ideasHead;
    Cards *m_ideas;
    QLabel *m_onceHead;
    Cards *m_once;
    QLabel *m_rulesHead;
    Cards *m_rules;
};
