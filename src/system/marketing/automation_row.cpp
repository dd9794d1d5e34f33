/*
 * Builds one card in the constructor and from then on only refills its widgets, so a list can keep
 * a row across polls. setAutomation() is the one entry for data: it compares the record with the
 * copy kept in m_item and either refreshes the age of the last run or rewrites every field. The
 * static helpers turn a record into tones and texts without touching the row, which lets other
 * views use them too. Most texts that come from the record pass through a length cut before a
 * label gets them.
 */
#include "system/marketing/automation_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/lang.h"
#include "core/since.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "system/marketing/marketing_text.h"

using namespace Qt::StringLiterals;

namespace automation_row {

// Plain text is forced because a QLabel left on automatic detection would render a device name
// holding tags as markup. The label has no parent yet: the layout it is added to gives it one, and
// with it an owner.
QLabel *captionLabel(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(TextStyle::caption2());
    return label;
}

} // namespace automation_row

using namespace automation_row;

// The widgets start empty and without a parent; adding them to layouts inside the card makes the
// card's widgets own them. Texts, visibility and the pill's tone are left to setAutomation().
AutomationRow::AutomationRow(QWidget *parent)
    : QWidget(parent)
    , m_name(WrittenText::label(QString(), TextStyle::semibold(TextStyle::subheadline()), &Skin::text))
    , m_what(new ClampedText(TextStyle::caption(), &Skin::dim, 2))
    , m_state(new Pill(QString(), Skins::current().faint))
    , m_branch(new SymbolView(u"arrow.triangle.branch"_s, 11, [] { return Skins::current().faint; }))
    , m_device(captionLabel(u"automation.device"_s))
    , m_arrow(new SymbolView(plannedArrow(), 11, [] { return Ink::amber(); }))
    , m_planned(captionLabel(u"automation.planned"_s))
    , m_lastRun(captionLabel(QString()))
    , m_note(new ClampedText(TextStyle::caption2(), &Skin::faint, 1))
{
    // Maximum makes the size hint the greatest height, so a tall list with few rows leaves space
    // below them instead of stretching each card.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *card = new Card(this);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(card);

    auto *head = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    names->setSpacing(3);
    m_name->setObjectName(u"automation.name"_s);
    m_what->setObjectName(u"automation.what"_s);
    m_what->setOwnDirection(true);
    names->addWidget(m_name);
    names->addWidget(m_what);
    // The stretch of 1 gives the names all spare width. The pill keeps its own width and stays
    // level with the first line when the description takes two.
    head->addLayout(names, 1);
    m_state->setObjectName(u"automation.state"_s);
    head->addWidget(m_state, 0, Qt::AlignTop);
    card->content()->addLayout(head);

    auto *device = new QHBoxLayout;
    device->setSpacing(6);
    m_branch->setObjectName(u"automation.branch"_s);
    device->addWidget(m_branch, 0, Qt::AlignVCenter);
    Tint::text(m_device, &Skin::dim);
    device->addWidget(m_device, 0, Qt::AlignVCenter);
    m_arrow->setObjectName(u"automation.arrow"_s);
    device->addWidget(m_arrow, 0, Qt::AlignVCenter);
    Tint::text(m_planned, [] { return Ink::amber(); });
    device->addWidget(m_planned, 0, Qt::AlignVCenter);
    Tint::text(m_lastRun, &Skin::faint);
    device->addWidget(m_lastRun, 0, Qt::AlignVCenter);
    device->addStretch(1);
    card->content()->addLayout(device);

    m_note->setObjectName(u"automation.note"_s);
    m_note->setOwnDirection(true);
    card->add(m_note);
}

// The match is exact and case-sensitive: "running" is green, while "Running" or an unknown state
// falls through to the faint tone.
Tone AutomationRow::stateTone(const QString &state)
{
    if (state == u"running")
        return Ink::green();
    if (state == u"scheduled")
        return Skins::current().accent;
    if (state == u"paused")
        return Ink::amber();
    return Skins::current().faint;
}

// The moment is passed in, so the text depends on nothing but the arguments. With lastRun set and
// lastSecs 30 the duration follows the age; with lastSecs 0 the age stands alone; with lastRun 0
// the result is empty whatever lastSecs holds.
QString AutomationRow::lastRun(const MarketingAutomation &item, double now)
{
    if (item.lastRun < 1)
        return {};
    QString text = Since::when(double(item.lastRun), now);
    if (item.lastSecs >= 1)
        text += L::t(u" · נמשכה "_s, u" · took "_s, u" · заняло "_s) + Since::short_(item.lastSecs);
    return text;
}

// A stopped note wins over a schedule when both are set. The choice tests the plain fields, not
// their He counterparts. No value, as opposed to an empty string, is what makes setAutomation()
// hide the line.
std::optional<QString> AutomationRow::note(const MarketingAutomation &item)
{
    if (!item.stoppedNote.isEmpty())
        return Marketing::he(item.stoppedNoteHe, item.stoppedNote);
    if (!item.schedule.isEmpty())
        return Marketing::he(item.scheduleHe, item.schedule);
    return std::nullopt;
}

QString AutomationRow::plannedArrow()
{
    return L::code() == u"he" ? u"arrow.left"_s : u"arrow.right"_s;
}

void AutomationRow::setAutomation(const MarketingAutomation &item)
{
    // Worked out before the comparison because both paths below need it: the age moves on even
    // when the record does not.
    const QString last = lastRun(item, Clock::shared().now());
    // A poll sends most rows again unchanged: only the age of the last run may have moved on.
    if (m_shown && item == m_item) {
        m_lastRun->setText(last);
        return;
    }
    // The flag covers the first call: a record equal to the default-made m_item would otherwise
    // pass for unchanged and leave the labels unfilled.
    m_shown = true;
    m_item = item;
    // The labels lay out all they are given: a name of a megabyte is cut to what they can show.
    m_name->setText(MeasureCut::head(Marketing::he(item.nameHe, item.name), MeasureCut::tallest));
    // Two lines show no more than one line's cut of what it does, and the note's one line the same.
    const QString what = MeasureCut::head(Marketing::he(item.whatHe, item.what));
    m_what->setText(what);
    // An empty description is hidden, so it takes neither a line nor the spacing around it.
    m_what->setVisible(!what.isEmpty());
    m_state->setText(Marketing::stateWord(item.state));
    m_state->setTone(stateTone(item.state));
    m_device->setText(MeasureCut::head(Marketing::he(item.deviceNameHe, item.deviceName)));
    // Presence decides, not content: the arrow and the planned name show for any value that is
    // set, and the dereference below is reached only then.
    const bool planned = item.plannedDeviceName.has_value();
    m_arrow->setVisible(planned);
    m_planned->setVisible(planned);
    if (planned)
        m_planned->setText(
            MeasureCut::head(Marketing::he(item.plannedDeviceNameHe, *item.plannedDeviceName)));
    // The id is part of the object name, so the label can be told apart from the same label in
    // other rows: id "a7" gives "mkt.auto.lastrun.a7". It is set again on each full fill because a
    // row may be handed another automation.
    m_lastRun->setObjectName(u"mkt.auto.lastrun."_s + item.id);
    m_lastRun->setAccessibleName(m_lastRun->objectName());
    m_lastRun->setText(last);
    m_lastRun->setVisible(!last.isEmpty());
    // With no note the text is cleared as well as hidden, so nothing of an earlier record stays in
    // the widget.
    const std::optional<QString> shown = note(item);
    m_note->setText(MeasureCut::head(shown.value_or(QString())));
    m_note->setVisible(shown.has_value());
}
