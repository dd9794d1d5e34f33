/*
 * Builds the page's top section, which sums up the feed in a radar and one headline, and the
 * dashed card that connects another computer. The headline is worked out by free functions that
 * touch no widget, and the section's refresh copies their answer into its label. The section
 * remembers the last machine list, so the radar is handed a new one just when it differs. The
 * connect card paints itself, so its measuring and its painting share fonts and insets and have to
 * be changed together.
 */
#include "watcher/worlds/cyber_tower.h"

#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "connect/machines/lodestar_explainer.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "watcher/cards/cyber_drawing.h"
#include "watcher/cards/cyber_machine_card.h"
#include "watcher/records/cyber_phrases.h"
#include "watcher/worlds/cyber_threats.h"
#include "watcher/actions/cyber_page.h"

using namespace Qt::StringLiterals;

namespace {

// The glow comes from the tower's sky, not from the skin. The radar is given it once at
// construction, while the connect card asks for it again at each paint.
QColor towerAccent()
{
    return CyberWorlds::sky(CyberWorld::Tower).glow;
}

} // namespace

namespace CyberTower {

// A null feed counts as an empty one, so callers may pass null, and code that got false may
// dereference the feed, as headline does.
bool noMachines(const CyberFeed *feed)
{
    return !feed || feed->machines.isEmpty();
}

// The cases go by need: no machines, open findings, watched machines, then machines that are
// neither. Findings win over quiet: 2 on one machine and 1 on another read "3 things need you",
// however many are watched. The first and last cases carry no tone.
Headline headline(const CyberFeed *feed)
{
    if (noMachines(feed))
        return {L::t(u"עוד לא חובר אף מכשיר"_s, u"No device connected yet"_s,
                    u"Ещё нет подключённых устройств"_s),
            std::nullopt};
    qint64 open = 0;
    qint64 watched = 0;
    bool urgent = false;
    for (const CyberMachine &machine : feed->machines) {
        const qsizetype findings = machine.openFindings().size();
        open += findings;
        // An urgent last check turns the line red only while the same machine still has open
        // findings; with none left it does not colour another machine's findings. A machine may
        // have no check, so lastCheck is tested before it is dereferenced.
        if (findings > 0 && machine.lastCheck && machine.lastCheck->status == u"urgent"_s)
            urgent = true;
        if (machine.watched)
            ++watched;
    }
    if (open > 0) {
        const Tone tone = urgent ? Ink::red() : Ink::amber();
        if (open == 1)
            return {L::t(u"דבר אחד צריך אותך"_s, u"One thing needs you"_s, u"Одно требует внимания"_s), tone};
        const QString n = QString::number(open);
        return {
            L::t(n + u" דברים צריכים אותך"_s, n + u" things need you"_s, u"Требуют внимания: "_s + n), tone};
    }
    if (watched == 1)
        return {
            L::t(u"שקט במכשיר שלך"_s, u"All quiet on your device"_s, u"На вашем устройстве всё спокойно"_s),
            Ink::green()};
    // The count is of watched machines, not connected ones: with five connected and two watched
    // the line speaks of 2 devices.
    if (watched > 1) {
        const QString w = QString::number(watched);
        return {L::t(u"שקט ב־"_s + w + u" מכשירים"_s, u"All quiet on "_s + w + u" devices"_s,
                    u"Всё спокойно на устройствах: "_s + w),
            Ink::green()};
    }
    // Reached when there are machines but no open finding and none of them is watched.
    return {L::t(u"בחרו מכשיר לשמור עליו"_s, u"Pick a device to watch"_s,
                u"Выберите устройство для наблюдения"_s),
        std::nullopt};
}

} // namespace CyberTower

