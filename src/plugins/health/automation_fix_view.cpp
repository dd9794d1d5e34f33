/*
 * Builds the detail page for one automation repair, stacked from the top as a head card, a section
 * on why, a section on what was done and a section with the times of the run. The constructor does
 * the work once: it keeps the record in m_fix, and head() and line() turn parts of it into widgets
 * while the page is put together. The sections are FixSection cards, shared with the page for
 * message repairs and named here under the "autofix" prefix. Optional texts that are missing or
 * empty leave no block or row behind.
 */
#include "plugins/health/automation_fix_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

#include "core/lang.h"
#include "core/plugin_text.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/text_style.h"
#include "net/screen.h"
#include "plugins/health/health_fix_view.h"
#include "plugins/parts/health_watcher_view_parts.h"
#include "plugins/records/plugin_states.h"

using namespace Qt::StringLiterals;

namespace {

// Sets the label at the leading edge and the value at the far one, with the stretch between them
// taking the free width. The value label has the same object name in each row, so a lookup has to
// go through the row's own id first.
QWidget *runRow(const QString &label, const QString &value, const QString &id)
{
    auto *widget = new QWidget;
    widget->setObjectName(id);
    widget->setAccessibleName(label + u", "_s + value);
    QHBoxLayout *layout = WatcherParts::row(8);
    widget->setLayout(layout);
    layout->addWidget(
        WatcherParts::tag(label, TextStyle::caption(), WatcherParts::role(&Skin::dim)), 0, Qt::AlignVCenter);
    layout->addStretch(1);
    QLabel *shown = WatcherParts::tag(value, TextStyle::caption(), WatcherParts::role(&Skin::text));
    shown->setObjectName(u"autofix.run.value"_s);
    layout->addWidget(shown, 0, Qt::AlignVCenter);
    return widget;
}

QWidget *autofixCaption(const QString &text)
{
    QLabel *label = WatcherParts::plain(
        text, TextStyle::semibold(TextStyle::caption()), WatcherParts::role(&Skin::dim));
    label->setObjectName(u"autofix.caption"_s);
    return label;
}

} // namespace

// The argument is moved into m_fix, so the body has to read m_fix and not fix.
AutomationFixView::AutomationFixView(AutomationFix fix, QWidget *parent)
    : QWidget(parent)
    , m_fix(std::move(fix))
    , m_screen(new Screen(this))
{
    setObjectName(u"autofix.page"_s);
    const PluginText::LabelledState act = PluginText::automationAct(m_fix.act);
    m_screen->setTitle(act.text);

    auto *content = new QWidget;
    QVBoxLayout *page = WatcherParts::column(content, 14);
    page->addWidget(head());

    page->addWidget(FixSection::why(PluginText::automationWhy(m_fix), u"autofix"_s));

    FixSection *what = FixSection::what(PluginText::automationWhat(m_fix), act.tone, u"autofix"_s);
    // The first test keeps an absent optional from being read, the second avoids a caption over a
    // blank block.
    if (m_fix.error && !m_fix.error->isEmpty()) {
        what->add(autofixCaption(L::t(u"השגיאה שנראתה"_s, u"The error it saw"_s, u"Замеченная ошибка"_s)));
        StyledLabel *error = WatcherParts::english(
            *m_fix.error, TextStyle::monospaced(TextStyle::caption()), WatcherParts::role(&Skin::text));
        error->setObjectName(u"autofix.error.text"_s);
        QWidget *block = WatcherParts::raised(error);
        block->setObjectName(u"autofix.error"_s);
        // Keeps the error block left to right even when the rest of the page runs right to left in
        // Hebrew.
        block->setLayoutDirection(Qt::LeftToRight);
        what->add(block);
    }
    if (m_fix.detail && !m_fix.detail->isEmpty()) {
        what->add(autofixCaption(L::t(u"רישום המערכת"_s, u"System record"_s, u"Системная запись"_s)));
        StyledLabel *record = WatcherParts::english(
            *m_fix.detail, TextStyle::monospaced(TextStyle::caption()), WatcherParts::role(&Skin::faint));
        record->setObjectName(u"autofix.record"_s);
        what->add(record);
    }
    page->addWidget(what);

    // The section is added whatever it holds, so a record with no times and no wait shows its
    // heading alone.
    auto *run = new FixSection(L::t(u"הריצה"_s, u"The run"_s, u"Запуск"_s), u"calendar"_s,
        Skins::current().accent, u"autofix.run"_s);
    if (QWidget *due = line(L::t(u"מועד"_s, u"Due"_s, u"По плану"_s), m_fix.dueAt, u"autofix.run.due"_s))
        run->add(due);
    if (QWidget *done
        = line(L::t(u"רצה תקין"_s, u"Ran clean"_s, u"Прошёл чисто"_s), m_fix.doneAt, u"autofix.run.done"_s))
        run->add(done);
    if (QWidget *next = line(
            L::t(u"הריצה הבאה"_s, u"Next run"_s, u"Следующий запуск"_s), m_fix.nextAt, u"autofix.run.next"_s))
        run->add(next);
    // A wait of 0 minutes adds no row, a wait of 1 is the shortest one shown.
    if (m_fix.waited && *m_fix.waited >= 1)
        run->add(runRow(L::t(u"המתינה בתור"_s, u"Waited in the queue"_s, u"Ждал в очереди"_s),
            waitedText(*m_fix.waited), u"autofix.run.waited"_s));
    page->addWidget(run);
    page->addStretch(1);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);
}

