/*
 * Builds the list of pages from the session's access rules and keeps its marks and badges up to
 * date. render() first writes down what would be listed and stops if that equals the last list;
 * otherwise it deletes the old rows, makes new ones and gives them the stored selection and the
 * current badges. The selection and the two offer flags live outside the rows, so they survive a
 * rebuild. A click only emits chosen(): the mark moves when setSelection() is called.
 */
#include "sidebar.h"

#include <algorithm>

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/api.h"
#include "app/session.h"
#include "app/shell_hooks.h"
#include "app/sidebar_row.h"

using namespace Qt::StringLiterals;

namespace {

// The order here is the order of the rows under the brand; daily() only leaves out what the
// session may not open.
const QList<Surface> dailyCandidates = {Surface::Chat, Surface::Voice, Surface::Updates, Surface::Projects};
constexpr int sidebarNarrowest = 220;
constexpr int sidebarWidest = 320;

// The colour comes as a member of Skin, not as a resolved colour, so the caller names a role and
// not one skin's value. Plain text keeps a title or an account label with angle brackets from
// being read as markup.
QLabel *label(const QString &text, const QFont &font, Tone Skin::*role, QWidget *parent)
{
    auto *shown = new QLabel(text, parent);
    shown->setFont(font);
    shown->setTextFormat(Qt::PlainText);
    shown->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    Tint::text(shown, role);
    return shown;
}

std::pair<QString, QString> versionAndBuild()
{
    return {API::version(), API::build()};
}

// The owner's footer: the version line and the build log's entry, one tap area.
class FooterButton : public QAbstractButton
{
public:
    explicit FooterButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    // The button has no text of its own to measure, so its size is that of the labels laid out
    // inside it.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The labels are child widgets and paint themselves; all that is left to draw here is the
        // focus ring.
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Skins::current().accent.opacity(0.5).resolve(), 1));
        // A pen one unit wide is centred on its path, so the half-unit inset keeps the whole
        // stroke inside the widget instead of clipping its outer half.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }
};

} // namespace

Sidebar::Sidebar(const Session &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(u"sidebar"_s);
    setMinimumWidth(sidebarNarrowest);
    setMaximumWidth(sidebarWidest);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"sidebar.list"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so long titles wrap into the room there is; with
    // the horizontal bar off, nothing wider could be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->addWidget(scroll);
    m_content = new QWidget(scroll);
    m_content->setAutoFillBackground(false);
    scroll->setWidget(m_content);
    // Not kept in a field: the layout belongs to m_content, and render() fetches it back from
    // there, so it must exist before the first render().
    new QVBoxLayout(m_content);

    connect(&ShellHooks::shared(), &ShellHooks::badgesChanged, this, &Sidebar::refreshBadges);
    Tint::repaint(this);
    render();
}

QList<Surface> Sidebar::daily() const
{
    QList<Surface> shown;
    for (const Surface surface : dailyCandidates) {
        if (surface.allowed(m_session))
            shown.append(surface);
    }
    return shown;
}

QList<Surface> Sidebar::rows(SurfaceGroup group) const
{
    QList<Surface> shown;
    for (const Surface surface : group.surfaces()) {
        if (surface.allowed(m_session))
            shown.append(surface);
    }
    // The offered rows skip the allowed() test and come after the group's own, so an offer alone
    // is enough to make the System section appear.
    if (group == SurfaceGroup::System) {
        if (m_claude)
            shown.append(Surface::Claude);
        if (m_codex)
            shown.append(Surface::Codex);
    }
    return shown;
}

void Sidebar::setOffers(bool claude, bool codex)
{
    if (claude == m_claude && codex == m_codex)
        return;
    m_claude = claude;
    m_codex = codex;
    render();
}

// An empty page clears the mark from the whole list. The page is stored as well, because render()
// replaces the row objects and must mark the new ones.
void Sidebar::setSelection(const std::optional<MacPage> &page)
{
    m_selection = page;
    for (const auto &[rowPage, row] : std::as_const(m_rows))
        row->setSelected(page && *page == rowPage);
}

