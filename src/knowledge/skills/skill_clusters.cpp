/*
 * Builds a card whose map and lower area both follow one piece of state, the id of the open
 * cluster. A tap on the map, the back button and an outside caller all go through setOpenCluster,
 * which stores the id, passes it to the map and rebuilds the area below. A new overview replaces
 * the clusters and labels but leaves the id alone, so an open cluster comes back with its new
 * figures. When no cluster is found for the id, the legend stands there instead.
 */
#include "knowledge/skills/skill_clusters.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/lang.h"
#include "core/plural.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_dot.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int legendSpacing = 10;
constexpr int legendDot = 8;
constexpr int legendGap = 4;
constexpr int cardSpacing = 8;
constexpr int pillSpacing = 6;

QString title()
{
    return L::t(u"מפת האשכולות"_s, u"The cluster map"_s, u"Карта кластеров"_s);
}

// Server text in a line of either direction: isolated, so an English title keeps its full stop
// at its end in Hebrew.
QString served(const QString &text)
{
    return text.isEmpty() ? text : Bidi::isolated(text);
}

QLabel *named(QLabel *label, const QString &name)
{
    label->setObjectName(name);
    return label;
}

Pill *pill(const QString &text, const Tone &tone)
{
    auto *made = new Pill(text, tone);
    // Fixed in both directions, so the pill keeps its natural size and spare width goes to the
    // stretch at the end of the row.
    made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return made;
}

QWidget *pillRow(const QList<Pill *> &pills, const QString &name)
{
    auto *row = new QWidget;
    row->setObjectName(name);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins({});
    line->setSpacing(pillSpacing);
    for (Pill *made : pills)
        line->addWidget(made, 0, Qt::AlignVCenter);
    line->addStretch(1);
    return row;
}

QWidget *legendBlock()
{
    auto *block = new QWidget;
    block->setObjectName(u"skills.map.legend"_s);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins({});
    column->setSpacing(cardSpacing);
    auto *row = new QHBoxLayout;
    row->setContentsMargins({});
    row->setSpacing(legendSpacing);
    row->addWidget(SkillClusters::legend(maturityLabel(u"established"_s), Ink::green()), 0, Qt::AlignVCenter);
    row->addWidget(SkillClusters::legend(maturityLabel(u"candidate"_s), Ink::amber()), 0, Qt::AlignVCenter);
    // The third entry takes the wording maturityLabel has for an empty status. Asking that
    // function for all three names keeps the legend in step with the status pill of clusterCard.
    row->addWidget(
        SkillClusters::legend(maturityLabel(QString()), Skins::current().accent2), 0, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);
    column->addWidget(named(
        WrittenText::label(
            L::t(u"כל בועה היא אשכול, וגודלה לפי מספר הכישורים שבו. הקישו על אחת כדי לפתוח אותה."_s,
                u"Every bubble is a cluster, sized by how many skills it holds. Tap one to open it."_s,
                u"Каждый пузырь — кластер, его размер зависит от числа навыков в нём. Нажмите на пузырь, чтобы открыть его."_s),
            TextStyle::caption2(), &Skin::faint),
        u"skills.map.hint"_s));
    return block;
}

} // namespace

