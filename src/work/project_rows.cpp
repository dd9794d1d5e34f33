#include "work/project_rows.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

#include "work/project_card.h"
#include "work/project_favorites.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int listGap = 12; // between rows, as the page stacks its sections
constexpr int shadowRoom = 8; // under the last row, for the card's day shadow
// How far beyond the visible part rows are made, so a scroll step finds them ready.
constexpr int overscan = 400;
// A card's height before any card of the list has been measured at its width.
constexpr int firstGuess = 180;
// Spare rows kept for reuse: a scroll step's worth; more would only hold memory.
constexpr int spares = 8;

// What a card's height depends on: the texts that wrap and the parts that show or hide. Equal
// keys at the same width give equal heights, so a poll that moves only figures measures nothing.
size_t heightKey(const ProjectRow &project)
{
    size_t key = qHashMulti(0, project.title, project.status, project.summary, ProjectCard::teamText(project),
        project.stalled, project.actionCounts.has_value());
    if (project.stalled)
        key = qHashMulti(key, project.lastProgressAt.value_or(-1));
    if (project.lastUpdate)
        key = qHashMulti(key, project.lastUpdate->summary);
    return key;
}

} // namespace

// ---- one row

ProjectLink::ProjectLink(const ProjectRow &project, Menu menu, QWidget *parent)
    : QAbstractButton(parent)
    , m_menu(std::move(menu))
    , m_card(new ProjectCard(project, this))
    , m_star(new ProjectStar(project.id, this))
{
    setObjectName(u"project.row."_s + QString::number(project.id));
    setAccessibleName(m_card->spoken());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_card);
    // Over the card's top trailing corner, an element of its own for screen readers.
    ProjectStar::pin(m_star, this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        const ProjectRow &shown = m_card->project();
        Q_EMIT opened(shown.id, shown.title);
    });
}

const ProjectRow &ProjectLink::project() const
{
    return m_card->project();
}

void ProjectLink::setProject(const ProjectRow &project)
{
    if (project == m_card->project())
        return;
    const QString name = u"project.row."_s + QString::number(project.id);
    if (objectName() != name)
        setObjectName(name);
    m_card->setProject(project);
    m_star->setId(project.id);
    setAccessibleName(m_card->spoken());
}

int ProjectLink::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

QSize ProjectLink::sizeHint() const
{
    return layout()->sizeHint();
}

QSize ProjectLink::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void ProjectLink::paintEvent(QPaintEvent *)
{
    // The card covers the whole row.
}

void ProjectLink::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_menu)
        return;
    // Shown without a nested event loop: a poll may give this row another project while it is
    // open, and the menu acts on the project it was opened for.
    QMenu *menu = m_menu(m_card->project(), this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

// ---- the list

ProjectRows::ProjectRows(ProjectLink::Menu menu, QWidget *parent)
    : QWidget(parent)
    , m_menu(std::move(menu))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

ProjectRows::~ProjectRows()
{
    if (m_scroller)
        m_scroller->viewport()->removeEventFilter(this);
    for (const QPointer<QWidget> &watched : std::as_const(m_between)) {
        if (watched)
            watched->removeEventFilter(this);
    }
}

void ProjectRows::setProjects(std::shared_ptr<const void> owner, QList<const ProjectRow *> projects)
{
    const bool same = projects.size() == m_rows.size()
        && std::equal(projects.cbegin(), projects.cend(), m_rows.cbegin(),
            [](const ProjectRow *a, const ProjectRow *b) { return a == b || *a == *b; });
    m_owner = std::move(owner);
    m_rows = std::move(projects);
    if (same)
        return; // the shown rows hold their own values, which are the same

    const int count = int(m_rows.size());
    // A row is known by its project's id; a page may list one id twice, and the second is a
    // row of its own.
    m_keys.resize(count);
    QHash<qint64, int> seen;
    seen.reserve(count);
    for (int row = 0; row < count; ++row) {
        const qint64 id = m_rows[row]->id;
        const int before = seen.value(id);
        seen.insert(id, before + 1);
        m_keys[row]
            = before == 0 ? QString::number(id) : QString::number(id) + u'\n' + QString::number(before);
    }
    m_heights.resize(count);
    for (int row = 0; row < count; ++row)
        m_heights[row] = measure(row);
    const QSet<QString> keys(m_keys.cbegin(), m_keys.cend());
    // Widgets of rows that are gone go back to the spares; the others take their new values
    // when they are placed.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (keys.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->setObjectName({});
        m_spare.append(it.value());
        it = m_shown.erase(it);
    }
    if (m_measures.size() > 4 * count + 256) {
        // Measures of projects long gone make room.
        for (auto it = m_measures.begin(); it != m_measures.end();)
            it = keys.contains(it.key()) ? std::next(it) : m_measures.erase(it);
    }
    restack();
    place();
}

