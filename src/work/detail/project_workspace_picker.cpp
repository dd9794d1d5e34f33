/*
 * Shows the workspaces of a projects page in a combo box, and creates new ones through a small
 * naming dialog. State lives in the feed, the busy flag, the failure text and the embedding view's
 * own selection; `render` draws from these, and the other methods change them and then call it.
 * Each show starts a load, and the newest load ends in `repair`, which may replace a selection
 * that is no longer on offer. A pick or a creation writes the selection first and then tells the
 * view, while a repair only writes it.
 */
#include "work/detail/project_workspace_picker.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <optional>

#include "core/common_words.h"
#include "core/graphemes.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/api.h"
#include "kit/spinner.h"

using namespace Qt::StringLiterals;

namespace {

// Counted in user-perceived characters, not in the UTF-16 units of QString::size(), so a letter
// with combining marks uses up one of the 80.
constexpr qsizetype longestName = 80;
// Up to this many workspaces the picker is as wide as its widest name; beyond, it is as wide as
// `pickerColumns` characters, and no name is measured for its width.
constexpr qsizetype measuredNames = 100;
constexpr int pickerColumns = 28;
const QString createPath = QStringLiteral("webapi/project-workspaces");

// One text for the button, the dialog's window title and its heading, so the three cannot drift
// apart.
QString newWorkspaceText()
{
    return L::t(u"סביבת עבודה חדשה"_s, u"New workspace"_s, u"Новое пространство"_s);
}

// Hidden explicitly, so showing the picker does not reveal an empty line; `showLine` makes it
// visible once there is text.
QLabel *pinkLine(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setFont(TextStyle::footnote());
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Tint::text(label, Ink::pink());
    label->hide();
    return label;
}

// An empty text hides the label, and a hidden widget takes no room in the layout, so callers can
// pass a failure text without testing it first.
void showLine(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace

// Builds and draws only. No load starts here: until `showEvent` has run one, the box has nothing
// to list.
ProjectWorkspacePicker::ProjectWorkspacePicker(
    Selection selection, Changed changed, bool browsing, QWidget *parent)
    : QWidget(parent)
    , m_selection(std::move(selection))
    , m_changed(std::move(changed))
    , m_browsing(browsing)
    , m_feed(u"webapi/projects"_s, 0)
    , m_box(new QComboBox(this))
    , m_new(new QPushButton(this))
    , m_spinner(new Spinner(
          16, [] { return Skins::current().accent; }, this))
    , m_loadFailure(pinkLine(u"workspace.loadFailure"_s, this))
    , m_failureLine(pinkLine(u"workspace.failure"_s, this))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins({});
    stack->setSpacing(8);
    stack->setAlignment(Qt::AlignLeading | Qt::AlignTop);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    const QString pickerLabel = L::t(u"סביבת עבודה"_s, u"Workspace"_s, u"Рабочее пространство"_s);
    auto *label = new QLabel(pickerLabel, this);
    label->setBuddy(m_box);
    m_box->setObjectName(u"workspace.picker"_s);
    m_box->setAccessibleName(pickerLabel);
    m_box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(label);
    row->addWidget(m_box);
    row->addStretch(1);
    stack->addLayout(row);

    m_new->setObjectName(u"workspace.new"_s);
    m_new->setText(newWorkspaceText());
    m_new->setIcon(Symbols::icon(u"plus"_s, Skins::current().accent.resolve()));
    m_new->setFont(TextStyle::footnote());
    m_new->setFlat(true);
    m_new->setCursor(Qt::PointingHandCursor);
    Tint::text(m_new, &Skin::accent);
    stack->addWidget(m_new, 0, Qt::AlignLeading);

    m_spinner->setObjectName(u"workspace.busy"_s);
    m_spinner->setAccessibleName(L::t(u"טוען…"_s, u"Loading…"_s));
    stack->addWidget(m_spinner, 0, Qt::AlignLeading);
    stack->addWidget(m_loadFailure);
    stack->addWidget(m_failureLine);

    // QComboBox emits `activated` for a user's choice only, not for setCurrentIndex(), so the
    // index `render` sets does not come back here as a pick.
    connect(m_box, &QComboBox::activated, this, &ProjectWorkspacePicker::pick);
    connect(m_new, &QPushButton::clicked, this, &ProjectWorkspacePicker::openAlert);
    // The feed's changes redraw the picker by themselves, which keeps the spinner and the load
    // failure in step with a running load.
    connect(&m_feed, &FeedBase::changed, this, &ProjectWorkspacePicker::render);
    render();
}

ProjectWorkspacePicker::~ProjectWorkspacePicker() = default;

// One pass finds either the selection itself or the first workspace it may fall back to. With
// workspaces -1, 3, 7 and no browsing, 7 stays 7, while 9 and -1 both become 3; with browsing, -1
// stays and 9 becomes -1. An empty list gives 0.
qint64 ProjectWorkspacePicker::repaired(
    qint64 selection, const QList<ProjectWorkspace> &workspaces, bool browsing)
{
    // A picker that files a project must never settle on "Shared with me": a project cannot be
    // created in, or moved into, a workspace that belongs to other accounts.
    std::optional<qint64> first;
    for (const ProjectWorkspace &workspace : workspaces) {
        if (!browsing && workspace.id == sharedWithMe)
            continue;
        if (workspace.id == selection)
            return selection;
        // Remembered but not returned yet: the held selection may still come later in the list,
        // and it wins over the first one.
        if (!first)
            first = workspace.id;
    }
    return first.value_or(0);
}

// Trimming serves the blank test only; the length counts blanks at the ends too, since the name is
// sent as typed. 79 letters and two trailing spaces make 81 and are refused.
bool ProjectWorkspacePicker::acceptable(const QString &name)
{
    return !name.trimmed().isEmpty() && Graphemes::count(name) <= longestName;
}

QString ProjectWorkspacePicker::failureText()
{
    return L::t(u"סביבת העבודה לא נשמרה. נסה שוב."_s, u"Workspace could not be saved. Please try again."_s);
}

// Empty while the feed holds no page. This filter and the one in `repaired` must agree, or a
// repair could settle on an id the box does not list.
QList<ProjectWorkspace> ProjectWorkspacePicker::offered() const
{
    QList<ProjectWorkspace> shown;
    if (const ProjectsFeed *page = m_feed.value()) {
        for (const ProjectWorkspace &workspace : page->workspaces) {
            if (m_browsing || workspace.id != sharedWithMe)
                shown.append(workspace);
        }
    }
    return shown;
}

// Asks the view each time instead of keeping a copy, so there is no second value to fall out of
// step. Without a reader it is 0, none chosen.
qint64 ProjectWorkspacePicker::selection() const
{
    return m_selection.read ? m_selection.read() : 0;
}

void ProjectWorkspacePicker::render()
{
    const QList<ProjectWorkspace> items = offered();
    // Refilled only when the list differs; a render for a busy or failure change leaves the items
    // alone.
    if (items != m_items) {
        m_items = items;
        // Clearing and refilling move the current index, which is no change of the selection, so
        // the box's signals are held back meanwhile.
        const QSignalBlocker quiet(m_box);
        m_box->clear();
        // Being as wide as the widest name measures every name; with thousands of them, opening
        // the page would wait for that.
        if (m_items.size() > measuredNames) {
            // 100 names are still measured, 101 are not. The policy is set before the names are
            // added, so a long list is not sized by its contents while it fills.
            m_box->setMinimumContentsLength(pickerColumns);
            m_box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        } else {
            m_box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        }
        for (const ProjectWorkspace &workspace : m_items)
            m_box->addItem(workspace.label(), workspace.id);
    }
    {
        const QSignalBlocker quiet(m_box);
        // The ids stored with the items lead back to the row. A selection that is not listed, such
        // as 0, gives -1 from findData, and the box then shows no current item.
        m_box->setCurrentIndex(m_box->findData(selection()));
    }
    m_new->setEnabled(!m_busy);
    m_spinner->setVisible(m_feed.loading() || m_busy);
    showLine(m_loadFailure, m_feed.failure());
    showLine(m_failureLine, m_failure);
}

void ProjectWorkspacePicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reload();
}

