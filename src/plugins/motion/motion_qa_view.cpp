/*
 * Draws the plugin's card in the hub, the page it opens and that page's list of judged films. The
 * page reads the plugins reply through m_feed; render() takes this plugin's part out of it and
 * sets the switch, the empty notice and the list from that. The list fills its rows with buttons,
 * and a click on one pushes the film's own page. The switch goes the long way round: flip() posts
 * the new state and reloads the feed, and render() then sets the switch from the reply. Meanwhile
 * m_act holds the write as busy.
 */
#include "plugins/motion/motion_qa_view.h"

#include <QHBoxLayout>
#include <QHashFunctions>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/markup.h"
#include "core/plugin_text.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/on_off_switch.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "net/screen.h"
#include "net/shown_load.h"
#include "plugins/motion/motion_qa_film_view.h"
#include "plugins/motion/motion_qa_text.h"
#include "plugins/reliability/reliability_parts.h"

using namespace Qt::StringLiterals;

namespace motion_qa_view {

// Reading and writing use different paths: the page loads the reply for all plugins and picks its
// card with cardOf(), while the switch posts to this plugin's own path.
const QString payloadPath = u"webapi/plugins"_s;
const QString switchPath = u"webapi/plugins/motion-design-qa"_s;
const QString pluginId = u"motion-design-qa"_s;
// The name of the write within m_act. flip() starts it under this key and render() asks for it by
// the same one; with two different keys the switch would not show as busy.
const QString switchKey = u"motion"_s;
constexpr int defectLines = 3;

// The layout has no parent yet; the widget or layout it is given to takes it over.
QHBoxLayout *row(int spacing)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins({});
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout *column(int spacing)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins({});
    layout->setSpacing(spacing);
    return layout;
}

// A symbol in a column of its own width, so the texts beside it line up from row to row.
QWidget *symbolColumn(const QString &symbol, int size, int width, std::function<Tone()> tone)
{
    auto *holder = new QWidget;
    holder->setFixedWidth(width);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins({});
    auto *icon = new SymbolView(symbol, size, std::move(tone));
    icon->setAccessibleName(QString());
    // Aligned to the top, the symbol stays beside the first line when the text next to it wraps
    // and the holder grows taller.
    layout->addWidget(icon, 0, Qt::AlignHCenter | Qt::AlignTop);
    return holder;
}

// The post itself, then the reload while the key stays busy. A function of its own rather than a
// capturing coroutine lambda, so what it needs lives in its frame; the reload happens only while
// the page's loader lives.
QCoro::Task<> writeMotion(bool on, QPointer<FeedBase> feed)
{
    // The body is a single field, {"enabled": true} or {"enabled": false}.
    QJsonObject body;
    body.insert(u"enabled"_s, on);
    co_await API::post(switchPath, body);
    // The page can be closed while the post is under way. Its feed is gone then and the pointer
    // null, so the coroutine ends without a reload.
    if (!feed)
        co_return;
    co_await feed->load();
}

QWidget *checkRow(const QString &key)
{
    const MotionQAText::Check check = MotionQAText::check(key);
    auto *widget = new QWidget;
    widget->setObjectName(u"motionqa.how."_s + key);
    auto *layout = row(10);
    widget->setLayout(layout);
    layout->addWidget(
        symbolColumn(check.symbol, 16, 24, ReliabilityParts::skinTone(&Skin::accent)), 0, Qt::AlignTop);
    auto *words = column(2);
    words->addWidget(ReliabilityParts::plain(
        check.title, TextStyle::semibold(TextStyle::subheadline()), &Skin::text, u"motionqa.how.title"_s));
    words->addWidget(ReliabilityParts::plain(
        MotionQAText::explain(key), TextStyle::caption(), &Skin::dim, u"motionqa.how.text"_s));
    // The words take all the width the symbol leaves, and wrap within it.
    layout->addLayout(words, 1);
    // The row's name joins the title and the explanation, so both are read out as one.
    widget->setAccessibleName(check.title + u", "_s + MotionQAText::explain(key));
    return widget;
}

