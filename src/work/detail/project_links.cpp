#include "work/detail/project_links.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

#include "core/bidi.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "net/act.h"
#include "net/api.h"
#include "work/automations/project_automations_view.h"
#include "work/connections/project_connections_view.h"
#include "work/files/project_notes_view.h"
#include "work/detail/project_workspace_picker.h"

using namespace Qt::StringLiterals;

namespace {

const QString workspaceKey = u"workspace"_s;
constexpr int linkSymbolSize = 18;

enum EntryKind { Automations, Connections, Device, Suppliers };

QString automationsTitle()
{
    return L::t(u"אוטומציות מקושרות"_s, u"Linked automations"_s, u"Связанные автоматизации"_s);
}

QString connectionsTitle()
{
    return L::t(u"אנשים וקבוצות WhatsApp"_s, u"WhatsApp people & groups"_s, u"Люди и группы WhatsApp"_s);
}

} // namespace

namespace project_links {

// One way out of the card: its symbol, its label and a chevron, the whole row taking the click.
class Entry : public WholeButton
{
public:
    Entry(const QString &name, const QString &symbol, QWidget *parent)
        : WholeButton(parent)
        , m_label(new QLabel(this))
    {
        setObjectName(name);
        setMinimumHeight(36);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::StrongFocus);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(10);
        auto *icon = new SymbolView(
            symbol, linkSymbolSize, [] { return Skins::current().accent; }, this);
        icon->setObjectName(name + u".symbol"_s);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label->setTextFormat(Qt::PlainText);
        m_label->setFont(TextStyle::body());
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        Tint::text(m_label, &Skin::text);
        auto *chevron = new SymbolView(
            u"chevron.forward"_s, 12, [] { return Skins::current().faint; }, this);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon, 0, Qt::AlignVCenter);
        row->addWidget(m_label, 1, Qt::AlignVCenter);
        row->addWidget(chevron, 0, Qt::AlignVCenter);
    }

    // `shown` differs from `text` only in direction marks.
    void setLabel(const QString &text, const QString &shown = {})
    {
        setText(text);
        setAccessibleName(text);
        m_label->setText(shown.isEmpty() ? text : shown);
    }

private:
    QLabel *m_label;
};

} // namespace project_links

using project_links::Entry;

ProjectLinks::ProjectLinks(ProjectPageContext context, QWidget *parent)
    : ProjectBlock(parent)
    , m_context(std::move(context))
{
    setObjectName(u"links"_s);
    auto *card = new Card(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->addWidget(card);

    // The card shows the project's workspace and nothing else: a pick moves the project, and
    // until the page is read again the picker keeps showing where the project is.
    m_picker = new ProjectWorkspacePicker(
        {[this] { return m_project.workspaceId.value_or(0); }, [](qint64) {}},
        [this](qint64 id) { move(id); }, false, card);
    card->add(m_picker);

    const std::array<std::pair<QString, QString>, 4> entries {{
        {u"project.automations"_s, u"bolt.badge.clock"_s},
        {u"project.connections"_s, u"person.2"_s},
        {u"project.device"_s, u"waveform"_s},
        {u"project.suppliers"_s, u"shippingbox"_s},
    }};
    for (int i = 0; i < int(entries.size()); ++i) {
        auto *entry = new Entry(entries.at(i).first, entries.at(i).second, card);
        connect(entry, &QAbstractButton::clicked, this, [this, i] { open(i); });
        card->add(entry);
        m_entries.append(entry);
    }
    if (m_context.act)
        connect(m_context.act, &Act::changed, this, &ProjectLinks::follow);
    follow();
    hide();
}

void ProjectLinks::setProject(const ProjectRow &project)
{
    m_project = project;
    const auto label = [](Entry *entry, const QString &title, qsizetype count) {
        // In Hebrew the count follows the title, not the English word inside it: the title is
        // isolated, so "(3)" cannot attach itself to "WhatsApp".
        const QString shown = L::current() == L::Language::He
            ? Bidi::mark(true) + Bidi::isolated(title) + u" ("_s + QString::number(count) + u')'
            : QString();
        entry->setLabel(counted(title, count), shown);
    };
    label(m_entries.at(Automations), automationsTitle(), project.automations.size());
    label(m_entries.at(Connections), connectionsTitle(), project.connections.size());
    m_entries.at(Device)->setLabel(ProjectNotesView::deviceTitle());
    m_entries.at(Suppliers)->setLabel(ProjectNotesView::supplierTitle());
    m_picker->render();
    setVisible(!m_context.member);
}

void ProjectLinks::move(qint64 id)
{
    if (!m_context.act)
        return;
    const QString path = m_context.path(u"/details"_s);
    // Built outside the coroutine: a braced list inside one trips the compiler.
    QJsonObject body;
    body.insert(u"workspace_id"_s, id);
    // The run owns copies of what it needs: the page may go away while the request is out.
    m_context.act->run(workspaceKey, [path, body, reload = m_context.reload]() -> QCoro::Task<> {
        co_await API::post(path, body);
        if (reload)
            co_await reload();
    });
}

QString ProjectLinks::counted(const QString &title, qsizetype count)
{
    return title + u" ("_s + QString::number(count) + u')';
}

void ProjectLinks::open(int entry)
{
    PageStack *stack = PageStack::of(this);
    const qint64 id = m_project.id ? m_project.id : m_context.id;
    if (!stack || !id)
        return;
    const QString suffix = QString::number(id);
    // Each of these screens heads itself; the stack's bar over it carries only the way back.
    switch (entry) {
    case Automations:
        stack->push(new ProjectAutomationsView(id), ProjectAutomationsView::title(),
            u"project-automations."_s + suffix, PageStack::Bar::BackOnly);
        break;
    case Connections:
        stack->push(new ProjectConnectionsView(id), ProjectConnectionsView::title(),
            u"project-connections."_s + suffix, PageStack::Bar::BackOnly);
        break;
    case Device:
        stack->push(new ProjectNotesView(id, u"device_notes"_s, ProjectNotesView::deviceTitle()),
            ProjectNotesView::deviceTitle(), u"project-device."_s + suffix, PageStack::Bar::BackOnly);
        break;
    case Suppliers:
        stack->push(new ProjectNotesView(id, u"supplier_notes"_s, ProjectNotesView::supplierTitle()),
            ProjectNotesView::supplierTitle(), u"project-suppliers."_s + suffix, PageStack::Bar::BackOnly);
        break;
    default:
        break;
    }
}

void ProjectLinks::follow()
{
    m_picker->setEnabled(!(m_context.act && m_context.act->isBusy(workspaceKey)));
}