ProjectLink *ProjectRows::link(qint64 id) const
{
    return m_shown.value(QString::number(id));
}

QRect ProjectRows::rowRect(int row) const
{
    if (row < 0 || row >= m_heights.size())
        return {};
    return {0, m_tops[row], width(), m_heights[row]};
}

QSize ProjectRows::sizeHint() const
{
    return {320, m_tops.isEmpty() || m_tops.last() == 0 ? 0 : m_tops.last() + shadowRoom};
}

QSize ProjectRows::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

int ProjectRows::estimate() const
{
    // Cards of one page look alike: the ones measured at this width are the best guess for the
    // rest.
    qint64 sum = 0;
    int measured = 0;
    for (const Measure &found : m_measures) {
        if (found.width == m_width && found.height > 0) {
            sum += found.height;
            ++measured;
        }
    }
    return measured > 0 ? int(sum / measured) : firstGuess;
}

int ProjectRows::measure(int row) const
{
    const Measure found = m_measures.value(m_keys[row]);
    if (found.width == m_width && found.height > 0 && found.key == heightKey(*m_rows[row]))
        return found.height;
    return -1;
}

void ProjectRows::remeasureAll()
{
    for (int row = 0; row < m_heights.size(); ++row)
        m_heights[row] = measure(row);
    restack();
}

void ProjectRows::restack()
{
    // Rows never measured at this width take the guess, worked out once per stacking.
    int guess = -1;
    for (int &height : m_heights) {
        if (height >= 0)
            continue;
        if (guess < 0)
            guess = estimate();
        height = guess;
    }
    const int before = m_tops.isEmpty() ? 0 : m_tops.last();
    m_tops.resize(m_heights.size() + 1);
    int top = 0;
    for (qsizetype row = 0; row < m_heights.size(); ++row) {
        m_tops[row] = top;
        top += m_heights[row] + (row + 1 < m_heights.size() ? listGap : 0);
    }
    m_tops[m_heights.size()] = top;
    if (top != before)
        updateGeometry();
}

QRect ProjectRows::visibleSpan() const
{
    if (m_scroller) {
        const QWidget *viewport = m_scroller->viewport();
        const QPoint origin = mapFrom(viewport, QPoint(0, 0));
        return QRect(origin, viewport->size()).intersected(rect());
    }
    const QWidget *top = window();
    return QRect(mapFrom(top, QPoint(0, 0)), top->size()).intersected(rect());
}

ProjectLink *ProjectRows::take(int row)
{
    const ProjectRow &project = *m_rows[row];
    const QString &key = m_keys[row];
    if (ProjectLink *shown = m_shown.value(key)) {
        shown->setProject(project);
        return shown;
    }
    ProjectLink *link = nullptr;
    if (!m_spare.isEmpty()) {
        // A spare that showed this project before keeps it in the same widget (its focus, its
        // open menu); any other will do.
        qsizetype found = m_spare.size() - 1;
        for (qsizetype i = 0; i < m_spare.size(); ++i) {
            if (m_spare[i]->project().id == project.id) {
                found = i;
                break;
            }
        }
        link = m_spare.takeAt(found);
        link->setProject(project);
        link->setObjectName(u"project.row."_s + QString::number(project.id));
    } else {
        link = new ProjectLink(project, m_menu, this);
        connect(link, &ProjectLink::opened, this, &ProjectRows::opened);
    }
    m_shown.insert(key, link);
    return link;
}

