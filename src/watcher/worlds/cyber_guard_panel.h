#pragma once

#include <QAbstractButton>
#include <QBasicTimer>
#include <QPointer>
#include <QWidget>

#include "kit/tone.h"
#include "watcher/actions/cyber_guard_writes.h"
#include "watcher/records/cyber_records.h"

class Act;
class ClampedText;
class CyberGlass;
class CyberGuardRows;
class QLabel;
class QVBoxLayout;

namespace CyberGuardWords {

// A counter as the device's locale groups it; 0 when absent.
QString count(const std::optional<qint64> &value);
// The evidence as one quoted plain line of text: control characters become spaces and only the
// beginning of a huge text is kept, since three lines show at most.
QString quoted(const QString &evidence);
// Whether the cut's row draws the line above it: only when it is not the first cut by identity.
bool separated(const QList<CyberGuard::Cut> &cuts, qsizetype index);

} // namespace CyberGuardWords

// The body a blocked source and a cut share: source and time, the family and the evidence.
class CyberGuardPiece : public QWidget
{
    Q_OBJECT
public:
    explicit CyberGuardPiece(QWidget *parent = nullptr);
    void refresh(const QString &source, const std::optional<QString> &family, const std::optional<double> &at,
        const std::optional<QString> &evidence);

private:
    ClampedText *m_source;
    QLabel *m_at;
    class Pill *m_family;
    ClampedText *m_evidence;
};

// The guard's switch: a capsule with a shield and "On" in the glow while on, "Turn on" in the glow
// on a faint capsule while off, a spinner in place of the shield while the write runs. What it
// shows changes only through setOn, never by a click: a click asks for the other state through
// `turned`. While busy it refuses input but keeps the keyboard's focus.
class CyberGuardSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    CyberGuardSwitch(Tone glow, QWidget *parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return isChecked(); }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The symbol drawn beside the text; empty while the spinner turns.
    QString symbol() const;
    // The capsule's fill where it is filled (while on), and the colour of its symbol and text.
    QColor face() const;
    QColor ink() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void turned(bool wanted);

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void follow();

    Tone m_glow;
    bool m_busy = false;
    bool m_keyboardFocus = false;
    int m_step = 0;
    QBasicTimer m_turn;
};

// The prompt-injection guard: whether it is on, its counters, the second model beside it, the
// sources it blocked and the texts it cut. The switch and the releases run in the page's Act.
class CyberGuardPanel : public QWidget
{
    Q_OBJECT
public:
    CyberGuardPanel(const CyberGuard &card, Act &act, CyberGuardWrites::Reload reload,
        CyberGuardWrites::Say say, Tone glow, QWidget *parent = nullptr);

    void refresh(const CyberGuard &card);

private:
    QWidget *blockedCard(int row, QWidget *reused);
    QWidget *cutRow(int row, QWidget *reused);
    void showBusy(QWidget *card);
    void showBusy();

    CyberGuard m_card;
    QPointer<Act> m_act;
    CyberGuardWrites::Reload m_reload;
    CyberGuardWrites::Say m_say;
    Tone m_glow;

    CyberGlass *m_glass;
    QWidget *m_dot;
    ClampedText *m_title;
    CyberGuardSwitch *m_switch;
    QWidget *m_warning;
    QLabel *m_checked;
    QLabel *m_cut;
    QLabel *m_day;
    QWidget *m_model;
    class SymbolView *m_modelIcon;
    ClampedText *m_modelText;
    QLabel *m_blockedCaption;
    CyberGuardRows *m_blocked;
    QLabel *m_recentCaption;
    CyberGlass *m_recentGlass;
    CyberGuardRows *m_recent;
};