void Sidebar::render()
{
    // The session announces every refresh; the rows are rebuilt only when what they list changed.
    QStringList listed {m_session.isOwner() ? u"owner"_s : u"member"_s, m_session.label()};
    for (const Surface surface : daily())
        listed.append(surface.rawValue());
    for (const SurfaceGroup group : SurfaceGroup::allCases()) {
        // The group's name goes in even when the group is empty. Without it, a page moving from
        // the end of one group to the start of the next would leave the same list, and the rows
        // would stay under the wrong title.
        listed.append(group.rawValue());
        for (const Surface surface : rows(group))
            listed.append(surface.rawValue());
    }
    // The first call gets past this: m_listed is still empty, while the new list has at least the
    // role and the label. Those two are in it because the footer depends on them.
    if (listed == m_listed)
        return;
    m_listed = listed;

    // Emptied before the widgets are deleted, so that no pointer to a dead row stays in the list.
    m_rows.clear();
    auto *column = static_cast<QVBoxLayout *>(m_content->layout());
    // A layout does not own the widgets it places: taking an item out leaves its widget alive
    // under m_content, so both are deleted. Spacing and stretch items have no widget.
    while (QLayoutItem *item = column->takeAt(0)) {
        if (item->widget())
            delete item->widget();
        delete item;
    }
    column->setContentsMargins(8, 10, 8, 12);
    column->setSpacing(1);

    column->addWidget(brand(m_content));
    for (const Surface surface : daily())
        addRow(column, MacPage::surface(surface), surface.icon(), surface.title(),
            u"sidebar."_s + surface.rawValue());

    for (const SurfaceGroup group : SurfaceGroup::allCases()) {
        const QList<Surface> members = rows(group);
        if (members.isEmpty())
            continue; // no section, not even its title
        addHeader(column, group.title(), u"sidebar.group."_s + group.rawValue());
        for (const Surface surface : members)
            addRow(column, MacPage::surface(surface), surface.icon(), surface.title(),
                u"sidebar."_s + surface.rawValue());
    }

    column->addSpacing(14);
    addRow(column, MacPage::settings(), u"gearshape.fill"_s, L::t(u"הגדרות"_s, u"Settings"_s),
        u"sidebar.settings"_s);
    column->addWidget(footer(m_content));
    // Takes up the spare height below the footer, so the rows stay packed at the top of a tall
    // window.
    column->addStretch(1);

    // New rows start unmarked and without badges. Both are set before the widths are measured
    // below, since wholeWordsWidth() counts the badge.
    setSelection(m_selection);
    refreshBadges();
    // As wide as the longest word of any title needs (in Russian "Администрирование"), so no
    // title is cut in any language; within the sidebar's bounds.
    int fits = sidebarNarrowest;
    const QMargins margins = column->contentsMargins();
    // The list's scroll bar, when the rows are taller than the window, takes its share too.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (const auto &[rowPage, row] : std::as_const(m_rows))
        fits = std::max(fits, row->wholeWordsWidth() + margins.left() + margins.right() + bar);
    // With side margins of 8 and 8 and a bar of 14, a row that needs 230 gives 260. Rows needing
    // less than the narrowest width leave it at 220, and a need of 360 is held at 320, where that
    // word may be cut.
    setMinimumWidth(std::min(fits, sidebarWidest));
}

void Sidebar::addRow(
    QVBoxLayout *column, const MacPage &page, const QString &icon, const QString &title, const QString &id)
{
    auto *row = new SidebarRow(icon, title, id, m_content);
    // The page is captured by value, as the reference passed in may be to a temporary of render().
    connect(row, &SidebarRow::clicked, this, [this, page] { Q_EMIT chosen(page); });
    column->addWidget(row);
    m_rows.append({page, row});
}

