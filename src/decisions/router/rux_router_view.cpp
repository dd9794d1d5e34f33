/*
 * Shows the router plugin's page: a summary card, what the plugin does, how it learns, its
 * learning passes and the latest votes. One feed supplies the data. Opening the page or refreshing
 * it loads the feed, the feed's change signal runs render, and render rebuilds the whole content
 * when the reply differs from the one last drawn. The card builders only read the records handed
 * to them and return new widgets, which the layout they are put in takes over; their wording comes
 * from RouterText.
 */
#include "decisions/router/rux_router_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <functional>

#include "core/lang.h"
#include "core/loop_text.h"
#include "core/markup.h"
#include "decisions/router/rux_router_text.h"
#include "kit/app_error_note.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/lazy_column.h"
#include "kit/loop_metric.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/title_bar.h"
#include "kit/written_text.h"
#include "net/screen.h"
#include "net/shown_load.h"
#include "plugins/models/plugin_neighbours.h"

using namespace Qt::StringLiterals;

namespace {

const QString routerPayloadPath = u"webapi/plugins/rux-router"_s;

// Fixes the label to plain text, so angle brackets in a server's text show as characters and are
// not read as markup. A null tone leaves the colouring to the caller, as routerInked and
// routerMarked do.
QLabel *routerPlain(const QString &text, const QFont &font, Tone Skin::*tone, const QString &id = {})
{
    QLabel *label = WrittenText::label(text, font, tone);
    label->setTextFormat(Qt::PlainText);
    if (!id.isEmpty())
        label->setObjectName(id);
    return label;
}

QLabel *routerInked(const QString &text, const QFont &font, const Tone &tone, const QString &id = {})
{
    QLabel *label = routerPlain(text, font, nullptr, id);
    Tint::text(label, tone);
    return label;
}

// A symbol before a text, both in one tone.
QWidget *routerMarked(const QString &symbol, const QString &text, const QFont &font,
    std::function<Tone()> tone, const QString &id = {})
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    layout->setSpacing(6);
    // QFontInfo gives the pixel size even for a font set in points, where QFont itself would
    // answer -1. The symbol is aligned to the top so that it stays beside the first line when the
    // text wraps.
    layout->addWidget(new SymbolView(symbol, QFontInfo(font).pixelSize(), tone), 0, Qt::AlignTop);
    QLabel *label = routerPlain(text, font, nullptr);
    // Symbol and label receive the same tone function, so the two cannot drift apart in colour.
    Tint::text(label, tone);
    layout->addWidget(label, 1);
    if (!id.isEmpty())
        row->setObjectName(id);
    // The row carries the text as its accessible name, since the symbol says nothing in words.
    row->setAccessibleName(text);
    return row;
}

// A number the server did not send shows as unknown and not as 0, which would claim that there
// were none.
QString routerCount(std::optional<qint64> value)
{
    return value ? QString::number(*value) : LoopText::unknown();
}

// Tiles side by side in columns of equal width.
QWidget *routerTiles(const QList<LoopMetric *> &metrics)
{
    auto *grid = new QWidget;
    auto *layout = new QHBoxLayout(grid);
    layout->setContentsMargins({});
    layout->setSpacing(12);
    for (LoopMetric *metric : metrics)
        layout->addWidget(metric, 1, Qt::AlignLeading | Qt::AlignTop);
    return grid;
}

// A list as the rows of a lazy column: ten thousand votes or two hundred passes draw like ten.
constexpr qsizetype passesLaidOutWhole = 24;