// A film's card inside its button: the parts only show, the button takes the click.
class FilmButton : public WholeButton
{
public:
    FilmButton(QWidget *parent)
        : WholeButton(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        auto *inside = new QVBoxLayout(this);
        inside->setContentsMargins({});
        // The film is read at the moment of the click, not when the connection is made, so a
        // button reused for another row opens the film it shows by then. Outside a page stack the
        // click does nothing.
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (PageStack *stack = PageStack::of(this))
                stack->push(new MotionQAFilmView(m_film.id), MotionQAText::motionDesign(), u"motionqa.film"_s,
                    PageStack::Bar::BackOnly);
        });
    }

    void setFilm(const MotionQAFilm &film)
    {
        // m_label is tested as well, because a new button holds a default film: if the given one
        // were equal to it, the button would stay without a card.
        if (m_label && film == m_film)
            return;
        m_film = film;
        setObjectName(u"motionqa.film."_s + film.id);
        setAccessibleName(film.title.value_or(film.id));
        // Deleted at once rather than later, so the old card has left the layout before the row is
        // measured again. On the first call the pointer is null and this does nothing.
        delete m_label;
        m_label = MotionQAView::filmRow(film);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout()->addWidget(m_label);
        // Added to a row already on screen, the card would stay hidden until the next event
        // round and measure as nothing; the column measures it right away.
        m_label->show();
    }

    bool hasHeightForWidth() const override { return true; }
    // The layout answers with a negative number when nothing in the card depends on the width;
    // measureRow() provides for that.
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

private:
    // Serves twice: setFilm() compares against it to skip a needless rebuild, and a click opens
    // the film with its id.
    MotionQAFilm m_film;
    QWidget *m_label = nullptr;
};

// A server title with its markup, on the leading side whatever language its words are in.
StyledLabel *title(const QString &text, const QFont &font)
{
    auto *label = new StyledLabel(Markup::shown(text), font);
    label->setTone([] { return Skins::current().text.resolve(); });
    return label;
}

} // namespace motion_qa_view

namespace mqv = motion_qa_view;

// ---- the hub's card

