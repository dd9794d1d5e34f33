/*
 * Draws the store page from one feed: picks, a search field, a code segment, topic chips and a
 * list of system cards. A change of the feed leads to render(), which refreshes these sections,
 * while setQuery(), setCode() and setTopic() each change one filter, put the row limit back to one
 * page and redraw the sections that filter affects. Items are narrowed by code first, then by
 * topic and query. renderRows() gives the listed rows their cards in small batches, calling itself
 * through a timer until none is missing, and moves cards between m_rowWidgets and m_spareRows. A
 * click on a row or pick pushes an item page onto the page stack.
 */
#include "decisions/store/rux_store_view.h"

#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/device_region.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/plural.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/cards/rux_estimate.h"
#include "decisions/store/rux_store_item_view.h"
#include "decisions/store/store_search.h"
#include "kit/capsule_chip.h"
#include "kit/chip_row.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "net/query_value.h"
#include "net/screen.h"
#include "app/segmented_picker.h"

using namespace Qt::StringLiterals;

namespace rux_store_view {

// A row's wrapping text, whose height for a width is worked out once: a layout asks for it
// several times while a new card is placed, and each answer lays the text out anew.
class SteadyText : public QLabel
{
public:
    SteadyText(const QString &text, const QFont &font, Tone Skin::*tone)
        : QLabel(text)
    {
        // Names and lines come from the feed, so markup in them is shown as typed; the label's
        // default would guess at rich text.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setFont(font);
        setAlignment(WrittenText::edge() | Qt::AlignVCenter);
        Tint::text(this, tone);
    }

    // The cache is keyed by width alone, so whatever else alters the height must empty it:
    // setShown() does so for the text, changeEvent() for font and style. QLabel::setText() called
    // directly on this label would leave the old heights in place.
    int heightForWidth(int width) const override
    {
        if (const auto known = m_heights.constFind(width); known != m_heights.cend())
            return *known;
        const int height = QLabel::heightForWidth(width);
        m_heights.insert(width, height);
        return height;
    }

protected:
    void changeEvent(QEvent *event) override
    {
        // Emptied before the base class handles the event, so that any measuring it sets off finds
        // no height of the former font.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_heights.clear();
        QLabel::changeEvent(event);
    }

public:
    // The text changes in place: the heights known belong to the old one.
    void setShown(const QString &text)
    {
        // A card refilled with the same text keeps its known heights and is not laid out again.
        if (text == QLabel::text())
            return;
        m_heights.clear();
        // Cleared, an empty text measures as a label made without one: no line at all.
        if (text.isEmpty())
            clear();
        else
            setText(text);
    }

private:
    // Mutable because heightForWidth() is const and still has to store what it measured.
    mutable QHash<int, int> m_heights;
};

// A row of the list, filled in place: a new card costs several times what new texts in an old
// one do, so the cards of rows that leave the list show the next rows that come into it.
class StoreRow : public WholeButton
{
public:
    // Builds the fixed frame with empty texts. Nothing here depends on an item, which is what lets
    // fill() turn the card from one system to another.
    StoreRow()
    {
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins({});
        auto *card = new Card;
        // The card covers the whole button. With this attribute it and its children let mouse
        // events through, so a click anywhere on it reaches the button.
        card->setAttribute(Qt::WA_TransparentForMouseEvents);
        outer->addWidget(card);
        auto *head = new QHBoxLayout;
        head->setSpacing(8);
        m_name = new SteadyText(QString(), TextStyle::headline(), &Skin::text);
        head->addWidget(m_name, 1, Qt::AlignTop);
        head->addWidget(new SymbolView(u"chevron.forward"_s, QFontMetrics(TextStyle::caption()).height(),
                            [] { return Skins::current().dim; }),
            0, Qt::AlignTop);
        card->content()->addLayout(head);
        m_line = new SteadyText(QString(), TextStyle::subheadline(), &Skin::dim);
        // Caps the description at three lines of text: with a line spacing of 18 pixels the label
        // is at most 54 high.
        m_line->setMaximumHeight(3 * QFontMetrics(TextStyle::subheadline()).lineSpacing());
        card->add(m_line);

        // The estimate's short form, as the other cards of the app show it.
        m_cost = new QWidget;
        auto *costColumn = new QVBoxLayout(m_cost);
        costColumn->setContentsMargins({});
        costColumn->setSpacing(2);
        auto *first = new QHBoxLayout;
        first->setSpacing(4);
        const QFont costFont = TextStyle::semibold(TextStyle::caption());
        first->addWidget(new SymbolView(u"dollarsign.circle"_s, QFontMetrics(costFont).height(),
                             [] { return Skins::current().text; }),
            0, Qt::AlignTop);
        m_costFirst = new SteadyText(QString(), costFont, &Skin::text);
        first->addWidget(m_costFirst, 1);
        costColumn->addLayout(first);
        m_costSecond = new SteadyText(QString(), TextStyle::caption(), &Skin::dim);
        costColumn->addWidget(m_costSecond);
        card->add(m_cost);

        auto *badges = new QWidget;
        auto *row = new QHBoxLayout(badges);
        row->setContentsMargins({});
        row->setSpacing(8);
        m_topic = LoopLines::text(QString(), TextStyle::caption(), &Skin::faint);
        m_topic->setWordWrap(false);
        row->addWidget(m_topic, 0, Qt::AlignVCenter);
        m_open = new Pill(L::t(u"קוד פתוח"_s, u"Open source"_s, u"Открытый код"_s), Ink::green());
        row->addWidget(m_open, 0, Qt::AlignVCenter);
        m_badge = new Pill(QString(), Skins::current().accent);
        row->addWidget(m_badge, 0, Qt::AlignVCenter);
        row->addStretch(1);
        card->add(badges);
    }