// Adapts a fixed list of records to LazyColumn through two functions, one giving a row's key and
// one building its widget. The items are copied in and never change afterwards; a new reply brings
// a new column. That is what lets a row be identified by its index alone.
template <typename Item> class RouterColumn : public LazyColumn
{
public:
    RouterColumn(const QString &name, QList<Item> items, std::function<QString(const Item &)> key,
        std::function<QWidget *(const Item &)> make, int gap, int estimate)
        : m_items(std::move(items))
        , m_key(std::move(key))
        , m_make(std::move(make))
        , m_gap(gap)
        , m_estimate(estimate)
    {
        setObjectName(name);
        // Must come after the members are set, because the row methods read the items and the
        // functions. Called from this constructor, virtual calls reach the overrides of this class
        // but not those of a class derived from it.
        reload();
    }

protected:
    int rowCount() const override { return int(m_items.size()); }
    QString rowKey(int row) const override { return m_key(m_items.at(row)); }
    // The hash covers the index and not the record, which is enough only while the items stay
    // fixed. If they could change in place, the record would have to enter the hash.
    size_t rowHash(int row) const override { return qHash(row); }
    // One height stands in for every row, whatever its index or width; measureRow gives the real
    // height from the built widget.
    int estimateRow(int, int) const override { return m_estimate; }
    int measureRow(const QWidget *widget, int, int width) const override
    {
        return naturalHeight(widget, width);
    }
    // Each slot is an empty frame around one built row, so a reused slot can take any record: its
    // old widget is dropped and a new one made. The gap is the frame's bottom margin and so
    // belongs to the row itself.
    QWidget *fillRow(int row, QWidget *reused) override
    {
        QWidget *slot = reused;
        if (!slot) {
            slot = new QWidget(this);
            auto *frame = new QVBoxLayout(slot);
            frame->setContentsMargins(0, 0, 0, m_gap);
        }
        // A slot that already shows this row is kept as it is. The count test is needed for row 0:
        // a new slot has no property yet, which reads as 0 and would otherwise pass for row 0
        // already shown, leaving it blank.
        if (slot->property(shownRow).toInt() != row || slot->layout()->count() == 0) {
            // takeAt hands over the layout item but not its widget, so both are deleted here;
            // leaving out the first would keep the old row as a child of the slot.
            while (QLayoutItem *item = slot->layout()->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            slot->layout()->addWidget(m_make(m_items.at(row)));
            slot->setProperty(shownRow, row);
        }
        return slot;
    }

private:
    static constexpr const char *shownRow = "qv.shownRow";

    QList<Item> m_items;
    std::function<QString(const Item &)> m_key;
    std::function<QWidget *(const Item &)> m_make;
    int m_gap;
    int m_estimate;
};

} // namespace

// Sets up the feed and the screen around it, then draws once by hand. The change signal is
// connected just before that first render, so later replies reach the page by the same path.
RuxRouterPluginView::RuxRouterPluginView(QWidget *parent)
    : QWidget(parent)
    , m_feed(routerPayloadPath, 0)
    , m_screen(new Screen(this))
{
    setObjectName(u"page.rux-router"_s);
    // Feed and screen are both told to keep their content, so a failed refresh leaves the last
    // reply on the page.
    m_feed.setKeepsContentOnFailure(true);
    m_screen->setKeepsContentOnFailure(true);
    m_screen->setTitle(name());
    m_screen->follow(m_feed);
    loadWhileShown(this, m_feed);
    // The screen holds the refresh function, so it gets a guarded pointer: a refresh asked for
    // after the page is gone ends without touching it.
    QPointer self(this);
    m_screen->setRefresh([self]() -> QCoro::Task<> {
        if (self)
            co_await self->reload();
    });
    // The screen's own button hides while a refresh runs; this one never does.
    auto *refresh = new SymbolButton(
        u"arrow.clockwise"_s, 16, [] { return Skins::current().accent; }, m_screen->bar());
    refresh->setObjectName(u"rux-router.refresh"_s);
    refresh->setAccessibleName(LoopText::refresh());
    refresh->setToolTip(refresh->accessibleName());
    refresh->setFrame({36, 32});
    connect(refresh, &QAbstractButton::clicked, this, &RuxRouterPluginView::bump);
    m_screen->bar()->addTrailing(refresh);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    connect(&m_feed, &FeedBase::changed, this, &RuxRouterPluginView::render);
    render(); // the memo may already hold the reply
}

QString RuxRouterPluginView::name()
{
    return RuxRouterPluginRow::title();
}

// Hands back the load as a task, so the screen's refresh can wait for its end. Drawing is not done
// here; it follows from the feed's change signal.
QCoro::Task<> RuxRouterPluginView::reload()
{
    return m_feed.load();
}

void RuxRouterPluginView::bump()
{
    ++m_revision;
    // Starts the same load without waiting for it. The callback is empty because a new reply
    // reaches render through the changed signal; the page as context ties the callback to its
    // lifetime.
    QCoro::connect(m_feed.load(), this, [] {});
}

