/*
 * Builds the card from two click areas and a caption, and keeps the preview in step with the
 * store. One function picks a single state from the store's loading flag, failure text and map,
 * and render() brings the matching page of a stacked layout to the front. The store's changed
 * signal runs render() again, so the card holds no load state of its own. Showing the card starts
 * the load, and a click on either area only emits openRequested.
 */
#include "knowledge/graph/knowledge_entry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "kit/spinner.h"
#include "core/lang.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "knowledge/graph/knowledge_canvas.h"
#include "knowledge/graph/knowledge_store.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int headerHeight = 44;
constexpr int previewHeight = 195;
constexpr int entrySpinnerSize = 22;
constexpr int openSymbolSize = 16;
constexpr int emptySymbolSize = 15;

// The parts inside a whole button only show; the button takes every click.
template <typename W> W *mouseThrough(W *widget)
{
    // The attribute covers the widget's children too, so the spinner, symbol and label placed
    // inside a page need no call of their own.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

} // namespace

KnowledgeGraphEntry::KnowledgeGraphEntry(KnowledgeStore *store, QWidget *parent)
    : Card(parent)
    , m_store(store)
    , m_header(new WholeButton(this))
    , m_preview(new WholeButton(this))
{
    // The store must not be null here: the constructor reads it unchecked, while later methods
    // allow for it having been destroyed.
    const QString title = m_store->source().title();

    // Gives "graph.open.memory" or "graph.open.skills", so the cards of the two graphs can be told
    // apart by name.
    m_header->setObjectName(u"graph.open."_s + m_store->source().raw());
    m_header->setAccessibleName(title);
    m_header->setFocusPolicy(Qt::TabFocus);
    m_header->setMinimumHeight(headerHeight);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins({});
    auto *name = mouseThrough(new QLabel(title));
    name->setFont(TextStyle::headline());
    Tint::text(name, &Skin::text);
    headerRow->addWidget(name, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    // The colour goes in as a function, so each call reads the skin that is current at that
    // moment.
    headerRow->addWidget(mouseThrough(new SymbolView(u"arrow.up.left.and.arrow.down.right"_s, openSymbolSize,
                             [] { return Skins::current().text; })),
        0, Qt::AlignVCenter);
    connect(m_header, &WholeButton::clicked, this, &KnowledgeGraphEntry::openRequested);

    // The preview is the header's twin for the mouse; the keyboard reaches the header.
    m_preview->setObjectName(u"graph.preview"_s);
    m_preview->setFocusPolicy(Qt::NoFocus);
    m_preview->setFixedHeight(previewHeight);
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_states = new QStackedLayout(m_preview);
    m_states->setContentsMargins({});

    // The pages start without a parent; adding them to the stack makes them children of m_preview,
    // which then deletes them.
    m_loading = mouseThrough(new QWidget);
    auto *loadingBox = new QVBoxLayout(m_loading);
    loadingBox->addWidget(
        new Spinner(entrySpinnerSize, [] { return Skins::current().accent; }), 0, Qt::AlignCenter);
    m_states->addWidget(m_loading);

    m_failure = mouseThrough(new QLabel);
    m_failure->setObjectName(u"graph.preview.failure"_s);
    m_failure->setFont(TextStyle::footnote());
    m_failure->setWordWrap(true);
    m_failure->setAlignment(Qt::AlignCenter);
    Tint::text(m_failure, &Skin::text);
    m_states->addWidget(m_failure);

    // The canvas takes no clicks of its own: a click on a drawn node opens the explorer too.
    m_canvas = mouseThrough(new KnowledgeCanvas);
    m_canvas->setObjectName(u"graph.preview.canvas"_s);
    m_states->addWidget(m_canvas);

    m_empty = mouseThrough(new QWidget);
    m_empty->setObjectName(u"graph.preview.empty"_s);
    auto *emptyColumn = new QVBoxLayout(m_empty);
    auto *emptyRow = new QHBoxLayout;
    emptyRow->setSpacing(6);
    emptyRow->addWidget(new SymbolView(u"point.3.connected.trianglepath.dotted"_s, emptySymbolSize,
                            [] { return Skins::current().text; }),
        0, Qt::AlignVCenter);
    auto *emptyText = new QLabel(L::t(u"כאן יופיעו הקשרים שנלמדו"_s,
        u"Learned connections will appear here"_s, u"Здесь появятся изученные связи"_s));
    emptyText->setFont(TextStyle::footnote());
    Tint::text(emptyText, &Skin::text);
    emptyRow->addWidget(emptyText, 0, Qt::AlignVCenter);
    emptyColumn->addStretch(1);
    emptyColumn->addLayout(emptyRow);
    emptyColumn->setAlignment(emptyRow, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_states->addWidget(m_empty);
    connect(m_preview, &WholeButton::clicked, this, &KnowledgeGraphEntry::openRequested);

    auto *caption = new QLabel(L::t(u"גע כדי לחקור את הקשרים והצמיחה"_s,
        u"Tap to explore connections and growth"_s, u"Нажмите, чтобы исследовать связи и рост"_s));
    caption->setObjectName(u"graph.caption"_s);
    caption->setFont(TextStyle::caption());
    caption->setWordWrap(true);
    Tint::text(caption, &Skin::dim);

    add(m_header);
    add(m_preview);
    add(caption);

    // This comes last because render() uses all four pages. The direct call is needed since the
    // store is shared and may already hold a graph, with no further signal to come.
    connect(store, &KnowledgeStore::changed, this, &KnowledgeGraphEntry::render);
    render();
}

KnowledgeGraphEntry::Preview KnowledgeGraphEntry::preview() const
{
    if (!m_store)
        return Preview::Empty;
    // Loading first and the failure next: a graph kept from an earlier load is not shown then.
    if (m_store->loading())
        return Preview::Loading;
    if (!m_store->failure().isEmpty())
        return Preview::Failure;
    // Nodes alone decide: a map without nodes counts as empty, whatever edges it lists.
    if (!m_store->map().nodes.isEmpty())
        return Preview::Graph;
    // Also the answer before the first load, when nothing is loading, failed or mapped yet.
    return Preview::Empty;
}

void KnowledgeGraphEntry::render()
{
    const Preview now = preview();
    // Failure and Graph are returned only while the store is alive, so their cases use m_store
    // unchecked.
    switch (now) {
    case Preview::Loading:
        m_states->setCurrentWidget(m_loading);
        break;
    case Preview::Failure:
        m_failure->setText(m_store->failure());
        m_states->setCurrentWidget(m_failure);
        break;
    case Preview::Graph: {
        KnowledgeCanvas::Scene scene;
        scene.nodes = m_store->map().nodes;
        scene.edges = m_store->map().edges;
        scene.positions = m_store->positions();
        m_canvas->setScene(scene);
        m_states->setCurrentWidget(m_canvas);
        break;
    }
    case Preview::Empty:
        m_states->setCurrentWidget(m_empty);
        break;
    }
    // A graph that is no longer on show is not kept alive by the canvas.
    if (now != Preview::Graph)
        m_canvas->setScene({});
}

void KnowledgeGraphEntry::showEvent(QShowEvent *event)
{
    // On its first call start() sets the loading flag and emits changed before it waits for the
    // reply. render() therefore runs inside this handler, and a first showing goes straight to the
    // spinner instead of the empty note.
    Card::showEvent(event);
    // The store runs its first load once; every later call is ignored.
    if (m_store)
        m_store->start();
}
