#include "work/detail/milestone_bar.h"
#include "work/detail/project_milestones.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/lang.h"
#include "core/word.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/act.h"
#include "net/api.h"
#include "work/records/project_formats.h"

using namespace Qt::StringLiterals;

namespace project_milestones_file {

// Types stay out of the anonymous namespaces here: classes and coroutine frames of this file
// hold them, which a unity build refuses for anonymous types (-Wsubobject-linkage).

namespace {

constexpr int barHeight = 6;
constexpr int milestoneSymbolSize = 18;
constexpr int milestoneGap = 8;
constexpr int lineGap = 2;
constexpr double fadedWhileBusy = 0.45;

// The symbol table has no filled circle with an exclamation mark yet; its outline says the same.
QString drawnSymbol(const QString &name)
{
    return Symbols::known(name) ? name : u"exclamationmark.circle"_s;
}

QCoro::Task<> writeStatus(QString path, QString status, std::function<QCoro::Task<>()> reload)
{
    QJsonObject body;
    body.insert(u"status"_s, status);
    co_await API::post(std::move(path), std::move(body));
    // The new status and progress come only from the page read again; nothing is guessed here.
    if (reload)
        co_await reload();
}

} // namespace

// A status pill that opens the menu of states. It draws nothing but the pill (and a ring while
// it has keyboard focus), and fades while its milestone's write runs.
class StatusButton : public QToolButton
{
public:
    explicit StatusButton(const QString &name)
        : m_pill(new Pill(QString(), Tone(), this))
    {
        setObjectName(name);
        setPopupMode(QToolButton::InstantPopup);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        m_pill->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins({});
        layout->addWidget(m_pill);
    }

    Pill *pill() const { return m_pill; }

    void setStatus(const QString &status)
    {
        m_pill->setText(Word::of(status));
        m_pill->setTone(Ink::state(status));
        setAccessibleName(m_pill->text());
        updateGeometry();
    }

    // Without a menu the pill only tells the state: no pointer, no focus, no press.
    void setChangeable(bool changeable, QMenu *menu)
    {
        setMenu(changeable ? menu : nullptr);
        setCursor(changeable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setFocusPolicy(changeable ? Qt::TabFocus : Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents, !changeable);
    }

    QSize sizeHint() const override { return m_pill->sizeHint(); }
    QSize minimumSizeHint() const override { return m_pill->minimumSizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen ring(Skins::current().accent.resolve());
        ring.setWidthF(1.5);
        painter.setPen(ring);
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            if (isEnabled()) {
                m_pill->setGraphicsEffect(nullptr);
            } else {
                auto *fade = new QGraphicsOpacityEffect(m_pill);
                fade->setOpacity(fadedWhileBusy);
                m_pill->setGraphicsEffect(fade);
            }
        }
        QToolButton::changeEvent(event);
    }

private:
    Pill *m_pill;
};

} // namespace project_milestones_file

using namespace project_milestones_file;

// One milestone: its state's symbol, its title, target and due day, and the status menu.
class ProjectMilestones::Row : public QWidget
{
public:
    Row(qsizetype position, ProjectMilestones *block)
        : m_position(position)
        , m_symbol(new SymbolView(u"circle"_s, milestoneSymbolSize, [] { return Skins::current().accent; }))
        , m_title(ProjectSection::text(
              TextStyle::weighted(TextStyle::caption(), QFont::Medium), &Skin::text, prefix() + u".title"_s))
        , m_target(ProjectSection::text(TextStyle::caption2(), &Skin::dim, prefix() + u".target"_s))
        , m_due(new QLabel)
        , m_status(new StatusButton(prefix() + u".status"_s))
        , m_menu(new QMenu(this))
    {
        setObjectName(prefix());
        m_symbol->setObjectName(prefix() + u".symbol"_s);
        m_due->setObjectName(prefix() + u".due"_s);
        m_due->setFont(TextStyle::caption2());
        m_due->setTextFormat(Qt::PlainText);
        Tint::text(m_due, &Skin::faint);

        auto *row = new QHBoxLayout(this);
        row->setContentsMargins({});
        row->setSpacing(0);
        row->addWidget(m_symbol, 0, Qt::AlignTop);
        row->addSpacing(milestoneGap);
        auto *column = new QVBoxLayout;
        column->setContentsMargins({});
        column->setSpacing(lineGap);
        column->addWidget(m_title);
        column->addWidget(m_target);
        column->addWidget(m_due, 0, Qt::AlignLeading);
        row->addLayout(column, 1);
        row->addSpacing(milestoneGap);
        row->addWidget(m_status, 0, Qt::AlignTop);

        m_menu->setObjectName(prefix() + u".menu"_s);
        for (const QString &value : vocabulary()) {
            QAction *choice = m_menu->addAction(Word::of(value));
            choice->setObjectName(prefix() + u"."_s + value);
            connect(choice, &QAction::triggered, block,
                [block, position, value] { block->setMilestone(position, value); });
        }
        m_status->setChangeable(true, m_menu);
    }

