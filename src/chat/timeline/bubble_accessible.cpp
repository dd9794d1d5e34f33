/*
 * Builds a tree for assistive tools out of a list that is mostly painted: the list, its drawn
 * rows, and the controls in each row. `install` marks a list and registers the factory, which
 * answers for marked lists alone. Rows and controls are held by id and key rather than by
 * position, and look themselves up again for every answer. Control lookups go through one shared
 * memo, emptied before a press and on the next turn of the event loop. The list and the rows
 * register their children with Qt and remove them when destroyed.
 */
#include "chat/timeline/bubble_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QHash>
#include <QListView>
#include <QPointer>
#include <QTimer>

#include "chat/timeline/bubble_delegate.h"
#include "chat/timeline/chat_list_model.h"
#include "chat/timeline/voice_bar.h"

using namespace Qt::StringLiterals;

namespace {

// The factory is asked about objects all over the application; this dynamic property tells it
// which list views are meant.
constexpr auto marker = "qv.bubbleAccessible";

class ListAccessible;

BubbleDelegate *delegateOf(const QListView *list)
{
    // Null in gives null out, so callers can pass a guarded pointer whose list is already gone.
    return list ? qobject_cast<BubbleDelegate *>(list->itemDelegate()) : nullptr;
}

ChatListModel *modelOf(const QListView *list)
{
    return list ? qobject_cast<ChatListModel *>(list->model()) : nullptr;
}

bool drawnRow(const ChatListModel &model, int at)
{
    // The other kinds of row are not painted by the delegate, so they get no item of their own
    // here; their widgets appear among the list's own children.
    const ChatListModel::Kind kind = model.kind(at);
    return kind == ChatListModel::Kind::Message || kind == ChatListModel::Kind::Lane;
}

// A screen reader asks each control of a row for its name, place, role and state one after
// another, and each answer needs the row's controls. Within one turn of the event loop, with the
// row where it was, they are worked out once; a press or the next turn forgets them.
struct ControlsMemo
{
    QPointer<QListView> list;
    QString row;
    // Control rectangles are in viewport coordinates, so scrolling makes them stale. Comparing the
    // row's place catches that within the same turn of the event loop.
    QRect place;
    QList<BubbleDelegate::Control> controls;
    // True while a clearing timer is queued, so a burst of questions about many rows queues one
    // timer, not one each.
    bool armed = false;
};

ControlsMemo &memo()
{
    static ControlsMemo kept;
    return kept;
}

void forgetControls()
{
    // A null list is enough to make the next lookup miss. `armed` stays as it is, because a queued
    // timer is still going to run.
    ControlsMemo &kept = memo();
    kept.list = nullptr;
    kept.row.clear();
    kept.controls.clear();
}

std::optional<QList<BubbleDelegate::Control>> controlsOf(QListView *list, const QString &row)
{
    BubbleDelegate *delegate = delegateOf(list);
    ChatListModel *model = modelOf(list);
    if (!delegate || !model)
        return std::nullopt;
    // No value means the row cannot be found; an empty list means it exists but has no controls
    // now, as with a resting row. `ControlAccessible` reports itself invalid in both cases, while
    // `RowAccessible` turns both into no children.
    const int at = model->rowOf(row);
    if (at < 0)
        return std::nullopt;
    const QModelIndex index = model->index(at);
    const QRect place = list->visualRect(index);
    ControlsMemo &kept = memo();
    // The memo holds a single row, so a question about another row replaces it. The list is
    // returned by value and stays usable after that.
    if (kept.list == list && kept.row == row && kept.place == place)
        return kept.controls;
    kept.list = list;
    kept.row = row;
    kept.place = place;
    kept.controls = delegate->controls(index);
    if (!kept.armed) {
        // Set before the timer is queued and cleared when it fires. Without the reset, controls
        // kept after the first turn would never be forgotten by time.
        kept.armed = true;
        QTimer::singleShot(0, qApp, [] {
            memo().armed = false;
            forgetControls();
        });
    }
    return kept.controls;
}

// One painted control, found again by its row and key every time it is asked, so that it follows
// the row's layout and reports itself gone once the control is.
class ControlAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ControlAccessible(QListView *list, QString row, QString key)
        : m_list(list)
        , m_row(std::move(row))
        , m_key(std::move(key))
    { }

