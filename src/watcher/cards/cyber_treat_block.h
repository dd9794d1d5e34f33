#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "kit/tone.h"
#include "kit/tone_button.h"
#include "watcher/records/cyber_records.h"

class Act;
class QVBoxLayout;

// A selectable row of treatment choices: a mark, a title and an optional detail. The whole row is
// one button; its being the current choice is its checked state, set only by its owner.
class CyberChoiceRow : public QAbstractButton
{
    Q_OBJECT
public:
    CyberChoiceRow(const QString &title, const QString &detail, bool on, Tone tone, const QString &icon,
        std::function<void()> tap, QWidget *parent = nullptr);

    // The same row showing another value of its choice.
    void showChoice(const QString &title, const QString &detail, bool on, const Tone &tone);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void nextCheckState() override { }
    void paintEvent(QPaintEvent *event) override;

private:
    Tone m_tone;
    QString m_icon;
    class SymbolView *m_mark;
    class ClampedText *m_title;
    class ClampedText *m_detail;
};

// The start of the picked treatment: its symbol and a label of at most two lines, the second cut
// with an ellipsis, in a tone-filled button at least 44 points high.
class CyberTreatButton : public ToneButton
{
    Q_OBJECT
public:
    CyberTreatButton(ToneButton::Look look, QWidget *parent = nullptr);

    // The label's lines as drawn at this width of the button.
    QStringList lines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int textRoom(int width) const;
};

// The last piece of a finding's card: the treatment options, the start of the picked one, a way
// into the command sheet, the running treatment and the outcome of the last one. It sends nothing
// itself. The page keeps one block per finding and feeds it each new value, so the pick survives.
class CyberTreatBlock : public QWidget
{
    Q_OBJECT
public:
    CyberTreatBlock(const CyberFinding &finding, const CyberMachine &machine, Act &act,
        std::function<void()> other, std::function<void(const CyberOption &)> treat,
        QWidget *parent = nullptr);

    void refresh(const CyberFinding &finding, const CyberMachine &machine);
    const std::optional<QString> &picked() const { return m_picked; }

private:
    // Brings the widgets, made once, to show the finding, the machine and the pick: a reload
    // that changes nothing of what shows costs nothing, and one that does touches only that.
    void rebuild();
    void pick(const QString &optionId);
    void buildRunning();
    void buildResult();
    void buildButton();
    void showResult(const CyberTreatment &treatment);

    CyberFinding m_finding;
    CyberMachine m_machine;
    QPointer<Act> m_act;
    std::function<void()> m_other;
    std::function<void(const CyberOption &)> m_treat;
    std::optional<QString> m_picked;
    bool m_running = false;
    QVBoxLayout *m_layout;
    QWidget *m_runningRow = nullptr;
    QWidget *m_result = nullptr;
    class SymbolView *m_resultMark = nullptr;
    class ClampedText *m_resultWord = nullptr;
    class CyberAuthored *m_resultChoice = nullptr;
    class ClampedText *m_resultAnswer = nullptr;
    class ClampedText *m_heading = nullptr;
    QVBoxLayout *m_choices = nullptr;
    QList<CyberChoiceRow *> m_options;
    CyberChoiceRow *m_otherRow = nullptr;
    CyberTreatButton *m_button = nullptr;
    class ClampedText *m_offline = nullptr;
};
