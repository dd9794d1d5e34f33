/*
 * Builds a card for a plugin from its record: a header, then counters or other details, and a
 * switch on each card but the meter's. A card function fills a `Header`, has `headerRow` turn it
 * into widgets and adds its own lines to the column it gets back. The header then goes through
 * `linkHeader` if it opens a page or `plainHeader` if it does not, and the other parts follow
 * below dividers. Values are read while the card is built, so a changed record shows only on a
 * newly built card. Turning a switch calls the function the caller passed in and leaves the record
 * alone.
 */
#include "plugins/plugin_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "core/lang.h"
#include "core/markup.h"
#include "core/plugin_text.h"
#include "core/plural.h"
#include "kit/card.h"
#include "kit/divider.h"
#include "kit/english_block.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/measured_label.h"
#include "kit/on_off_switch.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "plugins/health/health_watcher_view.h"
#include "plugins/meter/meter_share_bar.h"
#include "plugins/parts/health_watcher_view_parts.h"
#include "plugins/reliability/reliability_plugin_view.h"
#include "plugins/meter/task_meter_view.h"

using namespace Qt::StringLiterals;

namespace {

// With "plugin." in front these name the headers and switches, and alone they name the pages
// pushed. Some object names below, such as "plugin.alive-design-prompt.text", spell the id out, so
// a changed id has to be changed there too.
const QString reliabilityId = u"request-reliability"_s;
const QString watcherId = u"system-health-watcher"_s;
const QString rankerId = u"rux-code-context"_s;
const QString aliveId = u"alive-design-prompt"_s;
const QString meterId = u"task-token-meter"_s;

constexpr int iconSize = 24;
// Wider than the symbol, which is centred in it, so titles start at the same place on each card
// whatever the shape of its icon.
constexpr int iconFrame = 36;
constexpr int lineIconSize = 12;

// Hebrew sentences that open with a number start right to left; Latin pieces inside them are
// isolated so they keep their own order.
const QString rlm = u"\u200F"_s;
QString isolated(const QString &ltr)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Without the closing mark the
    // isolate would run on to the end of the paragraph.
    return u"\u2066"_s + ltr + u"\u2069"_s;
}

QString pluginOn()
{
    return L::t(u"התוסף פעיל"_s, u"Plugin on"_s, u"Плагин включён"_s);
}

Tone skin(Tone Skin::*role)
{
    // Reads the tone once, from the skin in use at this moment. `skinTone` instead reads it at
    // each call, so it follows a later change of skin.
    return Skins::current().*role;
}

std::function<Tone()> skinTone(Tone Skin::*role)
{
    return [role] { return Skins::current().*role; };
}

std::function<Tone()> fixedTone(const Tone &tone)
{
    // The function keeps its own copy, because callers pass temporaries such as `Ink::green()`.
    return [tone] { return tone; };
}

QVBoxLayout *column(QWidget *owner, int spacing)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins({});
    layout->setSpacing(spacing);
    return layout;
}

QHBoxLayout *row(int spacing)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins({});
    layout->setSpacing(spacing);
    return layout;
}

// A line of the service's wording, with the app's bidirectional handling of rich text.
StyledLabel *richLine(const QString &text, const QFont &font, std::function<Tone()> tone)
{
    auto *label = new StyledLabel(Markup::shown(text), font);
    // The tone is asked for and resolved whenever the label wants its colour, so one made by
    // `skinTone` follows the skin.
    label->setTone([tone = std::move(tone)] { return tone().resolve(); });
    return label;
}

// A symbol in front of a rich line; the pair is one element for screen readers.
QWidget *symbolLine(
    const QString &id, const QString &symbol, const QString &text, const QFont &font, const Tone &tone)
{
    auto *line = new QWidget;
    line->setObjectName(id);
    line->setAccessibleName(text);
    auto *layout = row(6);
    line->setLayout(layout);
    // Held to the top, so the symbol stays beside the first line when the text wraps.
    layout->addWidget(new SymbolView(symbol, lineIconSize, fixedTone(tone)), 0, Qt::AlignTop);
    layout->addWidget(richLine(text, font, fixedTone(tone)), 1);
    return line;
}

// What every header starts with: the symbol, the title with its on/off pill, the one line.
struct Header
{
    QString icon;
    // Separate from the pill's tone because the two can disagree: a watcher that is on but not
    // live has a faint icon beside a green pill.
    Tone iconTone;
    QString title;
    QString pill;
    Tone pillTone;
    QString line;
};

// Derives the look from `on` alone. `onTone` colours just the icon; the pill is green when on,
// whatever the icon's tone. The alive card, for instance, has an accent icon with a green pill,
// and when off a faint icon with a dim one.
Header header(const QString &icon, bool on, const Tone &onTone, const QString &title, const QString &line)
{
    Header made;
    made.icon = icon;
    made.iconTone = on ? onTone : skin(&Skin::faint);
    made.title = title;
    made.pill = on ? PluginText::on() : PluginText::off();
    made.pillTone = on ? Ink::green() : skin(&Skin::dim);
    made.line = line;
    return made;
}