// Members are initialised in the order the header declares them, so m_below has to stay declared
// before m_belowColumn, whose layout is installed on it. The widgets start without a parent and
// get one when they are added to the card.
SkillClusters::SkillClusters(QWidget *parent)
    : Card(parent)
    , m_back(new WholeButton)
    , m_map(new ClusterMap)
    , m_below(new QWidget)
    , m_belowColumn(new QVBoxLayout(m_below))
{
    auto *head = new QHBoxLayout;
    head->setContentsMargins({});
    head->addWidget(
        named(WrittenText::label(title(), TextStyle::headline(), &Skin::text), u"skills.map.title"_s), 1,
        Qt::AlignVCenter);
    const QString allText = L::t(u"כל האשכולות"_s, u"All clusters"_s, u"Все кластеры"_s);
    m_back->setObjectName(u"skills.map.all"_s);
    m_back->setAccessibleName(allText);
    auto *backLine = new QHBoxLayout(m_back);
    backLine->setContentsMargins(0, 2, 0, 2);
    backLine->setSpacing(4);
    auto *backIcon = new SymbolView(u"arrow.uturn.backward"_s, 11, [] { return Skins::current().accent; });
    // The icon and the text lie over the button. Letting mouse events through makes a click on
    // either of them a click on the button itself.
    backIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    backLine->addWidget(backIcon, 0, Qt::AlignVCenter);
    auto *backText = new QLabel(allText);
    backText->setTextFormat(Qt::PlainText);
    backText->setFont(TextStyle::caption2());
    backText->setAttribute(Qt::WA_TransparentForMouseEvents);
    Tint::text(backText, &Skin::accent);
    backLine->addWidget(backText, 0, Qt::AlignVCenter);
    head->addWidget(m_back, 0, Qt::AlignVCenter);
    content()->addLayout(head);
    // Going back is opening the empty id, so closing a cluster runs through the same steps as
    // opening one.
    connect(m_back, &QAbstractButton::clicked, this, [this] { setOpenCluster(QString()); });

    m_map->setObjectName(u"skills.map.canvas"_s);
    m_map->setAccessibleName(title());
    m_map->setFixedHeight(mapHeight);
    add(m_map);
    connect(m_map, &ClusterMap::openChanged, this, &SkillClusters::setOpenCluster);
    connect(m_map, &ClusterMap::skillTapped, this, &SkillClusters::openSkill);

    m_belowColumn->setContentsMargins({});
    add(m_below);
    // The first render runs before there is an overview: with no clusters and no open id it hides
    // the back button and puts the legend in place.
    render();
}

void SkillClusters::setOverview(const SkillsOverview &overview)
{
    // The clusters are stored before render, which looks the open id up in them. The map gets the
    // same filtered list, so both work on the same clusters.
    m_clusters = clusters(overview);
    m_map->setPatterns(m_clusters);
    m_map->setLabels(labels(overview));
    render();
}

void SkillClusters::setOpenCluster(const QString &id)
{
    // This check also ends the circle with the map: its openChanged leads here, and here the map
    // is told the id again.
    if (m_open == id)
        return;
    // The id is stored before the map is told, so a signal the map sends back for the same id
    // meets the check above and stops.
    m_open = id;
    m_map->setOpen(id);
    render();
}

void SkillClusters::render()
{
    // The button follows the id alone, the area below follows whether the id is found. An id the
    // overview does not hold therefore shows the way back together with the legend.
    m_back->setVisible(!m_open.isEmpty());
    // takeAt hands over the layout item, which has to be deleted here, but the item does not own
    // its widget. The widget is hidden and taken out of the card at once, so the old content never
    // stands beside the new one, and is destroyed when the event loop gets to it.
    while (QLayoutItem *item = m_belowColumn->takeAt(0)) {
        if (QWidget *shown = item->widget()) {
            shown->hide();
            shown->setParent(nullptr);
            shown->deleteLater();
        }
        delete item;
    }
    // The position is looked up anew each time and only the id is kept, since the next overview
    // may list the clusters in another order or without this one.
    const std::optional<qsizetype> open = ClusterMap::openIndex(m_clusters, m_open);
    QWidget *below = open ? clusterCard(m_clusters[*open]) : legendBlock();
    m_belowColumn->addWidget(below);
}

QList<SkillPattern> SkillClusters::clusters(const SkillsOverview &overview)
{
    QList<SkillPattern> kept;
    // With member counts 1, 4, 0 and 2, the second and fourth patterns stay and become positions 0
    // and 1. The positions render works with are those of this shortened list.
    for (const SkillPattern &pattern : overview.patterns)
        if (pattern.memberCount > 1)
            kept.append(pattern);
    return kept;
}

ClusterMap::Labels SkillClusters::labels(const SkillsOverview &overview)
{
    return overview.graph.lookup();
}

QWidget *SkillClusters::legend(const QString &text, const Tone &tone)
{
    auto *entry = new QWidget;
    entry->setObjectName(u"skills.map.key"_s);
    auto *line = new QHBoxLayout(entry);
    line->setContentsMargins({});
    line->setSpacing(legendGap);
    line->addWidget(new ToneDot(legendDot, tone), 0, Qt::AlignVCenter);
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(TextStyle::caption2());
    Tint::text(label, &Skin::dim);
    line->addWidget(label, 0, Qt::AlignVCenter);
    return entry;
}

