#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

#include "chat/store/chat_lane.h"

class ChatStore;
class ClampedText;
class DirectedText;
class QAbstractButton;
class QLabel;
class QScrollArea;
class Pill;
class QStackedWidget;
class QVBoxLayout;
class SymbolButton;
class Spinner;
class SymbolView;
class ToolActivityRow;

// The chat row of one agent run while it works and after it ended: a header with the run's state,
// title, label and countdown and the actions on its task (continue, stop), the task's step line,
// the latest thought or the list of thoughts, and a row per tool the run used. The row is always
// laid out left to right; its texts take their own direction. It acts only through the store.
class ThinkingBubble : public QWidget
{
    Q_OBJECT
public:
    static constexpr int firstWindow = 60;
    static constexpr int panelHeight = 280;
    static constexpr int toolsHeight = 188;
    static constexpr int scrolledToolsFrom = 5;
    static constexpr int previewCharacters = 400;

    ThinkingBubble(ChatStore &store, const ChatLane &lane, bool cancelling, QWidget *parent = nullptr);

    // The title of an ended lane by its outcome; "Activity summary" for none or another word.
    static QString archivedTitle(const std::optional<QString> &outcome);
    // "Working on it…" while the run works, else the archived title.
    static QString title(const ChatLane &lane);
    // The symbol of the state mark; empty for the cancelled pill and for the spinner of a run
    // that works.
    static QString stateSymbol(const ChatLane &lane);
    // The lane's task: its number when it is at least 1.
    static std::optional<qint64> task(const ChatLane &lane);

    const ChatLane &lane() const { return m_lane; }
    bool cancelling() const { return m_cancelling; }
    // The values the list gives; equal values change nothing.
    void setLane(const ChatLane &lane, bool cancelling);

    bool expanded() const { return m_expanded; }
    bool stepsOpen() const { return m_stepsOpen; }
    int thoughtWindow() const { return m_thoughtWindow; }
    const QSet<QString> &openTools() const { return m_openTools; }
    // What the controls do.
    void setExpanded(bool expanded);
    void setStepsOpen(bool open);
    void showEarlierThoughts();
    void toolToggled(const QString &id, bool open);
    void continueTask();
    void stop();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // The user opened a part of the bubble: the list brings it into view.
    void expandAsked();
    // Whether any part of the bubble is open, each time that changes: an open bubble never rests.
    void pinChanged(bool pinned);
    // The bubble's height changed: the list measures its row again.
    void heightChanged();

protected:
    bool event(QEvent *event) override;

private:
    QString key() const { return m_lane.activityKey(); }
    void refreshHeader();
    void refreshSteps();
    // The lane's run has just ended: its task's line is read again, and shown once known.
    void settleSteps();
    // Makes the thought panel or the tool rows anew.
    void refreshThoughts();
    void refreshTools();
    // Brings them in line with the lane, keeping every row that still shows what it showed: a
    // streaming run adds a thought or a tool at a time, and the rows before it stay as they are.
    void syncThoughts();
    void syncTools();
    void placeEarlierButton(qsizetype hidden);
    void addToolRows();
    void updatePin();
    void grew();

    QPointer<ChatStore> m_store;
    ChatLane m_lane;
    bool m_cancelling = false;
    bool m_expanded = false;
    bool m_stepsOpen = false;
    int m_thoughtWindow = firstWindow;
    QSet<QString> m_openTools;
    bool m_pinned = false;

    QWidget *m_frame;
    QVBoxLayout *m_column;
    QAbstractButton *m_titleButton;
    SymbolView *m_chevron;
    ClampedText *m_title;
    QLabel *m_label;
    QLabel *m_countdown;
    SymbolButton *m_continue;
    SymbolButton *m_trigger;
    QStackedWidget *m_mark;
    Pill *m_pill;
    SymbolView *m_symbol;
    Spinner *m_spinner;
    SymbolButton *m_stop;
    QWidget *m_stepLine = nullptr;
    QWidget *m_stepList = nullptr;
    QAbstractButton *m_preview;
    QLabel *m_previewText;
    QWidget *m_panel = nullptr;
    QScrollArea *m_panelScroll = nullptr;
    // The list of thoughts inside the panel, while it shows one: rows of the summaries from
    // m_thoughtsFrom on, under the button of the earlier ones.
    QVBoxLayout *m_thoughtLines = nullptr;
    QAbstractButton *m_earlier = nullptr;
    QLabel *m_earlierLabel = nullptr;
    QList<DirectedText *> m_thoughtRows;
    qsizetype m_thoughtsFrom = 0;
    QWidget *m_tools = nullptr;
    QScrollArea *m_toolsScroll = nullptr;
    QVBoxLayout *m_toolLines = nullptr;
    QList<ToolActivityRow *> m_toolRows;
};
