/*
 * Builds a card that holds three alternative state blocks and shows at most one of them at a time.
 * setDevice() is the only way data comes in: it skips a device equal to the one kept, fills the
 * head of the card, asks stateOf() which block applies, and then fills that block alone. The other
 * static helpers map a status, a kind or a count to its word, symbol or text and depend on nothing
 * but their argument and the interface language.
 */
#include "system/marketing/device_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_dot.h"
#include "kit/written_text.h"
#include "system/marketing/marketing_text.h"

using namespace Qt::StringLiterals;

namespace device_row {

// The name and the role wrap onto as many lines as a plain one needs, even in a narrow row; a
// text of tens of kilobytes ends in an ellipsis after them, so it is shaped only as far as the
// row shows it and the row stays a card high instead of a hundred lines.
constexpr int nameLines = 6;
constexpr int roleLines = 6;
// What those lines hold at the widest a row gets: the text widget shapes at most this much of a
// name or a role, not the thousands of characters six lines could hold at its narrowest letter.
constexpr qsizetype namesMost = 2 * MeasureCut::oneLine;

// Plain text keeps names with tags from being read as markup. The label has no parent until a
// layout takes it in.
QLabel *lineLabel(const QString &name, const QFont &font)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
    return label;
}

} // namespace device_row

using namespace device_row;

