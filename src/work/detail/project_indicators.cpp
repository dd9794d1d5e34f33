/*
 * Shows a project's indicators as rows in one titled section, without writing or requesting
 * anything itself. Each setProject() first matches the number of rows to the number of indicators,
 * then refills all of them in order, and shows the block only if there is something in it. A row
 * hides whichever of its parts has no text.
 */
#include "work/detail/project_indicators.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/word.h"
#include "kit/directed_text.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int rowSpacing = 3;
constexpr int indicatorRowPad = 4;
constexpr int nameGap = 8;

} // namespace

// One indicator: its name with the health pill, then the value and the target as the service
// wrote them.
class ProjectIndicators::Row : public QWidget
{
public:
    // The prefix names the row and its parts: "project.kpi.0" gives "project.kpi.0.name",
    // "project.kpi.0.health" and so on. The parts are made without a parent and get the row as
    // theirs when the layouts are joined to its column.
    explicit Row(const QString &prefix)
        : m_name(ProjectSection::text(
            TextStyle::weighted(TextStyle::caption(), QFont::Medium), &Skin::text, prefix + u".name"_s))
        , m_health(new Pill(QString(), Tone()))
        , m_current(ProjectSection::text(TextStyle::caption2(), &Skin::dim, prefix + u".current"_s))
        , m_target(ProjectSection::text(TextStyle::caption2(), &Skin::faint, prefix + u".target"_s))
    {
        setObjectName(prefix);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        auto *texts = new QVBoxLayout;
        // The padding surrounds the texts alone, so the divider sits at the very bottom edge of
        // the row.
        texts->setContentsMargins(0, indicatorRowPad, 0, indicatorRowPad);
        texts->setSpacing(rowSpacing);
        auto *line = new QHBoxLayout;
        line->setContentsMargins({});
        line->setSpacing(0);
        // The name takes the spare width and the pill keeps its own; top alignment holds the pill
        // level with the name's first line.
        line->addWidget(m_name, 1, Qt::AlignTop);
        line->addSpacing(nameGap);
        m_health->setObjectName(prefix + u".health"_s);
        line->addWidget(m_health, 0, Qt::AlignTop);
        texts->addLayout(line);
        texts->addWidget(m_current);
        texts->addWidget(m_target);
        column->addLayout(texts);
        QWidget *divider = Divider::make();
        divider->setObjectName(prefix + u".divider"_s);
        column->addWidget(divider);
    }

    // Sets text and visibility of each optional part every time, because a reused row may have
    // held another indicator: a target left over from it has to disappear.
    void setKpi(const ProjectRow::KPI &kpi)
    {
        m_name->setRaw(nameOf(kpi));
        // An indicator without a health word has nothing to say in its pill; an empty capsule is
        // noise.
        m_health->setText(Word::of(kpi.health));
        m_health->setTone(Ink::state(kpi.health));
        m_health->setVisible(!kpi.health.isEmpty());
        m_current->setRaw(kpi.current);
        m_current->setVisible(!kpi.current.isEmpty());
        // The word is added only to an actual target: "20%" becomes "Target: 20%", and an empty
        // one stays empty.
        m_target->setRaw(
            kpi.target.isEmpty() ? QString() : L::t(u"יעד: "_s, u"Target: "_s, u"Цель: "_s) + kpi.target);
        m_target->setVisible(!kpi.target.isEmpty());
    }

private:
    DirectedText *m_name;
    Pill *m_health;
    DirectedText *m_current;
    DirectedText *m_target;
};

ProjectIndicators::ProjectIndicators(ProjectPageContext context, QWidget *parent)
    : ProjectBlock(parent)
    , m_context(std::move(context))
    , m_section(new ProjectSection(L::t(u"מדדים"_s, u"Metrics"_s, u"Показатели"_s), u"kpis"_s, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_section);
    // An explicit hide holds when the page around it is shown, so no empty section appears before
    // the first project arrives.
    hide();
}

QString ProjectIndicators::nameOf(const ProjectRow::KPI &kpi)
{
    return kpi.label.isEmpty() ? kpi.key : kpi.label;
}

void ProjectIndicators::setProject(const ProjectRow &project)
{
    const QList<ProjectRow::KPI> &kpis = project.kpis;
    // Rows are kept by position, so a reload refills what is on screen instead of rebuilding it.
    while (m_rows.size() > kpis.size())
        delete m_rows.takeLast();
    // With 3 rows and 5 indicators this adds "project.kpi.3" and "project.kpi.4". The size before
    // appending is the new row's index, and since rows are removed only from the end, names keep
    // matching positions.
    while (m_rows.size() < kpis.size()) {
        auto *row = new Row(u"project.kpi."_s + QString::number(m_rows.size()));
        m_section->add(row);
        row->show(); // at once, not when the layout gets round to it
        m_rows.append(row);
    }
    // Both loops above have made the two lists equally long, so the index is valid in each.
    for (qsizetype i = 0; i < kpis.size(); ++i)
        m_rows[i]->setKpi(kpis[i]);
    setVisible(!kpis.isEmpty());
}