    const RuxStorePayload::Item &item() const { return m_item; }
    // The slug the row shows; empty while it shows nothing or must be filled anew.
    const QString &slug() const { return m_slug; }
    // Drops the slug but leaves the texts as they are. With no slug, renderRows() can't take the
    // card as already showing a row, so it is filled before it is listed again.
    void forget() { m_slug.clear(); }

    // The card may have shown another system before, so every optional part is set both ways,
    // shown or hidden; a part set only when present would keep the former system's value.
    void fill(const RuxStorePayload::Item &item, const QString &topic,
        const std::optional<LearningLoopsPayload::Suggestion> &install)
    {
        // A copy of its own, since the click handler reads the item from the card long after this
        // call.
        m_item = item;
        m_slug = item.slug;
        setAccessibleName(item.name());
        m_name->setShown(LoopText::autoDirection(item.name()));
        const QString line = item.line();
        m_line->setShown(line.isEmpty() ? QString() : LoopText::autoDirection(line));
        // A hidden label takes neither height nor spacing in its layout, so a system without a
        // line leaves no gap.
        m_line->setVisible(!line.isEmpty());
        const QStringList cost = RuxEstimateLine::rows(item.cost);
        m_cost->setVisible(!cost.isEmpty());
        m_cost->setAccessibleName(cost.join(u", "_s));
        // value() gives an empty string past the end of the list, so no size check is needed. With
        // one cost row the second label gets an empty text and is hidden; rows after the second
        // are heard only through the accessible name.
        m_costFirst->setShown(cost.value(0));
        m_costSecond->setShown(cost.value(1));
        m_costSecond->setVisible(cost.size() > 1);
        m_topic->setText(topic);
        // A system that does not say whether it is open counts as not open here.
        m_open->setVisible(item.openSource.value_or(false));
        // No install and an install without a status both end as an empty status, for which
        // badge() has no word.
        const std::optional<QString> status = install ? install->status : std::nullopt;
        if (const std::optional<QString> word = RuxStoreView::badge(status)) {
            m_badge->setText(*word);
            m_badge->setTone(status == u"installed" ? Ink::green() : Skins::current().accent);
            m_badge->setObjectName(u"store.badge"_s);
            m_badge->show();
        } else {
            // Hidden, it is no badge: a search by name finds only the badges shown.
            m_badge->setObjectName(QString());
            m_badge->hide();
        }
    }

private:
    RuxStorePayload::Item m_item;
    QString m_slug;
    SteadyText *m_name;
    SteadyText *m_line;
    QWidget *m_cost;
    SteadyText *m_costFirst;
    SteadyText *m_costSecond;
    QLabel *m_topic;
    Pill *m_open;
    Pill *m_badge;
};

// The round rank of a pick: white digits on the accent.
class RankBadge : public QWidget
{
public:
    explicit RankBadge(qint64 rank)
        : m_text(QString::number(rank))
    {
        // Equal sides make the ellipse drawn over the whole rectangle a circle.
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Skins::current().accent.resolve());
        painter.drawEllipse(rect());
        QFont font = TextStyle::subheadline();
        font.setBold(true);
        painter.setFont(font);
        // Text is drawn with the pen, which was switched off so that the circle has no outline; it
        // must be set again before drawText().
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// The search field on its raised, rounded ground.
class SearchGround : public QWidget
{
protected:
    // The search field above has a transparent background, so this ground is what shows behind its
    // text. The colour is read from the current skin at each paint.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Skins::current().raised.resolve());
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// The most cards one pass of renderRows() may fill. Cards that already show their row are not
// counted, so 40 rows starting from none take seven passes: six of 6 and a last one of 4.
constexpr qsizetype rowsAtOnce = 6;

// The choice of all topics has an empty id; the word keeps its chip's object name from ending in a
// bare dot.
QString chipKey(const QString &id)
{
    return id.isEmpty() ? u"all"_s : id;
}

} // namespace rux_store_view

// The language goes into the feed's path once, here, so a view keeps the language it was made
// with. Building makes the empty sections, and the render methods fill them.
RuxStoreView::RuxStoreView(QWidget *parent)
    : QWidget(parent)
    , m_feed(path(L::code()))
    , m_screen(new Screen)
{
    using namespace rux_store_view;
    setObjectName(u"store"_s);
    m_screen->setTitle(title());
    m_screen->follow(m_feed);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(12);
    column->addWidget(LoopLines::text(
        L::t(
            u"בוחרים מערכת, כותבים לאיזה שימוש, ו-Palivondra מתקין אותה אצלך ומתאים אותה אליך. קוד פתוח מותקן מהקוד שלו, ומערכת סגורה נבנית אצלך כגרסה קטנה של הרעיון."_s,
            u"Pick a system, say what it is for, and Palivondra installs it and fits it to you. Open code installs from its code; a closed one is built for you as a small version of the idea."_s,
            u"Выберите систему, напишите, для чего она, и Palivondra установит и настроит её. Открытый код ставится из кода, закрытая система собирается как небольшая версия идеи."_s),
        TextStyle::caption(), &Skin::dim));

    m_picks = new QWidget;
    m_picks->setObjectName(u"store.picks"_s);
    m_picksColumn = new QVBoxLayout(m_picks);
    m_picksColumn->setContentsMargins({});
    m_picksColumn->setSpacing(10);
    column->addWidget(m_picks);

    auto *ground = new SearchGround;
    auto *searchRow = new QHBoxLayout(ground);
    searchRow->setContentsMargins(10, 10, 10, 10);
    searchRow->setSpacing(8);
    searchRow->addWidget(new SymbolView(
        u"magnifyingglass"_s, QFontMetrics(TextStyle::body()).height(), [] { return Skins::current().dim; }));
    m_search = new QLineEdit;
    m_search->setObjectName(u"store.search"_s);
    m_search->setFrame(false);
    m_search->setPlaceholderText(L::t(u"חיפוש מערכת"_s, u"Search systems"_s, u"Поиск систем"_s));
    m_search->setAccessibleName(m_search->placeholderText());
    m_search->setAttribute(Qt::WA_TranslucentBackground);
    m_search->setStyleSheet(u"background: transparent;"_s);
    // textEdited is sent for the user's typing and not for setText(), so the text that setQuery()
    // writes into the field does not call setQuery() again.
    connect(m_search, &QLineEdit::textEdited, this, &RuxStoreView::setQuery);
    searchRow->addWidget(m_search, 1);
    column->addWidget(ground);

    // The ids, empty for all, "open" and "closed", are the values setCode() compares and hands to
    // StoreSearch. The titles stop at the dot because render() puts the counts after it.
    m_code
        = new SegmentedPicker({{QString(), L::t(u"הכל · "_s, u"All · "_s, u"Все · "_s)},
                                  {u"open"_s, L::t(u"קוד פתוח · "_s, u"Open source · "_s, u"Открытый · "_s)},
                                  {u"closed"_s, L::t(u"קוד סגור · "_s, u"Closed · "_s, u"Закрытый · "_s)}},
            u"store.code"_s);
    m_code->setAccessibleName(L::t(u"קוד"_s, u"Code"_s, u"Код"_s));
    connect(m_code, &SegmentedPicker::picked, this, &RuxStoreView::setCode);
    column->addWidget(m_code);

    m_strip = new QScrollArea;
    m_strip->setObjectName(u"store.topics"_s);
    m_strip->setFrameShape(QFrame::NoFrame);
    // The bar is hidden but still holds the scroll position; centreChip() moves the strip through
    // it.
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setWidgetResizable(true);
    m_strip->viewport()->setAutoFillBackground(false);
    // The service's topics may run to thousands: the first ones are chips, the rest one step away.
    m_chips = new ChipRow(u"store.topic.more"_s, 6);
    m_chips->setAutoFillBackground(false);
    connect(m_chips, &ChipRow::chosen, this, &RuxStoreView::setTopic);
    m_strip->setWidget(m_chips);
    // One row of chips plus 2 pixels. With the vertical bar off, anything taller would be cut.
    m_strip->setFixedHeight(m_chips->rowHeight() + 2);
    column->addWidget(m_strip);

    m_count = LoopLines::text(QString(), TextStyle::semibold(TextStyle::caption()), &Skin::dim);
    m_count->setObjectName(u"store.count"_s);
    column->addWidget(m_count);
    m_empty = new Placeholder(u"bag"_s,
        L::t(u"לא נמצאו מערכות"_s, u"No systems found"_s, u"Системы не найдены"_s),
        L::t(u"נסה מילה אחרת או נושא אחר."_s, u"Try another word or topic."_s,
            u"Попробуйте другое слово или тему."_s));
    m_empty->setObjectName(u"store.empty"_s);
    column->addWidget(m_empty);
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins({});
    m_rows->setSpacing(12);
    column->addLayout(m_rows);
    m_more = new ToneButton(
        {QString(), false, [] { return Skins::current().accent; }, TextStyle::body(), 36, 12});
    m_more->setObjectName(u"store.more"_s);
    m_more->setText(L::t(u"הצג עוד"_s, u"Show more"_s, u"Показать ещё"_s));
    m_more->setAccessibleName(m_more->text());
    m_more->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_more, &QAbstractButton::clicked, this, &RuxStoreView::showMore);
    column->addWidget(m_more);
    // Takes up the spare height below, so that a short list stays at the top instead of being
    // spread over the page.
    column->addStretch(1);
    m_screen->setContent(content);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_screen);
    connect(&m_feed, &FeedBase::changed, this, &RuxStoreView::render);
    // The feed may hold nothing yet: the list is then empty, and the placeholder stays hidden
    // because no page has been received. Loading starts in showEvent().
    render();
}

