#include "decisions/models/rux_manual_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/lang.h"
#include "decisions/cards/loop_lines.h"
#include "kit/card.h"
#include "kit/english_block.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "net/screen.h"

using namespace Qt::StringLiterals;

namespace rux_manual_view {

QLabel *plain(const QString &text, const QFont &font, Tone Skin::*tone)
{
    QLabel *label = LoopLines::text(text, font, tone);
    // The service's words as they are: no rich text read into them.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace rux_manual_view

RuxManualView::RuxManualView(QWidget *parent)
    : QWidget(parent)
    , m_feed(path())
    , m_screen(new Screen)
{
    setObjectName(u"manual"_s);
    m_screen->setTitle(title());
    m_screen->follow(m_feed);
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins({});
    m_column->setSpacing(12);
    QLabel *lead = LoopLines::text(lede(), TextStyle::caption(), &Skin::dim);
    lead->setObjectName(u"manual.lede"_s);
    m_column->addWidget(lead);
    m_column->addStretch(1);
    m_screen->setContent(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_screen);
    connect(&m_feed, &FeedBase::changed, this, &RuxManualView::render);
    render();
}

QString RuxManualView::title()
{
    return L::t(u"מדריך הנדסת Rux"_s, u"Rux Engineering Manual"_s, u"Руководство по инженерии Rux"_s);
}

QString RuxManualView::path()
{
    return u"webapi/learning-loops/manual"_s;
}

QString RuxManualView::lede()
{
    return L::t(u"למנהל בלבד. כל מערכת Rux חדשה נבנית לפי הכללים האלה."_s,
        u"Admin only. Every new Rux system is built by these rules."_s,
        u"Только для админа. Каждая новая система Rux строится по этим правилам."_s);
}

QString RuxManualView::checklistHeading()
{
    return u"Checklist for a new Rux system"_s;
}

QString RuxManualView::checklistLine(qsizetype index, const QString &line)
{
    return QString::number(index + 1) + u". "_s + line;
}

void RuxManualView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QCoro::connect(m_feed.load(), this, [] {});
}

void RuxManualView::render()
{
    using rux_manual_view::plain;
    const RuxManualPayload *manual = m_feed.value();
    if (!manual || (m_drawn && *m_drawn == *manual))
        return;
    m_drawn = *manual;
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget;
    m_body->setObjectName(u"manual.body"_s);
    auto *lines = new QVBoxLayout(m_body);
    lines->setContentsMargins({});
    lines->setSpacing(12);
    if (manual->intro && !manual->intro->isEmpty()) {
        auto *card = new Card;
        card->setObjectName(u"manual.intro"_s);
        card->add(plain(*manual->intro, TextStyle::subheadline(), &Skin::text));
        lines->addWidget(card);
    }
    const QFont heading = TextStyle::semibold(TextStyle::title3());
    for (const RuxManualPayload::Section &section :
        manual->sections.value_or(QList<RuxManualPayload::Section> {})) {
        lines->addSpacing(6);
        QLabel *head = plain(section.title, heading, &Skin::text);
        head->setObjectName(u"manual.section"_s);
        head->setAccessibleName(section.title);
        lines->addWidget(head);
        for (const RuxManualPayload::Rule &rule : section.rules) {
            const QString number = QString::number(rule.n.value_or(0));
            auto *card = new Card;
            card->setObjectName(u"manual.rule."_s + number);
            card->setAccessibleName(number + u' ' + rule.title + u", "_s + rule.body);
            auto *row = new QHBoxLayout;
            row->setSpacing(10);
            QLabel *digits = plain(number, TextStyle::headline(), &Skin::accent2);
            digits->setWordWrap(false);
            digits->setMinimumWidth(22);
            row->addWidget(digits, 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(6);
            texts->addWidget(plain(rule.title, TextStyle::headline(), &Skin::text));
            texts->addWidget(plain(rule.body, TextStyle::subheadline(), &Skin::dim));
            row->addLayout(texts, 1);
            card->content()->addLayout(row);
            lines->addWidget(card);
        }
    }
    if (manual->checklist && !manual->checklist->isEmpty()) {
        lines->addSpacing(6);
        QLabel *head = plain(checklistHeading(), heading, &Skin::text);
        head->setObjectName(u"manual.checklist-heading"_s);
        lines->addWidget(head);
        auto *card = new Card;
        card->setObjectName(u"manual.checklist"_s);
        card->content()->setSpacing(8);
        for (qsizetype i = 0; i < manual->checklist->size(); ++i) {
            auto *row = new QHBoxLayout;
            row->setSpacing(8);
            row->addWidget(new SymbolView(u"checkmark.circle"_s,
                               QFontMetrics(TextStyle::subheadline()).height(), [] { return Ink::green(); }),
                0, Qt::AlignTop);
            row->addWidget(
                plain(checklistLine(i, manual->checklist->at(i)), TextStyle::subheadline(), &Skin::text), 1);
            card->content()->addLayout(row);
        }
        lines->addWidget(card);
    }
    // Everything but the lede reads left to right, also in Hebrew.
    EnglishBlock::apply(m_body);
    for (QLabel *label : m_body->findChildren<QLabel *>())
        EnglishBlock::apply(label);
    m_column->insertWidget(1, m_body);
}
