#pragma once

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "kit/tone.h"
#include "watcher/cards/cyber_glass.h"
#include "watcher/records/cyber_records.h"

class ClampedText;
class CyberCardButton;
class CyberGuardPanel;
class CyberTreatBlock;
class CyberPage;
class CyberWorldHeader;
class QVBoxLayout;
class Spinner;
class SymbolView;

// The rules of the threats, guardian and autonomy sections, apart from their widgets.
namespace CyberThreats {

// The colour of a finding's severity, compared exactly: "Critical" is not "critical".
Tone severityTone(const QString &severity);
// Evidence of 151 user-perceived characters or more opens and closes; shorter evidence shows whole.
bool evidenceFolds(const QString &evidence);
// Evidence as shown: control characters other than line breaks and tabs become spaces, and only
// the beginning of a huge text is kept, so that the open card lays out a bounded text.
QString shownEvidence(const QString &evidence);
// Command text or output as a code block shows it, at most `lines` lines (0: all) of a bounded
// length each, control characters other than tabs as spaces.
QString shownCode(const QString &text, int lines);
// "Fix · <risk word>" or "Fixing…".
QString fixLabel(const CyberFinding &finding, bool fixing);
// "The fix ran" or "The fix failed".
QString fixResult(bool ok);
// The machine that needs the user most: the first of the highest pressure, the larger of CPU and
// disk use (−1 for a missing value or check); none without a feed value or machines.
std::optional<CyberMachine> neediest(const CyberFeed *feed);
double pressure(const CyberMachine &machine);
// The threats header's count: the open findings of every machine.
qint64 openCount(const QList<CyberMachine> &machines);
// The guardian header's count: the blocked sources, none when nothing is blocked.
std::optional<qint64> blockedCount(const CyberGuard &guard);
// The autonomy header's count: the automations, none without any or without a feed value.
std::optional<qint64> automationCount(const CyberFeed *feed);

} // namespace CyberThreats

// Command text or command output: monospaced, selectable, plain text, always left to right, on a
// dark rounded block.
class CyberCodeBlock : public QLabel
{
    Q_OBJECT
public:
    // `lines` 0 shows every line.
    CyberCodeBlock(const QString &text, int lines, QWidget *parent = nullptr);
    void setCode(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_lines;
    QString m_raw;
};

// The page's large tinted button, in the tower's glow.
CyberCardButton *cyberPrimary(const QString &title, const QString &icon, QWidget *parent);

// One open finding of a machine: its severity, title and evidence, the fix with its result, and
// the treatments. It sends nothing itself: the Fix button asks the page for the confirmation.
// Kept per finding across feed values, so the opened evidence and the treatment pick survive.
class CyberFindingCard : public CyberGlass
{
    Q_OBJECT
public:
    CyberFindingCard(
        CyberPage *page, const CyberFinding &finding, const CyberMachine &machine, QWidget *parent = nullptr);

    void refresh(const CyberFinding &finding, const CyberMachine &machine);
    const CyberFinding &finding() const { return m_finding; }
    CyberTreatBlock *treatBlock() const { return m_treat; }
    // Whether a fix of this finding runs: the server says so or the page's write is under way.
    bool fixing() const;
    // Fix takes a tap only from an idle, online machine whose fix is not running.
    static bool canFix(const CyberMachine &machine, bool fixing);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The head's inset for the stripe, on the side the stripe is painted.
    void insetHead();
    void follow();
    void showEvidence();
    void flipEvidence();

    QPointer<CyberPage> m_page;
    CyberFinding m_finding;
    CyberMachine m_machine;
    QWidget *m_head;
    class Pill *m_severity;
    ClampedText *m_title;
    ClampedText *m_evidenceShort;
    class CyberAuthored *m_evidenceLong;
    QPushButton *m_more;
    QWidget *m_result;
    SymbolView *m_resultMark;
    QLabel *m_resultWord;
    CyberCodeBlock *m_output;
    CyberCodeBlock *m_command;
    CyberCardButton *m_fix;
    Spinner *m_fixSpinner;
    CyberTreatBlock *m_treat;
};

// The threats section: its header with the open findings counted, and under each machine that has
// any its name and one card per open finding.
class CyberThreatsWorld : public QWidget
{
    Q_OBJECT
public:
    CyberThreatsWorld(CyberPage *page, QWidget *parent = nullptr);
    void refresh(const QList<CyberMachine> &machines);

    // The most finding cards laid out for one machine: a machine with thousands of findings shows
    // their count and the first of them. The others are said to be there. Only the machines near
    // the visible part of the page have their groups laid out.
    static constexpr qsizetype mostPerMachine = 10;
    // The cards laid out now, of the machines near the visible part, in feed order.
    QList<CyberFindingCard *> cards() const;
    // The machines with open findings, in feed order, whether laid out or not.
    QStringList machinesListed() const;
    // Where the group of the machine `deviceId` stands in the section, if the machine is listed.
    QRect placeOf(const QString &deviceId) const;
    // The cards of the machine `deviceId` while its group is laid out.
    QList<CyberFindingCard *> cardsOf(const QString &deviceId) const;

private:
    class Group;
    class Groups;
    QPointer<CyberPage> m_page;
    CyberWorldHeader *m_header;
    Groups *m_groups;
};

// The guardian section: its header with the blocked sources counted and the guard panel, whose
// failures go to the page's note.
class CyberGuardWorld : public QWidget
{
    Q_OBJECT
public:
    CyberGuardWorld(CyberPage *page, const CyberGuard &guard, QWidget *parent = nullptr);
    void refresh(const CyberGuard &guard);
    CyberGuardPanel *panel() const { return m_panel; }

private:
    CyberWorldHeader *m_header;
    CyberGuardPanel *m_panel;
};

// The autonomy section: its header with the automations counted; the panel goes under it.
class CyberAutonomyWorld : public QWidget
{
    Q_OBJECT
public:
    CyberAutonomyWorld(CyberPage *page, QWidget *parent = nullptr);
    void refresh(const CyberFeed *feed);
    QVBoxLayout *body() const { return m_body; }
    // Made with the first feed value.
    class CyberAutonomyPanel *panel() const { return m_panel; }

private:
    QPointer<CyberPage> m_page;
    CyberWorldHeader *m_header;
    QVBoxLayout *m_body;
    class CyberAutonomyPanel *m_panel = nullptr;
};