RuxStoreView::~RuxStoreView()
{
    // Ends a pending wait while the members and child widgets still exist. A wait that resumes
    // after the view is gone finds its QPointer null and returns.
    m_centring.request_stop();
}

QString RuxStoreView::title()
{
    return L::t(u"חנות מערכות Rux"_s, u"Rux Systems store"_s, u"Магазин систем Rux"_s);
}

QString RuxStoreView::path(const QString &language)
{
    return u"webapi/learning-loops/store?lang="_s + queryValue(language);
}

// An empty list stands both for no page yet and for a page without items. Callers that must tell
// them apart look at m_feed.value(), as render() and renderRows() do.
QList<RuxStorePayload::Item> RuxStoreView::items() const
{
    const RuxStorePayload *held = m_feed.value();
    return held && held->items ? *held->items : QList<RuxStorePayload::Item> {};
}

// The first narrowing, by the code segment alone; the chips count from this list. m_code_ is the
// chosen id, m_code the picker widget.
QList<RuxStorePayload::Item> RuxStoreView::coded() const
{
    return StoreSearch::coded(items(), m_code_);
}

QList<RuxStorePayload::Item> RuxStoreView::matches() const
{
    return StoreSearch::matches(coded(), m_topic, m_query);
}

// Searches the installs from the start at each call and returns a copy, which stays valid when the
// feed replaces its page.
std::optional<LearningLoopsPayload::Suggestion> RuxStoreView::install(const QString &slug) const
{
    const RuxStorePayload *held = m_feed.value();
    if (!held || !held->installs)
        return std::nullopt;
    for (const LearningLoopsPayload::Suggestion &row : *held->installs) {
        if (row.slug == slug)
            return row;
    }
    return std::nullopt;
}

