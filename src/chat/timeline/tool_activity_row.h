#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include "chat/store/chat_lane.h"

class DirectedText;
class QLabel;
class SymbolView;

// One tool step of a run under its lane: a status icon and the tool's title, and, when the step's
// detail says more than its title, a chevron that opens the detail underneath.
class ToolActivityRow : public QWidget
{
    Q_OBJECT
public:
    ToolActivityRow(const ChatActivity &tool, bool opened, QWidget *parent = nullptr);

    // The status icon by exact word: "completed" a check, "failed" a mark in the failure colour,
    // anything else the wrench.
    static QString symbolOf(const QString &status);
    // What screen readers hear of a part that opens: "Expanded" or "Collapsed".
    static QString expandedWord(bool expanded);

    const ChatActivity &tool() const { return m_tool; }
    void setTool(const ChatActivity &tool);
    bool hasDetail() const { return !m_tool.usefulDetail().isEmpty(); }
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QAbstractButton *header() const { return m_header; }

Q_SIGNALS:
    // The user opened or closed the detail.
    void toggled(bool expanded);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    ChatActivity m_tool;
    bool m_expanded = false;
    QAbstractButton *m_header;
    SymbolView *m_icon;
    QLabel *m_title;
    SymbolView *m_chevron;
    DirectedText *m_detail;
};

// One line of run text (a thought, a tool's detail): dim, selectable, wrapped to its full height,
// in its own direction whatever the interface's.
DirectedText *activityText(const QString &text, QWidget *parent = nullptr);