// The paused block, the held block and the idle label are all created and placed here, once. Later
// calls only switch their visibility, so a change of state moves no widget between layouts.
DeviceRow::DeviceRow(QWidget *parent)
    : QWidget(parent)
    , m_kind(new SymbolView(u"desktopcomputer"_s, 18, [] { return Skins::current().accent; }))
    , m_name(new ClampedText(TextStyle::semibold(TextStyle::subheadline()), &Skin::text, nameLines))
    , m_role(new ClampedText(TextStyle::caption(), &Skin::dim, roleLines))
    , m_status(new Pill(QString(), Ink::amber()))
    , m_paused(new QWidget)
    , m_held(new QWidget)
    , m_holder(lineLabel(u"device.holder"_s, TextStyle::weighted(TextStyle::caption(), QFont::Medium)))
    , m_waiting(lineLabel(u"device.waiting"_s, TextStyle::caption()))
    , m_why(new ClampedText(TextStyle::caption2(), &Skin::faint, 2))
    , m_idle(lineLabel(u"device.idle"_s, TextStyle::caption2()))
{
    // The size hint is the greatest height, so a list with spare room does not stretch its rows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *card = new Card(this);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(card);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *kindFrame = new QWidget;
    // A fixed column with the symbol centred in it makes the names start at the same edge in every
    // row, however wide the symbol of the kind is.
    kindFrame->setFixedWidth(26);
    auto *kindBox = new QHBoxLayout(kindFrame);
    kindBox->setContentsMargins({});
    kindBox->addWidget(m_kind, 0, Qt::AlignCenter);
    m_kind->setObjectName(u"device.kind"_s);
    head->addWidget(kindFrame, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(3);
    m_name->setObjectName(u"device.name"_s);
    m_name->setOwnDirection(true);
    m_role->setObjectName(u"device.role"_s);
    m_role->setOwnDirection(true);
    names->addWidget(m_name);
    names->addWidget(m_role);
    // The names take all the spare width; the pill beside them keeps its own width and stays at
    // the top when a name wraps.
    head->addLayout(names, 1);
    m_status->setObjectName(u"device.status"_s);
    head->addWidget(m_status, 0, Qt::AlignTop);
    card->content()->addLayout(head);

    // This block has a fixed text, so it is complete after construction and setDevice() only shows
    // or hides it.
    m_paused->setObjectName(u"device.paused"_s);
    auto *paused = new QHBoxLayout(m_paused);
    paused->setContentsMargins({});
    paused->setSpacing(6);
    paused->addWidget(
        new SymbolView(u"pause.circle"_s, 12, [] { return Ink::amber(); }), 0, Qt::AlignVCenter);
    QLabel *pausedText = lineLabel(u"device.paused.text"_s, TextStyle::caption());
    pausedText->setText(L::t(u"התור נעצר על ידך"_s, u"Queue stopped by you"_s, u"Queue stopped by you"_s));
    Tint::text(pausedText, [] { return Ink::amber(); });
    paused->addWidget(pausedText, 1);
    card->add(m_paused);

    m_held->setObjectName(u"device.held"_s);
    // The holder line and the reason share one parent widget, so a single setVisible() on m_held
    // covers both.
    auto *held = new QVBoxLayout(m_held);
    held->setContentsMargins({});
    held->setSpacing(3);
    auto *holderRow = new QHBoxLayout;
    holderRow->setSpacing(6);
    holderRow->addWidget(new ToneDot(6, Ink::green()), 0, Qt::AlignVCenter); // before the holder
    Tint::text(m_holder, &Skin::text);
    holderRow->addWidget(m_holder, 0, Qt::AlignVCenter);
    Tint::text(m_waiting, [] { return Ink::amber(); });
    holderRow->addWidget(m_waiting, 0, Qt::AlignVCenter);
    // The stretch keeps the dot, the holder and the waiting count next to each other instead of
    // spread over the card's width.
    holderRow->addStretch(1);
    held->addLayout(holderRow);
    m_why->setObjectName(u"device.why"_s);
    m_why->setOwnDirection(true);
    held->addWidget(m_why);
    card->add(m_held);

    Tint::text(m_idle, &Skin::faint);
    card->add(m_idle);
}

// The match is exact, so "Offline" with a capital is returned as it came, like any word not
// listed. A new status thus still shows something readable before it gets a translation.
QString DeviceRow::statusWord(const QString &status)
{
    if (status == u"connected")
        return L::t(u"מחובר"_s, u"Connected"_s, u"Подключено"_s);
    if (status == u"not connected yet")
        return L::t(u"עוד לא מחובר"_s, u"Not connected yet"_s, u"Not connected yet"_s);
    if (status == u"offline")
        return L::t(u"לא מחובר"_s, u"Offline"_s, u"Не в сети"_s);
    if (status == u"not reachable")
        return L::t(u"לא זמין"_s, u"Not reachable"_s, u"Not reachable"_s);
    return status;
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a kind is added. Computer and any value outside the enumeration reach the last return.
QString DeviceRow::kindSymbol(const MarketingDevice &device)
{
    switch (device.kindOf()) {
    case MarketingDevice::Kind::Phone:
        return u"iphone"_s;
    case MarketingDevice::Kind::Browser:
        return u"safari"_s;
    case MarketingDevice::Kind::Cloud:
        return u"cloud"_s;
    case MarketingDevice::Kind::Computer:
        break;
    }
    return u"desktopcomputer"_s;
}

// The order is the priority: a device that is paused while a task holds it counts as Paused, and
// its holder is not shown. Only a phone or a browser has a line when free, Idle if connected and
// Rail if not; a free computer or cloud device gives None.
DeviceRow::State DeviceRow::stateOf(const MarketingDevice &device)
{
    if (device.paused)
        return State::Paused;
    if (device.now)
        return State::Held;
    const MarketingDevice::Kind kind = device.kindOf();
    if (kind == MarketingDevice::Kind::Phone || kind == MarketingDevice::Kind::Browser)
        return device.connected ? State::Idle : State::Rail;
    return State::None;
}

// A count of 0 or below gives an empty text, which setDevice() takes as the sign to hide the
// label. The leading dot parts the count from the holder's name, which stands right before it.
QString DeviceRow::waitingText(qint64 waiting)
{
    if (waiting < 1)
        return {};
    return u"· "_s + QString::number(waiting) + u' ' + L::t(u"ממתינים"_s, u"waiting"_s, u"waiting"_s);
}

void DeviceRow::setDevice(const MarketingDevice &device)
{
    // Nothing in this row ages with time, so an equal device needs no work at all. m_shown lets
    // the first call through even when its device equals the default-made m_device.
    if (m_shown && device == m_device)
        return;
    m_shown = true;
    m_device = device;
    m_kind->setName(kindSymbol(device));
    // The name and the role may wrap over several lines, so they get the larger limit; the
    // single-line texts below use the default one.
    m_name->setText(MeasureCut::head(Marketing::he(device.nameHe, device.name), namesMost));
    m_role->setText(MeasureCut::head(Marketing::he(device.roleHe, device.role), namesMost));
    m_status->setText(statusWord(device.status));
    // The colour comes from the connected flag and the word from the status text: two separate
    // fields, neither derived from the other.
    m_status->setTone(device.connected ? Ink::green() : Ink::amber());
    const State state = stateOf(device);
    // The three conditions exclude each other, so at most one block is visible, and None hides all
    // of them. Idle and Rail share one label and differ only in its text.
    m_paused->setVisible(state == State::Paused);
    m_held->setVisible(state == State::Held);
    m_idle->setVisible(state == State::Idle || state == State::Rail);
    // device.now may be dereferenced here because stateOf() returns Held only when it is set. In
    // the other states the block keeps its old texts while hidden, and the next Held fills all of
    // its labels again.
    if (state == State::Held) {
        // One line shows only the beginning of a name: the label is not given more to measure.
        m_holder->setText(MeasureCut::head(
            L::t(u"עכשיו: "_s, u"Now: "_s, u"Now: "_s) + Marketing::he(device.now->whoHe, device.now->who)));
        const QString waiting = waitingText(device.waitingCount);
        m_waiting->setText(waiting);
        m_waiting->setVisible(!waiting.isEmpty());
        // Two lines show no more than one line's cut of the reason.
        m_why->setText(MeasureCut::head(Marketing::he(device.now->whyHe, device.now->why)));
    }
    // The label is written only for the states that show it. Idle has a fixed word, while Rail
    // shows the text that came with the device, cut to what one line needs.
    if (state == State::Idle)
        m_idle->setText(L::t(u"פנוי"_s, u"Idle"_s, u"Idle"_s));
    else if (state == State::Rail)
        m_idle->setText(MeasureCut::head(Marketing::he(device.railHe, device.rail)));
}