QString RuxStoreView::topicName(const std::optional<QString> &id) const
{
    if (!id)
        return QString();
    const RuxStorePayload *held = m_feed.value();
    if (held && held->topics) {
        for (const RuxStorePayload::Topic &topic : *held->topics) {
            if (topic.id == *id)
                return topic.label();
        }
    }
    return *id;
}

bool RuxStoreView::picksShown() const
{
    const RuxStorePayload *held = m_feed.value();
    // Each optional is tested before it is read. renderPicks() relies on this and reads the picks
    // and their items without testing them again.
    return held && held->picks && held->picks->items && !held->picks->items->isEmpty() && m_query.isEmpty()
        && m_topic.isEmpty() && m_code_.isEmpty();
}

QStringList RuxStoreView::shownRows() const
{
    return m_rowSlugs;
}

bool RuxStoreView::drawing() const
{
    // The slugs are listed at once, the cards follow in batches: with 40 slugs and 6 cards made
    // this is true, and it turns false when the 40th card is in place.
    return m_rowWidgets.size() < m_rowSlugs.size();
}

// Joins three pieces: the pool in its plural form, the number kept, and the number of picks in its
// plural form. Missing finalists read as 40 and a missing pool as 0.
QString RuxStoreView::tournament(const RuxStorePayload::Picks &picks, qsizetype count)
{
    const QString kept = QString::number(picks.finalists.value_or(40));
    return Plural::text(picks.pool.value_or(0),
               {.one = u"בטורניר של Rux עברה מערכת אחת ונשמרו "_s,
                   .other = u"בטורניר של Rux עברו %1 מערכות ונשמרו "_s},
               {.one = u"Rux ran a tournament over %1 system and kept "_s,
                   .other = u"Rux ran a tournament over %1 systems and kept "_s},
               {.one = u"Rux провёл турнир среди %1 системы и оставил "_s,
                   .other = u"Rux провёл турнир среди %1 систем и оставил "_s})
        + kept
        + Plural::text(count,
            {.one = u". מתוכן נבחרה אחת שהכי מתאימה לעבודה שלנו."_s,
                .other = u". מתוכן נבחרו %1 שהכי מתאימות לעבודה שלנו."_s},
            {.one = u". This %1 fits our work best."_s, .other = u". These %1 fit our work best."_s},
            {.one = u". Из них %1 лучше всего подходит нашей работе."_s,
                .other = u". Эти %1 лучше всего подходят нашей работе."_s});
}