// Runs on every change of the feed, including those that bring the same reply again. The title is
// set first in all cases, so it falls back to the fixed name when there is no reply.
void RuxRouterPluginView::render()
{
    const RuxRouterPluginPayload *payload = m_feed.value();
    m_screen->setTitle(RouterText::pageTitle(payload));
    if (!payload) {
        // Forgetting the drawn reply matters here: if an equal reply came back after the content
        // was cleared, the comparison below would skip it and the page would stay empty.
        m_drawn.reset();
        m_screen->setContent(nullptr);
        return;
    }
    // An equal reply leaves the widgets alone, so a refresh that brings nothing new does not throw
    // away the rows already built or a text selection.
    if (m_drawn == *payload)
        return;
    // Kept as a copy, because the comparison must be with the reply as it was drawn and not with
    // whatever the feed holds by then.
    m_drawn = *payload;
    const RuxRouterPlugin &plugin = payload->plugin;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(12);
    column->addWidget(hero(plugin));
    column->addWidget(features(plugin.features.value_or(QList<RuxRouterPlugin::Words> {})));
    // The steps card is left out when there are no steps, while the features card is always there
    // with at least its heading.
    if (plugin.process && !plugin.process->isEmpty())
        column->addWidget(process(*plugin.process));
    // Without a learning record both sections receive empty lists and show their own empty state,
    // so the headings stay in place.
    const auto &learning = plugin.learning;
    column->addWidget(passes(learning ? learning->passes.value_or(QList<RuxRouterPlugin::Pass> {})
                                      : QList<RuxRouterPlugin::Pass> {}));
    column->addWidget(votes(learning ? learning->recentVotes.value_or(QList<RuxRouterPlugin::Vote> {})
                                     : QList<RuxRouterPlugin::Vote> {}));
    // The stretch takes up spare height, so a short page keeps its cards at the top and at their
    // own height.
    column->addStretch(1);
    m_screen->setContent(content);
}

QWidget *RuxRouterPluginView::hero(const RuxRouterPlugin &plugin)
{
    auto *card = new Card;
    card->setObjectName(u"rux-router.hero"_s);
    QVBoxLayout *lines = card->content();
    lines->addWidget(routerMarked(u"puzzlepiece.extension.fill"_s, RouterText::systemPlugin(),
        TextStyle::semibold(TextStyle::caption()), [] { return Skins::current().accent; }));
    const QString summary = plugin.summary ? plugin.summary->shown() : QString();
    lines->addWidget(routerPlain(LoopText::autoDirection(summary), TextStyle::semibold(TextStyle::title3()),
        &Skin::text, u"rux-router.summary"_s));
    // The record, its votes and each single count may be absent. Any gap ends as an empty optional
    // in routerCount, so all three tiles are drawn whatever is missing.
    const auto &learning = plugin.learning;
    const auto votes = learning ? learning->votes : std::nullopt;
    lines->addSpacing(6);
    lines->addWidget(routerTiles({new LoopMetric(routerCount(votes ? votes->up : std::nullopt),
                                      RouterText::likes(), Ink::green()),
        new LoopMetric(routerCount(votes ? votes->down : std::nullopt), RouterText::dislikes(), Ink::pink()),
        new LoopMetric(
            routerCount(votes ? votes->waiting : std::nullopt), RouterText::waiting(), Ink::amber())}));
    lines->addWidget(Divider::make());
    lines->addWidget(routerMarked(
        u"calendar.badge.clock"_s, RouterText::nextPass(learning), TextStyle::subheadline(),
        [] { return Skins::current().text; }, u"rux-router.next"_s));
    // Only present when a number of votes starts a pass. The line for the next pass above it is
    // drawn in every case.
    if (const std::optional<QString> quick = RouterText::quickPass(learning))
        lines->addWidget(routerMarked(
            u"hand.thumbsup"_s, *quick, TextStyle::subheadline(), [] { return Skins::current().text; },
            u"rux-router.vote-pass"_s));
    return card;
}

QWidget *RuxRouterPluginView::features(const QList<RuxRouterPlugin::Words> &items)
{
    auto *card = new Card;
    card->setObjectName(u"rux-router.features"_s);
    QVBoxLayout *lines = card->content();
    lines->addWidget(routerPlain(RouterText::whatItDoes(), TextStyle::headline(), &Skin::text));
    for (const RuxRouterPlugin::Words &item : items) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new SymbolView(u"checkmark.circle.fill"_s,
                           QFontInfo(TextStyle::subheadline()).pixelSize(), [] { return Ink::green(); }),
            0, Qt::AlignTop);
        // The stretch of 1 gives the text all the width beside the symbol, so long lines wrap
        // inside the row.
        row->addWidget(
            routerPlain(LoopText::autoDirection(item.shown()), TextStyle::subheadline(), &Skin::text), 1);
        lines->addLayout(row);
    }
    return card;
}

