/*
 * Lists the leading progress updates of a project as rows under one section title. setProject()
 * trims or extends the rows to the number needed and refills each in place; a row does the same
 * one level down with the sorted pairs from metricLines(). Widgets are reused by position, so
 * after a reload a row may stand for another update, and setUpdate() therefore sets the texts,
 * tones, names and visibility afresh. The block hides itself when there are no updates.
 */
#include "work/detail/project_updates.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "core/lang.h"
#include "core/word.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "work/records/project_formats.h"

using namespace Qt::StringLiterals;

namespace {

// The tone is named by a Skin member, so one helper serves the faint, the dim and the plain text
// lines.
QLabel *smallLabel(QWidget *parent, Tone Skin::*role, bool wraps)
{
    auto *label = new QLabel(parent);
    // Plain text keeps markup in a summary or a metric name from being interpreted: its characters
    // appear as they are.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wraps);
    label->setFont(TextStyle::caption2());
    Tint::text(label, role);
    return label;
}

// UTF-16 order puts characters beyond the basic plane before U+E000–U+FFFF; code points do not.
bool byCodePoint(const QString &a, const QString &b)
{
    // U+1F600 shows the difference: in UTF-16 it starts with the unit D83D and would sort before
    // U+E000, while as a code point it is the larger and sorts after it.
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
}

} // namespace

// One update: health and day, summary, metrics, what changed, and a divider. Refilled in place.
class UpdateRow : public QWidget
{
public:
    explicit UpdateRow(QWidget *parent)
        : QWidget(parent)
        , m_health(new Pill({}, Ink::state({}), this))
        , m_day(smallLabel(this, &Skin::faint, false))
        , m_summary(smallLabel(this, &Skin::text, true))
        , m_metrics(new QWidget(this))
        , m_changes(smallLabel(this, &Skin::dim, true))
    {
        auto *top = new QHBoxLayout;
        top->setContentsMargins(0, 0, 0, 0);
        top->addWidget(m_health);
        top->addStretch(1);
        top->addWidget(m_day);

        // The metric lines have a container of their own, so hiding that one widget takes all of
        // them and their spacing out of the column.
        m_metricLayout = new QVBoxLayout(m_metrics);
        m_metricLayout->setContentsMargins(0, 0, 0, 0);
        m_metricLayout->setSpacing(2);

        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 4, 0, 0);
        column->setSpacing(4);
        column->addLayout(top);
        column->addWidget(m_summary);
        column->addWidget(m_metrics);
        column->addWidget(m_changes);
        column->addSpacing(4);
        column->addWidget(Divider::make());
    }

    void setUpdate(const ProjectRow::Update &update)
    {
        setObjectName(u"updates.row."_s + QString::number(update.id));
        m_health->setText(Word::of(update.health));
        m_health->setTone(Ink::state(update.health));
        m_day->setText(projectDate(update.createdAt));
        m_summary->setText(update.summary);
        m_summary->setVisible(!update.summary.isEmpty());

        const auto lines = ProjectUpdates::metricLines(update);
        // Surplus lines go from the end: with 3 lines shown and 1 needed, the last two are
        // deleted. Deleting the row widget also deletes its two labels and takes it out of the
        // layout.
        while (m_metricRows.size() > lines.size())
            delete m_metricRows.takeLast().row;
        while (m_metricRows.size() < lines.size())
            m_metricRows.append(newMetric());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Lines are matched by position, not by metric, so the object name is set again with
            // the texts: a new metric that sorts first moves the others down one line.
            m_metricRows[i].row->setObjectName(u"updates.metric."_s + lines[i].first);
            m_metricRows[i].name->setText(lines[i].first);
            m_metricRows[i].value->setText(lines[i].second);
        }
        m_metrics->setVisible(!lines.isEmpty());

        m_changes->setText(L::t(u"שונה: "_s, u"Changed: "_s, u"Изменено: "_s) + update.changes);
        // The label holds at least the "Changed: " prefix and is not empty itself, so the test has
        // to look at update.changes.
        m_changes->setVisible(!update.changes.isEmpty());
    }

private:
    // Points at widgets without owning them: the row is a child of m_metrics and the labels are
    // children of the row, so they are freed through their Qt parents.
    struct Metric
    {
        QWidget *row;
        QLabel *name;
        QLabel *value;
    };

    Metric newMetric()
    {
        Metric metric {new QWidget(m_metrics), nullptr, nullptr};
        // The name wraps and takes the spare width, while the value stays on one line at the
        // trailing edge.
        metric.name = smallLabel(metric.row, &Skin::faint, true);
        metric.value = smallLabel(metric.row, &Skin::dim, false);
        metric.value->setFont(TextStyle::weighted(TextStyle::caption2(), QFont::Medium));
        metric.value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        auto *line = new QHBoxLayout(metric.row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(metric.name, 1);
        line->addWidget(metric.value);
        m_metricLayout->addWidget(metric.row);
        return metric;
    }

    Pill *m_health;
    QLabel *m_day;
    QLabel *m_summary;
    QWidget *m_metrics;
    QVBoxLayout *m_metricLayout = nullptr;
    QList<Metric> m_metricRows;
    QLabel *m_changes;
};

ProjectUpdates::ProjectUpdates(ProjectPageContext context, QWidget *parent)
    : ProjectBlock(parent)
    , m_context(std::move(context))
    , m_section(new ProjectSection(
          L::t(u"עדכוני התקדמות"_s, u"Progress updates"_s, u"Обновления прогресса"_s), u"updates"_s, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);
    hide();
}

void ProjectUpdates::setProject(const ProjectRow &project)
{
    // Takes the smaller of the list's size and the limit. Updates are taken from the front in the
    // order given, with no sorting by day, and those past the limit are left out.
    const qsizetype count = std::min(project.updates.size(), shown);
    // takeLast() drops the pointer from the list before the widget is deleted, so m_rows does not
    // keep a dangling entry.
    while (m_rows.size() > count)
        delete m_rows.takeLast();
    while (m_rows.size() < count) {
        // The new row is still blank here; the loop below fills it together with the reused ones.
        m_rows.append(new UpdateRow(m_section));
        m_section->add(m_rows.last());
    }
    for (qsizetype i = 0; i < count; ++i)
        m_rows[i]->setUpdate(project.updates[i]);
    setVisible(count > 0);
}

QList<QPair<QString, QString>> ProjectUpdates::metricLines(const ProjectRow::Update &update)
{
    QList<QPair<QString, QString>> lines;
    lines.reserve(update.metrics.size());
    for (auto it = update.metrics.cbegin(); it != update.metrics.cend(); ++it)
        lines.append({it.key(), it.value().text});
    // The order shown is set here and does not depend on how the container orders its keys; keys
    // that compare equal stay in the order they were read.
    std::stable_sort(lines.begin(), lines.end(),
        [](const auto &a, const auto &b) { return byCodePoint(a.first, b.first); });
    return lines;
}