CyberTowerWorld::CyberTowerWorld(CyberPage *page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(14);
    // Starts with an empty list, as m_machines does, so the refresh that ends the constructor sees
    // no difference and leaves the radar alone.
    m_radar = new CyberRadar({}, towerAccent(), this);
    m_radar->setObjectName(u"cyber.radar"_s);
    m_radar->setFixedSize(236, 236);
    column->addWidget(m_radar, 0, Qt::AlignHCenter);
    m_headline = new QLabel(this);
    m_headline->setObjectName(u"cyber.headline"_s);
    m_headline->setFont(TextStyle::weighted(TextStyle::title2(), QFont::Bold));
    m_headline->setAlignment(Qt::AlignCenter);
    m_headline->setWordWrap(true);
    m_headline->setTextFormat(Qt::PlainText);
    column->addWidget(m_headline);
    auto *explanation = new QLabel(
        L::t(
            u"שומר על המחשבים והטלפונים שלך דרך Lodestar, רק על אלה שמחוברים עכשיו: בודק בריאות ואבטחה כל חצי שעה, מסביר מה מצא, ומתקן רק כשתגידו."_s,
            u"Watches your own computers and phones through Lodestar, only the ones connected now: checks health and security every half hour, explains what it finds, and fixes only when you say so."_s,
            u"Следит за вашими компьютерами и телефонами через Lodestar, только за подключёнными сейчас: каждые полчаса проверяет здоровье и безопасность, объясняет найденное и исправляет, только когда вы скажете."_s),
        this);
    explanation->setObjectName(u"cyber.explanation"_s);
    explanation->setFont(TextStyle::subheadline());
    explanation->setAlignment(Qt::AlignCenter);
    explanation->setWordWrap(true);
    CyberDrawing::textColour(explanation, CyberDrawing::night(Skins::current().dim));
    column->addWidget(explanation);
    m_first = cyberPrimary(
        L::t(u"לחבר את המחשב הראשון"_s, u"Connect your first computer"_s, u"Подключить первый компьютер"_s),
        u"plus.circle.fill"_s, this);
    m_first->setObjectName(u"cyber.connect.first"_s);
    m_first->setAccessibleName(m_first->text());
    column->addWidget(m_first);
    m_explainer = new LodestarExplainer(true, this);
    m_explainer->setObjectName(u"cyber.explainer"_s);
    column->addWidget(m_explainer);
    // The page is held by a QPointer, which turns null when the page is destroyed; a tap after
    // that does nothing.
    connect(m_first, &QPushButton::clicked, this, [this] {
        if (m_page)
            m_page->setAdding(true);
    });
    // Has to come last, because refresh uses the headline, the button and the explainer made
    // above. Null gives the state without machines until a feed value arrives.
    refresh(nullptr);
}

void CyberTowerWorld::refresh(const CyberFeed *feed)
{
    const QList<CyberMachine> machines = feed ? feed->machines : QList<CyberMachine> {};
    if (machines != m_machines) {
        m_machines = machines;
        m_radar->setMachines(machines);
    }
    const CyberTower::Headline line = CyberTower::headline(feed);
    if (m_headline->text() != line.text)
        m_headline->setText(line.text);
    // Set even when the text stayed the same, since the tone can change alone: "3 things need you"
    // goes from amber to red when a check becomes urgent.
    CyberDrawing::textColour(m_headline, CyberDrawing::night(line.tone.value_or(Skins::current().text)));
    const bool none = CyberTower::noMachines(feed);
    // True when the present state is the opposite of the wanted one. isHidden reads the button's
    // own flag, whereas isVisible would also be false while the page is off screen. The explainer
    // has no test of its own, so the two must be switched together.
    if (m_first->isHidden() == none) {
        m_first->setVisible(none);
        m_explainer->setVisible(none);
    }
}

CyberConnectCard::CyberConnectCard(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(u"cyber.connect"_s);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Title and detail are painted by hand and not set as the button's text, so assistive
    // technology gets them here.
    setAccessibleName(title());
    setAccessibleDescription(detail());
    // Hidden, it still takes its room: the foot of the page does not jump when machines come.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
}

QString CyberConnectCard::title()
{
    return L::t(u"לחבר מחשב נוסף"_s, u"Connect another computer"_s, u"Подключить ещё компьютер"_s);
}

QString CyberConnectCard::detail()
{
    return L::t(u"דרך Lodestar. ברגע שהוא מתחבר, השומר מתחיל לשמור עליו."_s,
        u"Through Lodestar. The moment it checks in, the Watcher starts watching it."_s,
        u"Через Lodestar. Как только он выйдет на связь, Страж начнёт за ним следить."_s);
}

void CyberConnectCard::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Out of sight is out of reach: no tab stop, no clicks, nothing read out.
    setVisible(shown);
}