// The ticket is taken before the load starts. If load A is overtaken by load B and ends last, A's
// ticket is no longer the newest and only B repairs.
void ProjectWorkspacePicker::reload()
{
    const NewestStamp::Ticket ticket = m_reloadStamp.next();
    QCoro::connect(m_feed.load(), this, [this, ticket] {
        // A load that ends after a newer one started holds the older page: repairing from it
        // could take away a workspace the newer page offers (the shared ones after a join).
        if (m_reloadStamp.isNewest(ticket))
            repair();
    });
}

void ProjectWorkspacePicker::repair()
{
    // Without a page there is nothing to judge the selection by, so it is left as it is rather
    // than reset to 0.
    const ProjectsFeed *page = m_feed.value();
    if (!page)
        return;
    const qint64 held = selection();
    const qint64 kept = repaired(held, page->workspaces, m_browsing);
    // Not a choice of the user's: the embedding view is not told.
    if (kept != held && m_selection.write)
        m_selection.write(kept);
    render();
}

// An index into the box is also one into `m_items`, because `render` fills both from the same
// list. The view's value is written before the view is told, so a callback that reads it finds the
// new id.
void ProjectWorkspacePicker::pick(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    const qint64 id = m_items.at(index).id;
    if (m_selection.write)
        m_selection.write(id);
    if (m_changed)
        m_changed(id);
    render();
}

