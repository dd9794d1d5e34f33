/*
 * Shows the fine-tunes page: a feed loads the payload, and a lazy list inside a screen frame draws
 * it as an optional rule card followed by one card per model. Showing the view or refreshing it
 * starts a load. The result does not come back through that call but through the feed's change
 * signal, which leads to render(). That compares the payload with the one last drawn and replaces
 * the rows only if they differ.
 */
#include "decisions/models/fine_tunes_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/lang.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/models/fine_tune_card.h"
#include "decisions/records/fine_tune_text.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/lazy_rows.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "net/screen.h"

using namespace Qt::StringLiterals;

namespace fine_tunes_view {

QWidget *ruleCard(const FineTunesPayload::Words &rule)
{
    auto *card = new Card;
    card->setObjectName(u"finetunes.rule"_s);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    const QFont font = TextStyle::semibold(TextStyle::subheadline());
    row->addWidget(
        new SymbolView(u"graduationcap.fill"_s, QFontMetrics(font).height(), [] { return Ink::green(); }), 0,
        Qt::AlignTop);
    QLabel *text = LoopLines::text(Bidi::isolatedByHebrew(rule.text()), font, &Skin::text);
    // The rule comes from the payload, so it is kept from being read as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(u"finetunes.rule.text"_s);
    row->addWidget(text, 1);
    card->content()->addLayout(row);
    card->add(LoopLines::text(FineTunesView::sameCases(), TextStyle::caption(), &Skin::dim));
    return card;
}

} // namespace fine_tunes_view

FineTunesView::FineTunesView(QWidget *parent)
    : QWidget(parent)
    , m_feed(path())
    , m_screen(new Screen)
    , m_rows(new LazyRows)
{
    setObjectName(u"finetunes"_s);
    m_rows->setObjectName(u"finetunes.body"_s);
    m_rows->setSpacing(12);
    m_rows->setFirstGuess(120);
    m_screen->setTitle(FineTuneText::title());
    m_screen->follow(m_feed);
    // The guard turns null when the view is destroyed, so a refresh that starts afterwards finds
    // nothing to do instead of a dangling pointer.
    QPointer self(this);
    // Not a coroutine itself: the task holds its own copy of the guard.
    m_screen->setRefresh([self] { return reload(self); });
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(0);
    column->addWidget(m_rows);
    // Takes the spare height, so a short list stays at the top.
    column->addStretch(1);
    // Nothing shows before the first page: the frame's loading and failure stand alone.
    m_rows->hide();
    m_screen->setContent(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_screen);
    connect(&m_feed, &FeedBase::changed, this, &FineTunesView::render);
    // Draws at once if the feed already holds a value, without waiting for a change signal.
    render();
}

QString FineTunesView::path()
{
    return u"webapi/learning-loops/finetunes"_s;
}

QString FineTunesView::sameCases()
{
    return L::t(u"כל המספרים מבדיקות על מקרים שהמודל לא ראה, ו-Rux נמדד על אותם מקרים בדיוק."_s,
        u"Every number is from cases the model never saw, and Rux is measured on exactly the same cases."_s,
        u"Все числа получены на случаях, которых модель не видела, и Rux измерен на тех же случаях."_s);
}

QStringList FineTunesView::keys() const
{
    return m_rows->keys();
}

void FineTunesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The callback is empty because render() is driven by the feed's signal; `this` ties the
    // callback to the view's lifetime.
    QCoro::connect(m_feed.load(), this, [] {});
}

QCoro::Task<> FineTunesView::reload(QPointer<FineTunesView> self)
{
    if (!self)
        co_return;
    // `self` is checked before the load and not touched after the wait, during which the view may
    // have gone.
    QCoro::Task<> load = self->m_feed.load();
    co_await load;
}

void FineTunesView::render()
{
    const FineTunesPayload *page = m_feed.value();
    // Without a value the list stays hidden. An equal payload returns early, so the cards already
    // built are left alone.
    if (!page || (m_drawn && *m_drawn == *page))
        return;
    m_drawn = *page;
    // The generation is hashed into each row's number, so a drawing gives new numbers even to
    // models whose own data stayed the same. The seeds keep the rows of one drawing apart: 0 for
    // the rule, 1 for the first model, 2 for the second.
    ++m_generation;
    QList<LazyRows::Row> rows;
    if (const std::optional<FineTunesPayload::Words> rule = page->rule)
        rows.append({u"rule"_s, qHashMulti(0, m_generation),
            [rule = *rule] { return fine_tunes_view::ruleCard(rule); }});
    for (qsizetype i = 0; i < page->models.size(); ++i) {
        const FineTunesPayload::Model &model = page->models.at(i);
        // The factory holds a copy of the model, since the card may be built after the feed has
        // replaced the payload that `page` points to.
        rows.append({u"model."_s + model.id, qHashMulti(i + 1, m_generation),
            [model] { return new FineTuneCard(model); }, FineTuneCard::guessHeight(model)});
    }
    m_rows->setRows(std::move(rows));
    m_rows->show();
}
