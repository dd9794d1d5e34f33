#include "decisions/cards/guide_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "core/bidi.h"
#include "core/lang.h"
#include "core/plural.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/cards/symbol_disc.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"

using namespace Qt::StringLiterals;

GuideCard::GuideCard(const Look &look, int badgeSide, QWidget *parent)
    : WholeButton(parent)
{
    setAccessibleName(look.title);
    setAccessibleDescription(look.detail);
    // A button keeps to its natural width by default; on a narrow page the card wraps its lines
    // instead of pushing the whole column past the page's edge.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins({});
    auto *card = new Card;
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    // As tall as its lines at the width it is given: on a narrow page the detail wraps to more
    // lines than at its natural width.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    outer->addWidget(card);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new SymbolDisc(look.symbol, QFontMetrics(TextStyle::title3()).height(), look.iconTone,
                       badgeSide + look.discMargin),
        0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    // One line beside its pill: a wrapping label guesses its width short and would break the title
    // where it has room, so a title the row cannot hold is cut short (the button says it whole).
    auto *title = new ClampedText(TextStyle::headline(), &Skin::text, 1);
    title->setText(look.title);
    title->setObjectName(look.id + u".title"_s);
    head->addWidget(title, 0, Qt::AlignVCenter);
    if (!look.badge.isEmpty()) {
        auto *pill = new Pill(look.badge, Skins::current().accent2);
        pill->setObjectName(look.id + u".badge"_s);
        // The badge stays whole; the title gives way.
        pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        head->addWidget(pill, 0, Qt::AlignVCenter);
    }
    head->addStretch(1);
    lines->addLayout(head);
    QLabel *detail = LoopLines::text(look.detail, TextStyle::subheadline(), &Skin::dim);
    detail->setObjectName(look.id + u'.' + look.detailId);
    lines->addWidget(detail);
    row->addLayout(lines, 1);
    row->addSpacing(8);
    row->addWidget(new SymbolView(u"chevron.forward"_s, QFontMetrics(TextStyle::caption()).height(),
                       [] { return Skins::current().dim; }),
        0, Qt::AlignVCenter);
    card->content()->addLayout(row);
}

void GuideCard::paintEvent(QPaintEvent *)
{
    paintFocusRing(this, 12);
}

QString GuideCard::manualDetail(const LearningLoopsPayload::Manual &manual)
{
    const qint64 rules = manual.rules.value_or(0);
    const QString updated = manual.updated.value_or(QString());
    // The update is the service's text: in a Hebrew sentence it keeps its own direction.
    return Plural::text(rules,
               {.one = u"כלל אחד שכל מערכת Rux חדשה נבנית לפיו. עודכן "_s,
                   .other = u"%1 כללים שכל מערכת Rux חדשה נבנית לפיהם. עודכן "_s},
               {.one = u"%1 rule every new Rux system is built by. Updated "_s,
                   .other = u"%1 rules every new Rux system is built by. Updated "_s},
               {.one = u"%1 правило, по которому строится каждая новая система Rux. Обновлено "_s,
                   .few = u"%1 правила, по которым строится каждая новая система Rux. Обновлено "_s,
                   .many = u"%1 правил, по которым строится каждая новая система Rux. Обновлено "_s})
        + (L::current() == L::Language::He && manual.updated ? Bidi::isolatedByHebrew(updated) : updated);
}

QString GuideCard::storeDetail(const LearningLoopsPayload::Store &store)
{
    const qint64 count = std::max<qint64>(store.count.value_or(0), 0);
    const qint64 topics = std::max<qint64>(store.topics.value_or(0), 0);
    const QString systems = Plural::text(count, {.one = u"מערכת אחת"_s, .other = u"%1 מערכות"_s},
        {.one = u"%1 system"_s, .other = u"%1 systems"_s},
        {.one = u"%1 система"_s, .few = u"%1 системы"_s, .many = u"%1 систем"_s});
    const QString in = Plural::text(topics, {.one = u" בנושא אחד"_s, .other = u" ב-%1 נושאים"_s},
        {.one = u" in %1 topic"_s, .other = u" in %1 topics"_s},
        {.one = u" в %1 теме"_s, .other = u" в %1 темах"_s});
    return systems + in
        + L::t(u". בוחרים מערכת, כותבים לאיזה שימוש, ו-Palivondra מתקין אותה אצלך."_s,
            u". Pick one, say what it is for, and Palivondra installs it for you."_s,
            u". Выберите систему, напишите, для чего она, и Palivondra установит её."_s);
}

QString GuideCard::manualTitle()
{
    return L::t(u"מדריך הנדסת Rux"_s, u"Rux Engineering Manual"_s, u"Руководство по инженерии Rux"_s);
}

QString GuideCard::manualBadge()
{
    return L::t(u"מנהל בלבד"_s, u"Admin only"_s, u"Только админ"_s);
}

QString GuideCard::storeTitle()
{
    return L::t(u"חנות מערכות Rux"_s, u"Rux Systems store"_s, u"Магазин систем Rux"_s);
}
