/*
 * Shows the owner's skills page as one column of sections rebuilt from the overview feed, with a
 * browser and a cluster map that survive each rebuild. A refresh loads the feed, then the shelf,
 * then the knowledge store; the feed's change signal leads to `render`, which empties the column
 * and fills it again in a fixed order. Showing and hiding the page schedules or cancels the
 * shelf's reload. A skill picked in the browser, the map or the most used list ends in
 * `openSkill`, which announces it and pushes its detail page.
 */
#include "skills_view.h"

#include <QGridLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "knowledge/graph/knowledge_entry.h"
#include "knowledge/explorer/knowledge_explorer.h"
#include "knowledge/graph/knowledge_store.h"
#include "knowledge/skills/skill_browser.h"
#include "knowledge/skills/skill_clusters.h"
#include "knowledge/skills/skill_detail.h"
#include "knowledge/skills/skill_shelf.h"
#include "knowledge/skills/skills_lists.h"
#include "knowledge/skills/skills_sections.h"
#include "net/screen.h"

using namespace Qt::StringLiterals;

namespace {

const QString overviewPath = u"webapi/skills/overview"_s;

constexpr int figureColumns = 4;
constexpr int figureColumnGap = 8;
constexpr int figureRowGap = 12;
constexpr int figureLineGap = 2;
constexpr int figureLabelPixels = 10;
constexpr qreal figureValueShrink = 0.5;
constexpr qreal figureLabelShrink = 0.7;

// The tone is a pointer to a member of Skin, so the caller names which colour of a skin is meant
// instead of passing a fixed value.
QLabel *line(const QString &text, const QFont &font, Tone Skin::*tone)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    Tint::text(label, tone);
    return label;
}

QFont bold(QFont font)
{
    // The font arrived by value, so changing its weight here leaves the caller's font alone.
    font.setWeight(QFont::Bold);
    return font;
}

Card *emptyCard()
{
    auto *card = new Card;
    card->setObjectName(u"skills.empty"_s);
    card->add(
        line(L::t(u"עדיין אין כישורים שמורים"_s, u"No saved skills yet"_s, u"Сохранённых навыков пока нет"_s),
            TextStyle::headline(), &Skin::text));
    card->add(line(L::t(u"כישורים שנלמדו מעבודה בחשבון שלך יופיעו כאן."_s,
                       u"Skills learned from work in your account will appear here."_s,
                       u"Здесь появятся навыки, усвоенные в работе вашего аккаунта."_s),
        TextStyle::footnote(), &Skin::dim));
    return card;
}

// A section under its identity.
QWidget *named(QWidget *section, const QString &identity)
{
    section->setObjectName(u"skills."_s + identity);
    return section;
}

} // namespace

SkillsView::SkillsView(QWidget *parent)
    : QWidget(parent)
    , m_knowledge(new KnowledgeStore(KnowledgeSource::Skills, this))
    , m_feed(overviewPath)
    , m_shelf(new Shelf(this))
    , m_frame(this, m_knowledge, m_feed, title(),
          [self = QPointer(this)]() -> QCoro::Task<> {
              if (self)
                  co_await self->refresh();
          })
    , m_browser(new SkillBrowser(m_shelf))
    , m_clusters(new SkillClusters)
    , m_column(m_frame.sectionsColumn())
{
    setObjectName(u"page.skills"_s);
    m_frame.entry()->setObjectName(u"skills.knowledge"_s);
    m_browser->setObjectName(u"skills.browser"_s);
    m_clusters->setObjectName(u"skills.map"_s);
    // The browser is in the column before the frame is finished; `render` later takes it out and
    // puts it back at its place among the sections.
    m_column->addWidget(m_browser);
    m_frame.finish();

    connect(m_browser, &SkillBrowser::openSkill, this, &SkillsView::openSkill);
    connect(m_clusters, &SkillClusters::openSkill, this, &SkillsView::openSkill);
    connect(&m_feed, &FeedBase::changed, this, &SkillsView::render);
    // The first call comes before any refresh started here, so the page has its sections even
    // while nothing is loaded.
    render();
}

SkillsView::~SkillsView() = default;

QString SkillsView::title()
{
    return L::t(u"כישורים"_s, u"Skills"_s, u"Навыки"_s);
}

QList<QWidget *> SkillsView::sections() const
{
    QList<QWidget *> shown;
    // isHidden asks about the section's own flag, unlike isVisible, so sections still count while
    // the whole page is off screen. Items without a widget are passed over.
    for (int i = 0; i < m_column->count(); ++i)
        if (QWidget *section = m_column->itemAt(i)->widget(); section && !section->isHidden())
            shown.append(section);
    return shown;
}

