/*
 * Builds one card per WhatsApp slot and redraws the cards from the status objects handed to
 * setSlots(). The section keeps no status itself, only pointers to the card parts that vary. The
 * two actions lead outward: disconnecting runs a request through the shared Act, and linking
 * pushes a page onto the surrounding stack. Both report back through changed(), after which the
 * owner is expected to supply fresh status objects.
 */
#include "connect/apps/whatsapp_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "net/act.h"
#include "net/api.h"
#include "connect/apps/connect_records.h"
#include "connect/apps/whatsapp_link_page.h"

using namespace Qt::StringLiterals;

namespace {

// Slot numbers start at 1 and index m_cards as slot - 1, so 1 goes to entry 0 and 2 to entry 1.
// The array in the header holds two entries, and a number added here needs a larger array there.
constexpr std::array slotNumbers {1, 2};

// Strict on type: only a JSON true is connected, so an empty object or a value of another type
// shows the slot as not linked.
bool connected(const QJsonObject &status)
{
    const QJsonValue value = status.value(u"connected"_s);
    return value.isBool() && value.toBool();
}

// A function of its own, not a capturing coroutine lambda: the section may go while it runs.
QCoro::Task<> disconnectWork(QPointer<WhatsAppSection> section, QJsonObject body)
{
    // If the post throws, the signal is skipped and the exception passes to whoever awaits this
    // task. The body was taken by value, so it lives in the coroutine's frame during the request.
    // The section is tested only afterwards, since it may have gone in the meantime.
    co_await API::post(u"webapi/whatsapp/disconnect"_s, body);
    if (section)
        Q_EMIT section->changed();
}

} // namespace

WhatsAppSection::WhatsAppSection(Act *act, QWidget *parent)
    : QWidget(parent)
    , m_act(act)
{
    setObjectName(u"whatsapp.section"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(10);
    // The product's name, the same in every language.
    // On the interface's side like the page's other headers, though its script is Latin.
    auto *heading = new QLabel(u"WhatsApp"_s, this);
    heading->setObjectName(u"whatsapp.heading"_s);
    heading->setFont(TextStyle::headline());
    heading->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
    Tint::text(heading, &Skin::text);
    column->addWidget(heading);
    for (const int slot : slotNumbers)
        column->addWidget(card(slot));
    // Gives the cards their unlinked look before any status arrives. It has to follow the loop
    // above, because setSlots() uses the pointers that card() fills in.
    setSlots({});
}

// Creates the widgets of one slot and records in m_cards those that setSlots() later changes. The
// pill and the link label are left without text here. The slot number is added to the object
// names, which keeps the two cards' widgets apart.
QWidget *WhatsAppSection::card(int slot)
{
    auto *frame = new Card(this);
    frame->setObjectName(u"whatsapp.slot"_s + QString::number(slot));
    SlotCard &parts = m_cards[slot - 1];

    auto *top = new QWidget(frame);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    parts.icon = new SymbolView(
        u"message.fill"_s, 18, [] { return Skins::current().faint; }, top);
    row->addWidget(parts.icon, 0, Qt::AlignVCenter);
    auto *name = new QLabel(L::t(u"חשבון "_s, u"Account "_s, u"Аккаунт "_s) + QString::number(slot), top);
    name->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::Medium));
    Tint::text(name, &Skin::text);
    row->addWidget(name, 0, Qt::AlignVCenter);
    row->addStretch(1);
    parts.pill = new Pill(QString(), Skins::current().faint, top);
    parts.pill->setObjectName(u"whatsapp.pill"_s + QString::number(slot));
    row->addWidget(parts.pill, 0, Qt::AlignVCenter);
    frame->add(top);

    auto *bottom = new QWidget(frame);
    auto *actions = new QHBoxLayout(bottom);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(10);
    auto *link = new WholeButton(bottom);
    link->setObjectName(u"whatsapp.link"_s + QString::number(slot));
    auto *linkRow = new QHBoxLayout(link);
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->setSpacing(5);
    auto *qr = new SymbolView(
        u"qrcode"_s, 13, [] { return Skins::current().accent; }, link);
    // The icon and the label lie on top of the button, so both let mouse events through; otherwise
    // they would take the clicks meant for it.
    qr->setAttribute(Qt::WA_TransparentForMouseEvents);
    linkRow->addWidget(qr, 0, Qt::AlignVCenter);
    parts.link = new QLabel(link);
    parts.link->setFont(TextStyle::caption());
    parts.link->setAttribute(Qt::WA_TransparentForMouseEvents);
    Tint::text(parts.link, &Skin::accent);
    linkRow->addWidget(parts.link, 0, Qt::AlignVCenter);
    // The slot is captured by value, as the handler runs long after this call has returned.
    connect(link, &WholeButton::clicked, this, [this, slot] { openLink(slot); });
    actions->addWidget(link, 0, Qt::AlignVCenter);

    parts.disconnect = new QPushButton(L::t(u"נתק"_s, u"Disconnect"_s, u"Отключить"_s), bottom);
    parts.disconnect->setObjectName(u"whatsapp.disconnect"_s + QString::number(slot));
    parts.disconnect->setAccessibleName(parts.disconnect->text());
    parts.disconnect->setFlat(true);
    parts.disconnect->setStyleSheet(u"QPushButton { border: none; padding: 0; }"_s);
    parts.disconnect->setCursor(Qt::PointingHandCursor);
    parts.disconnect->setFont(TextStyle::caption());
    Tint::text(parts.disconnect, Ink::red());
    connect(parts.disconnect, &QPushButton::clicked, this, [this, slot] { disconnectSlot(slot); });
    actions->addWidget(parts.disconnect, 0, Qt::AlignVCenter);
    actions->addStretch(1);
    frame->add(bottom);
    return frame;
}

