/*
 * Draws the card of one code system and rebuilds its pressable part when a reload brings a changed
 * record. The constructor and give() both run the record through build(), which makes one large
 * button out of the title, pills and detail lines, then hand that button and the on/off state to
 * showLink(). m_system holds the record last drawn: give() compares against it and open() takes
 * the page's name from it. The static helpers turn the record's optional fields into text or a
 * tone.
 */
#include "decisions/rux_code_system_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/loop_text.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/cards/rux_connection_line.h"
#include "decisions/cards/rux_meter_line.h"
#include "decisions/cards/rux_on_off.h"
#include "decisions/system/learning_loop_detail.h"
#include "kit/card.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/whole_button.h"

using namespace Qt::StringLiterals;

// A record without an enabled value counts as on, here and in give(); the two have to agree, or a
// reload could show another state for the same missing value.
RuxCodeSystemCard::RuxCodeSystemCard(const LearningLoop &system, RuxFlip *flip, QWidget *parent)
    : SystemCard(system.name, system.enabled.value_or(true), flip, parent)
    , m_system(system)
{
    setObjectName(u"learning-loops.system."_s + system.name);
    showLink(build(system), system.enabled.value_or(true));
}

void RuxCodeSystemCard::give(const LearningLoop &system)
{
    // An equal record keeps the existing button; any other record gets a wholly new one, nothing
    // is patched in place.
    if (system == m_system)
        return;
    m_system = system;
    showLink(build(system), system.enabled.value_or(true));
}

QWidget *RuxCodeSystemCard::build(const LearningLoop &system)
{
    auto *button = new WholeButton;
    button->setObjectName(u"learning-loops.system-link."_s + system.name);
    button->setAccessibleName(title(system));
    connect(button, &QAbstractButton::clicked, this, &RuxCodeSystemCard::open);
    QLabel *name = LoopLines::text(title(system), TextStyle::headline(), &Skin::text);
    name->setObjectName(u"learning-loops.system.title"_s);
    QVBoxLayout *lines = linkLines(button, name);

    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    // The optional goes in as it is, so a missing state arrives here as missing, while showLink()
    // is told "on" for it.
    pills->addWidget(RuxKind::onOff(system.enabled), 0, Qt::AlignVCenter);
    if (system.kindLabel) {
        // The words come from kindLabel and the tone from kind, so a label without a kind still
        // gets a pill, in the accent tone.
        auto *kind = new Pill(*system.kindLabel, kindTone(system.kind));
        kind->setObjectName(u"learning-loops.system.kind"_s);
        pills->addWidget(kind, 0, Qt::AlignVCenter);
    }
    pills->addStretch(1);
    lines->addLayout(pills);

    if (const std::optional<QString> project = projectLine(system)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        const QFont font = TextStyle::weighted(TextStyle::caption(), QFont::Medium);
        row->addWidget(
            new SymbolView(u"folder"_s, QFontMetrics(font).height(), [] { return Skins::current().accent2; }),
            0, Qt::AlignTop);
        QLabel *text = LoopLines::text(*project, font, &Skin::accent2);
        text->setObjectName(u"learning-loops.system.project"_s);
        row->addWidget(text, 1);
        lines->addLayout(row);
    }
    if (system.activity && !system.activity->isEmpty()) {
        QLabel *doing = LoopLines::text(
            LoopText::autoDirection(*system.activity), TextStyle::subheadline(), &Skin::dim);
        doing->setObjectName(u"learning-loops.system.activity"_s);
        // At most three lines: the rest is cut at the bottom.
        doing->setMaximumHeight(3 * QFontMetrics(TextStyle::subheadline()).lineSpacing());
        lines->addWidget(doing);
    }
    if (system.impact)
        lines->addWidget(new RuxConnectionLine(
            system.impact->connection, system.impact->live, system.impact->note, false));
    lines->addWidget(Divider::make());
    // A missing kind compares unequal to "system2", so the last argument is then false.
    lines->addWidget(new RuxMeterLine(system.meter, system.savings, system.kind == u"system2"));
    return button;
}

void RuxCodeSystemCard::open()
{
    // Outside a page stack a press does nothing.
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    stack->push(new LearningLoopDetail(m_system.name), m_system.name, u"learning-loop"_s);
}

QString RuxCodeSystemCard::title(const LearningLoop &system)
{
    return LoopText::autoDirection(system.title && !system.title->isEmpty() ? *system.title : system.name);
}

QString RuxCodeSystemCard::projectPrefix()
{
    // Each wording ends in a space because projectLine() appends the project directly to it.
    return L::t(u"בפרויקט: "_s, u"In project: "_s, u"В проекте: "_s);
}

std::optional<QString> RuxCodeSystemCard::projectLine(const LearningLoop &system)
{
    if (!system.project || system.project->isEmpty())
        return std::nullopt;
    return projectPrefix() + LoopText::autoDirection(*system.project);
}

// Comparing an optional with a literal is false when it is empty, so a missing kind ends in
// accent, as does "system2".
Tone RuxCodeSystemCard::kindTone(const std::optional<QString> &kind)
{
    if (kind == u"savings")
        return Ink::green();
    if (kind == u"decision")
        return Skins::current().accent2;
    return Skins::current().accent;
}