std::optional<QString> RuxStoreView::badge(const std::optional<QString> &status)
{
    // An empty status equals no string, so it passes both tests and ends without a badge, as does
    // any unknown word.
    if (status == u"installed")
        return L::t(u"מותקנת"_s, u"Installed"_s, u"Установлена"_s);
    if (status == u"building")
        return L::t(u"מתקין"_s, u"Installing"_s, u"Установка"_s);
    return std::nullopt;
}

void RuxStoreView::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    // The limit belongs to the former result. After two uses of "Show more" it stands at 120, and
    // a new query starts again at 40.
    m_shown = page;
    // While the user types, the field already holds this text; setting it again would move the
    // cursor to the end. The call matters when the query is set from code.
    if (m_search->text() != query)
        m_search->setText(query);
    // The picks hide as soon as there is a query. The chips are left alone, since their counts are
    // taken before the query is applied.
    renderPicks();
    renderRows();
}

void RuxStoreView::setCode(const QString &code)
{
    if (code == m_code_)
        return;
    // Stored before the picker is set: should the picker report the same code back, the test above
    // ends that second call.
    m_code_ = code;
    m_shown = page;
    m_code->setValue(code);
    renderPicks();
    // The chip counts are taken from the items of the chosen code, so they change with it.
    renderChips();
    renderRows();
}

void RuxStoreView::setTopic(const QString &topic)
{
    if (topic == m_topic)
        return;
    m_topic = topic;
    m_shown = page;
    renderPicks();
    renderChips();
    renderRows();
    // Comes after renderChips(), because the chip to centre is looked up among the entries just
    // set.
    centreChip();
}

void RuxStoreView::showMore()
{
    // May go past the number found; renderRows() takes the smaller of the two. With 90 matches the
    // limit goes 40, 80, 120, and the last step lists 90 and hides the button.
    m_shown += page;
    renderRows();
}

void RuxStoreView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The result needs no handling here: when the feed changes, its signal leads to render().
    QCoro::connect(m_feed.load(), this, [] {});
    // A stop source that has been asked to stop stays stopped, so each wait gets a new one. The
    // old one is stopped first, to leave a single wait pending.
    m_centring.request_stop();
    m_centring = std::stop_source();
    QCoro::connect(centreLater(m_centring.get_token()), this, [] {});
}

void RuxStoreView::hideEvent(QHideEvent *event)
{
    // This shortens the wait and does not cancel the centring: centreLater() goes on to
    // centreChip() if the view still exists.
    m_centring.request_stop();
    QWidget::hideEvent(event);
}

QCoro::Task<> RuxStoreView::centreLater(std::stop_token stop)
{
    QPointer self(this);
    // The strip has its width only once it is laid out: the chip is centred after a moment,
    // or at once when the wait is cut short.
    QCoro::Task<> waiting = Clock::shared().sleep(0.3, stop);
    co_await std::move(waiting);
    // The view may have been deleted during the wait, so no member may be touched before this
    // test.
    if (!self)
        co_return;
    centreChip();
}