void WhatsAppSection::setSlots(const QMap<int, QJsonObject> &slots)
{
    for (const int slot : slotNumbers) {
        // A slot missing from the map yields an empty object, so its card falls back to the
        // unlinked look and keeps nothing from an earlier status.
        const QJsonObject state = slots.value(slot);
        const bool live = connected(state);
        SlotCard &parts = m_cards[slot - 1];
        // The icon takes a function that looks the colour up when called, so live is captured by
        // value to outlast this loop pass.
        parts.icon->setTone([live] { return live ? Ink::green() : Skins::current().faint; });
        parts.pill->setText(whatsappState(state));
        parts.pill->setTone(live ? Ink::green() : Skins::current().faint);
        parts.link->setText(live
                ? L::t(u"החלף טלפון"_s, u"Replace phone"_s, u"Сменить телефон"_s)
                : L::t(u"חבר עם קוד QR"_s, u"Connect with a QR code"_s, u"Подключить по QR-коду"_s));
        // The label's parent is the button made in card(). The button has no text of its own, so
        // its accessible name must follow the label each time the wording changes.
        parts.link->parentWidget()->setAccessibleName(parts.link->text());
        parts.disconnect->setVisible(live);
    }
}

void WhatsAppSection::disconnectSlot(int slot)
{
    // Without an Act there is nothing to run the request, and the click does nothing.
    if (!m_act)
        return;
    QJsonObject body;
    body.insert(u"slot"_s, slot);
    // The work may outlive the section, so it gets a guarded pointer and its own copy of the body
    // instead of this.
    QPointer<WhatsAppSection> self(this);
    // Each slot under its own key: the other slot's button stays usable meanwhile.
    m_act->run(u"wa"_s + QString::number(slot), [self, body] { return disconnectWork(self, body); });
}

void WhatsAppSection::openLink(int slot)
{
    // The stack is looked up before the page is created, so a section outside any stack returns
    // without leaving an unowned page behind.
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    auto *page = new WhatsAppLinkPage(slot);
    QPointer<WhatsAppSection> self(this);
    // Connected before the push, so a link seen as soon as the page is shown still reaches the
    // section. With the section as context, the connection also ends when the section is
    // destroyed.
    connect(page, &WhatsAppLinkPage::linkedNow, this, [self] {
        if (self)
            Q_EMIT self->changed();
    });
    stack->push(page, WhatsAppLinkPage::title(slot), u"whatsapp"_s + QString::number(slot));
}