QWidget *RuxRouterPluginView::process(const QList<RuxRouterPlugin::Step> &steps)
{
    auto *card = new Card;
    card->setObjectName(u"rux-router.how"_s);
    QVBoxLayout *lines = card->content();
    lines->addWidget(routerPlain(RouterText::howItLearns(), TextStyle::headline(), &Skin::text));
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const RuxRouterPlugin::Step &step = steps.at(i);
        // Steps are numbered from 1 in the order received. A step without a title or detail keeps
        // its number and gets an empty text, so later numbers do not shift.
        lines->addWidget(stage(QString::number(i + 1), step.title ? step.title->shown() : QString(),
            step.detail ? step.detail->shown() : QString()));
    }
    return card;
}

QWidget *RuxRouterPluginView::stage(const QString &number, const QString &title, const QString &detail)
{
    auto *row = new QWidget;
    row->setObjectName(u"rux-router.stage."_s + number);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    layout->setSpacing(12);
    const QFont numberFont = TextStyle::semibold(TextStyle::monospaced(TextStyle::subheadline()));
    // The badge grows with the font: at 15 pixels it is 28 wide, at 16 it is 29. Multiplying
    // before dividing matters in whole numbers, since 28 / 15 alone would be 1.
    const int badge = QFontInfo(TextStyle::subheadline()).pixelSize() * 28 / 15;
    QLabel *digits = routerInked(number, numberFont, Skins::current().accent);
    digits->setObjectName(u"rux-router.stage.number"_s);
    digits->setAlignment(Qt::AlignCenter);
    digits->setWordWrap(false);
    digits->setFixedSize(badge, badge);
    // A radius of half the fixed side turns the square into a disc, 14 for a side of 28, so size
    // and radius must both come from badge.
    digits->setStyleSheet(u"QLabel { background: %1; border-radius: %2px; }"_s.arg(
        Skins::current().raised.resolve().name(QColor::HexArgb), QString::number(badge / 2)));
    layout->addWidget(digits, 0, Qt::AlignTop);
    auto *words = new QVBoxLayout;
    words->setSpacing(3);
    words->addWidget(routerPlain(
        LoopText::autoDirection(title), TextStyle::semibold(TextStyle::subheadline()), &Skin::text));
    words->addWidget(routerPlain(LoopText::autoDirection(detail), TextStyle::caption(), &Skin::dim));
    layout->addLayout(words, 1);
    row->setAccessibleName(number + u' ' + title + u' ' + detail);
    return row;
}

// For longer texts written by the server or a voter: summaries, pass notes and vote notes. Chains
// of task numbers are isolated first, and both the directed text and the lean are taken from that
// result. The text can be selected by mouse and keyboard.
QLabel *RuxRouterPluginView::serverText(const QString &text, const QFont &font, Tone Skin::*tone)
{
    const QString isolated = RouterText::isolateTaskChains(text);
    QLabel *label = WrittenText::label(Markup::directed(isolated), font, tone);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A text with no clear lean is laid out left to right, whatever the UI language.
    const bool rtl = Markup::lean(isolated).value_or(false);
    label->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Leading follows the label's own direction set just above, so a Hebrew text starts at the
    // right edge even on an English page.
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    return label;
}

QWidget *RuxRouterPluginView::passes(const QList<RuxRouterPlugin::Pass> &passes)
{
    auto *section = new QWidget;
    section->setObjectName(u"rux-router.passes"_s);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins({});
    column->setSpacing(12);
    column->addWidget(routerPlain(RouterText::passesHeading(), TextStyle::headline(), &Skin::text));
    // With no passes the placeholder is all that follows the heading: an empty list takes the
    // short path below, whose loop then adds nothing.
    if (passes.isEmpty()) {
        auto *empty = new Placeholder(u"brain"_s, RouterText::noPass(), RouterText::noPassDetail());
        empty->setObjectName(u"rux-router.passes.empty"_s);
        column->addWidget(empty);
    }
    // A few passes are cards in the column; a long history becomes a lazy column, whose cards
    // exist only near the visible part.
    if (passes.size() <= passesLaidOutWhole) {
        // Up to 24 passes are built at once; the 25th moves the whole list to the lazy column.
        for (const RuxRouterPlugin::Pass &one : passes)
            column->addWidget(pass(one));
    } else {
        // The gap of 12 equals the spacing of this section, so cards stand equally far apart in
        // both forms. 220 is only the estimate for cards not yet measured.
        column->addWidget(new RouterColumn<RuxRouterPlugin::Pass>(
            u"rux-router.passes.rows"_s, passes,
            [](const RuxRouterPlugin::Pass &one) { return one.identity(); },
            [](const RuxRouterPlugin::Pass &one) { return pass(one); }, 12, 220));
    }
    return section;
}

