/*
 * Builds one row of a device's work history from a record, once, in the constructor; nothing
 * updates it afterwards. The record's kind picks one of two layouts: a single line with a symbol
 * for a queue event, or a block with title, purpose, state, times and last action for a session.
 * The static methods turn fields into words and touch no widget. An empty result from the actions
 * text means that its label is left out.
 */
#include "system/marketing/session_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "system/marketing/marketing_text.h"

using namespace Qt::StringLiterals;

namespace session_row {

// Makes a label that shows its text literally, so markup in a service's string is not interpreted.
// A null tone leaves the label's colour alone. It has no parent yet; adding it to a layout that
// belongs to a widget gives it one.
QLabel *plainLabel(const QString &name, const QString &text, const QFont &font, Tone Skin::*tone)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    if (tone)
        Tint::text(label, tone);
    return label;
}

} // namespace session_row

using namespace session_row;

SessionRow::SessionRow(const MarketingSession &session, QWidget *parent)
    : QWidget(parent)
{
    // Maximum keeps the row at its hinted height when the list has room to spare.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *card = new Card(this);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(card);

    // Every kind except "session" is drawn as an event, and the return at the end of this block
    // keeps the session's widgets out of it.
    if (session.kind != u"session") {
        auto *row = new QHBoxLayout;
        // A kind that is neither paused nor resumed gets the refresh symbol. eventWord() falls
        // back in the same way, so a new kind has to be added in both places.
        const QString symbol = session.kind == u"paused" ? u"pause.circle"_s
            : session.kind == u"resumed"                 ? u"play.circle"_s
                                                         : u"arrow.clockwise.circle"_s;
        auto *mark = new SymbolView(symbol, 13, [] { return Ink::amber(); });
        mark->setObjectName(u"session.event.symbol"_s);
        row->addWidget(mark, 0, Qt::AlignVCenter);
        row->addWidget(plainLabel(u"session.event"_s, eventWord(session),
                           TextStyle::weighted(TextStyle::caption(), QFont::Medium), &Skin::text),
            0, Qt::AlignVCenter);
        row->addStretch(1);
        row->addWidget(plainLabel(u"session.start"_s, Marketing::clock(session.started),
                           TextStyle::caption2(), &Skin::faint),
            0, Qt::AlignVCenter);
        card->content()->addLayout(row);
        return;
    }

    auto *head = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    // A session without an automation is titled by its owner.
    const QString title = session.automationName.isEmpty()
        ? session.owner
        : Marketing::he(session.automationNameHe, session.automationName);
    QLabel *titleLabel = WrittenText::label(title, TextStyle::semibold(TextStyle::caption()), &Skin::text);
    titleLabel->setObjectName(u"session.title"_s);
    names->addWidget(titleLabel);
    auto *purpose = new ClampedText(TextStyle::caption2(), &Skin::dim, 3);
    purpose->setObjectName(u"session.purpose"_s);
    purpose->setOwnDirection(true);
    purpose->setText(Marketing::he(session.purposeHe, session.purpose));
    names->addWidget(purpose);
    head->addLayout(names, 1);
    // `open` alone picks the pill: green while the session is open, otherwise the reason it ended
    // in a faint tone. The reason is not looked at while the session is open.
    auto *pill = session.open ? new Pill(L::t(u"פעיל"_s, u"Open"_s, u"Открыть"_s), Ink::green())
                              : new Pill(reasonWord(session.reason), Skins::current().faint);
    pill->setObjectName(u"session.state"_s);
    head->addWidget(pill, 0, Qt::AlignTop);
    card->content()->addLayout(head);

    auto *times = new QHBoxLayout;
    times->setSpacing(8);
    times->addWidget(plainLabel(u"session.span"_s, span(session), TextStyle::caption2(), &Skin::faint));
    const QString actions = actionsText(session.actions);
    // No label is made for an empty text, so the spacing of 8 leaves no gap for it.
    if (!actions.isEmpty())
        times->addWidget(plainLabel(u"session.actions"_s, actions, TextStyle::caption2(), &Skin::faint));
    times->addStretch(1);
    card->content()->addLayout(times);

    // The last action is optional; without it the card ends at the line of times.
    if (!session.last.isEmpty()) {
        auto *last = new ClampedText(TextStyle::caption2(), &Skin::faint, 2);
        last->setObjectName(u"session.last"_s);
        last->setOwnDirection(true);
        last->setText(session.last);
        card->add(last);
    }
}

QString SessionRow::reasonWord(const QString &reason)
{
    // Two reasons share one word. The comparisons are exact and case-sensitive, so a differently
    // written reason falls through to the end.
    if (reason == u"released" || reason == u"finished")
        return L::t(u"הסתיים"_s, u"Finished"_s, u"Завершено"_s);
    if (reason == u"idle")
        return L::t(u"הסתיים (שקט)"_s, u"Ended idle"_s, u"Ended idle"_s);
    if (reason == u"run finished")
        return L::t(u"הריצה נגמרה"_s, u"Run ended"_s, u"Run ended"_s);
    if (reason == u"stopped by owner")
        return L::t(u"נעצר על ידך"_s, u"Stopped by you"_s, u"Stopped by you"_s);
    // An unknown reason is shown as it came, so a new one from the service stays readable, though
    // untranslated.
    return reason;
}

QString SessionRow::eventWord(const MarketingSession &session)
{
    if (session.kind == u"paused")
        return L::t(u"התור נעצר"_s, u"Queue stopped"_s, u"Queue stopped"_s);
    if (session.kind == u"resumed")
        return L::t(u"התור המשיך"_s, u"Queue resumed"_s, u"Queue resumed"_s);
    QString text = L::t(u"התור רוענן"_s, u"Queue refreshed"_s, u"Queue refreshed"_s);
    // The count is added to a refresh only: dropped = 3 gives "Queue refreshed · 3 dropped", and 0
    // leaves "Queue refreshed".
    if (session.dropped >= 1)
        text += u" · "_s + QString::number(session.dropped) + u' '
            + L::t(u"הוסרו"_s, u"dropped"_s, u"dropped"_s);
    return text;
}

QString SessionRow::span(const MarketingSession &session)
{
    QString text = Marketing::clock(session.started);
    // The end is judged by the `ended` time and not by the `open` flag: a value below 1 counts as
    // no end, and the start stands alone.
    if (session.ended >= 1)
        text += u" – "_s + Marketing::clock(session.ended);
    return text;
}

QString SessionRow::actionsText(qint64 actions)
{
    // Zero and negative counts give an empty string, which the constructor reads as no label.
    if (actions < 1)
        return {};
    return QString::number(actions) + u' ' + L::t(u"פעולות"_s, u"actions"_s, u"actions"_s);
}
