/*
 * Turns a task's JSON, and its usage JSON when there is one, into label and value pairs and draws
 * them as lines in a card. The constructor builds the fixed heading and an empty list, then hands
 * over to set(), which is also the way to update the card later. set() asks rows() for the pairs,
 * compares them with the ones on screen and rebuilds the lines only when they differ. rows()
 * touches no widget and takes the time as an argument, so its result can be checked without a
 * card.
 */
#include "work/tasks/task_facts_card.h"

#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QVBoxLayout>

#include <limits>

#include "core/clock.h"
#include "core/decode/lenient.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "core/plugin_text.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "work/tasks/task_text.h"

using namespace Qt::StringLiterals;

namespace {

using Row = TaskFactsCard::Row;

// Adds without wrapping around. Two values can overflow only when they share a sign, so the sign
// of `a` alone tells which limit was crossed: the largest qint64 plus 1 stays at the largest
// qint64.
qint64 factsSaturatedSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return a > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// A value that asks for one line and wraps only when the card is too narrow for it; a plain
// wrapping label asks for a squarer shape and would leave its row two lines tall.
class ValueLabel : public QLabel
{
public:
    using QLabel::QLabel;
    // The hint is the width of the whole text on one line, and the height the label needs at that
    // width. It is only a wish: the layout may give less, and then word wrap takes over.
    QSize sizeHint() const override
    {
        const int width = fontMetrics().horizontalAdvance(text()) + 2 * margin() + 1;
        return {width, heightForWidth(width)};
    }
};

// The colour is passed as a member of Skin, not as a value, and Tint resolves it. Plain text
// format keeps markup characters in a value visible as typed. The parent owns the label.
QLabel *rowText(const QString &text, QFont font, Tone Skin::*role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    Tint::text(label, role);
    return label;
}

} // namespace

TaskFactsCard::TaskFactsCard(QJsonObject task, std::optional<QJsonObject> usage, QWidget *parent)
    : Card(parent)
    , m_list(new QVBoxLayout)
{
    setObjectName(u"task.facts"_s);
    setAccessibleName(u"task.facts"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *heading
        = rowText(title(), TextStyle::weighted(TextStyle::caption(), QFont::Bold), &Skin::dim, this);
    heading->setAccessibleName(heading->text());
    add(heading);
    m_list->setContentsMargins({});
    m_list->setSpacing(8);
    // The list has to be inside the card's content before set() fills it with lines.
    content()->addLayout(m_list);
    set(std::move(task), std::move(usage));
}

QString TaskFactsCard::title()
{
    return L::t(u"פרטים"_s, u"Details"_s, u"Детали"_s);
}

void TaskFactsCard::set(QJsonObject task, std::optional<QJsonObject> usage)
{
    // The first row holds the task's age, so the same JSON can give different rows at a later
    // time. The first call always builds, because rows() returns at least the start and the
    // duration while m_rows is still empty.
    const QList<Row> rows = TaskFactsCard::rows(task, usage, Clock::shared().now());
    if (rows == m_rows)
        return;
    m_rows = rows;
    // takeAt() gives up ownership of the layout item, so it is deleted here. The line widget
    // belongs to the card and is deleted separately, once control is back in the event loop.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (const Row &row : std::as_const(m_rows)) {
        auto *line = new QWidget(this);
        line->setAccessibleName(row.label + u": "_s + row.value);
        auto *across = new QHBoxLayout(line);
        across->setContentsMargins({});
        across->setSpacing(8);
        auto *label = rowText(row.label, TextStyle::footnote(), &Skin::dim, line);
        auto *value = new ValueLabel(row.value, line);
        value->setFont(TextStyle::weighted(TextStyle::footnote(), QFont::DemiBold));
        value->setTextFormat(Qt::PlainText);
        Tint::text(value, &Skin::text);
        value->setWordWrap(true);
        // At the card's trailing edge whatever the value's own direction ("25m" in Hebrew too): a
        // label would otherwise place a text by the direction of its letters.
        value->setAlignment(
            (line->isRightToLeft() ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignTop);
        value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        across->addWidget(label, 0, Qt::AlignTop);
        // No alignment of its own: an aligned item keeps its size hint's width, which wraps a
        // value that would fit on one line.
        across->addWidget(value, 1);
        m_list->addWidget(line);
        line->show(); // now, not on the next turn: the card is drawn whole
    }
}

QList<Row> TaskFactsCard::rows(const QJsonObject &task, const std::optional<QJsonObject> &usage, double now)
{
    QList<Row> rows;

    const std::optional<double> started = Lenient::number(task, u"started_at"_s);
    const std::optional<double> created = Lenient::number(task, u"created_at"_s);
    // A start of zero or below counts as not started: started_at 0 with created_at 500 gives 500.
    // With neither, 0 goes on to the formatters.
    const double start = started && *started > 0 ? *started : created.value_or(0);
    rows.append({L::t(u"התחילה"_s, u"Started"_s, u"Начата"_s),
        TaskText::stamp(start) + u" · "_s + TaskText::ago(start, now)});

    if (const std::optional<double> finished = Lenient::number(task, u"finished_at"_s);
        finished && *finished > 0)
        rows.append({L::t(u"הסתיימה"_s, u"Finished"_s, u"Закончена"_s), TaskText::stamp(*finished)});

    // Taken from the reported elapsed_sec, not from the two stamps above; when missing it counts
    // as 0 and the row still appears.
    rows.append({L::t(u"משך"_s, u"Duration"_s, u"Длительность"_s),
        TaskText::duration(Lenient::truncated(Lenient::number(task, u"elapsed_sec"_s).value_or(0)))});

    if (const QString engine = Lenient::text(task, u"engine"_s); !engine.isEmpty())
        rows.append({L::t(u"מנוע"_s, u"Engine"_s, u"Движок"_s), TaskText::engine(engine)});
    if (const QString effort = Lenient::text(task, u"effort"_s); !effort.isEmpty())
        rows.append({L::t(u"רמת מאמץ"_s, u"Effort"_s, u"Усилие"_s), TaskText::effort(effort, true)});
    if (const QString source = Lenient::text(task, u"source"_s); !source.isEmpty())
        rows.append(
            {L::t(u"איך התחילה"_s, u"How it started"_s, u"Как началась"_s), TaskText::source(source)});

    if (const std::optional<double> followups = Lenient::number(task, u"followups"_s);
        followups && *followups > 0) {
        rows.append({L::t(u"הודעות המשך"_s, u"Follow-ups"_s, u"Продолжения"_s),
            QString::number(Lenient::wholeOrTruncated(task.value(u"followups"_s)))});
    }

    // The rows below come from usage alone, so without it the list ends here.
    if (!usage)
        return rows;
    if (const std::optional<double> cost = Lenient::number(*usage, u"cost_usd"_s); cost && *cost > 0)
        rows.append({L::t(u"עלות"_s, u"Cost"_s, u"Стоимость"_s), u"$"_s + Numbers::format("%.2f", *cost)});
    const qint64 tokens = factsSaturatedSum(Lenient::wholeOrTruncated(usage->value(u"claude_tokens"_s)),
        Lenient::wholeOrTruncated(usage->value(u"codex_tokens"_s)));
    if (tokens >= 1)
        rows.append({L::t(u"טוקנים"_s, u"Tokens"_s, u"Токены"_s), PluginText::tokens(tokens)});
    return rows;
}
