#include "chat/pilot/screen_reader.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "core/graphemes.h"
#include "kit/page_stack.h"
#include "app/sidebar.h"
#include "chat/pilot/voice_overlay_window.h"

using namespace Qt::StringLiterals;

namespace {

// The walk stops below this depth and at this many items; one container is read this far.
constexpr int deepest = 59;
constexpr int mostItems = 400;
constexpr int mostChildren = 400;
// Labels and values are cut to this many characters.
constexpr int longest = 160;
// Centres closer than this vertically count as one line, read left to right.
constexpr double sameLine = 8;
// Items of one label whose centres are closer than this in both axes are one item.
constexpr double twinReach = 6;
// An unlabelled toggle this close to a labelled one is its shadow (a switch and its label row).
constexpr double shadowReach = 12;
// A toggle's section header stands less than this far above it.
constexpr double headerReach = 260;

bool isOverlay(const QWidget *widget)
{
    return qobject_cast<const VoiceOverlayWindow *>(widget) != nullptr;
}

// Faded out as good as hidden.
bool transparent(const QWidget *widget)
{
    if (widget->isWindow() && widget->windowOpacity() < 0.01)
        return true;
    const auto *fade = qobject_cast<const QGraphicsOpacityEffect *>(widget->graphicsEffect());
    return fade && fade->isEnabled() && fade->opacity() < 0.01;
}

// A window the reader may take as the screen: tooltips and popups pass and go by themselves.
bool readable(QWidget *window)
{
    if (!window || !window->isWindow() || !window->isVisible() || isOverlay(window))
        return false;
    const Qt::WindowType type = window->windowType();
    return type != Qt::ToolTip && type != Qt::Popup && type != Qt::Desktop;
}

bool modal(const QWidget *window)
{
    return window->windowModality() != Qt::NonModal;
}

// The first `count` characters as a reader counts them: a letter with its marks, or a flag, is
// one, and a cut never splits one in two.
QString firstCharacters(const QString &text, int count)
{
    return text.size() <= count ? text : Graphemes::left(text, count);
}

QString withoutMnemonics(QString text)
{
    // "&&" is a shown ampersand, a lone "&" marks the shortcut letter.
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&')
                plain.append(u'&');
            ++i;
            if (i < text.size() && text[i] != u'&')
                plain.append(text[i]);
            continue;
        }
        plain.append(text[i]);
    }
    return plain;
}

// What a widget shows as its own name, for widgets whose accessible name is their identifier or
// nothing: the reader wants "Sign in", not "login.submit" (the identifier travels on its own),
// and a field is named by its placeholder, not by what was typed into it.
QString shownName(const QObject *object)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(object))
        return withoutMnemonics(button->text());
    if (const auto *label = qobject_cast<const QLabel *>(object)) {
        const QString text = label->text();
        if (label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
            QTextDocument document;
            document.setHtml(text);
            return document.toPlainText();
        }
        return text;
    }
    if (const auto *line = qobject_cast<const QLineEdit *>(object))
        return line->placeholderText();
    if (const auto *edit = qobject_cast<const QTextEdit *>(object))
        return edit->placeholderText();
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(object))
        return edit->placeholderText();
    if (const auto *group = qobject_cast<const QGroupBox *>(object))
        return withoutMnemonics(group->title());
    return {};
}

// Qt's own names for the parts it adds (viewports, scroll bar holders) are no identifiers.
QString identifierOf(QAccessibleInterface *face, const QObject *object)
{
    if (object) {
        const QString name = object->objectName();
        if (!name.isEmpty() && !name.startsWith(u"qt_"_s))
            return name;
    }
    return face->text(QAccessible::UserText);
}

// The nearest object an interface stands for: its own, else its parents' (painted rows and
// controls have none of their own).
QObject *nearestObject(QAccessibleInterface *face)
{
    for (int step = 0; face && step <= 6; ++step) {
        if (QObject *object = face->object())
            return object;
        face = face->parent();
    }
    return nullptr;
}

bool inSidebar(QAccessibleInterface *face)
{
    auto *widget = qobject_cast<QWidget *>(nearestObject(face));
    for (; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        if (qobject_cast<Sidebar *>(widget))
            return true;
    }
    return false;
}

// A field whose text must never be read out: the password's length would show through Qt's
// stars, and its name falling back to its value would show the password itself.
bool secret(const QObject *object, const QAccessible::State &state)
{
    if (state.passwordEdit)
        return true;
    const auto *line = qobject_cast<const QLineEdit *>(object);
    return line && line->echoMode() != QLineEdit::Normal;
}

