/*
 * Draws one fine-tuned model as a card, from top to bottom in the constructor, leaving out the
 * parts its record lacks. Texts from the record go into plain-text labels, with helpers that set
 * their direction. The progress bar and its sentence come from two separate functions, and the
 * metrics go into a table panel with fixed value columns. A height estimate can be had from the
 * record alone, without building the card, so its terms have to follow the parts that the
 * constructor adds.
 */
#include "decisions/models/fine_tune_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "core/bidi.h"
#include "core/lang.h"
#include "core/open_address.h"
#include "core/plural.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/records/fine_tune_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/thin_bar.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"

using namespace Qt::StringLiterals;

namespace fine_tune_card {

// The heading and the metric rows are separate layouts that cannot borrow widths from each other,
// so both take these two.
constexpr int oursColumn = 74;
constexpr int ruxColumn = 64;

// The service's words as they are: no rich text read into them.
QLabel *said(const QString &text, const QFont &font, Tone Skin::*tone)
{
    QLabel *label = LoopLines::text(text, font, tone);
    // QLabel guesses the format by default, and a text that looks like markup would be drawn as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Like said(), but with a tone already chosen instead of a member of the skin.
QLabel *saidIn(const QString &text, const QFont &font, const Tone &tone)
{
    QLabel *label = LoopLines::inked(text, font, tone);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString byContent(const FineTunesPayload::Words &words)
{
    return Bidi::isolatedByHebrew(words.text());
}

QString leftToRight(const QString &text)
{
    return Bidi::isolated(text, false);
}

// A symbol before a wrapping line, the symbol on the line's first row.
QHBoxLayout *withSymbol(const QString &symbol, const QFont &font, std::function<Tone()> tone, QWidget *text)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins({});
    row->setSpacing(6);
    auto *icon = new SymbolView(symbol, QFontMetrics(font).height(), std::move(tone));
    // The symbol repeats what the line beside it says, so it is given no name of its own.
    icon->setAccessibleName(QString());
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return row;
}

// A value column of the metric table, its digits kept to the trailing edge.
QLabel *value(const QString &text, const QFont &font, int width)
{
    // No colour is set here: the callers tint the label, each column in its own way.
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
    return label;
}

} // namespace fine_tune_card

FineTuneCard::FineTuneCard(const FineTunesPayload::Model &model, QWidget *parent)
    : Card(parent)
    , m_model(model)
{
    using namespace fine_tune_card;
    // The model's id is part of the name, so that the cards of one page can be told apart.
    setObjectName(u"finetunes.model."_s + model.id);
    setAccessibleName(model.name);
    QVBoxLayout *column = content();

    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    QLabel *name = said(Bidi::isolatedByHebrew(model.name), TextStyle::headline(), &Skin::text);
    name->setObjectName(u"finetunes.name"_s);
    head->addWidget(name, 1, Qt::AlignTop);
    head->addSpacing(6);
    auto *pill = new Pill(FineTuneText::status(model.status), FineTuneText::tone(model.status));
    pill->setObjectName(u"finetunes.status"_s);
    head->addWidget(pill, 0, Qt::AlignTop);
    column->addLayout(head);

    if (model.decides)
        add(said(byContent(*model.decides), TextStyle::subheadline(), &Skin::text));

    // An absent flag counts as false: the source line is then green with a seal. Only a flag that
    // is present and true gives the amber triangle.
    const bool warned = model.ruxLabels.value_or(false);
    const Tone sourceTone = warned ? Ink::amber() : Ink::green();
    const QFont sourceFont = TextStyle::semibold(TextStyle::caption());
    QLabel *source = saidIn(FineTuneText::source(model.label), sourceFont, sourceTone);
    source->setObjectName(u"finetunes.source"_s);
    // The callback holds a copy of the tone, because the local variable is gone once the
    // constructor returns.
    column->addLayout(withSymbol(
        warned ? u"exclamationmark.triangle.fill"_s : u"checkmark.seal.fill"_s, sourceFont,
        [sourceTone] { return sourceTone; }, source));

    if (model.learnedFrom)
        add(said(byContent(*model.learnedFrom), TextStyle::caption(), &Skin::dim));

    if (model.progress) {
        // When nothing is needed there is no share, and then the whole block is left out, the
        // sentence as well as the bar.
        if (const std::optional<double> share = progressShare(*model.progress)) {
            auto *block = new QWidget;
            block->setObjectName(u"finetunes.progress"_s);
            const QString text = progressText(*model.progress);
            block->setAccessibleName(text);
            auto *lines = new QVBoxLayout(block);
            lines->setContentsMargins({});
            lines->setSpacing(4);
            auto *bar = new ThinBar([] { return Ink::green(); });
            bar->setObjectName(u"finetunes.progress.bar"_s);
            bar->setFraction(*share);
            lines->addWidget(bar);
            lines->addWidget(said(text, TextStyle::caption(), &Skin::dim));
            add(block);
        }
    }

    // An empty list is skipped too, or the panel would show its column headings with no rows under
    // them.
    if (model.metrics && !model.metrics->isEmpty())
        add(metricTable(*model.metrics));

    const QList<FineTunesPayload::Words> activity
        = model.activity.value_or(QList<FineTunesPayload::Words> {});
    // Each line of activity gets a row of its own, and all of them share one object name.
    for (const FineTunesPayload::Words &line : activity) {
        QLabel *text = said(byContent(line), TextStyle::caption(), &Skin::text);
        text->setObjectName(u"finetunes.activity"_s);
        column->addLayout(withSymbol(
            u"waveform.path.ecg"_s, TextStyle::caption(), [] { return Skins::current().accent; }, text));
    }

    if (model.next) {
        QLabel *text = said(byContent(*model.next), TextStyle::caption(), &Skin::dim);
        text->setObjectName(u"finetunes.next"_s);
        column->addLayout(withSymbol(
            u"arrow.forward.circle"_s, TextStyle::caption(), [] { return Skins::current().accent2; }, text));
    }

    // Base and training date sit closer together than the card's other parts, so they have their
    // own layout, made only if at least one of them is there.
    if (model.base || model.trained) {
        auto *facts = new QVBoxLayout;
        facts->setSpacing(2);
        if (model.base) {
            QLabel *base = said(leftToRight(*model.base), TextStyle::caption2(), &Skin::faint);
            base->setObjectName(u"finetunes.base"_s);
            facts->addWidget(base);
        }
        if (model.trained) {
            QLabel *trained = said(leftToRight(*model.trained), TextStyle::caption2(), &Skin::faint);
            trained->setObjectName(u"finetunes.trained"_s);
            facts->addWidget(trained);
        }
        column->addLayout(facts);
    }

    // The link is shown only if an address can be read from the record's text; otherwise the card
    // ends without it.
    if (const std::optional<QUrl> page = webAddressIn(model.link))
        add(LoopLines::outwardLink(u"finetunes.link"_s, linkText(), *page));
}

QString FineTuneCard::progressText(const FineTunesPayload::Progress &progress)
{
    // The answers' word agrees with the number needed, the one it follows.
    const QString done = QString::number(progress.done);
    // `done` is joined in as digits beforehand, and %1 stands for `needed`, which also picks the
    // form: needed 1 gives "0 of 1 positive answer for training". `done` is not capped here, so 12
    // of 10 is written as such while the bar stays full.
    return Plural::text(progress.needed,
        {.one = done + u" מתוך תגובה חיובית אחת לאימון"_s,
            .other = done + u" מתוך %1 תגובות חיוביות לאימון"_s},
        {.one = done + u" of %1 positive answer for training"_s,
            .other = done + u" of %1 positive answers for training"_s},
        {.one = done + u" из %1 положительного ответа для обучения"_s,
            .other = done + u" из %1 положительных ответов для обучения"_s});
}

std::optional<double> FineTuneCard::progressShare(const FineTunesPayload::Progress &progress)
{
    // Keeps the division below from a zero or negative divisor.
    if (progress.needed <= 0)
        return std::nullopt;
    // 3 of 10 gives 0.3, and 12 of 10 is capped to 1.0. Both sides become double before the
    // division, since whole numbers would give 0 for every share below one.
    return double(std::min(progress.done, progress.needed)) / double(progress.needed);
}

// An estimate in which each text counts as one line, however it wraps later. With a caption
// spacing of 16 a line is 26; with a headline of 22 the base is 40 + 22 + 26 = 88. Progress adds
// 52 and two activity lines another 52, which makes 192. Three metrics at a callout spacing of 20
// add 30 + 3 * 28 = 114, so 306 in all.
int FineTuneCard::guessHeight(const FineTunesPayload::Model &model)
{
    const QFontMetrics caption(TextStyle::caption());
    const QFontMetrics callout(TextStyle::callout());
    const int line = caption.lineSpacing() + 10;
    int height = 40 + QFontMetrics(TextStyle::headline()).lineSpacing() + line;
    height += (model.decides ? 1 : 0) * (QFontMetrics(TextStyle::subheadline()).lineSpacing() + 10);
    height += (model.learnedFrom ? 1 : 0) * line;
    height += (model.progress ? 2 : 0) * line;
    height += int(model.activity.value_or(QList<FineTunesPayload::Words> {}).size()) * line;
    height += (model.next ? 1 : 0) * line;
    // Base and training date count as two lines together, even when just one of them is present.
    height += (model.base || model.trained ? 2 : 0) * line;
    height += (model.link ? 1 : 0) * line;
    const qsizetype metrics = model.metrics.value_or(QList<FineTunesPayload::Metric> {}).size();
    if (metrics > 0)
        height += 30 + int(metrics) * (callout.lineSpacing() + 8);
    return height;
}

QString FineTuneCard::linkText()
{
    return L::t(u"קוד פתוח ב-GitHub"_s, u"Open source on GitHub"_s, u"Открытый код на GitHub"_s);
}

QWidget *FineTuneCard::metricTable(const QList<FineTunesPayload::Metric> &metrics)
{
    using namespace fine_tune_card;
    auto *panel = new RoundedPanel([] { return Skins::current().raised; }, 12);
    panel->setObjectName(u"finetunes.metrics"_s);
    auto *table = new QVBoxLayout(panel);
    table->setContentsMargins(10, 10, 10, 10);
    table->setSpacing(8);

    const QFont headingFont = TextStyle::semibold(TextStyle::caption2());
    auto *heading = new QHBoxLayout;
    // The stretch pushes the two headings to the trailing edge, where the value columns are.
    heading->addStretch(1);
    for (auto [text, width] :
        {std::pair {FineTuneText::ours(), oursColumn}, std::pair {u"Rux"_s, ruxColumn}}) {
        QLabel *label = value(text, headingFont, width);
        Tint::text(label, &Skin::dim);
        heading->addWidget(label);
    }
    table->addLayout(heading);

    const QFont oursFont = TextStyle::semibold(TextStyle::callout());
    const QFont ruxFont = TextStyle::callout();
    for (const FineTunesPayload::Metric &metric : metrics) {
        auto *block = new QWidget;
        block->setObjectName(u"finetunes.metric"_s);
        const QString label = byContent(metric.label);
        // An absent result of the model leaves its cell blank, while an absent Rux result shows a
        // dash.
        const QString ours = leftToRight(metric.ours.value_or(QString()));
        const QString rux = leftToRight(metric.rux.value_or(u"-"_s));
        // The block is read as one phrase, so that each number is heard with the name of its
        // column.
        block->setAccessibleName(label + u", "_s + FineTuneText::ours() + u' ' + ours + u", Rux "_s + rux);
        auto *lines = new QVBoxLayout(block);
        lines->setContentsMargins({});
        lines->setSpacing(2);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        QLabel *name = said(label, TextStyle::caption(), &Skin::text);
        name->setObjectName(u"finetunes.metric.label"_s);
        // The label takes the width that the two fixed columns leave, and wraps within it.
        row->addWidget(name, 1);
        QLabel *oursLabel = value(ours, oursFont, oursColumn);
        oursLabel->setObjectName(u"finetunes.metric.ours"_s);
        Tint::text(oursLabel, Ink::green());
        row->addWidget(oursLabel);
        QLabel *ruxLabel = value(rux, ruxFont, ruxColumn);
        ruxLabel->setObjectName(u"finetunes.metric.rux"_s);
        Tint::text(ruxLabel, &Skin::dim);
        row->addWidget(ruxLabel);
        lines->addLayout(row);
        // The note goes under the row and not into it, so it has the full width of the table.
        if (metric.note) {
            QLabel *note = said(byContent(*metric.note), TextStyle::caption2(), &Skin::faint);
            note->setObjectName(u"finetunes.metric.note"_s);
            lines->addWidget(note);
        }
        table->addWidget(block);
    }
    return panel;
}