// One dialog or creation at a time. open() returns at once, so the outcome arrives through
// `finished`, not as a return value.
void ProjectWorkspacePicker::openAlert()
{
    if (m_busy || m_alert)
        return;
    // The new field starts empty and sends no textChanged until something is typed, so the name of
    // an earlier dialog has to be cleared by hand.
    m_name.clear();
    m_creating = true;

    auto *alert = new QDialog(this);
    m_alert = alert;
    alert->setObjectName(u"workspace.alert"_s);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setWindowTitle(newWorkspaceText());
    auto *column = new QVBoxLayout(alert);
    auto *heading = new QLabel(newWorkspaceText(), alert);
    heading->setFont(TextStyle::headline());
    column->addWidget(heading);
    auto *field = new QLineEdit(alert);
    field->setObjectName(u"workspace.name"_s);
    field->setPlaceholderText(L::t(u"שם"_s, u"Name"_s, u"Название"_s));
    field->setAccessibleName(field->placeholderText());
    field->setMinimumWidth(280);
    column->addWidget(field);
    auto *buttons = new QDialogButtonBox(alert);
    QPushButton *cancel = buttons->addButton(CommonWords::cancel(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"workspace.cancel"_s);
    QPushButton *confirm
        = buttons->addButton(L::t(u"צור"_s, u"Create"_s, u"Создать"_s), QDialogButtonBox::AcceptRole);
    confirm->setObjectName(u"workspace.create"_s);
    confirm->setDefault(true);
    confirm->setEnabled(false);
    column->addWidget(buttons);

    // The text is kept in the picker because `create` runs once the dialog has finished and does
    // not reach into its field.
    connect(field, &QLineEdit::textChanged, this, [this, confirm](const QString &text) {
        m_name = text;
        confirm->setEnabled(acceptable(text));
    });
    connect(buttons, &QDialogButtonBox::rejected, alert, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, alert, [alert, confirm] {
        // Enter in the field must not slip past a disabled Create.
        if (confirm->isEnabled())
            alert->accept();
    });
    connect(alert, &QDialog::finished, this, [this](int result) {
        // Closed is gone, even before the deferred delete: the next press opens a fresh alert.
        m_alert = nullptr;
        m_creating = false;
        if (result == QDialog::Accepted)
            QCoro::connect(create(), this, [] {});
    });
    alert->open();
    field->setFocus();
}

QCoro::Task<> ProjectWorkspacePicker::create()
{
    // The picker may be destroyed while this coroutine waits. After each wait `self` is tested
    // before any member is touched; the locals live in the coroutine's own frame.
    QPointer self(this);
    m_busy = true;
    m_failure.clear();
    render();
    // Stays empty if posting or decoding throws, and so tells success from failure below.
    std::optional<qint64> created;
    try {
        // The name goes as typed: the service keeps its own spacing rules.
        QJsonObject body;
        body.insert(u"name"_s, m_name);
        const auto reply = co_await API::postAs<WorkspaceCreated>(createPath, body);
        created = reply->workspace.id;
    } catch (const std::exception &) {
        // One fixed text for every failure; the service's own wording is not shown here.
    }
    if (!self)
        co_return;
    if (created) {
        // The list is loaded before the id is written: `render` can only select a workspace the
        // box already lists.
        co_await m_feed.load();
        if (!self)
            co_return;
        if (m_selection.write)
            m_selection.write(*created);
        if (m_changed)
            m_changed(*created);
    } else {
        m_failure = failureText();
    }
    // Cleared last, so the button stays disabled through both the post and the load after it.
    m_busy = false;
    render();
}
