/*
 * Builds four independent cards from one overview record: two rings of totals, two lists of
 * horizontal bars, and a benchmark that compares four arms. The builders turn numbers into text
 * and colour through the small helpers around them and hand the finished card to the caller to
 * place, or null where a bar list has no entries. The bar lists first find their largest count
 * with `top`, then give `barRows` a row maker that runs later, for rows near the view. The
 * benchmark goes through `arms`, `winner` and `armRow` in turn and ends with the deltas. Nothing
 * is kept between calls.
 */
#include "knowledge/skills/skills_sections.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "core/bidi.h"
#include "core/decode/lenient.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/lazy_rows.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "knowledge/skills/skill_charts.h"

using namespace Qt::StringLiterals;

namespace SkillsSections {

namespace {

// Label and count columns have fixed widths so that the bars of different rows start and end at
// the same place and their lengths can be compared by eye.
constexpr int maturityLabelWidth = 84;
constexpr int monthWidth = 58;
constexpr int countWidth = 38;
constexpr int rowSpacing = 8;
// Below this a change prints as ±0.0 and says nothing either way.
constexpr double flatChange = 0.05;

QLabel *heading(const QString &content)
{
    return WrittenText::label(content, TextStyle::headline(), &Skin::text);
}

QLabel *named(QLabel *label, const QString &name)
{
    // Handing the same label back lets a caller name it inside the call that adds it to a card or
    // layout.
    label->setObjectName(name);
    return label;
}

// A one-line text that keeps its size: counts and rates, which must never wrap.
QLabel *figure(const QString &content, const QFont &font, Qt::Alignment alignment)
{
    auto *label = new QLabel(content);
    // QLabel guesses the format by default and would render text that looks like markup; plain
    // text shows the characters as they are.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    // setAlignment replaces both directions at once, so the vertical part has to be given together
    // with the caller's horizontal one.
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

// A label in a fixed column of a bar row; a long text ends in an ellipsis instead of pushing the
// bar aside.
ClampedText *columnText(const QString &content, const QFont &font, int width, const QString &name)
{
    auto *text = new ClampedText(font, &Skin::dim, 1);
    text->setObjectName(name);
    text->setShrinkLimit(0.85);
    text->setText(content);
    // The fixed width is what lines the bars up; without it each row would give its label a
    // different share of the line.
    text->setFixedWidth(width);
    return text;
}

// Name, bar, count: the row of the maturity and pace sections.
QWidget *barRow(const QString &name, QWidget *label, qint64 count, double top, const Tone &tone)
{
    auto *row = new QWidget;
    row->setObjectName(name);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins({});
    line->setSpacing(rowSpacing);
    line->addWidget(label, 0, Qt::AlignVCenter);
    // `top` must not be zero here; the function of that name guarantees at least 1. With counts 3
    // and 12 the scale is 12, so the first bar is filled to 0.25 and the second to 1. The stretch
    // of 1 gives the bar all the width the two fixed columns leave.
    line->addWidget(SkillCharts::bar(double(count) / top, tone), 1, Qt::AlignVCenter);
    QLabel *shown = figure(
        QString::number(count), TextStyle::weighted(TextStyle::caption(), QFont::Medium), Qt::AlignTrailing);
    // The count's name derives from the row's: `pace.row` holds `pace.row.count`.
    shown->setObjectName(name + u".count"_s);
    shown->setFixedWidth(countWidth);
    Tint::text(shown, &Skin::text);
    line->addWidget(shown, 0, Qt::AlignVCenter);
    return row;
}

// The bar rows of a section, one per entry the server sent: a list of any length makes only the
// rows in or near sight, and the card's height counts the rest at a bar row's height.
template <typename Entry, typename MakeRow>
LazyRows *barRows(const QString &name, const QList<Entry> &entries, MakeRow makeRow, int spacing)
{
    // The row maker is kept and called after this function has returned, so whatever it captures
    // has to be held by value. Both callers capture only a scale and, for the pace, a tone.
    auto *rows = new LazyRows;
    rows->setObjectName(name);
    rows->setSpacing(spacing);
    // Rows are made long after the caller's overview may be gone, so the entries are held in a
    // shared copy that lives as long as the lambda below. It is const because every row reads the
    // same list.
    const auto held = std::make_shared<const QList<Entry>>(entries);
    rows->setRows(LazyRows::byPosition(
        int(held->size()), [](int at) { return QString::number(at); },
        [](int) { return size_t(0); }, // a bar row is one line high whatever it shows
        [held, makeRow](int at) -> QWidget * { return makeRow(held->at(at)); }));
    return rows;
}

// Counters arrive as 64-bit numbers; the ring counts in int.
int ringCount(qint64 value)
{
    // A plain cast could wrap a large counter into a negative number. Clamping keeps it at the
    // nearest end instead: 3,000,000,000 becomes 2,147,483,647.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

Donut *donut(qint64 part, qint64 whole, const Tone &tone, const QString &caption, const QString &name)
{
    // Both figures are narrowed once, and the ring and its spoken text use the same narrowed
    // values, so what is read aloud cannot differ from what was passed for painting.
    const int shownPart = ringCount(part);
    const int shownWhole = ringCount(whole);
    Donut *ring = SkillCharts::share(shownPart, shownWhole, tone, caption);
    ring->setObjectName(name);
    // The figures are painted, so a screen reader gets them here.
    ring->setAccessibleName(caption + u": "_s + SkillCharts::percentText(shownPart, shownWhole) + u", "_s
        + SkillCharts::fractionText(shownPart, shownWhole));
    return ring;
}

QWidget *armRow(const QString &key, const ArmEntry &entry, bool winner)
{
    // One arm takes three lines: a head with label and rate, the bar, and the detail text. The
    // winner differs in its bold label, the extra pill and the green tint; the layout is otherwise
    // the same for every arm.
    const SkillsOverview::Arm &arm = entry.arm;
    auto *row = new QWidget;
    row->setObjectName(u"benchmark.arm."_s + key);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 3, 0, 3);
    column->setSpacing(4);

    // This layout has no parent yet; `column->addLayout` below takes it over, and its labels then
    // become children of the row.
    auto *head = new QHBoxLayout;
    head->setContentsMargins({});
    head->setSpacing(rowSpacing);
    QLabel *label = figure(entry.label,
        winner ? TextStyle::weighted(TextStyle::caption(), QFont::Bold) : TextStyle::caption(),
        Qt::AlignLeading);
    label->setObjectName(u"benchmark.label"_s);
    if (winner)
        Tint::text(label, Ink::green());
    else
        Tint::text(label, &Skin::text);
    head->addWidget(label, 0, Qt::AlignVCenter);
    if (winner) {
        auto *pill = new Pill(L::t(u"מנצח"_s, u"Winner"_s, u"Победитель"_s), Ink::green());
        pill->setObjectName(u"benchmark.winner"_s);
        // Fixed in both directions, the pill stays at its size hint and the spare width of the
        // line goes to the stretch after it.
        pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        head->addWidget(pill, 0, Qt::AlignVCenter);
    }
    // The stretch pushes the rate to the trailing edge, so the rates of all arms stand under each
    // other whether or not a pill is shown.
    head->addStretch(1);
    QLabel *rate = figure(percent(arm.deadSlotRate),
        TextStyle::weighted(TextStyle::caption(), QFont::DemiBold), Qt::AlignTrailing);
    rate->setObjectName(u"benchmark.rate"_s);
    if (winner)
        Tint::text(rate, Ink::green());
    else
        Tint::text(rate, &Skin::dim);
    head->addWidget(rate, 0, Qt::AlignVCenter);
    column->addLayout(head);

    // The rate as sent: a fraction is already the share of the bar.
    column->addWidget(SkillCharts::bar(arm.deadSlotRate, winner ? Ink::green() : Ink::pink()));
    // The detail label uses the wrapping text helper rather than `figure`, since it joins three
    // measures and can be longer than the row.
    column->addWidget(named(
        WrittenText::label(armDetail(arm), TextStyle::system(10), &Skin::faint), u"benchmark.detail"_s));
    return row;
}

QWidget *deltaLine(
    const QString &key, const QString &label, double value, const QString &unit, bool lowerIsBetter)
{
    // `key` only serves the object name, while `label` is what the reader sees. The text comes
    // from `changeText` and the colour from `change`, both fed the same value, so sign and colour
    // belong to one number.
    auto *row = new QWidget;
    row->setObjectName(u"benchmark.change."_s + key);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins({});
    line->setSpacing(rowSpacing);
    QLabel *name = figure(label, TextStyle::caption2(), Qt::AlignLeading);
    Tint::text(name, &Skin::dim);
    line->addWidget(name, 0, Qt::AlignVCenter);
    line->addStretch(1);
    QLabel *shown = figure(changeText(value, unit),
        TextStyle::weighted(TextStyle::caption2(), QFont::DemiBold), Qt::AlignTrailing);
    shown->setObjectName(u"benchmark.value"_s);
    // The colour follows whether the change is good, not its sign: -12.5 dead slot points is green
    // because lower is better there, while -12.5 recall points is pink.
    switch (change(value, lowerIsBetter)) {
    case Change::Flat:
        Tint::text(shown, &Skin::dim);
        break;
    case Change::Good:
        Tint::text(shown, Ink::green());
        break;
    case Change::Bad:
        Tint::text(shown, Ink::pink());
        break;
    }
    line->addWidget(shown, 0, Qt::AlignVCenter);
    return row;
}

QWidget *deltas(const SkillsOverview::Delta &delta)
{
    auto *block = new QWidget;
    block->setObjectName(u"benchmark.changes"_s);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(3);
    const QString points = L::t(u"נק׳ אחוז"_s, u"pp"_s, u"п.п."_s);
    // Dead slots are the one measure here where less is better, hence the `true`; recall and the
    // prompt saving pass `false`. Swapping a flag would leave the figure right and turn its colour
    // round.
    column->addWidget(deltaLine(u"dead"_s, L::t(u"משבצות מתות"_s, u"Dead slots"_s, u"Пустые слоты"_s),
        delta.deadSlotPoints, points, true));
    column->addWidget(deltaLine(
        u"recall"_s, L::t(u"היזכרות"_s, u"Recall"_s, u"Полнота"_s), delta.recallAt3Points, points, false));
    // A positive saving is a smaller prompt, so it is shown as sent and reads as good.
    column->addWidget(deltaLine(u"prompt"_s, L::t(u"גודל ההנחיה"_s, u"Prompt size"_s, u"Размер промпта"_s),
        delta.contextCharsSavedPct, u"%"_s, false));
    // The removed rows are a plain count with no verdict, so they get a sentence in faint text
    // instead of a signed and coloured line.
    const QString removed = QString::number(delta.shelfEntriesRemoved);
    column->addWidget(
        named(WrittenText::label(L::t(removed + u" שורות יצאו מהמדף."_s, removed + u" rows left the shelf."_s,
                                     u"Ушло с полки строк: "_s + removed + u'.'),
                  TextStyle::system(10), &Skin::faint),
            u"benchmark.removed"_s));
    return block;
}

} // namespace

double top(const QList<qint64> &counts)
{
    // Starting from zero means negative counts never become the scale, and an empty list ends at
    // zero as well.
    qint64 largest = 0;
    for (const qint64 count : counts)
        largest = std::max(largest, count);
    // A largest count of 0 or 1 gives 1.0, which keeps the callers' division defined. Counts 0, 1,
    // 1 thus draw as empty, full, full, and counts 2, 8 are measured against 8.
    return largest >= 2 ? double(largest) : 1.0;
}

QString healthNote(const SkillsOverview::Totals &totals)
{
    const QString gated = QString::number(totals.gatedOut);
    const QString strikes = QString::number(totals.strikes);
    const QString wins = QString::number(totals.wins);
    // One strike or one win takes the noun's singular; the Russian counts after a colon need none.
    const bool oneStrike = totals.strikes == 1;
    // Only exactly 1 is singular; 0 takes the plural, as in "0 strikes against 1 win."
    const bool oneWin = totals.wins == 1;
    return L::t(gated + u" מוחזקים בחוץ בשער הקריאה, "_s + strikes
            + (oneStrike ? u" פסילה מול "_s : u" פסילות מול "_s) + wins
            + (oneWin ? u" הצלחה."_s : u" הצלחות."_s),
        gated + u" held back by the read gate, "_s + strikes
            + (oneStrike ? u" strike against "_s : u" strikes against "_s) + wins
            + (oneWin ? u" win."_s : u" wins."_s),
        u"Задержано шлюзом чтения: "_s + gated + u"; промахов: "_s + strikes + u", побед: "_s + wins + u'.');
}

QList<ArmEntry> arms(const SkillsOverview::Benchmark &benchmark)
{
    // The order matters beyond display: `benchmark` pairs these entries with its own list of keys
    // by position, and `winner` settles ties by it. A new or moved arm has to change in both
    // lists.
    return {
        {L::t(u"המדף כמות שהוא"_s, u"The shelf as it is"_s, u"Полка как есть"_s), benchmark.baseline},
        {L::t(u"שער קריאה"_s, u"Read gate"_s, u"Шлюз чтения"_s), benchmark.gated},
        {L::t(u"שער טביעה"_s, u"Mint gate"_s, u"Шлюз создания"_s), benchmark.mintGated},
        {L::t(u"ויקי"_s, u"Wiki"_s, u"Вики"_s), benchmark.wiki},
    };
}

QString winner(const QList<ArmEntry> &arms)
{
    // `best` points into the caller's list, which stays unchanged during the loop; the label is
    // copied out on return, so nothing refers to the list afterwards.
    const ArmEntry *best = nullptr;
    for (const ArmEntry &entry : arms) {
        // An arm that was asked nothing can carry a rate of 0 without having earned it, and would
        // beat every real result. With rates 0.4, 0.2, 0.2 and 0.0, the last one on no queries,
        // the second arm wins.
        if (entry.arm.queries <= 0)
            continue;
        // Strictly fewer: on equal rates the earlier arm keeps the mark.
        if (!best || entry.arm.deadSlotRate < best->arm.deadSlotRate)
            best = &entry;
    }
    return best ? best->label : QString();
}

QString percent(double fraction)
{
    // The doubled percent sign prints a single one. 0.4567 becomes 45.67 and reads "45.7%".
    return Numbers::format("%.1f%%", fraction * 100);
}

std::optional<qint64> wholeChars(double chars)
{
    return Lenient::truncatedWithin(chars);
}

QString armDetail(const SkillsOverview::Arm &arm)
{
    const QString entries = QString::number(arm.shelfEntries);
    const QString recall = percent(arm.recallAt3);
    const std::optional<qint64> whole = wholeChars(arm.meanContextChars);
    // A mean that has no whole number shows a dash, so the line keeps its three parts; 812.9 shows
    // as 812.
    const QString chars = whole ? QString::number(*whole) : u"—"_s;
    return L::t(entries + u" במדף · היזכרות "_s + recall + u" · "_s + chars + u" תווים לשאלה"_s,
        entries + u" on the shelf · recall "_s + recall + u" · "_s + chars + u" chars a question"_s,
        u"на полке: "_s + entries + u" · полнота "_s + recall + u" · символов на вопрос: "_s + chars);
}

Change change(double value, bool lowerIsBetter)
{
    // The threshold is checked first, so zero never reaches the sign tests below. With lower being
    // better, -0.3 is good, 0.3 is bad and 0.04 is flat.
    if (std::abs(value) < flatChange)
        return Change::Flat;
    const bool good = lowerIsBetter ? value < 0 : value > 0;
    return good ? Change::Good : Change::Bad;
}

QString changeText(double value, const QString &unit)
{
    // The plus flag writes a sign for positive values too: 3.25 percentage points and -3.25 are
    // told apart without colour, and 0.04 reads "+0.0".
    const QString number = Numbers::format("%+.1f", value);
    // A right-to-left line would move the sign to the far side of the digits. The first mark keeps
    // the line right to left (number, then unit), the second holds sign and digits in one run.
    const QString shown
        = L::current() == L::Language::He ? QString(Bidi::mark(true)) + Bidi::mark(false) + number : number;
    // The unit is appended after the marks, outside the run that holds sign and digits, so in
    // Hebrew it follows the number in reading direction.
    return shown + u' ' + unit;
}

Card *health(const SkillsOverview &overview)
{
    const SkillsOverview::Totals &totals = overview.totals;
    auto *card = new Card;
    card->add(heading(L::t(u"מה מהמדף עובד"_s, u"What of the shelf works"_s, u"Что на полке работает"_s)));
    auto *rings = new QHBoxLayout;
    rings->setContentsMargins({});
    rings->setSpacing(10);
    // Both rings share `totals.skills` as their whole, so they can be compared with each other.
    // Equal stretch gives them equal width.
    rings->addWidget(
        donut(totals.injectable, totals.skills, Ink::green(),
            L::t(u"עשויים לתפוס מקום"_s, u"May take a slot"_s, u"Могут занять место"_s), u"health.slot"_s),
        1, Qt::AlignVCenter);
    rings->addWidget(
        donut(totals.retrievedSkills, totals.skills, Ink::amber(),
            L::t(u"נשלפו אי פעם"_s, u"Ever retrieved"_s, u"Хоть раз извлечены"_s), u"health.retrieved"_s),
        1, Qt::AlignVCenter);
    card->content()->addLayout(rings);
    card->add(
        named(WrittenText::label(healthNote(totals), TextStyle::caption2(), &Skin::faint), u"health.note"_s));
    return card;
}

Card *maturity(const SkillsOverview &overview)
{
    // Null tells the caller to leave the section out, heading included, rather than show a title
    // over no bars.
    if (overview.status.isEmpty())
        return nullptr;
    QList<qint64> counts;
    counts.reserve(overview.status.size());
    for (const SkillsOverview::Maturity &row : overview.status)
        counts.append(row.count);
    // The scale needs all the counts before the first row exists, because rows are made one by one
    // and cannot look at each other.
    const double scale = top(counts);

    auto *card = new Card;
    card->add(heading(L::t(u"בשלות הדפוסים"_s, u"Pattern maturity"_s, u"Зрелость шаблонов"_s)));
    card->add(barRows(
        u"maturity.rows"_s, overview.status,
        [scale](const SkillsOverview::Maturity &row) {
            // The server's key picks both the label and the tone, so a row needs nothing beyond
            // its own entry and the shared scale.
            ClampedText *label = columnText(
                maturityLabel(row.key), TextStyle::caption(), maturityLabelWidth, u"maturity.label"_s);
            return barRow(u"maturity.row"_s, label, row.count, scale, maturityTone(row.key));
        },
        card->content()->spacing()));
    return card;
}

Card *pace(const SkillsOverview &overview)
{
    if (overview.growth.isEmpty())
        return nullptr;
    QList<qint64> counts;
    counts.reserve(overview.growth.size());
    for (const SkillsOverview::Month &row : overview.growth)
        counts.append(row.minted);
    // Months are measured against the busiest month in the list: with 5, 20 and 10 minted the bars
    // are filled to 0.25, 1 and 0.5.
    const double scale = top(counts);
    // The accent is copied here and captured by value, so rows made later while scrolling get the
    // same tone as the first ones and hold no reference into the skin.
    const Tone accent = Skins::current().accent;

    auto *card = new Card;
    card->add(heading(L::t(u"קצב הלמידה"_s, u"Learning pace"_s, u"Темп обучения"_s)));
    card->add(barRows(
        u"pace.rows"_s, overview.growth,
        [scale, accent](const SkillsOverview::Month &row) {
            // The month is the server's own text; no date is read out of it.
            ClampedText *month = columnText(row.month, TextStyle::caption2(), monthWidth, u"pace.month"_s);
            return barRow(u"pace.row"_s, month, row.minted, scale, accent);
        },
        card->content()->spacing()));
    card->add(named(WrittenText::label(
                        L::t(u"כמה כישורים נטבעו בכל חודש."_s, u"How many skills were minted each month."_s,
                            u"Сколько навыков создано за каждый месяц."_s),
                        TextStyle::caption2(), &Skin::faint),
        u"pace.note"_s));
    return card;
}

Card *benchmark(const SkillsOverview &overview)
{
    const SkillsOverview::Benchmark &run = overview.benchmark;
    auto *card = new Card;
    card->add(heading(L::t(
        u"מבחן על שאלות שהוחזקו בצד"_s, u"The held-out benchmark"_s, u"Проверка на отложенных вопросах"_s)));
    // A negative count of questions is no run either.
    if (run.baseline.queries <= 0) {
        // The baseline alone decides whether there was a run. Without one the card ends after this
        // sentence, so no arms, deltas or time appear with figures that mean nothing.
        card->add(named(WrittenText::label(L::t(u"עוד לא רץ מבחן."_s, u"No benchmark has run yet."_s,
                                               u"Проверка ещё не запускалась."_s),
                            TextStyle::caption(), &Skin::dim),
            u"benchmark.empty"_s));
        return card;
    }

    // The sentence speaks for all four arms but takes its number from the baseline.
    const QString asked = QString::number(run.baseline.queries);
    card->add(named(
        WrittenText::label(
            L::t(u"שאלות אמיתיות: "_s + asked + u", אותן שאלות בכל ארבעת המסלולים. פחות משבצות מתות עדיף."_s,
                asked + u" real questions, the same ones down all four arms. Fewer dead slots is better."_s,
                u"Настоящих вопросов: "_s + asked
                    + u", одни и те же во всех четырёх ветках. Чем меньше пустых слотов, тем лучше."_s),
            TextStyle::caption2(), &Skin::faint),
        u"benchmark.intro"_s));

    const QList<ArmEntry> entries = arms(run);
    // The winner comes back as a label, so arms are matched by their text below; this works as
    // long as the four labels differ in each language.
    const QString best = winner(entries);
    // These keys name the rows independently of the interface language. They follow the order of
    // `arms`, and the loop indexes both lists with the same `i`, so there must be a key for every
    // entry.
    const QStringList keys = {u"baseline"_s, u"gated"_s, u"mint_gated"_s, u"wiki"_s};
    // An empty `best` means no arm was asked anything, and then no row is marked.
    for (qsizetype i = 0; i < entries.size(); ++i)
        card->add(armRow(keys[i], entries[i], !best.isEmpty() && entries[i].label == best));
    card->add(deltas(run.deltaWikiVsBaseline));
    // Without a time stamp the closing line is dropped, since it would otherwise end after its
    // introduction.
    if (!run.ts.isEmpty()) {
        // As the server wrote it, kept whole whatever its direction.
        const QString at = Bidi::isolated(run.ts);
        card->add(named(WrittenText::label(L::t(u"זמן הריצה: "_s + at, u"Run at "_s + at, u"Запуск: "_s + at),
                            TextStyle::caption2(), &Skin::faint),
            u"benchmark.ran"_s));
    }
    return card;
}

} // namespace SkillsSections