void ProjectRows::place()
{
    if (m_placing)
        return;
    m_placing = true;
    m_placeDue = false;
    if (width() != m_width) {
        m_width = width();
        remeasureAll();
    }
    const int count = int(m_heights.size());
    if (!isVisible() || rect().isEmpty()) {
        // Hidden or not laid out for a moment (the page reloading): the rows keep their widgets,
        // brought up to date, so that the same project comes back in the same widget.
        if (!m_shown.isEmpty()) {
            for (int row = 0; row < count; ++row) {
                if (m_shown.contains(m_keys[row]))
                    take(row);
            }
        }
        m_placing = false;
        return;
    }
    QList<int> rows; // the rows that get a widget, in order
    if (count > 0 && m_width > 0) {
        // A row laid out for the first time may turn out taller or shorter than its guess, which
        // moves the rows after it; a second pass settles what the first one moved.
        for (int pass = 0; pass < 2; ++pass) {
            const QRect span = visibleSpan().adjusted(0, -overscan, 0, overscan);
            rows.clear();
            if (span.isEmpty())
                break;
            const auto firstAfter = [&](int y) {
                return int(std::upper_bound(m_tops.cbegin(), m_tops.cbegin() + count, y) - m_tops.cbegin());
            };
            const int first = std::max(0, firstAfter(span.top()) - 1);
            const int last = std::min(count - 1, firstAfter(span.bottom()));
            bool moved = false;
            for (int row = first; row <= last; ++row) {
                if (m_tops[row] + m_heights[row] < span.top())
                    continue;
                rows.append(row);
                ProjectLink *link = take(row);
                const int exact = link->heightForWidth(m_width);
                m_measures.insert(m_keys[row], {heightKey(*m_rows[row]), m_width, exact});
                if (exact != m_heights[row]) {
                    m_heights[row] = exact;
                    moved = true;
                }
            }
            if (!moved)
                break;
            restack();
        }
    }
    QSet<QString> wanted;
    wanted.reserve(rows.size());
    for (const int row : std::as_const(rows))
        wanted.insert(m_keys[row]);
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->setObjectName({});
        m_spare.append(it.value());
        it = m_shown.erase(it);
    }
    while (m_spare.size() > spares)
        delete m_spare.takeLast();
    ProjectLink *before = nullptr;
    for (const int row : std::as_const(rows)) {
        ProjectLink *link = m_shown.value(m_keys[row]);
        link->setGeometry(0, m_tops[row], m_width, m_heights[row]);
        link->show();
        // Reused widgets come in any order; the keyboard goes through them as they stand.
        if (before)
            QWidget::setTabOrder(before, link);
        before = link;
    }
    m_placing = false;
}

void ProjectRows::schedulePlace()
{
    if (m_placeDue)
        return;
    m_placeDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_placeDue)
                place();
        },
        Qt::QueuedConnection);
}

void ProjectRows::findScroller()
{
    QAbstractScrollArea *found = nullptr;
    for (QWidget *at = parentWidget(); at; at = at->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(at);
            area && area->viewport()->isAncestorOf(this)) {
            found = area;
            break;
        }
    }
    // The sections above the list grow and shrink (invitations come and go) and move the list
    // inside the page without moving it inside its own parent: the widgets between the list
    // and the visible part are watched too.
    QList<QPointer<QWidget>> between;
    for (QWidget *at = parentWidget(); at && (!found || at != found->viewport()); at = at->parentWidget())
        between.append(at);
    for (const QPointer<QWidget> &watched : std::as_const(m_between)) {
        if (watched)
            watched->removeEventFilter(this);
    }
    m_between = between;
    for (const QPointer<QWidget> &watched : std::as_const(m_between))
        watched->installEventFilter(this);
    if (found == m_scroller)
        return;
    if (m_scroller) {
        m_scroller->viewport()->removeEventFilter(this);
        disconnect(m_scroller->verticalScrollBar(), nullptr, this, nullptr);
    }
    m_scroller = found;
    if (found) {
        found->viewport()->installEventFilter(this);
        connect(found->verticalScrollBar(), &QScrollBar::valueChanged, this, &ProjectRows::place);
    }
}

void ProjectRows::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void ProjectRows::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    findScroller();
    schedulePlace();
}

bool ProjectRows::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        findScroller();
    else if (event->type() == QEvent::Move)
        schedulePlace();
    return QWidget::event(event);
}

bool ProjectRows::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scroller && watched == m_scroller->viewport() && event->type() == QEvent::Resize)
        schedulePlace();
    else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched != this)
        schedulePlace();
    return QWidget::eventFilter(watched, event);
}