QCoro::Task<> SkillsView::refresh()
{
    // The view can be destroyed while a load is awaited. The guarded pointer lives in the
    // coroutine and is checked after a wait before any member is touched again.
    QPointer self(this);
    co_await m_feed.load();
    if (!self)
        co_return;
    co_await m_shelf->load(false);
    if (!self)
        co_return;
    co_await m_knowledge->load(QString());
}

void SkillsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored; the
    // page itself was not switched, so nothing is reloaded.
    if (event->spontaneous())
        return;
    m_frame.pageShown(event);
    // The first page again once the page has been on screen for the pause.
    m_shelf->reloadSoon();
}

void SkillsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Only a real hide cancels the shelf's work; minimising the window lets it go on, matching the
    // check in `showEvent`.
    if (!event->spontaneous())
        m_shelf->cancel();
}

void SkillsView::render()
{
    // The feed also speaks when only its loading state moves: building the sections again from the
    // same reply would lay out all its texts again for nothing.
    std::pair<Erased, QString> from {m_feed.erased(), L::code()};
    // The language is half of the key, because every text is fixed when its section is built: the
    // same reply in another language has to be laid out again.
    if (m_rendered == from)
        return;
    m_rendered = std::move(from);
    // Everything but the browser and the map, which keep their state, is built anew.
    while (m_column->count() > 0) {
        // takeAt hands over the layout item but not its widget, which stays a child of its parent.
        // The item is therefore deleted in every case, and the widget only when it is not one of
        // the two kept.
        QLayoutItem *item = m_column->takeAt(0);
        if (QWidget *section = item->widget(); section && section != m_browser && section != m_clusters) {
            // A widget without a parent is a window of its own, so it is hidden first. deleteLater
            // waits for the event loop, which matters when a signal from that very section led
            // here.
            section->hide();
            section->setParent(nullptr);
            section->deleteLater();
        }
        delete item;
    }
    static const SkillsOverview none;
    const SkillsOverview *held = m_feed.value();
    const SkillsOverview &overview = held ? *held : none;
    // Only a reply that says zero skills brings the empty card. Before the first reply `held` is
    // null and the ordinary sections are built from the default overview, so the page does not
    // claim early that nothing is saved.
    if (held && overview.totals.skills == 0) {
        m_browser->hide();
        m_clusters->hide();
        QWidget *empty = emptyCard();
        m_column->addWidget(empty);
        empty->show();
        return;
    }
    // The callback is handed to a list that is deleted with a delay, so it checks that the view
    // still exists before calling it.
    const auto open = [self = QPointer(this)](const QString &id) {
        if (self)
            self->openSkill(id);
    };
    // Sections that have nothing to show come back empty and are left out.
    const auto add = [this](QWidget *section, const QString &identity) {
        // This must come before `named`, which uses the pointer without checking it.
        if (!section)
            return;
        m_column->addWidget(named(section, identity));
        section->show();
    };
    add(numbers(overview), u"numbers"_s);
    add(SkillsSections::health(overview), u"health"_s);
    m_clusters->setOverview(overview);
    m_column->addWidget(m_clusters);
    // The map and the browser may have been hidden by an earlier empty reply, so they are shown
    // explicitly each time.
    m_clusters->show();
    add(SkillsSections::benchmark(overview), u"benchmark"_s);
    add(SkillsSections::maturity(overview), u"maturity"_s);
    m_column->addWidget(m_browser);
    m_browser->show();
    add(SkillsLists::mostUsed(overview, open), u"used"_s);
    add(SkillsSections::pace(overview), u"pace"_s);
    add(SkillsLists::themes(overview), u"themes"_s);
    add(SkillsLists::builds(overview), u"builds"_s);
    add(SkillsLists::proposals(overview), u"proposals"_s);
    add(SkillsLists::waiting(overview), u"waiting"_s);
}

