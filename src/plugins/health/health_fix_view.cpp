/*
 * Builds the detail page for one repaired message and supplies FixSection, the titled card that
 * the automation repair page uses as well. The HealthFixView constructor lays out the head card,
 * the reason, what the system did, the message itself and, when there is something to tell, what
 * followed. The page is drawn from m_fix and m_history, which are filled before the constructor's
 * body runs. Tasks appear as clickable blocks made by taskLink(), and a click pushes the task's
 * own page on the PageStack around the view.
 */
#include "plugins/health/health_fix_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

#include "core/chat_scope.h"
#include "core/lang.h"
#include "core/plugin_text.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/text_style.h"
#include "kit/whole_button.h"
#include "net/screen.h"
#include "plugins/parts/health_watcher_view_parts.h"
#include "plugins/records/plugin_states.h"
#include "work/tasks/task_detail.h"

using namespace Qt::StringLiterals;

namespace {

// A task named by a repair, drawn on the raised ground; the whole block opens the task's page.
class FixTaskLink : public WholeButton
{
public:
    explicit FixTaskLink(qint64 task)
        : m_task(task)
    {
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        connect(this, &QAbstractButton::clicked, this, [this] {
            // The stack is looked up at the click and not in the constructor, because the link has
            // no place in the widget tree yet when it is built. With no stack around it the click
            // does nothing. Task 42 is opened under the id "p-42".
            if (PageStack *stack = PageStack::of(this))
                stack->push(new TaskDetail(u"p-"_s + QString::number(m_task), ChatScope {}, QString()),
                    TaskDetail::title(), u"task"_s);
        });
    }

protected:
    // Only the focus ring is painted here; the visible block is a child widget that taskLink()
    // lays over the whole link.
    void paintEvent(QPaintEvent *) override { paintFocusRing(this, 10); }

private:
    qint64 m_task;
};

QWidget *caption(const QString &text)
{
    QLabel *label = WatcherParts::plain(
        text, TextStyle::semibold(TextStyle::caption()), WatcherParts::role(&Skin::dim));
    label->setObjectName(u"fix.caption"_s);
    return label;
}

} // namespace

FixSection::FixSection(
    const QString &title, const QString &icon, const Tone &tone, const QString &id, QWidget *parent)
    : Card(parent)
{
    QSizePolicy grows(QSizePolicy::Preferred, QSizePolicy::Preferred); // see WatcherParts::card
    // Wrapped text gets taller as the card gets narrower. The flag makes the surrounding layout
    // ask for the height at the actual width instead of relying on the size hint.
    grows.setHeightForWidth(true);
    setSizePolicy(grows);
    content()->setAlignment(Qt::Alignment());
    setObjectName(id);
    setAccessibleName(title);
    // The heading goes in during construction, so whatever is added to the section later lands
    // below it.
    QWidget *heading = WatcherParts::label(icon, title, TextStyle::headline(), tone);
    heading->setObjectName(u"section.title"_s);
    add(heading);
}

// The section comes back without a parent; the caller adds it to a layout, which then gives it
// one. The same holds for what().
FixSection *FixSection::why(const QString &text, const QString &page)
{
    auto *section = new FixSection(
        L::t(u"למה"_s, u"Why"_s, u"Почему"_s), u"questionmark.circle.fill"_s, Ink::amber(), page + u".why"_s);
    section->addText(text, page + u".why.text"_s);
    return section;
}

FixSection *FixSection::what(const QString &text, const Tone &tone, const QString &page)
{
    auto *section
        = new FixSection(L::t(u"מה המערכת עשתה"_s, u"What the system did"_s, u"Что сделала система"_s),
            u"wrench.and.screwdriver.fill"_s, tone, page + u".what"_s);
    section->addText(text, page + u".what.text"_s);
    return section;
}

void FixSection::addText(const QString &text, const QString &id)
{
    StyledLabel *label = WatcherParts::rich(text, TextStyle::subheadline(), WatcherParts::role(&Skin::text));
    label->setObjectName(id);
    add(label);
}