// Builds one card from the top down: outcome and date, reason, fallback, error, and for a pass
// that did not fail the scores, review, notes and verdict. It works from the record alone, so the
// lazy column can build the same card again whenever it needs it.
QWidget *RuxRouterPluginView::pass(const RuxRouterPlugin::Pass &pass)
{
    auto *card = new Card;
    card->setObjectName(u"rux-router.pass."_s + pass.identity());
    QVBoxLayout *lines = card->content();
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    const bool failed = RouterText::failed(pass);
    const bool promoted = RouterText::promoted(pass);
    const QString symbol = failed ? u"exclamationmark.triangle.fill"_s
        : promoted                ? u"arrow.up.circle.fill"_s
                                  : u"checkmark.shield"_s;
    // The three lambdas have different types, so each is wrapped in std::function to give the
    // conditional one common type. Failure is asked first, as in RouterText::outcome, so colour
    // and wording agree.
    std::function<Tone()> tone = failed ? std::function<Tone()>([] { return Ink::pink(); })
        : promoted                      ? std::function<Tone()>([] { return Ink::green(); })
                                        : std::function<Tone()>([] { return Skins::current().accent; });
    QWidget *outcome = routerMarked(symbol, RouterText::outcome(pass),
        TextStyle::semibold(TextStyle::subheadline()), tone, u"rux-router.pass.outcome"_s);
    header->addWidget(outcome, 1, Qt::AlignVCenter);
    header->addSpacing(8);
    QLabel *at = routerPlain(RouterText::wrapped(LoopText::date(pass.at)), TextStyle::caption(), &Skin::dim);
    // The date stays on one line and takes only its own width; the outcome beside it has the
    // stretch and wraps when space is short.
    at->setWordWrap(false);
    header->addWidget(at, 0, Qt::AlignVCenter);
    lines->addLayout(header);
    lines->addWidget(
        routerPlain(RouterText::why(pass), TextStyle::caption(), &Skin::dim, u"rux-router.pass.why"_s));
    if (const std::optional<QString> fallback = RouterText::fallback(pass))
        lines->addWidget(routerMarked(
            u"arrow.triangle.branch"_s, *fallback, TextStyle::caption(), [] { return Ink::amber(); },
            u"rux-router.pass.fallback"_s));
    // An error is shown whenever the pass has one, also on a pass that does not count as failed.
    if (pass.error)
        lines->addWidget(new AppErrorNote(*pass.error));
    // A failed pass ends here. Scores, review, notes and verdict are skipped; below this point
    // verdict would otherwise word the pass as one that proposed nothing or kept its instructions.
    if (failed)
        return card;
    lines->addWidget(routerTiles(
        {new LoopMetric(RouterText::probeScore(pass), RouterText::probeScoreLabel(), Skins::current().text),
            new LoopMetric(RouterText::casesLearned(pass), RouterText::casesLearnedLabel(), Ink::green()),
            new LoopMetric(RouterText::votes(pass), RouterText::votesLabel(), Skins::current().text)}));
    // RouterText::review returns a text only for a pass that has a review, so pass.review can be
    // read inside this block without another test. The summary appears under that line and never
    // alone.
    if (const std::optional<QString> review = RouterText::review(pass)) {
        lines->addWidget(routerPlain(*review, TextStyle::weighted(TextStyle::subheadline(), QFont::Medium),
            &Skin::text, u"rux-router.pass.review"_s));
        if (pass.review->summary && !pass.review->summary->isEmpty()) {
            QLabel *summary = serverText(*pass.review->summary, TextStyle::subheadline(), &Skin::dim);
            summary->setObjectName(u"rux-router.pass.summary"_s);
            lines->addWidget(summary);
        }
    }
    if (pass.notes && !pass.notes->isEmpty()) {
        QLabel *notes = serverText(*pass.notes, TextStyle::caption(), &Skin::dim);
        notes->setObjectName(u"rux-router.pass.notes"_s);
        lines->addWidget(notes);
    }
    lines->addWidget(routerPlain(
        RouterText::verdict(pass), TextStyle::caption2(), &Skin::faint, u"rux-router.pass.verdict"_s));
    return card;
}

