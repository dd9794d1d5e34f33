/*
 * Builds the small widgets that the run list and the run page share: symbol labels, rich and plain
 * text, headings and the status line. Tones come either as a skin role, looked up when needed, or
 * as a fixed value wrapped in the same kind of function. The widgets are made without a parent, so
 * the caller must put each one in a layout or give it an owner.
 */
#include "plugins/reliability/reliability_parts.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/markup.h"
#include "core/plugin_text.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "plugins/records/plugin_states.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int symbolSize = 12;

} // namespace

namespace ReliabilityParts {

std::function<Tone()> skinTone(Tone Skin::*role)
{
    // The role is a pointer to member, so each call reads whichever skin is current then;
    // capturing the Tone itself would freeze the colour of the old skin.
    return [role] { return Skins::current().*role; };
}

std::function<Tone()> fixedTone(const Tone &tone)
{
    return [tone] { return tone; };
}

QWidget *symbolLabel(const QString &symbol, const QString &text, const QFont &font, const Tone &tone)
{
    auto *label = new QWidget;
    label->setAccessibleName(text);
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins({});
    row->setSpacing(4);
    auto *icon = new SymbolView(symbol, symbolSize, fixedTone(tone));
    // The words beside it already name the label, so the symbol's own accessible name is emptied.
    icon->setAccessibleName(QString());
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *words = new QLabel(text);
    words->setObjectName(u"label.text"_s);
    words->setTextFormat(Qt::PlainText);
    words->setFont(font);
    Tint::text(words, tone);
    row->addWidget(words, 0, Qt::AlignVCenter);
    return label;
}

StyledLabel *rich(const QString &text, const QFont &font, std::function<Tone()> tone)
{
    auto *label = new StyledLabel(Markup::shown(text), font);
    label->leanLike(text);
    // Resolving inside the lambda defers the colour until the label asks for it, so a tone from
    // skinTone() follows the current skin.
    label->setTone([tone = std::move(tone)] { return tone().resolve(); });
    return label;
}

QLabel *plain(const QString &text, const QFont &font, Tone Skin::*tone, const QString &id)
{
    QLabel *label = WrittenText::label(text, font, tone);
    label->setObjectName(id);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget *heading(const QString &text, const QString &id, QWidget *trailing)
{
    auto *line = new QWidget;
    line->setObjectName(id);
    // The trailing widget's name is read once, here; a caller that changes it later must set the
    // heading's name again.
    line->setAccessibleName(trailing ? text + u", "_s + trailing->accessibleName() : text);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(8);
    auto *title = new QLabel(text);
    title->setObjectName(id + u".title"_s);
    title->setTextFormat(Qt::PlainText);
    title->setFont(TextStyle::headline());
    Tint::text(title, &Skin::text);
    row->addWidget(title, 0, Qt::AlignVCenter);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return line;
}

QWidget *statusLine(
    const std::optional<QString> &status, std::optional<qint64> complexity, std::optional<qint64> taskId)
{
    auto *line = new QWidget;
    line->setObjectName(u"reliability.status"_s);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins({});
    row->setSpacing(8);
    const PluginText::LabelledState state = PluginText::status(status);
    QWidget *label
        = symbolLabel(state.symbol, state.text, TextStyle::semibold(TextStyle::caption()), state.tone);
    label->setObjectName(u"reliability.status.label"_s);
    row->addWidget(label, 0, Qt::AlignVCenter);
    auto *level = new Pill(PluginText::complexity(complexity), Skins::current().accent2);
    level->setObjectName(u"reliability.status.complexity"_s);
    row->addWidget(level, 0, Qt::AlignVCenter);
    // Tests presence, not value: task 0 would show #0. The complexity pill above is made even
    // without a value.
    if (taskId) {
        auto *task = new Pill(u"#"_s + QString::number(*taskId), Skins::current().accent);
        task->setObjectName(u"reliability.status.task"_s);
        row->addWidget(task, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    return line;
}

} // namespace ReliabilityParts