// Both records are moved into the members, so the body reads m_fix and m_history and leaves the
// parameters alone.
HealthFixView::HealthFixView(
    HealthFix fix, QList<HealthFix> history, std::optional<QString> jump, QWidget *parent)
    : QWidget(parent)
    , m_fix(std::move(fix))
    , m_history(std::move(history))
    , m_screen(new Screen(this))
{
    setObjectName(u"fix.page"_s);
    const PluginText::LabelledState act = PluginText::act(m_fix.act);
    m_screen->setTitle(act.text);
    m_screen->setJump(jump);

    auto *content = new QWidget;
    QVBoxLayout *page = WatcherParts::column(content, 14);
    page->addWidget(head());

    page->addWidget(FixSection::why(PluginText::fixWhy(m_fix), u"fix"_s));

    FixSection *what = FixSection::what(PluginText::fixWhat(m_fix), act.tone, u"fix"_s);
    if (m_fix.posted && !m_fix.posted->isEmpty()) {
        what->add(caption(L::t(u"מה היא פרסמה בצ׳אט, מילה במילה"_s,
            u"What it posted in the chat, word for word"_s, u"Что она написала в чате, слово в слово"_s)));
        // The backticks are taken out of a copy, so m_fix keeps the text as it was posted. "Run
        // `ls` now" is shown as "Run ls now".
        QString posted = *m_fix.posted;
        posted.remove(u'`');
        StyledLabel *postedText
            = WatcherParts::rich(posted, TextStyle::subheadline(), WatcherParts::role(&Skin::text));
        postedText->setObjectName(u"fix.posted.text"_s);
        QWidget *block = WatcherParts::raised(postedText);
        block->setObjectName(u"fix.posted"_s);
        what->add(block);
    }
    if (m_fix.detail && !m_fix.detail->isEmpty()) {
        what->add(caption(L::t(u"רישום המערכת"_s, u"System record"_s, u"Системная запись"_s)));
        StyledLabel *record = WatcherParts::english(
            *m_fix.detail, TextStyle::monospaced(TextStyle::caption()), WatcherParts::role(&Skin::faint));
        record->setObjectName(u"fix.record"_s);
        what->add(record);
    }
    page->addWidget(what);

    auto *message = new FixSection(L::t(u"ההודעה שלך"_s, u"Your message"_s, u"Ваше сообщение"_s),
        u"text.bubble.fill"_s, Skins::current().accent, u"fix.message"_s);
    // The full text is used when it is present, then the short one, then an empty string. Presence
    // alone decides: a full text that is present but empty is not replaced by the short one.
    const QString said = m_fix.messageFull.value_or(m_fix.message.value_or(QString()));
    QWidget *saidText
        = WatcherParts::selectable(said, TextStyle::subheadline(), WatcherParts::role(&Skin::text));
    saidText->setObjectName(u"fix.message.text"_s);
    message->add(saidText);
    if (m_fix.sentAt) {
        const QString date = PluginText::date(m_fix.sentAt);
        QLabel *sent
            = WatcherParts::plain(L::t(u"נשלחה "_s + date, u"Sent "_s + date, u"Отправлено "_s + date),
                TextStyle::caption(), WatcherParts::role(&Skin::faint));
        sent->setObjectName(u"fix.message.sent"_s);
        message->add(sent);
    }
    page->addWidget(message);

    // The history counts the repair on show, so a single entry means that nothing else was done
    // about the message. The section is built for a task, a repair task or at least two acts; one
    // act without any task leaves it out.
    if (m_fix.task || m_fix.repair || m_history.size() >= 2) {
        auto *next = new FixSection(L::t(u"מה קרה אחר כך"_s, u"What happened next"_s, u"Что было дальше"_s),
            u"arrow.forward.circle.fill"_s, Ink::green(), u"fix.next"_s);
        if (m_fix.task)
            next->add(taskLink(*m_fix.task, L::t(u"המשימה"_s, u"The task"_s, u"Задача"_s)));
        if (m_fix.repair)
            next->add(
                taskLink(*m_fix.repair, L::t(u"משימת התיקון"_s, u"The repair task"_s, u"Задача ремонта"_s)));
        // Tested again because a task alone is enough to open the section, and a list of one act
        // would only repeat the head card.
        if (m_history.size() >= 2) {
            next->add(caption(L::t(u"כל הפעולות על ההודעה הזו"_s, u"Every act on this message"_s,
                u"Все действия с этим сообщением"_s)));
            const QString shownId = m_fix.id();
            for (const HealthFix &other : m_history) {
                const PluginText::LabelledState otherAct = PluginText::act(other.act);
                // The repair on show is listed among the others and recognised by its id. It keeps
                // the tone of its act, while the other acts are dimmed.
                const bool current = other.id() == shownId;
                auto *line = new QWidget;
                line->setObjectName(u"fix.act."_s + other.id());
                QHBoxLayout *layout = WatcherParts::row(8);
                line->setLayout(layout);
                QWidget *name = WatcherParts::label(otherAct.symbol, otherAct.text, TextStyle::caption(),
                    current ? otherAct.tone : Skins::current().dim);
                name->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
                name->setProperty("current", current);
                layout->addWidget(name, 0, Qt::AlignVCenter);
                layout->addStretch(1);
                QLabel *date = WatcherParts::tag(
                    PluginText::date(other.at), TextStyle::caption2(), WatcherParts::role(&Skin::faint));
                layout->addWidget(date, 0, Qt::AlignVCenter);
                line->setAccessibleName(otherAct.text + u", "_s + date->text());
                next->add(line);
            }
        }
        page->addWidget(next);
    }
    page->addStretch(1);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);
}

Tone HealthFixView::stateTone(const std::optional<QString> &status)
{
    // The words are compared exactly, case included: "completed" is green, while "Completed" would
    // fall through to amber.
    const QString word = status.value_or(QString());
    if (word == u"completed"_s || word == u"complete"_s)
        return Ink::green();
    if (word == u"failed"_s)
        return Ink::pink();
    return Ink::amber();
}