bool textView(const QObject *object)
{
    return qobject_cast<const QTextEdit *>(object) || qobject_cast<const QPlainTextEdit *>(object);
}

bool readOnlyEditor(const QObject *object)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(object))
        return line->isReadOnly();
    if (const auto *edit = qobject_cast<const QTextEdit *>(object))
        return edit->isReadOnly();
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(object))
        return edit->isReadOnly();
    return false;
}

bool buttonRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::MenuItem:
    case QAccessible::ComboBox:
        return true;
    default:
        return false;
    }
}

bool control(const QObject *object)
{
    return qobject_cast<const QAbstractButton *>(object) || qobject_cast<const QComboBox *>(object);
}

std::pair<ScreenItem::Kind, std::optional<bool>> accessibleKindOf(QAccessibleInterface *face,
    QAccessible::Role role, const QAccessible::State &state, const QObject *object)
{
    using Kind = ScreenItem::Kind;
    if (role == QAccessible::CheckBox || role == QAccessible::RadioButton || state.checkable)
        return {Kind::Toggle, bool(state.checked)};
    const bool editor = role == QAccessible::EditableText || textView(object);
    const bool readOnly = state.readOnly || readOnlyEditor(object);
    if (editor && readOnly && (state.multiLine || textView(object)))
        return {Kind::Text, std::nullopt};
    if ((role == QAccessible::EditableText && !readOnly)
        || ((qobject_cast<const QLineEdit *>(object) || textView(object)) && !readOnly) || state.editable)
        return {Kind::Field, std::nullopt};
    const bool pressable = buttonRole(role) || role == QAccessible::Link || control(object);
    // The sidebar's rows are the app's tabs; its titles and footer stay what they are.
    if (role == QAccessible::PageTab || (pressable && inSidebar(face)))
        return {Kind::Tab, std::nullopt};
    if (role == QAccessible::Link)
        return {Kind::Link, std::nullopt};
    if (buttonRole(role) || control(object))
        return {Kind::Button, std::nullopt};
    if (role == QAccessible::Slider || role == QAccessible::SpinBox || role == QAccessible::Dial)
        return {Kind::Adjustable, std::nullopt};
    if (role == QAccessible::Heading)
        return {Kind::Header, std::nullopt};
    return {Kind::Text, std::nullopt};
}

// How the walk treats an interface: read it as one thing, look inside it, or pass it by.
enum class Treatment { Element, Container, Skipped };

Treatment treatmentOf(QAccessibleInterface *face, QAccessible::Role role, const QObject *object)
{
    switch (role) {
    // Nothing to read or press: scrolling goes through ScreenHands, not through scroll bars.
    case QAccessible::ScrollBar:
    case QAccessible::Separator:
    case QAccessible::Grip:
    case QAccessible::Cursor:
    case QAccessible::Caret:
    case QAccessible::Sound:
    case QAccessible::ToolTip:
    case QAccessible::TitleBar:
    case QAccessible::Whitespace:
        return Treatment::Skipped;
    case QAccessible::Client:
    case QAccessible::Border: {
        // A widget that paints its own text and names it has nothing inside to read.
        const auto *widget = qobject_cast<const QWidget *>(object);
        if (widget && !widget->isWindow() && face->childCount() == 0
            && !face->text(QAccessible::Name).trimmed().isEmpty())
            return Treatment::Element;
        return Treatment::Container;
    }
    case QAccessible::NoRole:
    case QAccessible::Window:
    case QAccessible::Dialog:
    case QAccessible::Application:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::ToolBar:
    case QAccessible::StatusBar:
    case QAccessible::MenuBar:
    case QAccessible::PopupMenu:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::Row:
    case QAccessible::Column:
    case QAccessible::PageTabList:
    case QAccessible::PropertyPage:
    case QAccessible::Splitter:
    case QAccessible::LayeredPane:
    case QAccessible::Desktop:
    case QAccessible::Section:
    case QAccessible::Form:
    case QAccessible::Footer:
    case QAccessible::WebDocument:
        return Treatment::Container;
    default:
        return Treatment::Element;
    }
}

// The chat list's drawn rows are items with their painted controls under them.
bool readsChildren(QAccessible::Role role)
{
    return role == QAccessible::ListItem || role == QAccessible::TreeItem || role == QAccessible::Cell;
}

struct Walk
{
    QPoint origin; // the window's top-left on the screen
    QRectF visible;
    QList<ScreenItem> items;
    QSet<const QAccessibleInterface *> visited;

