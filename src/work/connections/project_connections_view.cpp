/*
 * Shows the links of one project as a list of rows and lets the user add or unlink them. Handlers
 * change the view's state (links, loading, failure, adding, removing) and then call render(),
 * which copies it into the widgets and emits changed(). Links enter only through load(), started
 * by showing the view, by its refresh, after the sheet finishes and after a successful unlink. An
 * unlink runs from a row to confirmUnlink(), then through unlink() to the service, and back into
 * load().
 */
#include "work/connections/project_connections_view.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>

#include "core/lang.h"
#include "kit/destructive_question.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "net/api.h"
#include "net/screen.h"
#include "kit/spinner.h"
#include "work/connections/project_connection_add.h"
#include "work/records/project_read.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int connectionSymbolSize = 16;

QString unlinkText()
{
    return L::t(u"ניתוק"_s, u"Unlink"_s);
}

// Returns a label without a parent; the layout it is added to gives it one. Plain text keeps
// markup in a name, role or rule from being interpreted, and the leading alignment follows the
// interface direction.
QLabel *connectionTextLine(const QString &text, const QFont &font, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A row of the list: its context menu offers Unlink, as the button at its trailing end does.
class LinkRow : public QWidget
{
public:
    LinkRow(std::function<void()> unlink, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_menu(new QMenu(this))
    {
        m_menu->setObjectName(u"connection.menu"_s);
        QAction *item = m_menu->addAction(unlinkText());
        item->setObjectName(u"connection.menu.unlink"_s);
        // With the row as context, the connection ends when the row is deleted.
        connect(item, &QAction::triggered, this, std::move(unlink));
    }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        // Not exec(): a nested event loop would let a reload delete this row under its own menu.
        m_menu->popup(event->globalPos());
        event->accept();
    }

private:
    QMenu *m_menu;
};

} // namespace