Card *SkillsView::numbers(const SkillsOverview &overview)
{
    const SkillsOverview::Totals &totals = overview.totals;
    auto *card = new Card;
    card->add(line(L::t(u"המדף"_s, u"The shelf"_s, u"Полка"_s), TextStyle::headline(), &Skin::text));
    auto *grid = new QGridLayout;
    grid->setContentsMargins({});
    grid->setHorizontalSpacing(figureColumnGap);
    grid->setVerticalSpacing(figureRowGap);
    // Tones are copied out of the current skin into the table, so the reference is needed only
    // while the card is being built.
    const Skin &skin = Skins::current();
    const struct
    {
        qint64 count;
        QString label;
        Tone tone;
    } figures[] = {
        {totals.skills, L::t(u"כישורים"_s, u"Skills"_s, u"Навыки"_s), skin.accent},
        {totals.injectable, L::t(u"פעילים"_s, u"Live"_s, u"Активны"_s), Ink::green()},
        {totals.clusters, L::t(u"אשכולות"_s, u"Clusters"_s, u"Кластеры"_s), skin.accent2},
        {totals.retrievals, L::t(u"שליפות"_s, u"Pulls"_s, u"Выборки"_s), Ink::amber()},
        {totals.retrievedSkills, L::t(u"בשימוש"_s, u"Used"_s, u"В деле"_s), Ink::green()},
        {totals.neverRetrieved, L::t(u"אף פעם"_s, u"Never"_s, u"Ни разу"_s), skin.dim},
        {totals.demoted, L::t(u"הורדו"_s, u"Demoted"_s, u"Понижены"_s), Ink::pink()},
        {totals.mintable, L::t(u"הוכחו"_s, u"Proven"_s, u"Доказаны"_s), skin.accent2},
    };
    int at = 0;
    for (const auto &shown : figures) {
        // The running index fills the grid row by row: with four columns, index 5 lands in row 1,
        // column 1, and the eight figures make two full rows.
        grid->addWidget(figure(shown.count, shown.label, shown.tone), at / figureColumns, at % figureColumns);
        ++at;
    }
    // Equal stretch keeps the columns the same width whatever the length of their numbers and
    // labels.
    for (int column = 0; column < figureColumns; ++column)
        grid->setColumnStretch(column, 1);
    card->content()->addLayout(grid);
    card->add(line(numbersNote(totals), TextStyle::caption2(), &Skin::faint));
    return card;
}

QString SkillsView::numbersNote(const SkillsOverview::Totals &totals)
{
    const QString clustered = QString::number(totals.clustered);
    const QString skills = QString::number(totals.skills);
    const QString alone = QString::number(totals.unclustered);
    const QString pages = QString::number(totals.maintainerEntries);
    // Each language has its own whole sentence, since word order differs; any language other than
    // Hebrew and Russian gets the English one.
    switch (L::current()) {
    case L::Language::He:
        return clustered + u" מתוך "_s + skills + u" נמצאים בתוך דפוס, "_s + alone + u" לבד. "_s + pages
            + u" דפי תחזוקה נכתבו."_s;
    case L::Language::Ru:
        return clustered + u" из "_s + skills + u" входят в шаблон, "_s + alone
            + u" сами по себе. Написано страниц сопровождения: "_s + pages + u"."_s;
    default:
        return clustered + u" of "_s + skills + u" sit inside a pattern, "_s + alone + u" on their own. "_s
            + pages + u" maintainer pages written."_s;
    }
}

QWidget *SkillsView::figure(qint64 count, const QString &label, const Tone &tone)
{
    auto *cell = new QWidget;
    auto *stack = new QVBoxLayout(cell);
    stack->setContentsMargins({});
    stack->setSpacing(figureLineGap);
    auto *value = new ClampedText(bold(TextStyle::title3()), &Skin::text, 1);
    value->setFixedTone(tone);
    value->setShrinkLimit(figureValueShrink);
    value->setCentred(true);
    value->setText(QString::number(count));
    value->setObjectName(u"skills.figure.value"_s);
    // A small minimum lets the column become narrower than the text, so a long number shrinks
    // inside its cell instead of widening the grid.
    value->setMinimumWidth(10);
    auto *name = new ClampedText(TextStyle::system(figureLabelPixels), &Skin::dim, 2);
    name->setShrinkLimit(figureLabelShrink);
    name->setCentred(true);
    name->setText(label);
    name->setMinimumWidth(10);
    stack->addWidget(value);
    stack->addWidget(name);
    // The cell is announced as one item, label before number, though it shows the number on top.
    cell->setAccessibleName(label + u": "_s + QString::number(count));
    return cell;
}

void SkillsView::openSkill(const QString &id)
{
    // The signal goes out whether or not a page stack surrounds the view; without one, pushing is
    // skipped and listeners alone can react.
    Q_EMIT skillOpened(id);
    if (PageStack *stack = PageStack::of(this))
        stack->push(new SkillDetailView(id), QString(), u"skill"_s);
}