// The text starts with a digit, which has no strong direction of its own, so the Hebrew form needs
// the mark to run right to left.
QString AutomationFixView::waitedText(qint64 minutes)
{
    const QString n = QString::number(minutes);
    return L::t(WatcherParts::rlm() + n + u" דק׳"_s, n + u" min"_s, n + u" мин"_s);
}

// Each text put on the card is also collected in spoken, in the order shown, and the joined list
// becomes the card's accessible name. A text added to the card belongs in both places.
QWidget *AutomationFixView::head() const
{
    const PluginText::LabelledState act = PluginText::automationAct(m_fix.act);
    auto *card = WatcherParts::card();
    card->setObjectName(u"autofix.head"_s);
    QStringList spoken;
    QHBoxLayout *top = WatcherParts::row(8);
    QWidget *name
        = WatcherParts::label(act.symbol, act.text, TextStyle::semibold(TextStyle::subheadline()), act.tone);
    name->setObjectName(u"autofix.head.act"_s);
    top->addWidget(name, 1, Qt::AlignVCenter);
    spoken.append(act.text);
    // Only an outcome that is present and false counts as failed; a record without one is shown as
    // done, in green.
    const bool failed = m_fix.ok.has_value() && !*m_fix.ok;
    const QString outcomeText = failed ? L::t(u"דורש תשומת לב"_s, u"Needs attention"_s, u"Требует внимания"_s)
                                       : L::t(u"בוצע"_s, u"Done"_s, u"Готово"_s);
    QWidget *result = WatcherParts::label(failed ? u"xmark.octagon.fill"_s : u"checkmark.circle.fill"_s,
        outcomeText, TextStyle::semibold(TextStyle::caption()), failed ? Ink::pink() : Ink::green());
    result->setObjectName(u"autofix.head.outcome"_s);
    result->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    top->addWidget(result, 0, Qt::AlignVCenter);
    spoken.append(outcomeText);
    card->content()->addLayout(top);
    if (m_fix.jobName && !m_fix.jobName->isEmpty()) {
        StyledLabel *job
            = WatcherParts::rich(*m_fix.jobName, TextStyle::headline(), WatcherParts::role(&Skin::text));
        job->setObjectName(u"autofix.head.job"_s);
        card->add(job);
        spoken.append(job->text().text);
    }
    QLabel *date = WatcherParts::plain(
        PluginText::date(m_fix.at), TextStyle::caption(), WatcherParts::role(&Skin::faint));
    date->setObjectName(u"autofix.head.date"_s);
    card->add(date);
    spoken.append(date->text());
    card->setAccessibleName(spoken.join(u", "_s));
    return card;
}

QWidget *AutomationFixView::line(
    const QString &label, const std::optional<QString> &time, const QString &id) const
{
    // The null return tells the constructor to leave the row out, so the result has to be tested
    // before it is added.
    if (!time || time->isEmpty())
        return nullptr;
    return runRow(label, PluginText::when(time), id);
}
