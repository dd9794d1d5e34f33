#pragma once

#include <QPointer>

#include "kit/card.h"

class KnowledgeCanvas;
class KnowledgeStore;
class QLabel;
class QStackedLayout;
class QWidget;
class WholeButton;

// The card that leads into a knowledge graph: the graph's name, a small live preview and a
// caption. A tap on the header or the preview asks the owner to open the explorer on the same
// store; the card opens nothing itself. Each time it comes on screen it starts the store's first
// load, which the store runs once however often it is asked.
class KnowledgeGraphEntry : public Card
{
    Q_OBJECT
public:
    // The page owns `store`; should it go first, the card shows the empty note and loads nothing.
    explicit KnowledgeGraphEntry(KnowledgeStore *store, QWidget *parent = nullptr);

    // What the preview shows, the first that holds: a load running, its failure, the graph,
    // else the empty note.
    enum class Preview { Loading, Failure, Graph, Empty };
    Preview preview() const;

    WholeButton *header() const { return m_header; }
    WholeButton *previewArea() const { return m_preview; }
    KnowledgeCanvas *canvas() const { return m_canvas; }

Q_SIGNALS:
    void openRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();

    QPointer<KnowledgeStore> m_store;
    WholeButton *m_header;
    WholeButton *m_preview;
    QStackedLayout *m_states;
    QWidget *m_loading;
    QLabel *m_failure;
    KnowledgeCanvas *m_canvas;
    QWidget *m_empty;
};