    void visit(QAccessibleInterface *face, int depth)
    {
        if (!face || depth > deepest || items.size() >= mostItems)
            return;
        if (visited.contains(face))
            return;
        visited.insert(face);
        if (!face->isValid())
            return;
        QObject *object = face->object();
        if (auto *widget = qobject_cast<QWidget *>(object)) {
            if (!widget->isVisible() || transparent(widget) || isOverlay(widget))
                return;
        }
        const QAccessible::State state = face->state();
        if (state.invisible)
            return;
        const QAccessible::Role role = face->role();
        switch (treatmentOf(face, role, object)) {
        case Treatment::Skipped:
            return;
        case Treatment::Element:
            if (std::optional<ScreenItem> item = make(face, role, state, object))
                items.append(std::move(*item));
            if (!readsChildren(role))
                return;
            break;
        case Treatment::Container:
            break;
        }
        const int count = std::min(face->childCount(), mostChildren);
        for (int i = 0; i < count && items.size() < mostItems; ++i)
            visit(face->child(i), depth + 1);
    }

    std::optional<ScreenItem> make(
        QAccessibleInterface *face, QAccessible::Role role, const QAccessible::State &state, QObject *object)
    {
        const QRectF frame(face->rect().translated(-origin));
        if (!(frame.width() > 1 && frame.height() > 1 && frame.intersects(visible)))
            return std::nullopt;

        QString name = face->text(QAccessible::Name).trimmed();
        // Qt on Linux names a combo box by its current choice, which is its value: the name is
        // the one the widget was given.
        if (const auto *combo = qobject_cast<const QComboBox *>(object))
            name = combo->accessibleName().trimmed();
        if (object && (name.isEmpty() || name == object->objectName())) {
            const QString shown = shownName(object).trimmed();
            if (!shown.isEmpty())
                name = shown;
        }
        QString value = face->text(QAccessible::Value).trimmed();
        if (secret(object, state))
            value.clear();

        const auto [kind, on] = accessibleKindOf(face, role, state, object);
        if (state.disabled && kind != ScreenItem::Kind::Text)
            return std::nullopt; // disabled controls are not offered, disabled text still is
        QString label = name;
        if (label.isEmpty() && kind != ScreenItem::Kind::Toggle)
            label = value;
        if (label.isEmpty() && kind == ScreenItem::Kind::Text)
            return std::nullopt;

        ScreenItem item;
        item.kind = kind;
        item.label = firstCharacters(label, longest);
        item.value = name.isEmpty() ? QString() : firstCharacters(value, longest);
        item.frame = frame;
        item.on = on;
        item.ident = identifierOf(face, object);
        item.object = QAccessible::uniqueId(face);
        return item;
    }
};

bool before(const ScreenItem &a, const ScreenItem &b)
{
    const double ay = a.frame.center().y();
    const double by = b.frame.center().y();
    if (std::abs(ay - by) > sameLine)
        return ay < by;
    return a.frame.left() < b.frame.left();
}

// A merge sort by hand: the comparison treats centres within 8 px as one line, which is not
// transitive, so std::stable_sort's contract does not hold and its result would be unspecified.
void mergeSort(QList<ScreenItem> &items, qsizetype lo, qsizetype hi, QList<ScreenItem> &spare)
{
    if (hi - lo < 2)
        return;
    const qsizetype mid = lo + (hi - lo) / 2;
    mergeSort(items, lo, mid, spare);
    mergeSort(items, mid, hi, spare);
    spare.clear();
    qsizetype left = lo;
    qsizetype right = mid;
    while (left < mid && right < hi) {
        // The right one goes first only when it strictly comes before: equals keep their order.
        if (before(items[right], items[left]))
            spare.append(items[right++]);
        else
            spare.append(items[left++]);
    }
    while (left < mid)
        spare.append(items[left++]);
    while (right < hi)
        spare.append(items[right++]);
    std::move(spare.begin(), spare.end(), items.begin() + lo);
}

void readingOrder(QList<ScreenItem> &items)
{
    QList<ScreenItem> spare;
    spare.reserve(items.size());
    mergeSort(items, 0, items.size(), spare);
}

