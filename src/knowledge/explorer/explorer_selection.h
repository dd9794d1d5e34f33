#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <optional>

#include "knowledge/explorer/explorer_state.h"

class QLabel;
class ToneDot;
class QPushButton;
class QVBoxLayout;
class QWidget;
class SymbolButton;

// The explorer's selection panel: the picked node with its colour, description, its one action
// and up to twelve of its neighbours, each a button that moves the selection to it. As tall as
// its content up to a limit (lower for a bare node), scrolling beyond. Shows nothing while no
// node is picked; the explorer's frame decides whether the panel is on screen at all.
class ExplorerSelection : public QScrollArea
{
    Q_OBJECT
public:
    explicit ExplorerSelection(ExplorerState *state, QWidget *parent = nullptr);

    // The height the panel may take now: ExplorerView::panelLimit or barePanelLimit.
    int limit() const { return m_limit; }

    // The content's height at the present width, up to limit().
    QSize sizeHint() const override;
    // Never more than sizeHint(): a short panel is not padded out to the scroll bars' minimum.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // One neighbour row as shown.
    struct Row
    {
        QString id;
        QString label;
        QString relation;
        bool operator==(const Row &) const = default;
    };
    // Everything the panel shows; drawn again only when it differs.
    struct Shown
    {
        std::optional<KnowledgeNode> node;
        KnowledgeSource source = KnowledgeSource::Memory;
        ExplorerView::Action action = ExplorerView::Action::None;
        QList<Row> rows;
        bool operator==(const Shown &) const = default;
    };

    Shown shownNow() const;
    void render();
    void renderRows();
    void act();

    QPointer<ExplorerState> m_state;
    // Absent until first drawn.
    std::optional<Shown> m_shown;
    int m_limit = int(ExplorerView::barePanelLimit);
    int m_hintHeight = -1;
    QWidget *m_content;
    QWidget *m_header;
    ToneDot *m_dot;
    QLabel *m_label;
    SymbolButton *m_clear;
    QLabel *m_description;
    QPushButton *m_action;
    QWidget *m_rows;
    QVBoxLayout *m_rowsLayout;
};