void RuxStoreView::centreChip()
{
    CapsuleChip *chip = m_chips->chip(m_topic);
    // A topic that is not among the first chips has none of its own; the strip then goes to the
    // chip that leads to the rest.
    if (!chip)
        chip = m_chips->more();
    if (!chip)
        return;
    // The chip's middle minus half the visible width. A chip at 300, 80 wide, in a strip of 360
    // gives 300 + 40 - 180 = 160. Near the start the result is negative, and the scroll bar holds
    // it at its minimum.
    const int target = chip->x() + chip->width() / 2 - m_strip->viewport()->width() / 2;
    m_strip->horizontalScrollBar()->setValue(target);
}

void RuxStoreView::render()
{
    const bool held = m_feed.value() != nullptr;
    const QList<RuxStorePayload::Item> all = items();
    // Counted over all items of the page, whatever filter is set, so the three titles stay the
    // same while the user narrows the list.
    const StoreSearch::Segments counts = StoreSearch::segments(all);
    const QLocale region = DeviceRegion::locale();
    m_code->setTitle(
        QString(), L::t(u"הכל · "_s, u"All · "_s, u"Все · "_s) + region.toString(qint64(counts.all)));
    m_code->setTitle(u"open"_s,
        L::t(u"קוד פתוח · "_s, u"Open source · "_s, u"Открытый · "_s) + region.toString(qint64(counts.open)));
    m_code->setTitle(u"closed"_s,
        L::t(u"קוד סגור · "_s, u"Closed · "_s, u"Закрытый · "_s) + region.toString(qint64(counts.closed)));
    m_code->setValue(m_code_);
    // A new page: its badges and texts are drawn anew.
    for (rux_store_view::StoreRow *row : std::as_const(m_rowWidgets))
        row->forget();
    // Spare cards as well: renderRows() takes a card with a matching slug without filling it, so
    // one that kept its slug would come back with the former page's texts and badge.
    for (rux_store_view::StoreRow *row : std::as_const(m_spareRows))
        row->forget();
    renderPicks();
    renderChips();
    renderRows();
    // The count starts at -1, so the first page received differs from it even with no items. A
    // reload with the same number of items asks for no new centring.
    if (held && all.size() != m_itemCount) {
        m_itemCount = all.size();
        // A hidden view needs no wait here, as showEvent() starts one when it is shown.
        if (isVisible()) {
            m_centring.request_stop();
            m_centring = std::stop_source();
            QCoro::connect(centreLater(m_centring.get_token()), this, [] {});
        }
    }
}

// Builds the section anew at each call; unlike the rows, the pick cards are not reused.
void RuxStoreView::renderPicks()
{
    while (QLayoutItem *item = m_picksColumn->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // deleteLater() acts only once control is back in the event loop. Hidden now, the old
            // cards are not seen beside the new ones until then.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands the layout item over to the caller, and deleting it does not delete the
        // widget it held.
        delete item;
    }
    const bool shown = picksShown();
    m_picks->setVisible(shown);
    if (!shown)
        return;
    const RuxStorePayload::Picks &picks = *m_feed.value()->picks;
    auto *head = new QWidget;
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins({});
    row->setSpacing(6);
    const QFont big = TextStyle::semibold(TextStyle::title3());
    row->addWidget(
        new SymbolView(u"sparkles"_s, QFontMetrics(big).height(), [] { return Skins::current().text; }));
    QLabel *title
        = LoopLines::text(L::t(u"בחירות היום"_s, u"Today's picks"_s, u"Выбор дня"_s), big, &Skin::text);
    title->setWordWrap(false);
    row->addWidget(title);
    row->addStretch(1);
    if (picks.date)
        row->addWidget(LoopLines::text(*picks.date, TextStyle::caption(), &Skin::faint));
    m_picksColumn->addWidget(head);
    m_picksColumn->addWidget(
        LoopLines::text(tournament(picks, picks.items->size()), TextStyle::caption(), &Skin::dim));
    for (const RuxStorePayload::Pick &pick : *picks.items)
        m_picksColumn->addWidget(pickOf(pick));
}

// Counts come from the items left by the code segment and leave out the query and the chosen
// topic, so choosing one topic does not bring the others to zero.
void RuxStoreView::renderChips()
{
    QList<ChipRow::Entry> entries;
    const QList<RuxStorePayload::Item> narrowed = coded();
    // The id identifies the chip: it is what setTopic() receives when one is chosen, with the
    // empty id of the first entry lifting the topic filter.
    const auto add = [&entries](const QString &label, qint64 count, const QString &id) {
        entries.append({id, u"store.topic."_s + rux_store_view::chipKey(id),
            {QString(), QString(), label, QString::number(count)}});
    };
    add(L::t(u"הכל"_s, u"All"_s, u"Все"_s), narrowed.size(), QString());
    const RuxStorePayload *held = m_feed.value();
    if (held && held->topics) {
        for (const RuxStorePayload::Topic &topic : *held->topics)
            add(topic.label(), StoreSearch::topicCount(topic, narrowed, m_code_), topic.id);
    }
    m_chips->setEntries(std::move(entries));
    m_chips->setChosen(m_topic);
}