// The sidebar stands at one side of the window like a tab bar at the bottom of a phone: what the
// page scrolled under it is not on the page, only the sidebar's own rows are.
void clipAtSidebar(QList<ScreenItem> &items, QWidget *window)
{
    const QList<Sidebar *> sidebars = window->findChildren<Sidebar *>();
    const auto shown = std::find_if(sidebars.cbegin(), sidebars.cend(),
        [](Sidebar *sidebar) { return sidebar->isVisible() && !transparent(sidebar); });
    if (shown == sidebars.cend())
        return;
    Sidebar *sidebar = *shown;
    const QRectF area(QRect(sidebar->mapTo(window, QPoint(0, 0)), sidebar->size()));
    const bool atRight = area.center().x() > window->width() / 2.0;
    const double edge = atRight ? area.left() : area.right();
    items.removeIf([&](const ScreenItem &item) {
        if (item.kind == ScreenItem::Kind::Tab)
            return false;
        const double x = item.frame.center().x();
        return atRight ? x >= edge : x <= edge;
    });
}

void dropTwins(QList<ScreenItem> &items)
{
    QList<ScreenItem> kept;
    kept.reserve(items.size());
    for (ScreenItem &item : items) {
        const QPointF centre = item.frame.center();
        const bool twin = std::any_of(kept.cbegin(), kept.cend(), [&](const ScreenItem &other) {
            const QPointF there = other.frame.center();
            return other.label == item.label && std::abs(there.x() - centre.x()) < twinReach
                && std::abs(there.y() - centre.y()) < twinReach;
        });
        if (!twin)
            kept.append(std::move(item));
    }
    items = std::move(kept);
}

void dropShadows(QList<ScreenItem> &items)
{
    QList<QRectF> labelled;
    for (const ScreenItem &item : std::as_const(items)) {
        if (item.kind == ScreenItem::Kind::Toggle && !item.label.isEmpty())
            labelled.append(item.frame.adjusted(-shadowReach, -shadowReach, shadowReach, shadowReach));
    }
    items.removeIf([&](const ScreenItem &item) {
        return item.kind == ScreenItem::Kind::Toggle && item.label.isEmpty()
            && std::any_of(labelled.cbegin(), labelled.cend(),
                [&](const QRectF &grown) { return grown.intersects(item.frame); });
    });
}

// The page stacks shown in the window, each with how many stacks hold it.
void shownStacks(QWidget *widget, int nesting, QList<std::pair<PageStack *, int>> &found)
{
    if (!widget->isVisible())
        return;
    if (auto *stack = qobject_cast<PageStack *>(widget)) {
        found.append({stack, nesting});
        ++nesting;
    }
    for (QObject *child : widget->children()) {
        auto *inner = qobject_cast<QWidget *>(child);
        if (inner && !inner->isWindow())
            shownStacks(inner, nesting, found);
    }
}

// The title of the page shown: the innermost stack that names its page.
QString stackTitle(const QList<std::pair<PageStack *, int>> &stacks)
{
    QString title;
    int deepestSoFar = -1;
    for (const auto &[stack, nesting] : stacks) {
        const QString named = stack->title();
        if (!named.isEmpty() && nesting > deepestSoFar) {
            title = named;
            deepestSoFar = nesting;
        }
    }
    return title;
}

bool takesText(QWidget *focus)
{
    if (!focus || !focus->isVisible())
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return !line->isReadOnly();
    if (auto *edit = qobject_cast<QTextEdit *>(focus))
        return !edit->isReadOnly();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(focus))
        return !edit->isReadOnly();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus))
        return !spin->isReadOnly();
    return focus->testAttribute(Qt::WA_InputMethodEnabled);
}

// Whether a point lies in a rectangle that owns its top and left edges but not the others, so
// that two touching rows never both hold it.
bool holds(const QRectF &rect, const QPointF &point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
        && point.y() < rect.bottom();
}

} // namespace

QString ScreenItem::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::Button:
        return u"button"_s;
    case Kind::Toggle:
        return u"toggle"_s;
    case Kind::Field:
        return u"field"_s;
    case Kind::Tab:
        return u"tab"_s;
    case Kind::Link:
        return u"link"_s;
    case Kind::Text:
        return u"text"_s;
    case Kind::Header:
        return u"header"_s;
    case Kind::Adjustable:
        break;
    }
    return u"adjustable"_s;
}