QSize CyberConnectCard::sizeHint() const
{
    return {320, heightForWidth(320)};
}

// Must stay in step with paintEvent: the same fonts, the same wrapped detail and the same 2 pixels
// between the two texts.
int CyberConnectCard::heightForWidth(int width) const
{
    const QFontMetrics head(TextStyle::headline());
    const QFontMetrics caption(TextStyle::caption());
    // At a width of 320 this leaves 320 - 28 - 44 - 12 - 12 - 20 = 204 pixels for the text. The
    // floor of 40 keeps the wrapping width positive on a very narrow card.
    const int room = std::max(40, width - 28 - 44 - 12 - 12 - 20);
    const QRect detailBox = caption.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, detail());
    const int texts = head.height() + 2 + detailBox.height();
    // The first 12 is the strip left clear above the card, and the two 14s are its inner padding.
    // The badge sets the least height: 12 + 14 + 44 + 14 = 84.
    return 12 + 14 + std::max(44, texts) + 14;
}

void CyberConnectCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixels put the one-pixel outline on whole pixels, and the extra 12 at the top is
    // the clear strip that heightForWidth adds.
    const QRectF card = QRectF(rect()).adjusted(0.5, 12.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, 18, 18);
    painter.fillPath(shape, QColor(255, 255, 255, 13));
    QPen dashed(QColor(255, 255, 255, 56), 1);
    dashed.setDashPattern({5, 4});
    painter.setPen(dashed);
    painter.drawPath(shape);

    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const QRectF inner = card.adjusted(14, 14, -14, -14);
    const QColor glow = towerAccent();
    const double middle = inner.center().y();
    // Mirrored positions in a right-to-left page: the badge at the right, the plus at the left.
    auto place = [&](double from, double width) {
        // `from` counts from the leading edge. With an inner box from 14.5 to 305.5, the badge,
        // place(0, 44), starts at 14.5 from left to right and at 305.5 - 44 = 261.5 from right to
        // left.
        return rightToLeft ? inner.right() - from - width : inner.left() + from;
    };
    const QRectF badge(place(0, 44), middle - 22, 44, 44);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Tone::faded(glow, 0.14));
    painter.drawEllipse(badge);
    Symbols::paint(painter, badge.adjusted(12, 12, -12, -12), u"scope"_s, glow, layoutDirection());
    const QColor text = CyberDrawing::night(Skins::current().text);
    const QFontMetrics head(TextStyle::headline());
    const double plusSize = head.height() - 2;
    Symbols::paint(painter,
        QRectF(place(inner.width() - plusSize, plusSize), middle - plusSize / 2, plusSize, plusSize),
        u"plus"_s, text, layoutDirection());

    const double textWidth = std::max(40.0, inner.width() - 44 - 12 - 12 - plusSize - 8);
    const QFontMetrics caption(TextStyle::caption());
    const QRect detailBox
        = caption.boundingRect(QRect(0, 0, int(textWidth), 10000), Qt::TextWordWrap, detail());
    const double texts = head.height() + 2 + detailBox.height();
    // Centres both texts as one block on the badge's middle line: a 20-pixel title and a 30-pixel
    // detail make 52, so the title starts 26 above it.
    const double top = middle - texts / 2;
    const double left = place(44 + 12, textWidth);
    const int align = (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextWordWrap;
    painter.setFont(TextStyle::headline());
    painter.setPen(text);
    // The title has one line of room and is cut with an ellipsis, while the detail below wraps and
    // makes the card taller.
    painter.drawText(QRectF(left, top, textWidth, head.height()), align,
        head.elidedText(title(), Qt::ElideRight, int(textWidth)));
    painter.setFont(TextStyle::caption());
    painter.setPen(CyberDrawing::night(Skins::current().dim));
    painter.drawText(QRectF(left, top + head.height() + 2, textWidth, detailBox.height()), align, detail());
    if (hasFocus()) {
        painter.setPen(QPen(Tone::faded(text, 0.6), 1, Qt::DotLine));
        // Clears the brush set for the badge, which would otherwise fill the focus ring's
        // rectangle over the card.
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(3, 3, -3, -3), 15, 15);
    }
}
