/*
 * Shows a manual fetched from the service as a column of lazily built rows under a fixed lede.
 * Showing the widget starts a load; when the feed reports a change, render() compares the payload
 * with the one last drawn and, if it differs, hands LazyRows a new list. Each row carries a key, a
 * hash of its text and a function that builds its widget later, so the builders own copies of what
 * they show. The lede sits outside that body, which is how it keeps the direction of the user's
 * language.
 */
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
#include "kit/lazy_rows.h"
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

// Everything but the lede reads left to right, also in Hebrew.
QWidget *english(QWidget *widget)
{
    // Labels are searched for at the moment of the call, at any depth, so a widget must be
    // complete before it comes here: a label added afterwards would not be set. The same pointer
    // is returned so that builders can end with this call.
    EnglishBlock::apply(widget);
    for (QLabel *label : widget->findChildren<QLabel *>())
        EnglishBlock::apply(label);
    return widget;
}

QWidget *ruleCard(const RuxManualPayload::Rule &rule)
{
    // A rule without a number is shown as 0 and gets the name "manual.rule.0", the same fallback
    // render() uses for its key.
    const QString number = QString::number(rule.n.value_or(0));
    auto *card = new Card;
    card->setObjectName(u"manual.rule."_s + number);
    // The card is announced in one go: rule 3 with title "T" and body "B" reads "3 T, B".
    card->setAccessibleName(number + u' ' + rule.title + u", "_s + rule.body);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    QLabel *digits = plain(number, TextStyle::headline(), &Skin::accent2);
    digits->setWordWrap(false);
    // A minimum width gives short numbers an equally wide column, so the titles of different rules
    // start at the same place.
    digits->setMinimumWidth(22);
    row->addWidget(digits, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(plain(rule.title, TextStyle::headline(), &Skin::text));
    texts->addWidget(plain(rule.body, TextStyle::subheadline(), &Skin::dim));
    row->addLayout(texts, 1);
    // The texts get their parent only once the row joins the card's layout, so this has to be done
    // before english() looks for the labels.
    card->content()->addLayout(row);
    return card;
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
    m_body = new LazyRows;
    m_body->setSpacing(12);
    m_body->setFirstGuess(120);
    m_body->setObjectName(u"manual.body"_s);
    EnglishBlock::apply(m_body);
    // Nothing of the manual shows before its first page.
    m_body->hide();
    m_column->addWidget(m_body);
    m_column->addStretch(1);
    m_screen->setContent(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_screen);
    // The first render() call draws at once if the feed already holds a value; with none it
    // returns and the body stays hidden.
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
    // Not translated, unlike the title and the lede, because it stands among the manual's English
    // text.
    return u"Checklist for a new Rux system"_s;
}

QString RuxManualView::checklistLine(qsizetype index, const QString &line)
{
    // The index counts from zero and the shown number from one: index 0 with "Test" gives "1.
    // Test".
    return QString::number(index + 1) + u". "_s + line;
}

void RuxManualView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The callback is empty because the result arrives through the feed's changed signal. Passing
    // this as context ties the callback to the widget's lifetime.
    QCoro::connect(m_feed.load(), this, [] {});
}

void RuxManualView::render()
{
    using namespace rux_manual_view;
    const RuxManualPayload *manual = m_feed.value();
    // With no value the rows already drawn are left alone, and an equal payload is skipped, so
    // showing the page again does not rebuild a manual that has not changed.
    if (!manual || (m_drawn && *m_drawn == *manual))
        return;
    // A copy is kept for the next comparison, since the pointer leads into the feed, whose value
    // may be replaced by a later load.
    m_drawn = *manual;
    QList<LazyRows::Row> rows;
    // A missing and an empty introduction are treated alike: no row. The builder captures the text
    // by value because it can run after this function has returned.
    if (manual->intro && !manual->intro->isEmpty())
        rows.append({u"manual.intro"_s, qHash(*manual->intro), [intro = *manual->intro] {
                         auto *card = new Card;
                         card->setObjectName(u"manual.intro"_s);
                         card->add(plain(intro, TextStyle::subheadline(), &Skin::text));
                         return english(card);
                     }});
    for (const RuxManualPayload::Section &section :
        manual->sections.value_or(QList<RuxManualPayload::Section> {})) {
        // All sections share the key "manual.section" and differ only by the hash of their title,
        // so a key alone does not identify a section.
        rows.append({u"manual.section"_s, qHash(section.title), [title = section.title] {
                         auto *holder = new QWidget;
                         auto *layout = new QVBoxLayout(holder);
                         layout->setContentsMargins(0, 6, 0, 0);
                         QLabel *head = plain(title, TextStyle::semibold(TextStyle::title3()), &Skin::text);
                         head->setObjectName(u"manual.section"_s);
                         head->setAccessibleName(title);
                         layout->addWidget(head);
                         return english(holder);
                     }});
        // The rule's number goes into the key and its title and body into the hash, so an edited
        // rule keeps its key but gets a new hash.
        for (const RuxManualPayload::Rule &rule : section.rules)
            rows.append({u"manual.rule."_s + QString::number(rule.n.value_or(0)),
                qHashMulti(0, rule.title, rule.body), [rule] { return english(ruleCard(rule)); }});
    }
    // The heading and the list come as a pair, so an empty checklist leaves no heading behind.
    if (manual->checklist && !manual->checklist->isEmpty()) {
        // The hash can be a constant 0 because the heading is fixed text that never differs
        // between payloads.
        rows.append({u"manual.checklist-heading"_s, 0, [] {
                         auto *holder = new QWidget;
                         auto *layout = new QVBoxLayout(holder);
                         layout->setContentsMargins(0, 6, 0, 0);
                         QLabel *head = plain(
                             checklistHeading(), TextStyle::semibold(TextStyle::title3()), &Skin::text);
                         head->setObjectName(u"manual.checklist-heading"_s);
                         layout->addWidget(head);
                         return english(holder);
                     }});
        // The whole checklist is one row with one hash, so a change to any line changes the row as
        // a whole.
        rows.append(
            {u"manual.checklist"_s, qHash(*manual->checklist), [lines = *manual->checklist] {
                 auto *card = new Card;
                 card->setObjectName(u"manual.checklist"_s);
                 card->content()->setSpacing(8);
                 for (qsizetype i = 0; i < lines.size(); ++i) {
                     auto *row = new QHBoxLayout;
                     row->setSpacing(8);
                     row->addWidget(
                         new SymbolView(u"checkmark.circle"_s,
                             QFontMetrics(TextStyle::subheadline()).height(), [] { return Ink::green(); }),
                         0, Qt::AlignTop);
                     row->addWidget(
                         plain(checklistLine(i, lines.at(i)), TextStyle::subheadline(), &Skin::text), 1);
                     card->content()->addLayout(row);
                 }
                 return english(card);
             }});
    }
    m_body->setRows(std::move(rows));
    // The body was hidden in the constructor and is shown only after its rows are set. Nothing
    // here hides it again, so this matters for the first payload alone.
    m_body->show();
}

QStringList RuxManualView::keys() const
{
    return m_body->keys();
}