// The header row; `lines` receives the column the card adds its own lines to.
QWidget *headerRow(const Header &head, bool chevron, QVBoxLayout *&lines)
{
    // The row holds the framed icon, the text column, which takes the spare width, and a chevron
    // if asked for. Callers pass true for the chevron where the header goes on to `linkHeader`; by
    // itself it reacts to nothing.
    auto *widget = new QWidget;
    auto *layout = row(12);
    widget->setLayout(layout);
    auto *frame = new QWidget;
    frame->setFixedWidth(iconFrame);
    auto *framed = column(frame, 0);
    auto *symbol = new SymbolView(head.icon, iconSize, fixedTone(head.iconTone));
    symbol->setObjectName(u"card.icon"_s);
    framed->addWidget(symbol, 0, Qt::AlignHCenter | Qt::AlignTop);
    // The stretch takes the height left over, so the symbol stays at the top of its frame.
    framed->addStretch(1);
    layout->addWidget(frame, 0, Qt::AlignTop);

    auto *text = new QWidget;
    // The column belongs to `text`, so a caller may add to it after this returns but must not
    // delete it. The title and the plugin's line go in first, so the card's own lines land below
    // them.
    lines = column(text, 4);
    auto *titleRow = row(8);
    QLabel *title = WatcherParts::plain(head.title, TextStyle::headline(), skinTone(&Skin::text));
    title->setWordWrap(false); // a wrapping label guesses a narrow width and breaks short titles
    titleRow->addWidget(title, 0, Qt::AlignVCenter);
    titleRow->addWidget(new Pill(head.pill, head.pillTone), 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    lines->addLayout(titleRow);
    lines->addWidget(WatcherParts::plain(head.line, TextStyle::subheadline(), skinTone(&Skin::dim)));
    layout->addWidget(text, 1, Qt::AlignTop);
    layout->addSpacing(4);
    if (chevron)
        layout->addWidget(
            new SymbolView(u"chevron.forward"_s, lineIconSize, skinTone(&Skin::dim)), 0, Qt::AlignVCenter);
    return widget;
}

// A header that screen readers take as one element under the card's identifier.
QWidget *plainHeader(QWidget *header, const QString &id, const Header &head)
{
    header->setObjectName(id);
    // Joins the parts with commas, so the title, the state and the line are read in the order they
    // are seen.
    header->setAccessibleName(head.title + u", "_s + head.pill + u", "_s + head.line);
    return header;
}

// Makes the page a card's header opens, each time it is clicked.
using PageMaker = std::function<QWidget *()>;

// A header whose whole rectangle pushes the page `makePage` makes, named by the card's title; a page
// that heads itself takes the bar with only the way back.
QWidget *linkHeader(QWidget *header, const QString &id, const Header &head, const QString &pageId,
    PageMaker makePage, PageStack::Bar bar = PageStack::Bar::Titled)
{
    auto *button = new WholeButton;
    button->setObjectName(id);
    button->setAccessibleName(head.title);
    button->setFocusPolicy(Qt::StrongFocus);
    // The parts only show; the button takes the click.
    header->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The column is installed on the button, and adding the header to it makes the header the
    // button's child. The button is what the card has to place.
    auto *inside = column(button, 0);
    inside->addWidget(header);
    // Copied, since the click comes long after `head`, a local of the card function, is gone. The
    // handler captures everything by value for the same reason.
    const QString title = head.title;
    QObject::connect(button, &QAbstractButton::clicked, button, [button, title, pageId, makePage, bar] {
        // The stack is looked up at the click, because the button is not yet inside one while the
        // card is being built. Outside a stack the click does nothing, and `makePage` is not
        // called, so no page is left without an owner.
        if (PageStack *stack = PageStack::of(button))
            stack->push(makePage(), title, pageId, bar);
    });
    return button;
}

QWidget *divider()
{
    return Divider::make();
}

// The counter row; each cell is its own element for screen readers.
QHBoxLayout *counters(int spacing, std::initializer_list<QWidget *> cells)
{
    // Comes back without an owner; the card functions hand it to `addLayout`, which takes it over.
    // The stretch at the end keeps the cells together at the leading side instead of spreading
    // them over the card.
    auto *layout = row(spacing);
    for (QWidget *cell : cells)
        layout->addWidget(cell, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return layout;
}

// "Plugin on" and the switch; a turn asks the hub, what shows stays the record's.
QWidget *switchRow(const QString &id, const QString &title, bool on, const PluginCards::Switch &turn)
{
    auto *widget = new QWidget;
    auto *layout = row(12);
    widget->setLayout(layout);
    layout->addWidget(WatcherParts::plain(pluginOn(), TextStyle::subheadline(), skinTone(&Skin::text)), 1);
    auto *control = new OnOffSwitch(u"plugin."_s + id + u".switch"_s);
    control->setAccessibleName(title + u": "_s + pluginOn());
    control->setTint(Ink::green());
    // The state is set before the signal is connected, so showing the record's value can't be
    // taken for a turn by the user and call `flip`.
    control->setOn(on);
    control->setBusy(turn.busy);
    // Copies `flip` out of `turn`, a reference that need not outlive this call. An empty function
    // is allowed and makes a turn do nothing.
    QObject::connect(control, &OnOffSwitch::turned, control, [flip = turn.flip](bool wanted) {
        if (flip)
            flip(wanted);
    });
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return widget;
}

Card *card()
{
    // Unlike `WatcherParts::card`, this keeps the size policy and the content alignment that Card
    // sets itself.
    return new Card;
}

qint64 count(
    const std::optional<PluginsPayload::Stats> &stats, std::optional<qint64> PluginsPayload::Stats::*field)
{
    // For sums: missing stats and a missing field both count as 0. The field is chosen by a
    // pointer to member, so one function serves all the counters.
    return stats ? ((*stats).*field).value_or(0) : 0;
}

std::optional<qint64> counter(
    const std::optional<PluginsPayload::Stats> &stats, std::optional<qint64> PluginsPayload::Stats::*field)
{
    // For showing: a missing value stays missing, and `figure` decides how it looks.
    return stats ? (*stats).*field : std::nullopt;
}

// The alive prompt: always English, so it runs left to right; a prompt that fits on one line
// sits at the block's leading edge (the right in Hebrew), a longer one fills the block.
class PromptBlock final : public QWidget
{
public:
    PromptBlock(const QString &prompt, bool on, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_on(on)
        // A prompt of megabytes shows its beginning: a wrapped label lays out all it holds, again
        // for every width the page's layouts try.
        , m_text(new MeasuredLabel(u"\u201C"_s + shownPrompt(prompt) + u"\u201D"_s, this))
    {
        setObjectName(u"plugin.alive-design-prompt.text"_s);
        // Taken from the label, so a screen reader gets the same shortened, quoted prompt that is
        // shown.
        setAccessibleName(m_text->text());
        QFont font = TextStyle::callout();
        font.setItalic(true);
        m_text->setFont(font);
        m_text->setTextFormat(Qt::PlainText);
        m_text->setWordWrap(true);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        EnglishBlock::apply(m_text);
        // Passed as a member of the skin rather than as a tone read now; an off plugin gets the
        // faint one.
        Tint::text(m_text, on ? &Skin::text : &Skin::faint);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        Tint::repaint(this);
    }

    QLabel *text() const { return m_text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Takes the padding off the width before measuring and adds it back to the height: at
        // width 300 the prompt wraps at 276, and 40 pixels of text make a block of 64. The floor
        // of 1 covers widths smaller than the padding.
        return textHeight(std::max(width - 2 * inset, 1)) + 2 * inset;
    }
    QSize sizeHint() const override
    {
        // Asks for the width of the whole prompt on a single line. The layout may give less, and
        // the height is then worked out again by `heightForWidth`.
        const int width = natural() + 2 * inset;
        return {width, heightForWidth(width)};
    }
    // The floor only: the card's layout asks heightForWidth at the width it gives, and wrapping a
    // long prompt at a narrow width nobody gives it would lay out the whole text once more.
    QSize minimumSizeHint() const override
    {
        return {2 * inset + 20, 2 * inset + m_text->fontMetrics().height()};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const int room = std::max(width() - 2 * inset, 1);
        // The label gets its one-line width plus 2 spare pixels, or all the room if that is less.
        // With 300 pixels of room, a 180 pixel prompt gets 182 and starts at 12, or in a
        // right-to-left interface at 12 + 300 - 182 = 130. A prompt that needs all 300 starts at
        // 12 in both.
        const int used = std::min(natural() + 2, room);
        const int x = isRightToLeft() ? inset + room - used : inset;
        m_text->setGeometry(x, inset, used, textHeight(used));
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        // The accent is read from the current skin at each paint. The fill is three times as
        // strong when the plugin is on.
        painter.fillPath(path, Skins::current().accent2.opacity(m_on ? 0.12 : 0.04).resolve());
    }

private:
    // Cut before the quotes are put around it, so a shortened prompt still ends with its closing
    // quote.
    static QString shownPrompt(const QString &prompt) { return MeasureCut::head(prompt, 2000); }

    // A long text is wrapped anew on every question of the page's layouts, each time a card of the
    // page is shown: the text's width is kept for the font it was measured in, and the label keeps
    // its heights.
    int natural() const
    {
        // The font is the only key of this cache, because the class sets the label's text once, in
        // the constructor. Code that changed the text through `text()` would go on getting the old
        // width.
        if (m_naturalFont != m_text->font()) {
            m_naturalFont = m_text->font();
            m_natural = m_text->fontMetrics().horizontalAdvance(m_text->text());
        }
        return m_natural;
    }
    int textHeight(int width) const { return m_text->heightForWidth(width); }

    // The padding on each side of the text, so widths and heights count it twice.
    static constexpr int inset = 12;
    bool m_on;
    QLabel *m_text;
    // Mutable because the size functions that fill this cache are const.
    mutable QFont m_naturalFont;
    mutable int m_natural = 0;
};

// One usage row of the token-meter seat: its period and what it used then.
QWidget *seatUsageRow(const QString &title, const QString &id, const std::optional<SeatUsage::Period> &period)
{
    // A missing period and a period without a token count end up the same, as a missing value.
    const std::optional<qint64> tokens = period ? period->tokens : std::nullopt;
    // The number, with 0 for a missing one, picks the plural form. The wording from
    // `PluginText::tokens` goes in beside it and is given the count as it is, missing or not.
    const QString tokenText = Plural::text(tokens.value_or(0), PluginText::tokens(tokens),
        {.one = rlm + u"טוקן אחד"_s, .other = rlm + u"%1 טוקנים"_s},
        {.one = u"%1 token"_s, .other = u"%1 tokens"_s},
        {.one = u"%1 токен"_s, .few = u"%1 токена"_s, .many = u"%1 токенов"_s});
    const QString summary = tokenText + u" · "_s
        + Plural::text(period ? period->runs.value_or(0) : 0, {.one = u"ריצה אחת"_s, .other = u"%1 ריצות"_s},
            {.one = u"%1 run"_s, .other = u"%1 runs"_s},
            {.one = u"%1 запуск"_s, .few = u"%1 запуска"_s, .many = u"%1 запусков"_s});
    auto *widget = new QWidget;
    widget->setObjectName(id);
    // The same summary is shown and read out, with the period's title in front of it.
    widget->setAccessibleName(title + u", "_s + summary);
    auto *layout = row(8);
    widget->setLayout(layout);
    layout->addWidget(WatcherParts::plain(title, TextStyle::caption(), skinTone(&Skin::text)), 0);
    layout->addStretch(1);
    auto *value = WatcherParts::plain(summary, TextStyle::caption(), skinTone(&Skin::dim));
    // Kept on one line: the stretch before it takes the spare width and pushes it to the far end
    // of the row.
    value->setWordWrap(false);
    value->setObjectName(u"seat.usage"_s);
    layout->addWidget(value, 0);
    return widget;
}

} // namespace

namespace PluginCards {

QWidget *label(const QString &value, const QString &caption, const Tone &tone)
{
    auto *cell = new QWidget;
    // Read as one phrase, such as "12, Requests", since a number without its caption says little.
    cell->setAccessibleName(value + u", "_s + caption);
    auto *layout = column(cell, 2);
    auto *shown = new QLabel(value);
    shown->setObjectName(u"counter.value"_s);
    // Values are shown literally, which matters for one like "<1%" that begins with a tag's
    // opening sign.
    shown->setTextFormat(Qt::PlainText);
    shown->setFont(TextStyle::semibold(TextStyle::title3()));
    // Leading follows the layout's direction, so the value and its caption line up at the right in
    // a right-to-left interface.
    shown->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    Tint::text(shown, tone);
    auto *under = new QLabel(caption);
    under->setObjectName(u"counter.caption"_s);
    under->setTextFormat(Qt::PlainText);
    under->setFont(TextStyle::caption());
    under->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    Tint::text(under, &Skin::dim);
    layout->addWidget(shown);
    layout->addWidget(under);
    return cell;
}

QWidget *figure(std::optional<qint64> value, const QString &caption, const Tone &tone)
{
    // A missing counter shows as 0, so a card keeps the same cells before the service has sent any
    // numbers.
    return label(QString::number(value.value_or(0)), caption, tone);
}

QString subagentShare(std::optional<double> share)
{
    // The share is a fraction of 1: 0.256 gives "26%". A small share that is not zero gives "<1%",
    // so 0.004 is not rounded down to "0%", which is left for zero and for a missing share.
    const double percent = share.value_or(0) * 100;
    if (percent > 0 && percent < 1)
        return u"<1%"_s;
    return QString::asprintf("%.0f%%", percent);
}

QWidget *reliability(const PluginsPayload::Plugin &plugin, const Switch &turn)
{
    // A missing `enabled` counts as off here, as on the other cards with a switch.
    const bool on = plugin.enabled.value_or(false);
    const Header head = header(u"checkmark.shield.fill"_s, on, Ink::green(), PluginText::reliability(),
        PluginText::reliabilityLine());
    QVBoxLayout *lines = nullptr;
    QWidget *top = headerRow(head, true, lines);
    lines->addWidget(
        WatcherParts::plain(L::t(u"רץ על בקשות במורכבות 2 עד 4"_s, u"Runs on requests of complexity 2 to 4"_s,
                                u"Работает на запросах сложности 2–4"_s),
            TextStyle::caption(), skinTone(&Skin::faint)));

    const auto &stats = plugin.stats;
    // Stays missing without stats. With them it adds up three counters, each missing one as 0: 2
    // pending QA, none failing and 1 pending PRD make 3 open.
    std::optional<qint64> open;
    if (stats)
        open = count(stats, &PluginsPayload::Stats::qaPending) + count(stats, &PluginsPayload::Stats::failing)
            + count(stats, &PluginsPayload::Stats::prdPending);

    Card *frame = card();
    // The header is added with its lines already in place, and the whole of it is the button, so a
    // click on the complexity line opens the page too.
    frame->add(linkHeader(
        top, u"plugin."_s + reliabilityId, head, reliabilityId, [] { return new ReliabilityPluginView; },
        PageStack::Bar::BackOnly));
    frame->add(divider());
    frame->content()->addLayout(counters(20,
        {figure(counter(stats, &PluginsPayload::Stats::runs), L::t(u"בקשות"_s, u"Requests"_s, u"Запросы"_s),
             skin(&Skin::text)),
            figure(counter(stats, &PluginsPayload::Stats::passed),
                L::t(u"עברו QA"_s, u"Passed QA"_s, u"Прошли QA"_s), Ink::green()),
            figure(open, L::t(u"פתוחות"_s, u"Open"_s, u"Открыто"_s), Ink::amber())}));
    frame->add(divider());
    frame->add(switchRow(reliabilityId, PluginText::reliability(), on, turn));
    return frame;
}

QWidget *watcher(const PluginsPayload::Plugin &plugin, const Switch &turn)
{
    const bool on = plugin.enabled.value_or(false);
    // A record can say live while the plugin is off; only both together count as checking now.
    const bool live = on && plugin.live.value_or(false);
    // The alert count is the open list's length, not the service's own counter.
    const auto listed = [&](const std::optional<QList<AutomationAlert>> AutomationWatch::*list) -> qint64 {
        // Lists of a plugin that is off are ignored, so alerts left in the record colour neither
        // the icon nor the counter. Otherwise a missing list counts as empty.
        if (!on || !plugin.automation || !((*plugin.automation).*list))
            return 0;
        return ((*plugin.automation).*list)->size();
    };
    const qint64 alerts = listed(&AutomationWatch::alerts);
    const qint64 fixing = listed(&AutomationWatch::fixing);

    // Built from `live`, which is right for the icon but not for the pill: that has to show
    // whether the plugin is on. The two lines after this set the pill again from `on`.
    Header head = header(
        u"waveform.path.ecg"_s, live, Ink::green(), PluginText::watcher(), PluginText::watcherLine());
    head.pill = on ? PluginText::on() : PluginText::off();
    head.pillTone = on ? Ink::green() : skin(&Skin::dim);
    // Comes after the header is made, as it replaces the icon and tone chosen there. Open alerts
    // win over live or not live.
    if (alerts >= 1) {
        head.icon = u"exclamationmark.triangle.fill"_s;
        head.iconTone = Ink::pink();
    }
    QVBoxLayout *lines = nullptr;
    QWidget *top = headerRow(head, true, lines);
    if (live)
        lines->addWidget(
            WatcherParts::plain(L::t(u"בודק עכשיו, כל 5 שניות"_s, u"Checking now, every 5 seconds"_s,
                                    u"Проверяет сейчас, каждые 5 секунд"_s),
                TextStyle::caption(), fixedTone(Ink::green())));
    else
        lines->addWidget(WatcherParts::plain(
            L::t(u"לא בודק כרגע"_s, u"Not checking right now"_s, u"Сейчас не проверяет"_s),
            TextStyle::caption(), fixedTone(Ink::amber())));
    // Left out when off: the alert count is then forced to 0, and the line would claim that the
    // automations are healthy.
    if (on) {
        if (alerts < 1)
            lines->addWidget(
                symbolLine(u"plugin.system-health-watcher.automations"_s, u"checkmark.circle.fill"_s,
                    PluginText::automationsHealthy(), TextStyle::caption(), Ink::green()));
        else
            lines->addWidget(symbolLine(u"plugin.system-health-watcher.automations"_s,
                u"exclamationmark.octagon.fill"_s, PluginText::automationAlerts(alerts),
                TextStyle::semibold(TextStyle::caption()), Ink::pink()));
        // Added to the line above, not in place of it: two alerts with one being fixed show both
        // lines.
        if (fixing >= 1)
            lines->addWidget(
                symbolLine(u"plugin.system-health-watcher.fixing"_s, u"wrench.and.screwdriver.fill"_s,
                    PluginText::automationFixing(fixing), TextStyle::caption(), Ink::amber()));
    }

    // Stays missing when the record has no deadline, so `PluginText::seconds` is told that there
    // is none instead of being given 0.
    std::optional<double> deadline;
    if (plugin.deadlineS)
        deadline = double(*plugin.deadlineS);
    Card *frame = card();
    frame->add(linkHeader(
        top, u"plugin."_s + watcherId, head, watcherId,
        [] { return new HealthWatcherView(false, false, false); }, PageStack::Bar::BackOnly));
    frame->add(divider());
    // The first two cells are durations and go through `label` as finished text; the last two are
    // counts and go through `figure`. The last one turns pink together with the icon when there
    // are alerts.
    frame->content()->addLayout(counters(20,
        {label(PluginText::seconds(plugin.usualS),
             L::t(u"תגובה רגילה"_s, u"Usual reply"_s, u"Обычный ответ"_s), skin(&Skin::text)),
            label(PluginText::seconds(deadline), L::t(u"פועל אחרי"_s, u"Acts after"_s, u"Действует через"_s),
                skin(&Skin::accent)),
            figure(counter(plugin.stats, &PluginsPayload::Stats::fixes24h),
                L::t(u"תיקונים ב-24 שעות"_s, u"Fixes in 24h"_s, u"Исправлений за 24 ч"_s), Ink::amber()),
            figure(counter(plugin.stats, &PluginsPayload::Stats::automationFixes24h),
                L::t(u"באוטומציות"_s, u"In automations"_s, u"В автомати\u00ADзациях"_s),
                alerts > 0 ? Ink::pink() : skin(&Skin::accent))}));
    frame->add(divider());
    frame->add(switchRow(watcherId, PluginText::watcher(), on, turn));
    return frame;
}

QWidget *ranker(const PluginsPayload::Plugin &plugin, const Switch &turn)
{
    const bool on = plugin.enabled.value_or(false);
    const Header head = header(
        u"doc.text.magnifyingglass"_s, on, Ink::green(), PluginText::ranker(), PluginText::rankerLine());
    QVBoxLayout *lines = nullptr;
    // No chevron, and `plainHeader` below: this card opens no page, so its switch is the only
    // control on it.
    QWidget *top = headerRow(head, false, lines);
    if (on)
        lines->addWidget(WatcherParts::plain(L::t(u"פעיל: כל סוכן בנייה מקבל את הקוד המדורג"_s,
                                                 u"On: every build agent gets the ranked code"_s,
                                                 u"Вкл: каждый агент сборки получает ранжированный код"_s),
            TextStyle::caption(), fixedTone(Ink::green())));
    else
        lines->addWidget(
            WatcherParts::plain(L::t(u"כבוי: "_s + isolated(u"Opus 5.5"_s) + u" אוסף את כל ההקשר בעצמו"_s,
                                    u"Off: Opus 5.5 gathers all its own context"_s,
                                    u"Выкл: Opus 5.5 сам собирает весь контекст"_s),
                TextStyle::caption(), fixedTone(Ink::amber())));

    Card *frame = card();
    frame->add(plainHeader(top, u"plugin."_s + rankerId, head));
    frame->add(divider());
    // The stats are shared by all plugins, and each card captions them its own way: here `runs` is
    // the briefs ranked and `fixes24h` those of the last 24 hours.
    frame->content()->addLayout(counters(20,
        {figure(counter(plugin.stats, &PluginsPayload::Stats::runs),
             L::t(u"בריפים שדורגו"_s, u"Briefs ranked"_s, u"Брифов ранжировано"_s), skin(&Skin::text)),
            figure(counter(plugin.stats, &PluginsPayload::Stats::fixes24h),
                L::t(u"ב-24 שעות"_s, u"In 24h"_s, u"За 24 ч"_s), skin(&Skin::accent))}));
    frame->add(divider());
    frame->add(switchRow(rankerId, PluginText::ranker(), on, turn));
    return frame;
}

QWidget *alive(const PluginsPayload::Plugin &plugin, const Switch &turn)
{
    const bool on = plugin.enabled.value_or(false);
    const Header head
        = header(u"wand.and.stars"_s, on, skin(&Skin::accent2), PluginText::alive(), PluginText::aliveLine());
    QVBoxLayout *lines = nullptr;
    QWidget *top = headerRow(head, false, lines);
    if (on)
        lines->addWidget(WatcherParts::plain(
            L::t(u"פעיל: הפרומפט נכנס בסוף כל בריף עיצוב"_s, u"On: the prompt closes every design brief"_s,
                u"Вкл: промпт завершает каждый бриф"_s),
            TextStyle::caption(), fixedTone(Ink::green())));
    else
        lines->addWidget(WatcherParts::plain(
            L::t(u"כבוי: הבריף יוצא בלי הפרומפט, להשוואה"_s, u"Off: briefs go out without it, to compare"_s,
                u"Выкл: брифы без промпта, для сравнения"_s),
            TextStyle::caption(), fixedTone(Ink::amber())));

    Card *frame = card();
    // The prompt block, if the record has a prompt, comes right under the header with no divider
    // between them. Without a prompt the counters follow directly.
    frame->add(plainHeader(top, u"plugin."_s + aliveId, head));
    // An empty prompt still shows its block: the quotes say the prompt is empty.
    if (plugin.prompt)
        frame->add(new PromptBlock(*plugin.prompt, on));
    frame->add(divider());
    // `answered` is captioned as the briefs that went out with the prompt, next to `runs` for all
    // design briefs, so the two can be compared.
    frame->content()->addLayout(counters(20,
        {figure(counter(plugin.stats, &PluginsPayload::Stats::runs),
             L::t(u"בריפי עיצוב"_s, u"Design briefs"_s, u"Дизайн-брифов"_s), skin(&Skin::text)),
            figure(counter(plugin.stats, &PluginsPayload::Stats::answered),
                L::t(u"עם הפרומפט"_s, u"With the prompt"_s, u"С промптом"_s), skin(&Skin::accent2)),
            figure(counter(plugin.stats, &PluginsPayload::Stats::fixes24h),
                L::t(u"ב-24 שעות"_s, u"In 24h"_s, u"За 24 ч"_s), skin(&Skin::accent))}));
    frame->add(divider());
    frame->add(switchRow(aliveId, PluginText::alive(), on, turn));
    return frame;
}

QWidget *meter(const PluginsPayload::Plugin &plugin)
{
    // Filled by hand because `header` derives the look from an on or off state, and this card
    // reads none: it ignores `enabled` and takes no `Switch`.
    Header head;
    head.icon = u"gauge.with.dots.needle.67percent"_s;
    head.iconTone = skin(&Skin::accent2);
    head.title = PluginText::meter();
    head.pill = PluginText::on(); // no switch: the meter always runs
    head.pillTone = Ink::green();
    head.line = PluginText::meterLine();
    QVBoxLayout *lines = nullptr;
    QWidget *top = headerRow(head, true, lines);
    lines->addWidget(WatcherParts::plain(L::t(u"7 ימים אחרונים"_s, u"Last 7 days"_s, u"Последние 7 дней"_s),
        TextStyle::caption(), skinTone(&Skin::faint)));

    // A reference into the caller's record, good only while the card is being built.
    const std::optional<MeterSummary> &week = plugin.week;
    Card *frame = card();
    // The page maker captures a copy of the whole record, since the page is made at the click,
    // when the caller's record may be gone.
    frame->add(linkHeader(
        top, u"plugin."_s + meterId, head, meterId, [plugin] { return new TaskMeterView(plugin); },
        PageStack::Bar::BackOnly));
    frame->add(divider());
    // Each value falls back on its own: without a week, or with only that field missing, the cell
    // stays and its formatter gets a missing value.
    frame->content()->addLayout(counters(18,
        {figure(
             week ? week->tasks : std::nullopt, L::t(u"משימות"_s, u"Tasks"_s, u"Задач"_s), skin(&Skin::text)),
            label(PluginText::usd(week ? week->costUsd : std::nullopt),
                L::t(u"שווי API"_s, u"API value"_s, u"Стоимость API"_s), skin(&Skin::accent)),
            label(PluginText::usd(week ? week->medianTaskUsd : std::nullopt),
                L::t(u"משימה חציונית"_s, u"Median task"_s, u"Медиана задачи"_s), skin(&Skin::text)),
            label(subagentShare(week ? week->subagentShare : std::nullopt),
                L::t(u"תת-סוכנים"_s, u"Sub-agents"_s, u"Субагенты"_s), skin(&Skin::accent2))}));
    // A missing week and a missing list of agents both become an empty list, so the share bar is
    // part of the card in each case.
    const QList<MeterSummary::Agent> agents
        = week ? week->agents.value_or(QList<MeterSummary::Agent>()) : QList<MeterSummary::Agent>();
    frame->add(new MeterShareBar(agents));
    // The line depends on the total alone. A missing median is still passed on to
    // `PluginText::usd`, and the line stays.
    if (week && week->maxUsd) {
        const QString max = PluginText::usd(week->maxUsd);
        const QString median = PluginText::usd(week->medianTaskMaxUsd);
        const QString text = L::t(u"בפועל בחשבון Max: "_s + max + u" · "_s + u"חציון למשימה "_s + median,
            u"Real cost on the Max account: "_s + max + u" · "_s + u"median task "_s + median,
            u"Реально на аккаунте Max: "_s + max + u" · "_s + u"медиана задачи "_s + median);
        StyledLabel *line = richLine(text, TextStyle::caption(), fixedTone(Ink::green()));
        line->setObjectName(u"plugin.task-token-meter.max"_s);
        line->setAccessibleName(text);
        frame->add(line);
    }
    // This line is shown even without a `rux` record, as 0 calls and whatever `PluginText::usd`
    // gives for a missing cost. The plural form ends in a comma and a space, so the cost can be
    // put straight after it.
    const QString cost = PluginText::usd(plugin.rux ? plugin.rux->costUsd : std::nullopt);
    const QString ruxText
        = Plural::text(plugin.rux ? plugin.rux->calls.value_or(0) : 0,
              {.one = u"השבוע ב-Rux: קריאה אחת, "_s, .other = u"השבוע ב-Rux: %1 קריאות, "_s},
              {.one = u"Rux this week: %1 call, "_s, .other = u"Rux this week: %1 calls, "_s},
              {.one = u"Rux за неделю: %1 вызов, "_s,
                  .few = u"Rux за неделю: %1 вызова, "_s,
                  .many = u"Rux за неделю: %1 вызовов, "_s})
        + cost;
    StyledLabel *rux = richLine(ruxText, TextStyle::caption(), skinTone(&Skin::dim));
    rux->setObjectName(u"plugin.task-token-meter.rux"_s);
    rux->setAccessibleName(ruxText);
    frame->add(rux);
    return frame;
}

QWidget *seat(const PluginsPayload::Plugin &plugin, const Switch &turn)
{
    // The name, icon and line are looked up by the plugin's id, so this one function serves
    // several plugins. Only the ids "health" and "token-meter" get a section of their own; any
    // other seat is just a header and a switch.
    const PluginText::Seat seat = PluginText::seat(plugin.id);
    const bool on = plugin.enabled.value_or(false);
    const Header head = header(seat.icon, on, Ink::green(), seat.name, seat.line);
    QVBoxLayout *lines = nullptr;
    QWidget *top = headerRow(head, false, lines);

    Card *frame = card();
    frame->add(plainHeader(top, u"plugin."_s + plugin.id, head));
    if (plugin.id == u"health"_s) {
        frame->add(divider());
        // A missing list is treated as an empty one, and both show the line that says no runs
        // failed.
        const QList<SeatHealthEntry> recent = plugin.recent.value_or(QList<SeatHealthEntry>());
        if (recent.isEmpty())
            frame->add(WatcherParts::plain(
                L::t(u"אין ריצות שנכשלו"_s, u"No failed runs"_s, u"Нет сбойных запусков"_s),
                TextStyle::caption(), skinTone(&Skin::dim)));
        for (const SeatHealthEntry &entry : recent) {
            auto *line = new QWidget;
            line->setObjectName(u"seat.recent"_s);
            // The event takes the spare width and may wrap; its date stays on one line at the top,
            // level with the event's first line. An entry without an event shows a dash, so its
            // date still has something beside it.
            auto *layout = row(8);
            line->setLayout(layout);
            // An event is a line of a log: a longer one shows its beginning, not pages of wrapping.
            layout->addWidget(WatcherParts::plain(MeasureCut::head(entry.event.value_or(u"\u2013"_s)),
                                  TextStyle::caption(), skinTone(&Skin::text)),
                1);
            QLabel *when
                = WatcherParts::plain(PluginText::date(entry.ts), TextStyle::caption(), skinTone(&Skin::dim));
            when->setWordWrap(false);
            layout->addWidget(when, 0, Qt::AlignTop);
            frame->add(line);
        }
    }
    // Both the id and the usage are needed. Without usage the divider is left out too, so no two
    // dividers meet above the switch.
    if (plugin.id == u"token-meter"_s && plugin.usage) {
        frame->add(divider());
        // Either period may be missing on its own; its row then stays and counts 0 runs.
        frame->add(seatUsageRow(L::t(u"24 שעות אחרונות"_s, u"Last 24 hours"_s, u"Последние 24 часа"_s),
            u"plugin.token-meter.day"_s, plugin.usage->day));
        frame->add(seatUsageRow(L::t(u"7 ימים אחרונים"_s, u"Last 7 days"_s, u"Последние 7 дней"_s),
            u"plugin.token-meter.week"_s, plugin.usage->week));
    }
    frame->add(divider());
    // The switch is named after the plugin's own id, "plugin.token-meter.switch" for example, so
    // seats on one page can be told apart.
    frame->add(switchRow(plugin.id, seat.name, on, turn));
    return frame;
}

} // namespace PluginCards