    void setMilestone(const ProjectRow::Milestone &milestone)
    {
        const QString status = milestone.status;
        m_symbol->setName(drawnSymbol(stateSymbol(status)));
        m_symbol->setTone([status] { return Ink::state(status); });
        m_title->setRaw(milestone.title);
        m_target->setRaw(milestone.target);
        m_target->setVisible(!milestone.target.isEmpty());
        // A due time of zero or less is no day at all: the line takes no room then.
        const QString due = milestone.dueAt ? projectDate(milestone.dueAt) : QString();
        m_due->setText(due);
        m_due->setVisible(!due.isEmpty());
        m_status->setStatus(status);
    }

    void setChangeable(bool changeable)
    {
        if (!changeable)
            m_menu->close();
        m_status->setChangeable(changeable, m_menu);
    }
    void setBusy(bool busy) { m_status->setEnabled(!busy); }

private:
    QString prefix() const { return u"project.milestone."_s + QString::number(m_position); }

    qsizetype m_position;
    SymbolView *m_symbol;
    DirectedText *m_title;
    DirectedText *m_target;
    QLabel *m_due;
    StatusButton *m_status;
    QMenu *m_menu;
};

ProjectMilestones::ProjectMilestones(ProjectPageContext context, QWidget *parent)
    : ProjectBlock(parent)
    , m_context(std::move(context))
    , m_section(new ProjectSection(title(0), u"milestones"_s, this))
    , m_bar(milestoneBar(u"project.milestones.bar"_s, barHeight))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_section);
    m_section->add(m_bar);
    if (m_context.act)
        connect(m_context.act, &Act::changed, this, &ProjectMilestones::refreshBusy);
    hide();
}

const QStringList &ProjectMilestones::vocabulary()
{
    static const QStringList words {u"planned"_s, u"doing"_s, u"done"_s, u"missed"_s};
    return words;
}

QString ProjectMilestones::stateSymbol(const QString &status)
{
    if (status == u"done"_s)
        return u"checkmark.circle.fill"_s;
    if (status == u"doing"_s)
        return u"circle.lefthalf.filled"_s;
    if (status == u"missed"_s)
        return u"exclamationmark.circle.fill"_s;
    return u"circle"_s;
}

QString ProjectMilestones::title(qint64 progress)
{
    return L::t(u"אבני דרך"_s, u"Milestones"_s, u"Вехи"_s) + u" \u00B7 "_s + QString::number(progress)
        + u"%"_s;
}

QString ProjectMilestones::writeKey(qsizetype position)
{
    return u"m"_s + QString::number(position);
}

void ProjectMilestones::setProject(const ProjectRow &project)
{
    m_member = m_context.member || (project.team && project.team->role == u"member"_s);
    m_section->setTitle(title(project.milestoneProgress));
    m_bar->setFraction(double(project.milestoneProgress) / 100);

    const QList<ProjectRow::Milestone> &milestones = project.milestones;
    // Rows are kept by position, the milestone's only identity: a reload refills them, and a
    // menu left open stays with the same milestone. Rows past a shorter list are hidden, not
    // deleted: the reload may land while one of their menus runs its own event loop.
    while (m_rows.size() < milestones.size()) {
        auto *row = new Row(m_rows.size(), this);
        m_section->add(row);
        m_rows.append(row);
    }
    m_shown = milestones.size();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        Row *row = m_rows[i];
        if (i < m_shown) {
            row->setMilestone(milestones[i]);
            row->setChangeable(!m_member);
        } else {
            row->setChangeable(false);
        }
        row->setVisible(i < m_shown);
    }
    refreshBusy();
    setVisible(m_shown > 0);
}

void ProjectMilestones::setMilestone(qsizetype position, const QString &status)
{
    // Only a milestone on screen: a menu of a row the reload took away may still report a choice.
    if (m_member || position < 0 || position >= m_shown || !m_context.act)
        return;
    m_context.act->run(writeKey(position),
        [path = m_context.path(u"/milestones/"_s + QString::number(position)), status,
            reload = m_context.reload] { return writeStatus(path, status, reload); });
}

void ProjectMilestones::refreshBusy()
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setBusy(m_context.act && m_context.act->isBusy(writeKey(i)));
}
