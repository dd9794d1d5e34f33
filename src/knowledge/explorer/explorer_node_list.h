#pragma once

#include <QAbstractListModel>
#include <QDialog>
#include <QList>
#include <QPointer>

#include "knowledge/graph/knowledge_records.h"

class ExplorerState;
class QListView;

// The rows of the node list: the shown nodes by label.
class ExplorerNodeModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    // The node's id, the row's identity.
    static constexpr int IdRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    // Resets only when the rows differ from the ones shown.
    void setNodes(const QList<KnowledgeNode> &nodes);
    const QList<KnowledgeNode> &nodes() const { return m_nodes; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<KnowledgeNode> m_nodes;
};

// The sheet that lists the shown nodes by label, following the timeline while it is open.
// Pressing a row selects that node and closes the sheet; "Done", Escape or closing the window
// close it too. It also closes itself when the state no longer shows the list. Open it with
// open(): it is window-modal.
class ExplorerNodeList : public QDialog
{
    Q_OBJECT
public:
    ExplorerNodeList(ExplorerState *state, QWidget *parent);

    QListView *list() const { return m_list; }
    // The row of a node id (the row's identifier is "graph.listNode." and the id); invalid
    // when that node is not listed.
    QModelIndex row(const QString &id) const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void press(const QModelIndex &index);

    QPointer<ExplorerState> m_state;
    ExplorerNodeModel *m_model;
    QListView *m_list;
};