void RuxStoreView::renderRows()
{
    using rux_store_view::StoreRow;
    // Worked out again in each pass, so a pass started by the timer follows the filters as they
    // are now, not as they were when the batch began.
    const QList<RuxStorePayload::Item> found = matches();
    const bool held = m_feed.value() != nullptr;
    m_count->setText(Plural::text(found.size(), {.one = u"מערכת אחת"_s, .other = u"%1 מערכות"_s},
        {.one = u"%1 system"_s, .other = u"%1 systems"_s},
        {.one = u"%1 система"_s, .few = u"%1 системы"_s, .many = u"%1 систем"_s}));
    // Needs a page in hand and no load running, so that "No systems found" is not shown while the
    // answer is still to come.
    m_empty->setVisible(held && found.isEmpty() && !m_feed.loading());
    const qsizetype shown = std::min<qsizetype>(found.size(), m_shown);
    // The slugs of the whole list are set in the first pass, before the cards exist; the choice of
    // a card to reuse below depends on them.
    m_rowSlugs.clear();
    for (qsizetype i = 0; i < shown; ++i)
        m_rowSlugs << found.at(i).slug;
    QList<StoreRow *> free = m_spareRows;
    for (StoreRow *row : std::as_const(m_rowWidgets)) {
        // Takes the card out of the layout without hiding or deleting it. All cards are put back
        // in the new order below, or become spare.
        m_rows->removeWidget(row);
        free.append(row);
    }
    // Holds a list for each slug, so that two items with the same slug each find a card of their
    // own.
    QHash<QString, QList<StoreRow *>> showing;
    for (StoreRow *row : std::as_const(free)) {
        if (!row->slug().isEmpty())
            showing[row->slug()].append(row);
    }
    // A card filled anew costs a millisecond or so, a new one a few: a keystroke fills a few at
    // once and the rest right after it has been painted, so that typing never waits for a page.
    qsizetype filled = 0;
    QList<StoreRow *> rows;
    for (qsizetype i = 0; i < shown; ++i) {
        const RuxStorePayload::Item &item = found.at(i);
        StoreRow *row = nullptr;
        if (auto same = showing.find(item.slug); same != showing.end() && !same->isEmpty()) {
            // The card already shows this row, so it is neither filled nor counted against the
            // batch.
            row = same->takeFirst();
            free.removeOne(row);
        } else {
            // Stops instead of skipping ahead, so the cards made are an unbroken start of the
            // list. Cards of later rows go to the spares with their slugs kept, and the next pass
            // finds them there.
            if (filled == rux_store_view::rowsAtOnce)
                break;
            // A card that shows no row the list still holds, else a new one.
            for (qsizetype k = free.size() - 1; k >= 0 && !row; --k) {
                // A card whose slug is listed further down is passed over: taken now, it would
                // have to be filled twice, here and for its own row.
                if (free.at(k)->slug().isEmpty() || !m_rowSlugs.contains(free.at(k)->slug()))
                    row = free.at(k);
            }
            if (row) {
                free.removeOne(row);
            } else {
                row = new StoreRow;
                // Connected once, when the card is made. The handler asks the card for its item at
                // the click, because the card may have been filled with another system since.
                connect(row, &QAbstractButton::clicked, this, [this, row] {
                    const RuxStorePayload::Item item = row->item();
                    open(item, std::nullopt, std::nullopt);
                });
                // Laid out first at the column's width: a card shown at a guessed width would
                // wrap and measure its texts twice.
                if (const int width = m_rows->geometry().width(); width > 0)
                    row->resize(width, row->height());
            }
            row->fill(item, topicName(item.topic), install(item.slug));
            ++filled;
        }
        // A waiting card goes by no name, so that a search by name finds the row listed.
        if (const QString name = u"store.item."_s + item.slug; row->objectName() != name)
            row->setObjectName(name);
        m_rows->addWidget(row);
        // Needed for a card that was spare and hidden. It comes after addWidget(), which gives a
        // new card its parent; shown without one, it would open as a window of its own.
        row->show();
        rows << row;
    }
    // The cards left over wait, hidden, for the next rows; a few pages of them at most.
    for (qsizetype k = 0; k < free.size(); ++k) {
        free.at(k)->hide();
        free.at(k)->setObjectName(QString());
        // Keeps the first 80. With 100 cards left over, those at 80 to 99 are deleted, and the
        // resize below drops their pointers from the list.
        if (k >= 2 * page)
            free.at(k)->deleteLater();
    }
    if (free.size() > 2 * page)
        free.resize(2 * page);
    m_spareRows = free;
    m_rowWidgets = rows;
    m_more->setVisible(shown < found.size());
    // Rows fall short only when the batch limit ended the loop. The flag keeps to one pending
    // timer, however many keystrokes call this method in the meantime.
    if (rows.size() < shown && !m_growing) {
        m_growing = true;
        QTimer::singleShot(1, this, [this] {
            // Cleared before the pass runs, so that this pass can ask for the next one. The timer
            // is bound to the view and does not fire once it is destroyed.
            m_growing = false;
            renderRows();
        });
    }
}