void Sidebar::addHeader(QVBoxLayout *column, const QString &title, const QString &id)
{
    auto *header
        = label(title, TextStyle::weighted(TextStyle::caption(), QFont::DemiBold), &Skin::dim, m_content);
    // A left margin of 14 puts the title above the rows' symbols, which start at 4 of frame inset
    // plus 10 of padding.
    header->setObjectName(id);
    header->setAccessibleName(id);
    header->setContentsMargins(14, 14, 14, 4);
    column->addWidget(header);
}

QWidget *Sidebar::brand(QWidget *parent) const
{
    auto *line = new QWidget(parent);
    line->setObjectName(u"sidebar.brand"_s);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(10, 6, 10, 8);
    row->setSpacing(10);
    auto *logo = new SymbolView(
        u"PalivondraLogo"_s, 28, [] { return Skins::current().accent; }, line);
    logo->setAccessibleName({});
    row->addWidget(logo, 0, Qt::AlignVCenter);
    // The product's name is the same in every language.
    row->addWidget(label(u"Palivondra"_s, TextStyle::system(18, QFont::DemiBold), &Skin::text, line), 1,
        Qt::AlignVCenter);
    return line;
}

QString Sidebar::versionText(const QString &label)
{
    const auto [version, build] = versionAndBuild();
    QString text = u"Palivondra "_s + version + u" ("_s + build + u')';
    if (!label.isEmpty())
        text += u" · "_s + label;
    return text;
}

QWidget *Sidebar::footer(QWidget *parent)
{
    QLabel *version = nullptr;
    // Other accounts get a bare label that does nothing when clicked; the owner gets the same
    // version text inside a button.
    if (!m_session.isOwner()) {
        version = label(versionText(m_session.label()), TextStyle::caption2(), &Skin::faint, parent);
        version->setObjectName(u"sidebar.version"_s);
        version->setContentsMargins(14, 10, 14, 0);
        version->setWordWrap(true);
        return version;
    }
    auto *button = new FooterButton(parent);
    button->setObjectName(u"sidebar.builds"_s);
    button->setAccessibleName(u"sidebar.builds"_s);
    auto *stack = new QVBoxLayout(button);
    stack->setContentsMargins(14, 10, 14, 2);
    stack->setSpacing(2);
    version = label(versionText(m_session.label()), TextStyle::caption2(), &Skin::faint, button);
    version->setObjectName(u"sidebar.version"_s);
    version->setWordWrap(true);
    stack->addWidget(version);
    auto *entry = new QWidget(button);
    auto *entryRow = new QHBoxLayout(entry);
    entryRow->setContentsMargins({});
    entryRow->setSpacing(4);
    entryRow->addWidget(new SymbolView(
        u"shippingbox"_s, 11, [] { return Skins::current().accent; }, entry));
    entryRow->addWidget(
        label(MacPage::buildsTitle(), TextStyle::weighted(TextStyle::caption2(), QFont::DemiBold),
            &Skin::accent, entry),
        1);
    stack->addWidget(entry);
    // Clicks on the labels must land on the button, or only the gaps between them would work. The
    // search goes down through nested children, so it has to run after the last one is added.
    for (QWidget *child : button->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->setAccessibleDescription(version->text());
    connect(button, &QAbstractButton::clicked, this, [this] { Q_EMIT chosen(MacPage::builds()); });
    return button;
}

void Sidebar::refreshBadges()
{
    const ShellHooks &hooks = ShellHooks::shared();
    for (const auto &[page, row] : std::as_const(m_rows)) {
        // The settings row is no surface and has no badge to ask for. Counts that did not change
        // cost nothing, as setBadge() returns early.
        if (page.kind() == MacPage::Kind::Surface)
            row->setBadge(hooks.badgeOf(page.page()));
    }
}

void Sidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The colour is looked up at each paint, so a change of skin needs a repaint and no stored
    // colour to update.
    painter.fillRect(rect(), Skins::current().panel.resolve());
}
