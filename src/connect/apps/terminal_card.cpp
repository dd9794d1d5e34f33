/*
 * Sums up the terminal's status on a card that acts as one large button and opens TerminalPage on
 * the surrounding page stack. Data comes in through setStatus(), and render() turns it into text
 * and tone. The card does not fetch anything: when the opened page reports a change it passes the
 * signal on, and its own look stays the same until setStatus() is called again.
 */
#include "connect/apps/terminal_card.h"

#include <QHBoxLayout>
#include <QLabel>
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
#include "connect/apps/link_row.h"
#include "connect/apps/terminal_page.h"

using namespace Qt::StringLiterals;

namespace {

// Only a JSON true counts, so a missing key, a null or the number 1 reads as false.
bool flag(const QJsonObject &status, const QString &key)
{
    return status.value(key).isBool() && status.value(key).toBool();
}

} // namespace

TerminalCard::TerminalCard(QWidget *parent)
    : QWidget(parent)
    , m_button(new WholeButton(this))
    , m_detail(new QLabel)
    , m_pill(new Pill(QString(), Skins::current().faint))
{
    setObjectName(u"apps.mt4.card"_s);
    m_button->setObjectName(u"apps.mt4.open"_s);
    auto *card = new Card(m_button);
    // The card covers the whole button, so it must let mouse events through for the click to reach
    // m_button.
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    card->content()->addLayout(
        linkRow(new SymbolView(u"chart.xyaxis.line"_s, 18, [] { return Skins::current().accent2; }),
            TerminalPage::title(), m_detail, m_pill));
    auto *inside = new QVBoxLayout(m_button);
    inside->setContentsMargins({});
    inside->addWidget(card);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_button);
    connect(m_button, &QAbstractButton::clicked, this, &TerminalCard::openPage);
    // With no status given yet, both flags read as false and the card starts as not linked.
    render();
}

void TerminalCard::setStatus(const QJsonObject &mt4)
{
    m_status = mt4;
    render();
}

void TerminalCard::render()
{
    const bool linked = flag(m_status, u"linked"_s);
    m_detail->setText(flag(m_status, u"connected"_s)
            ? L::t(u"המסוף מדווח"_s, u"The terminal is reporting"_s, u"Терминал отчитывается"_s)
            : L::t(u"חבר את המסוף"_s, u"Link your terminal"_s, u"Подключите терминал"_s));
    m_pill->setText(linked ? L::t(u"מקושר"_s, u"Linked"_s, u"Привязан"_s)
                           : L::t(u"לא מקושר"_s, u"Not linked"_s, u"Не привязан"_s));
    m_pill->setTone(linked ? Ink::green() : Skins::current().faint);
    // Reads the pill's text back, so it has to come after the pill is set.
    m_button->setAccessibleName(TerminalPage::title() + u", "_s + m_pill->text());
}

void TerminalCard::openPage()
{
    PageStack *stack = PageStack::of(this);
    // Tested before the page is made, so that no parentless page is left over.
    if (!stack)
        return;
    auto *page = new TerminalPage;
    connect(page, &TerminalPage::changed, this, &TerminalCard::changed);
    // The page heads itself, with its refresh button beside the title.
    stack->push(page, QString(), u"terminal"_s);
}