    static QString keyOf(const BubbleDelegate::Control &control, int position)
    {
        // A control without an identifier is known by its position: the third of the row gets
        // "@2". Such a key can come to mean another control when an earlier one appears or goes.
        return control.identifier.isEmpty() ? u"@"_s + QString::number(position) : control.identifier;
    }

    std::optional<BubbleDelegate::Control> control() const
    {
        const std::optional<QList<BubbleDelegate::Control>> controls = controlsOf(m_list, m_row);
        if (!controls)
            return std::nullopt;
        for (int i = 0; i < controls->size(); ++i) {
            // The first match wins when two controls of a row share an identifier, as the upload
            // bars do, so an interface made for the second one answers for the first.
            if (keyOf((*controls)[i], i) == m_key)
                return (*controls)[i];
        }
        return std::nullopt;
    }

    bool isValid() const override { return control().has_value(); }
    // A painted control has no QObject behind it, so a tool reaches it through its parent and its
    // window instead.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        const std::optional<BubbleDelegate::Control> found = control();
        if (!found)
            return {};
        if (t == QAccessible::Name)
            return found->label;
        if (t == QAccessible::UserText)
            return found->identifier;
        return {};
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        const std::optional<BubbleDelegate::Control> found = control();
        if (!found || !m_list)
            return {};
        return QRect(m_list->viewport()->mapToGlobal(found->rect.topLeft()), found->rect.size());
    }
    QAccessible::Role role() const override
    {
        const std::optional<BubbleDelegate::Control> found = control();
        return found ? found->role : QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const std::optional<BubbleDelegate::Control> found = control();
        state.invisible = !found;
        // The press function is what marks a control as usable: static text and progress bars
        // carry none, so they are not focusable and offer no action.
        state.focusable = found && bool(found->press);
        state.selected = found && found->selected;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        const std::optional<BubbleDelegate::Control> found = control();
        return found && found->press ? QStringList {pressAction()} : QStringList {};
    }
    void doAction(const QString &name) override
    {
        if (name != pressAction())
            return;
        // `found` is a copy, so its press function survives the memo being emptied just before the
        // call.
        if (const std::optional<BubbleDelegate::Control> found = control(); found && found->press) {
            forgetControls(); // what the press changes shows in the next answers
            found->press();
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    const QString &row() const { return m_row; }

private:
    QPointer<QListView> m_list;
    QString m_row;
    QString m_key;
};

// The voice bar laid over a row while its message plays; a widget with an interface of its own.
VoiceBar *barOf(QListView *list, const QString &row)
{
    BubbleDelegate *delegate = delegateOf(list);
    return delegate ? delegate->bar(row) : nullptr;
}

// One drawn row; its children are its painted controls as laid out now, then the voice bar while
// it shows.
class RowAccessible final : public QAccessibleInterface
{
public:
    RowAccessible(QListView *list, QString row)
        : m_list(list)
        , m_row(std::move(row))
    { }

    ~RowAccessible() override
    {
        // The row registered these interfaces itself and no QObject owns them, so they have to
        // leave Qt's cache together with it.
        for (const QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    int at() const
    {
        ChatListModel *model = modelOf(m_list);
        // The row number is looked up by id each time, because inserting older messages shifts the
        // numbers. -1 makes the row invalid.
        return model ? model->rowOf(m_row) : -1;
    }
    QList<BubbleDelegate::Control> controls() const
    {
        return controlsOf(m_list, m_row).value_or(QList<BubbleDelegate::Control> {});
    }

    bool isValid() const override { return at() >= 0; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_list); }
    int childCount() const override { return int(controls().size()) + (barOf(m_list, m_row) ? 1 : 0); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<BubbleDelegate::Control> all = controls();
        // The bar follows the controls directly: with three controls, indices 0 to 2 are painted
        // and 3 is the bar, or null when none is shown.
        if (index == all.size()) {
            VoiceBar *bar = barOf(m_list, m_row);
            return bar ? QAccessible::queryAccessibleInterface(bar) : nullptr;
        }
        if (index < 0 || index >= all.size())
            return nullptr;
        // Children are cached by key, so a tool that asks again gets the same interface for a
        // control even after its index has moved.
        const QString key = ControlAccessible::keyOf(all[index], index);
        const auto found = m_children.constFind(key);
        if (found != m_children.cend()) {
            // Qt may have dropped the interface since; then the lookup gives null and a new one
            // takes over the key below.
            if (QAccessibleInterface *known = QAccessible::accessibleInterface(*found))
                return known;
        }
        auto *made = new ControlAccessible(m_list, m_row, key);
        m_children.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The bar lies on top of the painted row, so it is tested before the controls beneath it.
        if (VoiceBar *bar = barOf(m_list, m_row);
            bar && QRect(bar->mapToGlobal(QPoint()), bar->size()).contains(x, y))
            return QAccessible::queryAccessibleInterface(bar);
        const QList<BubbleDelegate::Control> all = controls();
        for (int i = 0; i < all.size(); ++i) {
            if (m_list
                && QRect(m_list->viewport()->mapToGlobal(all[i].rect.topLeft()), all[i].rect.size())
                       .contains(x, y))
                return child(i);
        }
        return nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        const int row = at();
        if (row < 0)
            return {};
        // `at()` has just found the row through the model, so the model is known to exist here.
        if (t == QAccessible::Name)
            return modelOf(m_list)->index(row).data(Qt::AccessibleTextRole).toString();
        if (t == QAccessible::UserText)
            return BubbleDelegate::rowIdentifier(m_row);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        const int row = at();
        if (row < 0 || !m_list)
            return {};
        const QRect rect = m_list->visualRect(modelOf(m_list)->index(row));
        return QRect(m_list->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // Scrolled-out rows stay in the tree but count as invisible. A row that is gone has an
        // empty rectangle, which intersects nothing, so it is invisible too.
        state.invisible
            = !rect().intersects(QRect(m_list ? m_list->viewport()->mapToGlobal(QPoint()) : QPoint(),
                m_list ? m_list->viewport()->size() : QSize()));
        return state;
    }

private:
    QPointer<QListView> m_list;
    QString m_row;
    // Filled by const lookups as tools ask, hence mutable; the values are ids in Qt's cache, not
    // pointers.
    mutable QHash<QString, QAccessible::Id> m_children;
};

class ListAccessible final : public QAccessibleWidget
{
public:
    // The widget handed over here is a QListView, which is what makes the cast in `list()` valid.
    explicit ListAccessible(QListView *list)
        : QAccessibleWidget(list, QAccessible::List)
    { }

    ~ListAccessible() override
    {
        // Removing a row's interface destroys it, and its destructor in turn removes the controls
        // below it.
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
    }

    QListView *list() const { return static_cast<QListView *>(widget()); }

    QList<int> drawn() const
    {
        // The model rows behind the item indices. Item 0 may be model row 1 when the first row
        // holds a paging button, so the two numberings must not be mixed.
        QList<int> rows;
        if (ChatListModel *model = modelOf(list())) {
            for (int at = 0; at < model->rowCount(); ++at) {
                if (drawnRow(*model, at))
                    rows.append(at);
            }
        }
        return rows;
    }

    QAccessibleInterface *rowInterface(const QString &id) const
    {
        // Held by row id, so an item keeps its identity when the list grows above it.
        const auto found = m_rows.constFind(id);
        if (found != m_rows.cend()) {
            if (QAccessibleInterface *known = QAccessible::accessibleInterface(*found))
                return known;
        }
        auto *made = new RowAccessible(list(), id);
        m_rows.insert(id, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    // The drawn rows first, then the list's own widgets (the paging buttons, the scroll bar).
    int childCount() const override { return int(drawn().size()) + QAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<int> rows = drawn();
        if (index < 0)
            return nullptr;
        // Indices past the drawn rows continue into the widgets: with 5 drawn rows, index 6 is the
        // widget child 1.
        if (index >= rows.size())
            return QAccessibleWidget::child(index - int(rows.size()));
        return rowInterface(modelOf(list())->ids().at(rows[index]));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const QList<int> rows = drawn();
        for (int i = 0; i < rows.size(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        // The reverse of the shift in `child`: with 5 drawn rows, widget child 1 is reported as 6.
        // A miss must stay -1 and not become 4.
        const int own = QAccessibleWidget::indexOfChild(child);
        return own < 0 ? -1 : own + int(rows.size());
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Tools ask in screen coordinates, while `indexAt` expects viewport ones.
        const QPoint point = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = list()->indexAt(point);
        ChatListModel *model = modelOf(list());
        // Empty space and rows that are widgets are left to Qt's own lookup among the child
        // widgets.
        if (!index.isValid() || !model || !drawnRow(*model, index.row()))
            return QAccessibleWidget::childAt(x, y);
        return rowInterface(model->ids().at(index.row()));
    }

private:
    mutable QHash<QString, QAccessible::Id> m_rows;
};

QAccessibleInterface *ControlAccessible::parent() const
{
    // Going through `rowInterface` gives the same registered row that the list hands out as a
    // child, so walking up and down the tree agrees. The cast gives null when the list's interface
    // is not this one.
    auto *list = dynamic_cast<ListAccessible *>(QAccessible::queryAccessibleInterface(m_list));
    return list ? list->rowInterface(m_row) : nullptr;
}

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *list = qobject_cast<QListView *>(object);
    // Returning null lets Qt ask its other factories, so unmarked lists keep their usual
    // interface.
    if (!list || !list->property(marker).toBool())
        return nullptr;
    return new ListAccessible(list);
}

} // namespace

namespace BubbleAccessible {

void install(QListView &list)
{
    // Factories are registered for the whole process, so this runs once however many lists are
    // installed. The property is set on each list.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    list.setProperty(marker, true);
    // An interface made for the list before (Qt's own) would stay cached: drop it.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(&list);
        made && !dynamic_cast<ListAccessible *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

QAccessibleInterface *row(QListView &list, const QString &id)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&list);
    if (!face)
        return nullptr;
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface *child = face->child(i);
        // Compared by UserText and not by index, since the list's own widgets are among the
        // children too.
        if (child && child->text(QAccessible::UserText) == BubbleDelegate::rowIdentifier(id))
            return child;
    }
    return nullptr;
}

QAccessibleInterface *control(QListView &list, const QString &id, const QString &identifier)
{
    // The voice bar's own controls are widgets, known by their object names.
    if (VoiceBar *bar = barOf(&list, id)) {
        // `findChild` looks below the bar but not at the bar itself, hence the separate name test.
        // A name that matches neither falls through to the painted controls.
        QWidget *found = bar->objectName() == identifier ? bar : bar->findChild<QWidget *>(identifier);
        if (found)
            return QAccessible::queryAccessibleInterface(found);
    }
    QAccessibleInterface *item = row(list, id);
    if (!item)
        return nullptr;
    for (int i = 0; i < item->childCount(); ++i) {
        QAccessibleInterface *child = item->child(i);
        if (child && child->text(QAccessible::UserText) == identifier)
            return child;
    }
    return nullptr;
}

} // namespace BubbleAccessible