QWidget *HealthFixView::head() const
{
    const PluginText::LabelledState act = PluginText::act(m_fix.act);
    auto *card = WatcherParts::card();
    card->setObjectName(u"fix.head"_s);
    QHBoxLayout *top = WatcherParts::row(8);
    QWidget *name
        = WatcherParts::label(act.symbol, act.text, TextStyle::semibold(TextStyle::subheadline()), act.tone);
    name->setObjectName(u"fix.head.act"_s);
    top->addWidget(name, 1, Qt::AlignVCenter);
    // A missing outcome is not a failure: only a value that is present and false gives the pink
    // "Failed", anything else the green "Done".
    const bool failed = m_fix.ok.has_value() && !*m_fix.ok;
    const QString outcomeText
        = failed ? L::t(u"נכשל"_s, u"Failed"_s, u"Не удалось"_s) : L::t(u"בוצע"_s, u"Done"_s, u"Готово"_s);
    QWidget *result = WatcherParts::label(failed ? u"xmark.octagon.fill"_s : u"checkmark.circle.fill"_s,
        outcomeText, TextStyle::semibold(TextStyle::caption()), failed ? Ink::pink() : Ink::green());
    result->setObjectName(u"fix.head.outcome"_s);
    // Holds the outcome to its natural width, so the act's name, added with a stretch of 1, gets
    // the rest of the row.
    result->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    top->addWidget(result, 0, Qt::AlignVCenter);
    card->content()->addLayout(top);
    QLabel *date = WatcherParts::plain(
        PluginText::date(m_fix.at), TextStyle::caption(), WatcherParts::role(&Skin::faint));
    date->setObjectName(u"fix.head.date"_s);
    card->add(date);
    card->setAccessibleName(act.text + u", "_s + outcomeText + u", "_s + date->text());
    return card;
}

// Builds the link from the inside out: the text column and the chevron go into one widget, that
// widget onto a raised block, and the block into the link, which it fills. The block lets the
// mouse through like the widget inside it, so presses go to the button itself.
QWidget *HealthFixView::taskLink(const HealthFix::FixTask &task, const QString &text) const
{
    auto *link = new FixTaskLink(task.id);
    const QString number = QString::number(task.id);
    link->setObjectName(u"fix.task."_s + number);
    // Collects what the link says to a screen reader, starting for task 42 with "The task, #42"
    // and going on with the state and whichever of title and finish date the task has.
    QStringList spoken {text, u"#"_s + number};

    auto *inside = new QWidget;
    inside->setAttribute(Qt::WA_TransparentForMouseEvents); // the whole block takes the click
    QHBoxLayout *outer = WatcherParts::row(10);
    inside->setLayout(outer);
    auto *lines = new QWidget;
    QVBoxLayout *column = WatcherParts::column(lines, 4);
    QHBoxLayout *top = WatcherParts::row(8);
    top->addWidget(
        WatcherParts::tag(text, TextStyle::semibold(TextStyle::caption()), WatcherParts::role(&Skin::dim)), 0,
        Qt::AlignVCenter);
    top->addWidget(new Pill(u"#"_s + number, Skins::current().accent), 0, Qt::AlignVCenter);
    const QString state = PluginText::taskState(task.status);
    auto *statePill = new Pill(state, stateTone(task.status));
    statePill->setObjectName(u"fix.task.state"_s);
    top->addWidget(statePill, 0, Qt::AlignVCenter);
    top->addStretch(1);
    spoken.append(state);
    column->addLayout(top);
    if (task.title && !task.title->isEmpty()) {
        StyledLabel *title
            = WatcherParts::rich(*task.title, TextStyle::subheadline(), WatcherParts::role(&Skin::text), 3);
        title->setObjectName(u"fix.task.title"_s);
        column->addWidget(title);
        // Takes the text from the label, so the spoken title is what is shown and not the raw
        // string from the record.
        spoken.append(title->text().text);
    }
    if (task.finishedAt) {
        const QString date = PluginText::date(task.finishedAt);
        QLabel *finished
            = WatcherParts::plain(L::t(u"הסתיימה "_s + date, u"Finished "_s + date, u"Завершена "_s + date),
                TextStyle::caption(), WatcherParts::role(&Skin::faint));
        finished->setObjectName(u"fix.task.finished"_s);
        column->addWidget(finished);
        spoken.append(finished->text());
    }
    outer->addWidget(lines, 1, Qt::AlignTop);
    outer->addSpacing(4);
    outer->addWidget(WatcherParts::chevron(), 0, Qt::AlignVCenter);

    QWidget *block = WatcherParts::raised(inside);
    block->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(link);
    layout->setContentsMargins({});
    layout->addWidget(block);
    link->setAccessibleName(spoken.join(u", "_s));
    return link;
}
