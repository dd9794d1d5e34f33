#include "connect/machines/lodestar_explainer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/card.h"
#include "kit/motion.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "connect/accounts/account_parts.h"

using namespace Qt::StringLiterals;

namespace {

struct Point
{
    QString symbol;
    QString he, en, ru;
};

const QList<Point> &points()
{
    // Point one quotes a chat message with straight quotation marks in English and Hebrew.
    static const QList<Point> table {
        {u"laptopcomputer.and.iphone"_s,
            u"המחשבים שלך הופכים לידיים של העוזר. כתבו בצ'אט \"על המק שלי, ...\" והעבודה רצה שם."_s,
            u"Your computers become the assistant's hands. Say \"on my Mac, ...\" in chat and the work runs there."_s,
            u"Ваши компьютеры становятся руками ассистента. Напишите в чате «на моём Mac, ...», и работа пойдёт там."_s},
        {u"lock.shield"_s, u"סוכן קטן במחשב מתקשר החוצה ב-HTTPS. בלי פורט פתוח, בלי VPN ובלי הרשאות מנהל."_s,
            u"A small agent on the computer dials out over HTTPS. No open port, no VPN, no admin rights."_s,
            u"Небольшой агент на компьютере сам выходит на связь по HTTPS. Без открытых портов, VPN и прав администратора."_s},
        {u"brain"_s,
            u"המוח והזיכרון נשארים ב-Palivondra. כל מחשב צובר זיכרון משלו: מה מותקן, מה עבד, איפה עצרנו."_s,
            u"The brain and memory stay in Palivondra. Each machine builds its own memory: what is installed, what worked, where we stopped."_s,
            u"Мозг и память остаются в Palivondra. У каждой машины своя память: что установлено, что сработало, где остановились."_s},
        {u"list.bullet.rectangle"_s, u"כל פקודה נרשמת עם זמן ותוצאה, ורואים אותה בעמוד המחשב."_s,
            u"Every command is logged with its time and result, on the machine's page."_s,
            u"Каждая команда записывается со временем и результатом на странице машины."_s},
        {u"xmark.circle"_s, u"שלך להסיר בכל רגע: פקודה אחת מוחקת את הסוכן."_s,
            u"Yours to remove any time: one command deletes the agent."_s,
            u"Удалить можно в любой момент: одна команда стирает агента."_s},
    };
    return table;
}

QWidget *pointRow(const Point &point, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(u"machines.explainer.point."_s + point.symbol);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins({});
    line->setSpacing(10);
    // The symbols stand in one column 20 wide, whatever their own width.
    auto *symbolColumn = new QWidget(row);
    symbolColumn->setFixedWidth(20);
    auto *symbolLine = new QHBoxLayout(symbolColumn);
    symbolLine->setContentsMargins(0, 1, 0, 0);
    symbolLine->addWidget(new SymbolView(point.symbol, 14, [] { return Skins::current().accent; }), 0,
        Qt::AlignHCenter | Qt::AlignTop);
    line->addWidget(symbolColumn, 0, Qt::AlignTop);
    QLabel *text
        = WrittenText::label(L::t(point.he, point.en, point.ru), TextStyle::footnote(), &Skin::text, row);
    text->setAlignment(WrittenText::edge() | Qt::AlignTop);
    line->addWidget(text, 1, Qt::AlignTop);
    return row;
}

} // namespace

LodestarExplainer::LodestarExplainer(bool expanded, QWidget *parent)
    : QWidget(parent)
    , m_expanded(expanded)
    , m_card(new Card(this))
    , m_points(new QWidget)
{
    setObjectName(u"machines.explainer"_s);
    Card *card = m_card;
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(card);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new SymbolView(u"scope"_s, TextStyle::title3().pixelSize() + 4,
                          [] { return Skins::current().accent; }),
        0, Qt::AlignVCenter);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    // The feature's name, the same in every language.
    auto *title = WrittenText::label(u"Palivondra Lodestar"_s,
        TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), &Skin::text);
    title->setObjectName(u"machines.explainer.title"_s);
    heading->addWidget(title);
    auto *summary = WrittenText::label(
        L::t(u"כל מחשב שלך, מחובר לעוזר שלך."_s, u"Every computer you own, connected to your assistant."_s,
            u"Все ваши компьютеры, подключённые к ассистенту."_s),
        TextStyle::footnote(), &Skin::dim);
    summary->setObjectName(u"machines.explainer.summary"_s);
    heading->addWidget(summary);
    header->addLayout(heading, 1);
    card->content()->addLayout(header);

    m_points->setObjectName(u"machines.explainer.points"_s);
    auto *column = new QVBoxLayout(m_points);
    column->setContentsMargins({});
    column->setSpacing(10);
    for (const Point &point : points())
        column->addWidget(pointRow(point, m_points));
    card->add(m_points);

    if (!m_expanded) {
        m_toggle = new QPushButton;
        m_toggle->setObjectName(u"machines.explainer.toggle"_s);
        m_toggle->setFlat(true);
        // A text link, not a framed button: no border and no inset, in line with the column.
        m_toggle->setStyleSheet(u"QPushButton { border: none; padding: 0; }"_s);
        m_toggle->setCursor(Qt::PointingHandCursor);
        m_toggle->setFont(TextStyle::weighted(TextStyle::footnote(), QFont::DemiBold));
        m_toggle->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        Tint::text(m_toggle, &Skin::accent);
        connect(m_toggle, &QPushButton::clicked, this, &LodestarExplainer::flip);
        card->content()->addWidget(m_toggle, 0, Qt::AlignLeading);
    }
    m_points->setVisible(m_expanded);
    if (m_toggle) {
        m_toggle->setText(L::t(u"איך זה עובד"_s, u"How it works"_s, u"Как это работает"_s));
        m_toggle->setAccessibleName(m_toggle->text());
    }
}

bool LodestarExplainer::pointsShown() const
{
    return m_expanded || m_open;
}

void LodestarExplainer::flip()
{
    m_open = !m_open;
    m_toggle->setText(m_open ? L::t(u"פחות"_s, u"Less"_s, u"Меньше"_s)
                             : L::t(u"איך זה עובד"_s, u"How it works"_s, u"Как это работает"_s));
    m_toggle->setAccessibleName(m_toggle->text());
    if (m_reveal)
        m_reveal->stop();
    m_points->setMaximumHeight(QWIDGETSIZE_MAX);
    if (Motion::reduced() || !isVisible()) {
        m_points->setVisible(m_open);
        return;
    }
    // The points unfold and fold by their height, easing out over a fifth of a second.
    const int width = m_card->content()->contentsRect().width();
    const int full = m_points->layout()->totalHeightForWidth(width);
    if (!m_reveal) {
        m_reveal = new QPropertyAnimation(m_points, "maximumHeight", this);
        m_reveal->setDuration(200);
        m_reveal->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_reveal, &QPropertyAnimation::finished, this, [this] {
            m_points->setMaximumHeight(QWIDGETSIZE_MAX);
            m_points->setVisible(m_open);
        });
    }
    m_reveal->setStartValue(m_open ? 0 : m_points->height());
    m_reveal->setEndValue(m_open ? full : 0);
    m_points->setMaximumHeight(m_open ? 0 : m_points->height());
    m_points->setVisible(true);
    m_reveal->start();
}
