/*
 * Turns the lists of one decoded overview into finished cards for the dashboard. The builders
 * share a course: they answer null for an empty list, open a titled card through section(), then
 * walk the list up to its limit and add what each entry shows. Most rows come from the same
 * helpers, with oneLine() and fixedPill() making the two ends, line() setting them side by side
 * and block() putting a note underneath. Nothing here holds on to the overview, so new data means
 * building new cards.
 */
#include "knowledge/skills/skills_lists.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/lang.h"
#include "core/plural.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "knowledge/skills/flow_layout.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int themeSpacing = 5;
constexpr int blockSpacing = 2; // between a block's line and its note

// The card has no parent yet: whoever receives it from a builder has to place it in a layout or
// delete it.
Card *section(const QString &title)
{
    auto *card = new Card;
    card->add(WrittenText::label(title, TextStyle::headline(), &Skin::text));
    return card;
}

// Server text in a line of either direction: isolated, so an English note keeps its full stop
// at its end in Hebrew, and a time like "2026-12-17 03:00" keeps its order.
QString isolatedWhenSet(const QString &text)
{
    // An empty text is handed back untouched, so it stays empty for the widget that shows it.
    return text.isEmpty() ? text : Bidi::isolated(text);
}

// One line of server text, cut at its end. Only the beginning of a text of any length is held:
// the line never shows more.
ClampedText *oneLine(const QString &text, const QFont &font, Tone Skin::*tone)
{
    // `tone` points to a member of Skin, so callers name a role such as &Skin::faint and not a
    // colour. The 1 is the number of lines.
    auto *line = new ClampedText(font, tone, 1);
    // Cut first, isolate second: the other way round, the cut could take away the end of the
    // isolation.
    line->setText(isolatedWhenSet(MeasureCut::head(text)));
    return line;
}

Pill *fixedPill(const QString &text, const Tone &tone)
{
    auto *made = new Pill(text, tone);
    // Fixed both ways, the pill stays at its size hint, and spare width goes to the name beside it
    // in line().
    made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return made;
}

// A line with `name` taking the room at the leading side and `value` at the trailing side.
QHBoxLayout *line(QWidget *name, QWidget *value)
{
    // Made without a parent: the layout and its two widgets get their owner when the caller
    // installs it, in a column, a button or a card.
    auto *row = new QHBoxLayout;
    row->setContentsMargins({});
    row->setSpacing(8);
    row->addWidget(name, 1, Qt::AlignVCenter);
    row->addWidget(value, 0, Qt::AlignVCenter);
    return row;
}

// A line and, when there is one, its faint note of at most two lines under it.
QWidget *block(QWidget *name, QWidget *value, const QString &note)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins({});
    column->setSpacing(blockSpacing);
    column->addLayout(line(name, value));
    // Without a note no second widget is made, so the block is exactly as high as its line.
    if (!note.isEmpty()) {
        auto *text = new ClampedText(TextStyle::system(10), &Skin::faint, 2);
        // Twice the length held for one line, because this text may fill two; half of it could end
        // before the second line is full.
        text->setText(isolatedWhenSet(MeasureCut::head(note, 2 * MeasureCut::oneLine)));
        column->addWidget(text);
    }
    return box;
}

} // namespace