// Builds the parts that stay for the view's whole life; later only the rows inside m_rowsBox are
// replaced. Nothing is read here: the first load starts in showEvent().
ProjectConnectionsView::ProjectConnectionsView(qint64 id, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_screen(new Screen(this))
    , m_rowsBox(new QWidget)
    , m_rows(new QVBoxLayout(m_rowsBox))
    , m_empty(new QLabel(L::t(u"עדיין לא קושרו אנשים או קבוצות."_s, u"No people or groups linked yet."_s)))
    , m_spinner(new Spinner(22, [] { return Skins::current().accent; }))
    , m_failureLine(new QLabel)
{
    setObjectName(u"project.connections.page"_s);
    setWindowTitle(title());
    m_screen->setTitle(title());
    m_screen->setRefresh([this] { return load(); });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(12);

    auto *list = new Card;
    list->setObjectName(u"connection.list"_s);
    m_rowsBox->setObjectName(u"connection.rows"_s);
    m_rows->setContentsMargins({});
    m_rows->setSpacing(0);
    list->add(m_rowsBox);
    m_empty->setObjectName(u"connection.none"_s);
    m_empty->setWordWrap(true);
    m_empty->setFont(TextStyle::subheadline());
    Tint::text(m_empty, &Skin::dim);
    list->add(m_empty);
    column->addWidget(list);

    auto *adding = new Card;
    const QString addText = L::t(u"קישור מ-WhatsApp"_s, u"Link from WhatsApp"_s);
    auto *add = new ToneButton(
        {u"plus"_s, false, [] { return Skins::current().accent; }, TextStyle::body(), 32, 4});
    add->setObjectName(u"connection.add"_s);
    add->setAccessibleName(addText);
    add->setText(addText);
    add->setCursor(Qt::PointingHandCursor);
    adding->content()->addWidget(add, 0, Qt::AlignLeading);
    column->addWidget(adding);

    m_spinner->setObjectName(u"connection.loading"_s);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_failureLine->setObjectName(u"connection.failure"_s);
    m_failureLine->setTextFormat(Qt::PlainText);
    m_failureLine->setWordWrap(true);
    m_failureLine->setFont(TextStyle::footnote());
    Tint::text(m_failureLine, Ink::pink());
    column->addWidget(m_failureLine);
    column->addStretch(1);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    connect(add, &QAbstractButton::clicked, this, &ProjectConnectionsView::add);
    // m_loading starts out true, so this first pass shows the spinner and keeps the empty text
    // hidden.
    render();
}

ProjectConnectionsView::~ProjectConnectionsView() = default;

QString ProjectConnectionsView::title()
{
    return L::t(u"אנשים וקבוצות"_s, u"People & groups"_s, u"Люди и группы"_s);
}

QString ProjectConnectionsView::symbolOf(const QString &kind)
{
    return kind == u"group"_s ? u"person.3"_s : u"person"_s;
}

ProjectConnectionAdd *ProjectConnectionsView::sheet() const
{
    return m_sheet;
}

QMessageBox *ProjectConnectionsView::confirmation() const
{
    return m_confirmation;
}

QCoro::Task<> ProjectConnectionsView::load()
{
    // The view may be destroyed while the read is awaited, so `self` must be checked before any
    // member is touched afterwards.
    QPointer self(this);
    // Taken before the await, so tickets follow the order in which loads start, not the order in
    // which their answers arrive.
    const NewestStamp::Ticket ticket = m_loadStamp.next();
    const ProjectRead read = co_await readProject(m_id);
    // Loads overlap (appearing, refreshing, after the sheet, after an unlink): only the newest
    // applies, so a slow read from before an unlink cannot bring the unlinked row back.
    if (!self || !m_loadStamp.isNewest(ticket))
        co_return;
    // A project replaces the links and clears the old failure. A failed read keeps the links
    // already shown and sets a failure text, unless it is quiet: then the earlier failure text, if
    // any, stays too.
    if (read.project) {
        m_links = read.project->connections;
        m_failure.clear();
    } else if (!read.quiet) {
        m_failure = L::t(u"לא הצלחנו לטעון את החיבורים."_s, u"Could not load connections."_s);
    }
    // Cleared after a failure as well, and not set again anywhere, which is why later loads leave
    // the spinner hidden.
    m_loading = false;
    render();
}

void ProjectConnectionsView::add()
{
    // One sheet at a time: a second press while it is open does nothing.
    if (m_sheet)
        return;
    m_adding = true;
    auto *sheet = new ProjectConnectionAdd(m_id, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    // However the sheet goes (Cancel, a link made, closed), the list is read again.
    connect(sheet, &QDialog::finished, this, [this] {
        m_adding = false;
        // Cleared by hand because the sheet still exists when it emits finished; the QPointer
        // would empty itself only on its deletion, and add() would refuse until then.
        m_sheet = nullptr;
        render();
        // The continuation is empty because load() applies its own result; a load overtaken by a
        // newer one simply ends.
        QCoro::connect(load(), this, [] {});
    });
    // Emits changed() while adding() is already true, before the sheet appears.
    render();
    sheet->open();
}

void ProjectConnectionsView::confirmUnlink(const Connection &link)
{
    if (m_confirmation)
        return;
    // Kept as a copy, since a reload while the question is open may delete the row whose handler
    // owns `link`.
    m_removing = link;
    QPushButton *confirm = nullptr;
    QMessageBox *dialog
        = destructiveQuestion(this, L::t(u"לנתק מהפרויקט הזה?"_s, u"Unlink from this project?"_s),
            unlinkText(), u"connection.unlink"_s, u'.', &confirm);
    m_confirmation = dialog;
    // Runs for each way the dialog ends. Only the confirm button goes on to the write; any other
    // ending forgets the link and renders.
    connect(dialog, &QMessageBox::finished, this, [this, dialog, confirm] {
        if (m_confirmation == dialog)
            m_confirmation = nullptr;
        if (dialog->clickedButton() == confirm && m_removing) {
            // m_removing stays set here; unlink() clears it once the write, and the reload after
            // it, have ended.
            QCoro::connect(unlink(this, m_id, *m_removing), this, [] {});
            return;
        }
        m_removing.reset();
        render();
    });
    render();
    dialog->open();
}

// Parameters are taken by value because the coroutine outlives the call that started it; a
// reference to the link would dangle. The id comes separately so that the request needs nothing
// from the view.
QCoro::Task<> ProjectConnectionsView::unlink(
    QPointer<ProjectConnectionsView> self, qint64 id, Connection link)
{
    bool unlinked = false;
    try {
        QJsonObject body;
        body.insert(u"remove_connection"_s, link.jid);
        // For id 42 the path is webapi/projects/42/details. A failure arrives as an exception, so
        // the next line is reached only on success.
        co_await API::post(u"webapi/projects/"_s + QString::number(id) + u"/details"_s, body);
        unlinked = true;
    } catch (const std::exception &) {
        // One text for every failure; the error's own words are not shown.
    }
    if (!self)
        co_return;
    if (unlinked) {
        // The row goes only with the page read again, never by guess.
        co_await self->load();
        // load() was a second wait, during which the view may have gone, so the earlier check no
        // longer holds.
        if (!self)
            co_return;
    } else {
        // m_links is untouched, so the row stays in the list beside this text; the next load that
        // brings a project clears it.
        self->m_failure = L::t(u"לא הצלחנו לנתק."_s, u"Could not unlink."_s);
    }
    self->m_removing.reset();
    // Needed even after load() has rendered: m_removing changed since, and changed() must announce
    // that.
    self->render();
}

void ProjectConnectionsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; those do not start a read.
    if (!event->spontaneous())
        QCoro::connect(load(), this, [] {});
}

// Call after every change of state; it can run repeatedly, because the rows are rebuilt only when
// the links differ.
void ProjectConnectionsView::render()
{
    renderRows();
    // Waits for the first read to end, so that the empty text does not appear beside the spinner.
    m_empty->setVisible(m_links.isEmpty() && !m_loading);
    m_rowsBox->setVisible(!m_links.isEmpty());
    m_spinner->setVisible(m_loading);
    m_failureLine->setText(m_failure);
    m_failureLine->setVisible(!m_failure.isEmpty());
    Q_EMIT changed();
}

void ProjectConnectionsView::renderRows()
{
    // Keeps the row widgets, with any open menu or text selection, when only other state changed.
    // It also protects a row whose click led here through confirmUnlink(): the links are unchanged
    // then, so the row is not deleted inside its own handler.
    if (m_shown == m_links)
        return;
    m_shown = m_links;
    // takeAt() hands over the layout item but deleting that item leaves its widget alive, so both
    // are deleted.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < m_links.size(); ++i) {
        // Dividers go only between rows: three links give two dividers, five widgets in all.
        if (i > 0) {
            auto *divider = new QFrame(m_rowsBox);
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Plain);
            Tint::text(divider, &Skin::line);
            m_rows->addWidget(divider);
        }
        m_rows->addWidget(row(m_links.at(i)));
    }
}