MotionQARow::MotionQARow(const PluginsPayload::Plugin &card, QWidget *parent)
    : WholeButton(parent)
{
    setObjectName(u"plugin."_s + mqv::pluginId);
    setFocusPolicy(Qt::StrongFocus);
    // A reply that doesn't say whether the plugin is enabled counts as on.
    const bool on = card.enabled.value_or(true);
    // Reads one counter through a member pointer. It gives 0 both when the card has no stats at
    // all and when only this field is missing.
    const auto count = [&card](std::optional<qint64> PluginsPayload::Stats::*field) -> qint64 {
        return card.stats ? ((*card.stats).*field).value_or(0) : 0;
    };
    const QString counters = MotionQAText::counters(count(&PluginsPayload::Stats::runs),
        count(&PluginsPayload::Stats::passed), count(&PluginsPayload::Stats::failing));
    // The button is what takes the focus, so its name carries the title, the state and the
    // counters.
    setAccessibleName(title() + u", "_s + (on ? PluginText::on() : PluginText::off()) + u", "_s + counters);

    auto *frame = new Card;
    frame->setAttribute(Qt::WA_TransparentForMouseEvents); // the whole card takes the click
    auto *layout = mqv::row(12);
    layout->addWidget(
        mqv::symbolColumn(u"film.stack.fill"_s, 24, 36,
            on ? ReliabilityParts::fixedTone(Ink::green()) : ReliabilityParts::skinTone(&Skin::faint)),
        0, Qt::AlignTop);
    auto *words = mqv::column(4);
    auto *head = mqv::row(8);
    head->addWidget(
        ReliabilityParts::plain(title(), TextStyle::headline(), &Skin::text, u"motionqa.card.title"_s), 0);
    auto *pill
        = new Pill(on ? PluginText::on() : PluginText::off(), on ? Ink::green() : Skins::current().dim);
    pill->setObjectName(u"motionqa.card.state"_s);
    head->addWidget(pill, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, so the pill stays next to the title instead of moving to
    // the far end.
    head->addStretch(1);
    words->addLayout(head);
    words->addWidget(ReliabilityParts::plain(
        MotionQAText::line(), TextStyle::subheadline(), &Skin::dim, u"motionqa.card.line"_s));
    words->addWidget(ReliabilityParts::plain(MotionQAText::motionDesign(),
        TextStyle::semibold(TextStyle::caption()), &Skin::dim, u"motionqa.card.label"_s));
    words->addWidget(
        ReliabilityParts::plain(counters, TextStyle::caption(), &Skin::faint, u"motionqa.card.counters"_s));
    layout->addLayout(words, 1);
    layout->addSpacing(4);
    layout->addWidget(mqv::symbolColumn(u"chevron.forward"_s, 12, 12, ReliabilityParts::skinTone(&Skin::dim)),
        0, Qt::AlignVCenter);
    frame->content()->addLayout(layout);
    auto *inside = new QVBoxLayout(this);
    inside->setContentsMargins({});
    inside->addWidget(frame);
    connect(this, &QAbstractButton::clicked, this, &MotionQARow::open);
}

// One source for the card's heading, its accessible name and the title of the page it opens.
QString MotionQARow::title()
{
    return PluginText::reliabilityDesign();
}

// The page is created only when there is a stack to push it on; without one the click has no
// effect.
void MotionQARow::open()
{
    if (PageStack *stack = PageStack::of(this))
        stack->push(new MotionQAView, title(), u"motionqa"_s, PageStack::Bar::BackOnly);
}

// ---- the film list

MotionQAFilmList::MotionQAFilmList(QWidget *parent)
    : LazyColumn(parent)
{
    // The same gap as between the cards of the page's own column.
    setSpacing(12);
    setFirstGuess(110);
}

// render() calls this on every change, even when only the busy state of the switch is different.
// An equal list returns here, so the rows are not reloaded for that.
void MotionQAFilmList::setFilms(QList<MotionQAFilm> films)
{
    if (films == m_films)
        return;
    // The row methods below read m_films, so the new list has to be in place before reload().
    m_films = std::move(films);
    reload();
}

int MotionQAFilmList::rowCount() const
{
    return int(m_films.size());
}

// A row is known by its film's id, not by its position, so a film keeps its key when newer ones
// push it down the list.
QString MotionQAFilmList::rowKey(int row) const
{
    return m_films.at(row).id;
}

// Mixes the title, the presence of checks and defects, and the start of the first defect. The
// date, the verdict and the single check results are not part of it: a change in those alone
// leaves the hash as it was.
size_t MotionQAFilmList::rowHash(int row) const
{
    const MotionQAFilm &film = m_films.at(row);
    const QString first = film.defects && !film.defects->isEmpty()
        ? film.defects->first().what.value_or(QString())
        : QString();
    // An absent defect list and an empty one both give an empty text, and has_value() tells them
    // apart. Taking 400 characters at most keeps a very long report cheap to hash; filmRow() cuts
    // the same text at 400 too.
    return qHashMulti(
        0, film.title.value_or(film.id), film.checks.has_value(), film.defects.has_value(), first.left(400));
}

// The cast relies on this method being the only maker of row widgets, and it makes nothing but
// FilmButtons. setFilm() leaves a reused button alone when it already shows this film.
QWidget *MotionQAFilmList::fillRow(int row, QWidget *reused)
{
    auto *button = reused ? static_cast<mqv::FilmButton *>(reused) : new mqv::FilmButton(this);
    button->setFilm(m_films.at(row));
    return button;
}

int MotionQAFilmList::measureRow(const QWidget *widget, int, int width) const
{
    // A negative answer means that the height doesn't depend on the width, and the size hint is
    // taken instead.
    const int height = widget->heightForWidth(width);
    return height >= 0 ? height : widget->sizeHint().height();
}

// ---- the page

MotionQAView::MotionQAView(QWidget *parent)
    : QWidget(parent)
    , m_feed(mqv::payloadPath, 0)
    , m_screen(new Screen(this))
    , m_body(new QWidget)
    , m_switch(new OnOffSwitch(u"plugin.motion-design-qa.switch"_s))
    , m_empty(new Placeholder(u"film"_s, MotionQAText::noFilm()))
    , m_films(new MotionQAFilmList)
{
    setObjectName(u"page.motionqa"_s);
    m_screen->setTitle(PluginText::reliabilityDesign());
    m_screen->follow(m_feed);
    loadWhileShown(this, m_feed);
    m_screen->follow(m_act);
    // The refresh holds the page weakly: called after the page is gone, it ends without touching
    // it.
    QPointer self(this);
    m_screen->setRefresh([self]() -> QCoro::Task<> {
        if (self)
            co_await self->reload();
    });

    auto *how = new Card;
    how->setObjectName(u"motionqa.how"_s);
    auto *label = mqv::row(8);
    label->addWidget(new SymbolView(u"film.stack.fill"_s, 17, ReliabilityParts::skinTone(&Skin::text)), 0,
        Qt::AlignVCenter);
    label->addWidget(ReliabilityParts::plain(MotionQAText::motionDesign(), TextStyle::headline(), &Skin::text,
                         u"motionqa.how.label"_s),
        1);
    how->content()->addLayout(label);
    how->add(ReliabilityParts::plain(
        MotionQAText::line(), TextStyle::subheadline(), &Skin::dim, u"motionqa.how.line"_s));
    // The explanations and the pills on each film both follow order(), so a reader meets the
    // checks in the same sequence.
    for (const QString &key : MotionQAText::order())
        how->add(mqv::checkRow(key));
    how->add(Divider::make());
    auto *switchLine = new QWidget;
    auto *switchRow = mqv::row(12);
    switchLine->setLayout(switchRow);
    switchRow->addWidget(ReliabilityParts::plain(MotionQAText::pluginOn(), TextStyle::subheadline(),
                             &Skin::text, u"motionqa.switch.label"_s),
        1);
    m_switch->setTint(Ink::green());
    // The label beside the switch is a separate widget, so the switch needs the same words as a
    // name of its own.
    m_switch->setAccessibleName(MotionQAText::pluginOn());
    switchRow->addWidget(m_switch, 0, Qt::AlignVCenter);
    how->add(switchLine);
    connect(m_switch, &OnOffSwitch::turned, this, &MotionQAView::flip);

    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins({});
    body->setSpacing(12);
    body->addWidget(how);
    body->addWidget(ReliabilityParts::heading(MotionQAText::filmsChecked(), u"motionqa.films"_s));
    m_empty->setObjectName(u"motionqa.films.empty"_s);
    // The empty notice and the list are both in the column for good; render() shows one of them
    // and hides the other.
    body->addWidget(m_empty);
    m_films->setObjectName(u"motionqa.films.list"_s);
    body->addWidget(m_films);
    body->addStretch(1);
    m_screen->setContent(m_body);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    // Two sources lead to one render(): the feed when the reply changes, and m_act when a write
    // starts or ends.
    connect(&m_feed, &FeedBase::changed, this, &MotionQAView::render);
    connect(&m_act, &Act::changed, this, &MotionQAView::render);
    render(); // the memo may already hold the reply
}

// Builds the card without any click handling and without a parent. FilmButton puts it into its own
// layout, which then owns it, and takes the clicks.
QWidget *MotionQAView::filmRow(const MotionQAFilm &film)
{
    auto *card = new Card;
    card->setObjectName(u"motionqa.film.card"_s);
    auto *layout = mqv::row(10);
    // Only a true value earns the green seal; anything else gets the pink octagon.
    const bool passed = film.passed == true;
    layout->addWidget(new SymbolView(passed ? u"checkmark.seal.fill"_s : u"xmark.octagon.fill"_s, 18,
                          ReliabilityParts::fixedTone(passed ? Ink::green() : Ink::pink())),
        0, Qt::AlignTop);
    auto *words = mqv::column(4);
    QWidget *title = mqv::title(film.title.value_or(film.id), TextStyle::semibold(TextStyle::subheadline()));
    title->setObjectName(u"motionqa.film.title"_s);
    words->addWidget(title);
    words->addWidget(ReliabilityParts::plain(
        PluginText::date(film.at), TextStyle::caption(), &Skin::faint, u"motionqa.film.date"_s));
    auto *pills = mqv::row(6);
    const QMap<QString, bool> checks = film.checks.value_or(QMap<QString, bool>());
    // A check missing from the reply gets no pill. With "smooth" true and "still" false the row
    // shows a pink "No stills" and then a green "Smoothness": the pill names the check, and its
    // colour tells the result.
    for (const QString &key : MotionQAText::order()) {
        const auto found = checks.constFind(key);
        if (found == checks.constEnd())
            continue;
        auto *pill = new Pill(MotionQAText::check(key).title, *found ? Ink::green() : Ink::pink());
        pill->setObjectName(u"motionqa.film.check."_s + key);
        pills->addWidget(pill, 0, Qt::AlignVCenter);
    }
    pills->addStretch(1);
    words->addLayout(pills);
    // Only the first defect is shown, cut at 400 characters and held to three lines; the film's
    // own page lists them all.
    if (film.defects && !film.defects->isEmpty()) {
        const MotionQADefect &first = film.defects->first();
        auto *defect = new ClampedText(TextStyle::caption(), &Skin::text, mqv::defectLines);
        defect->setObjectName(u"motionqa.film.defect"_s);
        defect->setFixedTone(Ink::pink());
        defect->setText(MotionQAText::defectLine(first.t, first.what, 400));
        words->addWidget(defect);
    }
    layout->addLayout(words, 1);
    layout->addSpacing(4);
    layout->addWidget(new SymbolView(u"chevron.forward"_s, 12, ReliabilityParts::skinTone(&Skin::dim)), 0,
        Qt::AlignVCenter);
    card->content()->addLayout(layout);
    return card;
}

// No reply yet and a reply without this plugin give the same empty result, so render() has one
// case to handle.
std::optional<MotionQACard> MotionQAView::cardOf(const MotionQAPayload *payload)
{
    return payload ? payload->motion() : std::nullopt;
}

// The feed is a member of the page, so the weak pointer becomes null along with it and the write
// can outlast the page. The switch is not set here; that is left to render().
void MotionQAView::flip(bool on)
{
    QPointer<FeedBase> feed(&m_feed);
    m_act.run(mqv::switchKey, [on, feed] { return mqv::writeMotion(on, feed); });
}

QCoro::Task<> MotionQAView::reload()
{
    return m_feed.load();
}

// Sets every part anew from the feed and m_act and keeps nothing of its own, so it can run any
// number of times and in any order of their signals.
void MotionQAView::render()
{
    const std::optional<MotionQACard> card = cardOf(m_feed.value());
    // Without the plugin in the reply the page stays empty under its title.
    m_body->setVisible(card.has_value());
    // The position comes from the reply and not from the click: while a write is under way the
    // switch shows the state last loaded, until the reload brings the new one. A missing card or
    // field reads as on.
    m_switch->setOn(!card || card->enabled.value_or(true));
    m_switch->setBusy(m_act.isBusy(mqv::switchKey));
    const QList<MotionQAFilm> films
        = card ? card->films.value_or(QList<MotionQAFilm>()) : QList<MotionQAFilm>();
    // Exactly one of the two is marked visible, and both stay out of sight while m_body is hidden.
    m_empty->setVisible(films.isEmpty());
    m_films->setVisible(!films.isEmpty());
    m_films->setFilms(films);
}