// Every part after the first brings its own separator, so the four are simply joined: 5 signals, 3
// days, 1 win and 2 strikes read "Seen 5 times across 3 days · 1 win · 2 strikes". The Hebrew
// forms for one spell the number as a word and so have no %1. Russian puts the number after a
// colon, so a single form serves every count.
QString SkillClusters::evidenceLine(const SkillPattern &pattern)
{
    const QString seen
        = Plural::text(pattern.signalCount, {.one = u"נראה פעם אחת"_s, .other = u"נראה %1 פעמים"_s},
            {.one = u"Seen %1 time"_s, .other = u"Seen %1 times"_s}, {.other = u"Замечен: %1"_s});
    const QString days
        = Plural::text(pattern.evidence, {.one = u" לאורך יום אחד"_s, .other = u" לאורך %1 ימים"_s},
            {.one = u" across %1 day"_s, .other = u" across %1 days"_s}, {.other = u" · дней: %1"_s});
    const QString wins = Plural::text(pattern.wins, {.one = u" · הצלחה אחת"_s, .other = u" · %1 הצלחות"_s},
        {.one = u" · %1 win"_s, .other = u" · %1 wins"_s}, {.other = u" · побед: %1"_s});
    const QString strikes
        = Plural::text(pattern.strikes, {.one = u" · פסילה אחת"_s, .other = u" · %1 פסילות"_s},
            {.one = u" · %1 strike"_s, .other = u" · %1 strikes"_s}, {.other = u" · промахов: %1"_s});
    return seen + days + wins + strikes;
}

QWidget *SkillClusters::clusterCard(const SkillPattern &pattern)
{
    auto *card = new QWidget;
    card->setObjectName(u"skills.map.cluster"_s);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins({});
    column->setSpacing(cardSpacing);
    column->addWidget(named(WrittenText::label(served(pattern.title),
                                TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), &Skin::text),
        u"skills.map.cluster.title"_s));
    // Without a summary no label is added, as even an empty one would cost the column another gap.
    if (!pattern.summary.isEmpty())
        column->addWidget(named(WrittenText::label(served(pattern.summary), TextStyle::caption(), &Skin::dim),
            u"skills.map.cluster.summary"_s));

    // The tones are read from the skin while the card is built; a later render builds a new card
    // and reads them again.
    column->addWidget(
        pillRow({pill(maturityLabel(pattern.status), maturityTone(pattern.status)),
                    pill(Plural::text(pattern.memberCount, {.one = u"כישור אחד"_s, .other = u"%1 כישורים"_s},
                             {.one = u"%1 skill"_s, .other = u"%1 skills"_s}, {.other = u"навыков: %1"_s}),
                        Skins::current().accent),
                    pill(Plural::text(pattern.memberReuse, {.one = u"שליפה אחת"_s, .other = u"%1 שליפות"_s},
                             {.one = u"%1 pull"_s, .other = u"%1 pulls"_s}, {.other = u"извлечений: %1"_s}),
                        Ink::amber())},
            u"skills.map.cluster.counts"_s));

    // The gate always gives one of two marks, so this row is never empty; the other marks appear
    // only when their flag is set.
    QList<Pill *> marks;
    if (pattern.mayMint)
        marks.append(pill(L::t(u"עובר את השער"_s, u"Passes the gate"_s, u"Проходит шлюз"_s), Ink::green()));
    else
        marks.append(pill(L::t(u"מתחת לשער"_s, u"Below the gate"_s, u"Ниже шлюза"_s), Skins::current().dim));
    if (pattern.maintainer)
        marks.append(
            pill(L::t(u"נכתב דף"_s, u"Page written"_s, u"Страница написана"_s), Skins::current().accent2));
    if (pattern.workaround)
        marks.append(pill(L::t(u"יש מעקף"_s, u"Has a workaround"_s, u"Есть обходной путь"_s), Ink::amber()));
    column->addWidget(pillRow(marks, u"skills.map.cluster.marks"_s));

    column->addWidget(named(WrittenText::label(evidenceLine(pattern), TextStyle::caption2(), &Skin::faint),
        u"skills.map.cluster.evidence"_s));
    column->addWidget(named(WrittenText::label(L::t(u"הקישו על כישור סביב המרכז כדי לפתוח אותו."_s,
                                                   u"Tap a skill around the centre to open it."_s,
                                                   u"Нажмите на навык вокруг центра, чтобы открыть его."_s),
                                TextStyle::caption2(), &Skin::faint),
        u"skills.map.cluster.hint"_s));
    // The card is returned without a parent; in render the column below the map takes it over.
    return card;
}