namespace SkillsLists {

Card *mostUsed(const SkillsOverview &overview, std::function<void(const QString &)> open)
{
    if (overview.topUsed.isEmpty())
        return nullptr;
    Card *card = section(L::t(u"הנשלפים ביותר"_s, u"Most retrieved"_s, u"Чаще всего извлекаются"_s));
    // mid() stops at the end of a shorter list: 3 skills give 3 rows, 25 give the first 10.
    for (const SkillRow &row : overview.topUsed.mid(0, usedShown)) {
        auto *button = new WholeButton;
        button->setObjectName(u"skills.used."_s + row.id);
        button->setAccessibleName(row.title);
        auto *title = oneLine(row.title, TextStyle::caption(), &Skin::text);
        // The title and the pill lie on top of the button. Letting the mouse through makes a press
        // on either of them a press on the button.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *reuse = fixedPill(QString::number(row.reuse), Ink::amber());
        reuse->setAttribute(Qt::WA_TransparentForMouseEvents);
        QHBoxLayout *content = line(title, reuse);
        // line() sets all margins to zero, so the 2 above and below have to be set after it.
        content->setContentsMargins(0, 2, 0, 2);
        button->setLayout(content);
        // Copied because `row` refers into the temporary list that mid() made, which is gone after
        // the loop, while the click comes later.
        const QString id = row.id;
        QObject::connect(button, &QAbstractButton::clicked, button, [open, id] {
            // Calling an empty std::function throws, so without a handler the rows are shown but a
            // press does nothing.
            if (open)
                open(id);
        });
        card->add(button);
    }
    return card;
}

Card *themes(const SkillsOverview &overview)
{
    if (overview.keywords.isEmpty())
        return nullptr;
    Card *card = section(L::t(u"על מה הוא למד"_s, u"What it learned about"_s, u"О чём оно узнало"_s));
    auto *cloud = new QWidget;
    cloud->setObjectName(u"skills.themes.cloud"_s);
    auto *flow = new Flow(themeSpacing, cloud);
    flow->setContentsMargins({});
    // Read once, while the card is built: the pills get the accents of the skin in force at that
    // moment.
    const Skin &skin = Skins::current();
    // A theme "tests" seen 4 times reads "tests 4" in the second accent; at 3 it would take the
    // first.
    for (const SkillsOverview::Theme &theme : overview.keywords.mid(0, themesShown))
        flow->addWidget(fixedPill(theme.word + u' ' + QString::number(theme.count),
            theme.count >= strongTheme ? skin.accent2 : skin.accent));
    card->add(cloud);
    return card;
}

Card *builds(const SkillsOverview &overview)
{
    if (overview.wikiLog.isEmpty())
        return nullptr;
    Card *card = section(L::t(u"בניות הוויקי"_s, u"Wiki builds"_s, u"Сборки вики"_s));
    for (const SkillsOverview::Build &build : overview.wikiLog.mid(0, buildsShown)) {
        // The numbers become text up front because the wording in all three languages is put
        // together before L::t() is called.
        const QString patterns = QString::number(build.patterns);
        // What the row calls "passed" is the build's `mintable` count; its established, candidate
        // and unproven counts are not shown.
        const QString passed = QString::number(build.mintable);
        const QString pages = QString::number(build.pagesWritten);
        auto *counts
            = new QLabel(L::t(patterns + u" דפוסים · "_s + passed + u" עברו · "_s + pages + u" דפים"_s,
                patterns + u" patterns · "_s + passed + u" passed · "_s + pages + u" pages"_s,
                patterns + u" шаблонов · "_s + passed + u" прошли · "_s + pages + u" страниц"_s));
        // Left to itself, QLabel guesses from the text whether it is rich text.
        counts->setTextFormat(Qt::PlainText);
        counts->setFont(TextStyle::caption2());
        Tint::text(counts, &Skin::dim);
        card->content()->addLayout(line(oneLine(build.at, TextStyle::system(10), &Skin::faint), counts));
    }
    return card;
}

Card *proposals(const SkillsOverview &overview)
{
    if (overview.impact.isEmpty())
        return nullptr;
    Card *card = section(L::t(u"הצעות שנוקדו"_s, u"Proposals scored"_s, u"Оценённые предложения"_s));
    for (const SkillsOverview::Proposal &proposal : overview.impact.mid(0, proposalsShown)) {
        // This pill comes from Pill::status() and not from fixedPill(), so its size policy has to
        // be fixed separately.
        Pill *outcome = Pill::status(proposal.outcome);
        outcome->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        card->add(block(oneLine(proposal.skill, TextStyle::caption(), &Skin::text), outcome, proposal.note));
    }
    return card;
}

Card *waiting(const SkillsOverview &overview)
{
    if (overview.pendingRows.isEmpty())
        return nullptr;
    Card *card = section(L::t(u"ממתינים לראיות"_s, u"Waiting on evidence"_s, u"Ждут подтверждения"_s));
    card->add(WrittenText::label(L::t(u"נראו, אבל עוד לא מספיק פעמים כדי להפוך לכישור."_s,
                                     u"Seen, but not yet often enough to become a skill."_s,
                                     u"Замечены, но пока недостаточно часто, чтобы стать навыком."_s),
        TextStyle::caption2(), &Skin::faint));
    for (const SkillsOverview::Pending &row : overview.pendingRows.mid(0, waitingShown)) {
        // Russian needs three forms: 1 день, 3 дня, 5 дней. Its first form also serves 21, so it
        // keeps the %1, while the Hebrew one spells out a single day and fits no other number.
        Pill *age = fixedPill(Plural::text(row.days, {.one = u"יום אחד"_s, .other = u"%1 ימים"_s},
                                  {.one = u"%1 day"_s, .other = u"%1 days"_s},
                                  {.one = u"%1 день"_s, .few = u"%1 дня"_s, .many = u"%1 дней"_s}),
            Ink::amber());
        card->add(block(oneLine(row.title, TextStyle::caption(), &Skin::text), age, row.summary));
    }
    return card;
}

} // namespace SkillsLists