std::optional<ScreenItem::Kind> ScreenItem::kindOf(const QString &raw)
{
    for (const Kind kind : {Kind::Button, Kind::Toggle, Kind::Field, Kind::Tab, Kind::Link, Kind::Text,
             Kind::Header, Kind::Adjustable}) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QJsonObject ScreenItem::wire() const
{
    QJsonObject wire {{u"id"_s, id}, {u"kind"_s, rawValue(kind)}, {u"label"_s, label}};
    if (!value.isEmpty())
        wire.insert(u"value"_s, value);
    if (on)
        wire.insert(u"on"_s, *on);
    if (!ident.isEmpty())
        wire.insert(u"ident"_s, ident);
    wire.insert(u"y"_s, qint64(std::trunc(frame.center().y())));
    return wire;
}

QString ScreenShot::context(const ScreenItem &item) const
{
    if (item.kind != ScreenItem::Kind::Toggle)
        return {};
    const QPointF centre = item.frame.center();
    auto candidate = [](const ScreenItem &other) {
        return (other.kind == ScreenItem::Kind::Button || other.kind == ScreenItem::Kind::Link
                   || other.kind == ScreenItem::Kind::Header)
            && !other.label.isEmpty();
    };

    const ScreenItem *holder = nullptr;
    for (const ScreenItem &other : items) {
        if (candidate(other) && holds(other.frame, centre)
            && (!holder || other.frame.height() < holder->frame.height()))
            holder = &other;
    }
    if (holder)
        return holder->label;

    const ScreenItem *above = nullptr;
    for (const ScreenItem &other : items) {
        const double bottom = other.frame.bottom();
        if (candidate(other) && bottom <= centre.y() && centre.y() - bottom < headerReach
            && (!above || bottom > above->frame.bottom()))
            above = &other;
    }
    return above ? above->label : QString();
}

namespace ScreenReader {

QWidget *window()
{
    if (QWidget *dialog = QApplication::activeModalWidget(); readable(dialog))
        return dialog;
    if (QWidget *active = QApplication::activeWindow(); readable(active))
        return active;
    // Nothing has the focus: the first window shown, in the order the windows were made.
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWindow *handle : QGuiApplication::topLevelWindows()) {
        for (QWidget *widget : widgets) {
            if (widget->windowHandle() == handle && readable(widget))
                return widget;
        }
    }
    return nullptr;
}

ScreenShot read()
{
    return read(window());
}

ScreenShot read(QWidget *window)
{
    ScreenShot shot;
    if (!window || !window->isVisible())
        return shot;

    Walk walk;
    walk.origin = window->mapToGlobal(QPoint(0, 0));
    walk.visible = QRectF(QPointF(0, 0), QSizeF(window->size()));
    walk.visit(QAccessible::queryAccessibleInterface(window), 0);
    QList<ScreenItem> items = std::move(walk.items);

    readingOrder(items);
    clipAtSidebar(items, window);
    dropTwins(items);
    dropShadows(items);
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i].id = int(i) + 1;

    QList<std::pair<PageStack *, int>> stacks;
    shownStacks(window, 0, stacks);
    const bool dialog = modal(window);
    if (dialog)
        shot.title = window->windowTitle();
    if (shot.title.isEmpty())
        shot.title = stackTitle(stacks);
    if (shot.title.isEmpty()) {
        const auto header = std::find_if(items.cbegin(), items.cend(),
            [](const ScreenItem &item) { return item.kind == ScreenItem::Kind::Header; });
        if (header != items.cend())
            shot.title = header->label;
    }
    shot.canGoBack = dialog || std::any_of(stacks.cbegin(), stacks.cend(), [](const auto &entry) {
        return entry.first->depth() > 0;
    });
    shot.canScroll = ScreenHands::scroller(window, false) != nullptr;
    shot.keyboardUp = takesText(window->focusWidget());
    shot.items = std::move(items);
    return shot;
}

} // namespace ScreenReader

namespace ScreenHands {

namespace {

void findScroller(QWidget *widget, bool horizontal, QAbstractScrollArea *&best, qint64 &bestArea)
{
    if (!widget->isVisible() || transparent(widget))
        return;
    auto *area = qobject_cast<QAbstractScrollArea *>(widget);
    if (area && area->isEnabled() && !textView(area)) {
        const QScrollBar *bar = horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
        if (bar && bar->maximum() - bar->minimum() > 4) {
            const QSize size = area->viewport()->size();
            const qint64 extent = qint64(size.width()) * size.height();
            if (extent > bestArea) {
                best = area;
                bestArea = extent;
            }
        }
    }
    for (QObject *child : widget->children()) {
        auto *inner = qobject_cast<QWidget *>(child);
        if (inner && !inner->isWindow())
            findScroller(inner, horizontal, best, bestArea);
    }
}

} // namespace

QAbstractScrollArea *scroller(QWidget *in, bool horizontal)
{
    if (!in)
        return nullptr;
    QAbstractScrollArea *best = nullptr;
    qint64 bestArea = -1;
    findScroller(in, horizontal, best, bestArea);
    return best;
}

} // namespace ScreenHands