// Returns a holder even when it has no pill to show. The first widget may be null; otherwise the
// holder's layout takes it in and the holder becomes its parent.
QWidget *RuxStoreView::badgeRow(const QString &slug, QWidget *first)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins({});
    row->setSpacing(8);
    auto *holder = new QWidget;
    holder->setLayout(row);
    if (first)
        row->addWidget(first, 0, Qt::AlignVCenter);
    const std::optional<LearningLoopsPayload::Suggestion> made = install(slug);
    if (const std::optional<QString> word = badge(made ? made->status : std::nullopt)) {
        // A word comes only from a status, so the install is known to hold a value here.
        auto *pill = new Pill(*word, made->status == u"installed" ? Ink::green() : Skins::current().accent);
        pill->setObjectName(u"store.badge"_s);
        row->addWidget(pill, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    return holder;
}

QWidget *RuxStoreView::pickOf(const RuxStorePayload::Pick &pick)
{
    const RuxStorePayload::Item item = pick.item();
    auto *button = new WholeButton;
    // A pick without a rank is named, and numbered on its badge, as 0.
    button->setObjectName(u"store.pick."_s + QString::number(pick.rank.value_or(0)));
    button->setAccessibleName(item.name());
    auto *outer = new QVBoxLayout(button);
    outer->setContentsMargins({});
    auto *card = new Card;
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    outer->addWidget(card);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new rux_store_view::RankBadge(pick.rank.value_or(0)), 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    lines->addWidget(
        LoopLines::text(LoopText::autoDirection(item.name()), TextStyle::headline(), &Skin::text));
    if (!item.line().isEmpty())
        lines->addWidget(
            LoopLines::text(LoopText::autoDirection(item.line()), TextStyle::subheadline(), &Skin::text));
    if (const std::optional<QString> why = pick.reason(); why && !why->isEmpty()) {
        QLabel *reason = LoopLines::text(LoopText::autoDirection(*why), TextStyle::subheadline(), &Skin::dim);
        reason->setObjectName(u"store.pick.reason"_s);
        lines->addWidget(reason);
    }
    if (RuxEstimate::calculated(pick.cost))
        lines->addWidget(new RuxEstimateLine(pick.cost));
    QWidget *openPill = nullptr;
    // For a pick, a repository that is not empty marks it as open source; the row cards go by the
    // item's openSource value instead.
    if (pick.repo && !pick.repo->isEmpty())
        openPill = new Pill(L::t(u"קוד פתוח"_s, u"Open source"_s, u"Открытый код"_s), Ink::green());
    lines->addWidget(badgeRow(pick.slug, openPill));
    row->addLayout(lines, 1);
    row->addSpacing(4);
    row->addWidget(new SymbolView(u"chevron.forward"_s, QFontMetrics(TextStyle::caption()).height(),
                       [] { return Skins::current().dim; }),
        0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    // The pick passed in belongs to the feed's page, which may be replaced before the click, so
    // the handler keeps its own copy.
    const RuxStorePayload::Pick kept = pick;
    connect(button, &QAbstractButton::clicked, this,
        [this, kept] { open(kept.item(), kept.reason(), kept.fit()); });
    return button;
}

// Rows pass neither reason nor fit; picks pass both, as far as they have them.
void RuxStoreView::open(
    const RuxStorePayload::Item &item, std::optional<QString> why, std::optional<QString> how)
{
    PageStack *stack = PageStack::of(this);
    // Without a page stack around the view there is nowhere to push, and the click does nothing.
    if (!stack)
        return;
    // Install and topic name are looked up at the click, so the page opens with what the feed
    // holds at that moment.
    stack->push(
        new RuxStoreItemView(item, install(item.slug), topicName(item.topic), std::move(why), std::move(how)),
        RuxStoreItemView::title(), u"store-item"_s);
}