QWidget *ProjectConnectionsView::row(const Connection &link)
{
    auto *row = new LinkRow([self = QPointer(this), link] {
        if (self)
            self->confirmUnlink(link);
    });
    row->setObjectName(u"connection.row."_s + link.jid);
    row->setAccessibleName(link.name);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(10);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(8);
    auto *kind = new SymbolView(
        symbolOf(link.kind), connectionSymbolSize, [] { return Skins::current().accent; }, row);
    kind->setObjectName(u"connection.kind"_s);
    nameLine->addWidget(kind, 0, Qt::AlignVCenter);
    QLabel *name = connectionTextLine(link.name, TextStyle::body(), u"connection.name"_s);
    Tint::text(name, &Skin::text);
    nameLine->addWidget(name, 1);
    texts->addLayout(nameLine);
    // Role and rule are optional; an empty one gets no label, so it leaves no gap.
    if (!link.role.isEmpty()) {
        QLabel *role = connectionTextLine(link.role, TextStyle::subheadline(), u"connection.role"_s);
        Tint::text(role, &Skin::dim);
        texts->addWidget(role);
    }
    if (!link.rule.isEmpty()) {
        QLabel *rule = connectionTextLine(link.rule, TextStyle::subheadline(), u"connection.rule"_s);
        Tint::text(rule, Ink::amber());
        texts->addWidget(rule);
    }
    line->addLayout(texts, 1);

    auto *unlink = new ToneButton(
        {u"link.badge.plus"_s, false, [] { return Ink::red(); }, TextStyle::footnote(), 28, 10});
    unlink->setObjectName(u"connection.unlink"_s);
    unlink->setText(unlinkText());
    // The visible word is the same on each row, so the link's name is added for screen readers:
    // "Unlink Choir" for a link named Choir.
    unlink->setAccessibleName(unlinkText() + u' ' + link.name);
    unlink->setCursor(Qt::PointingHandCursor);
    // Same path as the row's context menu: both ask through confirmUnlink() first.
    connect(unlink, &QAbstractButton::clicked, this, [this, link] { confirmUnlink(link); });
    line->addWidget(unlink, 0, Qt::AlignVCenter);
    return row;
}
