/*
 * Puts two rows on the project page, one that archives or restores and a red one that deletes, and
 * sends the choice through the page's Act runner. setProject() stores the row and words the
 * buttons. A click on the first goes straight to manage(), while a click on the second opens a
 * confirmation whose two callbacks also end in manage(). The action word doubles as the key of the
 * run, and follow() reads those keys back to disable both buttons while one is out. The block
 * stays hidden until setProject() runs, which shows it unless the context marks a member.
 */
#include "work/detail/project_management.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "net/act.h"
#include "work/detail/project_deletion_dialog.h"
#include "work/detail/project_manage.h"

using namespace Qt::StringLiterals;

namespace {

const QString archiveWord = u"archive"_s;
const QString restoreWord = u"restore"_s;
const QString deleteWord = u"delete"_s;

// Disabled controls of the card fade to this.
constexpr double fadedOpacity = 0.45;

} // namespace

namespace project_management {

// A row as wide as the card: the symbol, then the label at the leading edge, at least 44 high.
// Disabled, both fade.
class ManageButton : public WholeButton
{
public:
    // The tone comes as a function, not a colour, so shown() asks for the current skin's tone each
    // time it is called.
    ManageButton(std::function<Tone()> tone, QWidget *parent)
        : WholeButton(parent)
        , m_tone(std::move(tone))
    {
        setMinimumHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::StrongFocus);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        const QFont font = TextStyle::body();
        // The symbol is 2 larger than the label's pixel size: a 15 pixel font gives 17. A font
        // sized in points reports a pixel size of -1, and 18 is used then.
        m_symbol = new SymbolView(
            QString(), font.pixelSize() > 0 ? font.pixelSize() + 2 : 18, [this] { return shown(); }, this);
        // The symbol and the label let the mouse through, so a press on either one lands on the
        // button itself.
        m_symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_label = new QLabel(this);
        m_label->setTextFormat(Qt::PlainText);
        m_label->setFont(font);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_symbol, 0, Qt::AlignVCenter);
        row->addWidget(m_label, 1, Qt::AlignVCenter);
        Tint::text(m_label, [this] { return shown(); });
    }

    void set(const QString &text, const QString &symbol, const QString &name)
    {
        setText(text);
        setAccessibleName(text);
        // The object name follows the role, so the one keep button is found as project.archive or
        // project.restore depending on the project's status.
        setObjectName(name);
        m_label->setText(text);
        m_symbol->setName(symbol);
    }
    QString symbol() const { return m_symbol->name(); }

protected:
    void changeEvent(QEvent *event) override
    {
        WholeButton::changeEvent(event);
        if (event->type() == QEvent::EnabledChange) {
            // shown() gives another tone once the enabled state flips, so the label is tinted
            // again; the symbol asks for its tone through its callback and needs just a repaint.
            Tint::text(m_label, [this] { return shown(); });
            m_symbol->update();
        }
    }

private:
    Tone shown() const { return isEnabled() ? m_tone() : m_tone().opacity(fadedOpacity); }

    std::function<Tone()> m_tone;
    SymbolView *m_symbol;
    QLabel *m_label;
};

} // namespace project_management

using project_management::ManageButton;

ProjectManagement::ProjectManagement(ProjectPageContext context, QWidget *parent)
    : ProjectBlock(parent)
    , m_context(std::move(context))
    , m_section(new ProjectSection(QString(), u"manage"_s, this))
    , m_keep(new ManageButton([] { return Skins::current().text; }, m_section))
    , m_delete(new ManageButton([] { return Ink::red(); }, m_section))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_section);
    m_section->add(m_keep);
    m_section->add(Divider::make());
    m_section->add(m_delete);

    // The status is read at the click, not when connecting, so the action matches the project last
    // passed to setProject().
    connect(m_keep, &QAbstractButton::clicked, this,
        [this] { manage(m_project.status == u"archived"_s ? restoreWord : archiveWord); });
    connect(m_delete, &QAbstractButton::clicked, this, &ProjectManagement::confirmDeletion);
    if (m_context.act)
        connect(m_context.act, &Act::changed, this, &ProjectManagement::follow);
    // A run may already be out when the block is built, so the buttons take the busy state now
    // instead of waiting for the next change.
    follow();
    hide();
}

void ProjectManagement::setProject(const ProjectRow &project)
{
    m_project = project;
    m_section->setTitle(L::t(u"ניהול"_s, u"Manage"_s, u"Управление"_s));
    // Exactly "archived": any other spelling is a project that can still be archived.
    if (project.status == u"archived"_s) {
        m_keep->set(L::t(u"שחזור פרויקט"_s, u"Restore project"_s, u"Восстановить проект"_s),
            u"arrow.uturn.backward"_s, u"project.restore"_s);
    } else {
        m_keep->set(L::t(u"העברה לארכיון"_s, u"Archive project"_s, u"В архив"_s), u"archivebox"_s,
            u"project.archive"_s);
    }
    m_delete->set(
        L::t(u"מחיקת פרויקט"_s, u"Delete project"_s, u"Удалить проект"_s), u"trash"_s, u"project.delete"_s);
    setVisible(!m_context.member);
}

void ProjectManagement::manage(const QString &action)
{
    if (!m_context.act)
        return;
    // A stored row with a nonzero id wins; until one has arrived its id is 0 and the context's id
    // is used.
    const qint64 id = m_project.id ? m_project.id : m_context.id;
    auto finish = m_context.finish;
    // The run owns copies of what it needs: the page may go away while the request is out.
    m_context.act->run(action, [action, id, finish]() -> QCoro::Task<> {
        // A throw here leaves the coroutine before finish is reached, so a refused or failed
        // action does not run the page's success steps.
        co_await ProjectManage::run(action, id);
        if (finish)
            co_await finish();
    });
}

ProjectDeleteDialog *ProjectManagement::confirmation() const
{
    return m_confirmation;
}

void ProjectManagement::confirmDeletion()
{
    // The QPointer turns null when the dialog is destroyed, so a second click is ignored while one
    // exists and opens a new one afterwards.
    if (m_confirmation)
        return;
    // The callbacks hold a guarded pointer: a choice that arrives after this block is gone does
    // nothing.
    QPointer self(this);
    const auto archive = [self](const ProjectRow &) {
        if (self)
            self->manage(archiveWord);
    };
    const auto remove = [self](const ProjectRow &) {
        if (self)
            self->manage(deleteWord);
    };
    m_confirmation = ProjectDeleteDialog::present(m_project, archive, remove, this);
}

void ProjectManagement::follow()
{
    bool busy = false;
    if (m_context.act) {
        const Act &act = *m_context.act;
        // One busy key of the three disables both buttons, because they act on the same project:
        // while an archive is out, a delete cannot be clicked either.
        busy = act.isBusy(archiveWord) || act.isBusy(restoreWord) || act.isBusy(deleteWord);
    }
    m_keep->setEnabled(!busy);
    m_delete->setEnabled(!busy);
}