// One card holds all votes. Any list that is not empty goes through the lazy column, however
// short, unlike the passes, which switch by length.
QWidget *RuxRouterPluginView::votes(const QList<RuxRouterPlugin::Vote> &votes)
{
    auto *card = new Card;
    card->setObjectName(u"rux-router.votes"_s);
    QVBoxLayout *lines = card->content();
    lines->addWidget(routerPlain(RouterText::votesHeading(), TextStyle::headline(), &Skin::text));
    if (votes.isEmpty())
        lines->addWidget(routerPlain(
            RouterText::noVotes(), TextStyle::subheadline(), &Skin::dim, u"rux-router.votes.empty"_s));
    else
        lines->addWidget(new RouterColumn<RuxRouterPlugin::Vote>(
            u"rux-router.votes.rows"_s, votes,
            [](const RuxRouterPlugin::Vote &vote) { return QString::number(vote.seq); },
            [](const RuxRouterPlugin::Vote &vote) { return voteRow(vote); }, 0, 64));
    return card;
}

QWidget *RuxRouterPluginView::voteRow(const RuxRouterPlugin::Vote &vote)
{
    auto *row = new QWidget;
    row->setObjectName(u"rux-router.vote."_s + QString::number(vote.seq));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);
    // Anything but "up" is drawn as a thumb down, in symbol, tone and object name alike.
    const bool up = vote.vote == u"up"_s;
    // The tone function keeps its own copy of up, since it can be called long after this function
    // has returned.
    auto *thumb = new SymbolView(up ? u"hand.thumbsup.fill"_s : u"hand.thumbsdown.fill"_s,
        QFontInfo(TextStyle::subheadline()).pixelSize(), [up] { return up ? Ink::green() : Ink::pink(); });
    thumb->setObjectName(up ? u"rux-router.vote.up"_s : u"rux-router.vote.down"_s);
    layout->addWidget(thumb, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    // At most two lines: the message as it was written, cut at the end.
    const QString message = RouterText::isolateTaskChains(RouterText::voteMessage(vote));
    // The limit of two lines holds for the message only; the note, parts and facts below it are
    // not clamped. The message's direction is chosen from its own text, as serverText does,
    // because this widget is not a label and cannot come from there.
    auto *messageLine = new ClampedText(TextStyle::subheadline(), &Skin::text, 2);
    messageLine->setObjectName(u"rux-router.vote.message"_s);
    messageLine->setText(Markup::directed(message));
    messageLine->setLayoutDirection(
        Markup::lean(message).value_or(false) ? Qt::RightToLeft : Qt::LeftToRight);
    column->addWidget(messageLine);
    if (vote.note && !vote.note->isEmpty()) {
        // The symbol is joined before serverText runs, so isolation and direction are worked out
        // for the line as shown.
        QLabel *note = serverText(u"💬 "_s + *vote.note, TextStyle::caption(), &Skin::text);
        note->setObjectName(u"rux-router.vote.note"_s);
        column->addWidget(note);
    }
    // The line is left out when the vote rates no part, whereas the facts line below is always
    // there, as its learned state is never missing.
    if (const std::optional<QString> parts = RouterText::ratedParts(vote))
        column->addWidget(routerPlain(*parts, TextStyle::caption(), &Skin::text,
            u"rux-router.vote.parts."_s + QString::number(vote.seq)));
    column->addWidget(
        routerPlain(RouterText::facts(vote), TextStyle::caption(), &Skin::dim, u"rux-router.vote.facts"_s));
    layout->addLayout(column, 1);
    // Spoken from the unprocessed message, without the isolates added for display and without the
    // cut to two lines. The note and the rated parts are not in this name; they keep their own
    // labels.
    row->setAccessibleName(RouterText::voteMessage(vote) + u' ' + RouterText::facts(vote));
    return row;
}
