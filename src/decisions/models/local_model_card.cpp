/*
 * Builds one button-shaped card from a LocalModel record, all of it in the constructor. The card
 * keeps no copy of the record, so a changed record needs a new card. Static helpers turn the
 * record's optional fields into text or nullopt; the constructor leaves out a line whose helper
 * gives nullopt, while the four figure tiles stay whatever is missing. LocalModelDetail calls
 * title() and statusLabel() too, so a change to either shows on both the card and the page.
 */
#include "decisions/models/local_model_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/rux_kind.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/models/model_tiles.h"
#include "decisions/records/local_model_text.h"
#include "kit/card.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/loop_metric.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"

using namespace Qt::StringLiterals;

LocalModelCard::LocalModelCard(const LocalModel &model, QWidget *parent)
    : WholeButton(parent)
{
    // Assistive tools announce the button by the model's title alone.
    setAccessibleName(title(model));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins({});
    auto *card = new Card;
    // The inner card and its children let the mouse through, so a press anywhere on them lands on
    // this button instead of stopping at a label.
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    outer->addWidget(card);

    auto *head = new QHBoxLayout;
    head->setSpacing(0);
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    QLabel *name = LoopLines::text(title(model), TextStyle::headline(), &Skin::text);
    // The title comes from the record. QLabel would otherwise guess the format and could read a
    // title with tags as rich text.
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(u"local-model.title"_s);
    names->addWidget(name);
    if (const std::optional<QString> sub = subtitle(model)) {
        QLabel *line = LoopLines::text(*sub, TextStyle::caption(), &Skin::dim);
        line->setTextFormat(Qt::PlainText);
        line->setObjectName(u"local-model.subtitle"_s);
        names->addWidget(line);
    }
    // The stretch of 1 gives the names all the spare width, which keeps the chevron at the
    // trailing edge.
    head->addLayout(names, 1);
    head->addSpacing(8);
    head->addWidget(new SymbolView(u"chevron.forward"_s, QFontMetrics(TextStyle::caption()).height(),
                        [] { return Skins::current().dim; }),
        0, Qt::AlignTop);
    card->content()->addLayout(head);
    card->add(statusLabel(model, TextStyle::subheadline()));
    card->add(Divider::make());

    // A missing window is passed on as nullopt for each figure, so the grid keeps its four tiles;
    // count(), for one, then gives LoopText::unknown().
    const std::optional<LocalModel::Window> &d7 = model.d7;
    QList<QWidget *> tiles {
        new LoopMetric(ModelTiles::count(d7 ? d7->nessaDecisions : std::nullopt),
            L::t(u"החלטות של Nessa ב-7 ימים"_s, u"Nessa decisions, 7 days"_s, u"Решения Nessa, 7 дней"_s),
            Ink::green()),
        new LoopMetric(LocalModelText::percent(d7 ? d7->nessaShare : std::nullopt),
            L::t(u"מהצעדים בטלפון"_s, u"Of phone steps"_s, u"Доля шагов телефона"_s), Skins::current().text),
        new LoopMetric(RuxKind::dollars(d7 ? d7->savedUsd : std::nullopt),
            L::t(u"נחסך מ-Rux ב-7 ימים"_s, u"Saved on Rux, 7 days"_s, u"Сэкономлено на Rux, 7 дней"_s),
            Ink::green()),
        new LoopMetric(LocalModelText::seconds(decisionTime(model)),
            L::t(u"זמן החלטה של Nessa"_s, u"Nessa decision time"_s, u"Время решения Nessa"_s),
            Skins::current().accent),
    };
    // Names run from local-model.tile.1 to local-model.tile.4 in list order, so moving a tile also
    // renames it.
    for (qsizetype i = 0; i < tiles.size(); ++i)
        tiles.at(i)->setObjectName(u"local-model.tile."_s + QString::number(i + 1));
    card->add(ModelTiles::grid(tiles, 16));
    if (const std::optional<QString> line = agreement(model)) {
        QLabel *caption = LoopLines::text(*line, TextStyle::caption(), &Skin::dim);
        caption->setObjectName(u"local-model.agreement"_s);
        card->add(caption);
    }
}

QString LocalModelCard::title(const LocalModel &model)
{
    return model.title.value_or(model.name);
}

std::optional<QString> LocalModelCard::subtitle(const LocalModel &model)
{
    // Parameters without a base are not shown: the base decides whether there is a line at all.
    if (!model.base)
        return std::nullopt;
    QString text = *model.base;
    if (model.params)
        text += u" · "_s + *model.params;
    // Isolation comes after the join, so base "A" with parameters "7B" is handled as the single
    // run "A · 7B" and its two halves can't swap places in Hebrew.
    return Bidi::isolatedByHebrew(text);
}

std::optional<double> LocalModelCard::decisionTime(const LocalModel &model)
{
    if (model.nessaDecisionSMedian)
        return model.nessaDecisionSMedian;
    // The emptiness test has to come before constLast(), which must not be called on an empty
    // list. The last entry counts as the latest round. Its figure is in milliseconds: 850 becomes
    // 0.85 seconds.
    if (model.benchmarks && !model.benchmarks->isEmpty() && model.benchmarks->constLast().actionMsP50)
        return *model.benchmarks->constLast().actionMsP50 / 1000.0;
    return std::nullopt;
}

std::optional<QString> LocalModelCard::agreement(const LocalModel &model)
{
    // Only the lack of a round hides the sentence. The accuracy is handed to percent() unchecked,
    // so that function decides how it reads.
    if (!model.benchmarks || model.benchmarks->isEmpty())
        return std::nullopt;
    const QString share = LocalModelText::percent(model.benchmarks->constLast().actionAcc);
    return L::t(u"במבחן על צעדים שלא ראתה: "_s + share + u" הסכמה עם Rux בבחירת הפעולה."_s,
        u"On steps it never saw: "_s + share + u" agreement with Rux on the next action."_s,
        u"На шагах, которых она не видела: "_s + share + u" совпадения с Rux в выборе действия."_s);
}

// The widget is returned without a parent, so the caller has to put it in a layout that adopts it.
// The symbol's height follows the given font, which lets the card and the page use different
// sizes.
QWidget *LocalModelCard::statusLabel(const LocalModel &model, const QFont &font)
{
    const bool serving = model.serving();
    const Tone tone = serving ? Ink::green() : Ink::amber();
    auto *label = new QWidget;
    label->setObjectName(u"local-model.status"_s);
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins({});
    row->setSpacing(6);
    // The tone is captured by value because the symbol keeps the callback after this function has
    // returned.
    row->addWidget(new SymbolView(serving ? u"bolt.horizontal.circle"_s : u"graduationcap"_s,
                       QFontMetrics(font).height(), [tone] { return tone; }),
        0, Qt::AlignTop);
    QLabel *text = LoopLines::inked(LocalModelText::status(model), font, tone);
    row->addWidget(text, 1);
    // The name is read back from the label, so what is announced is the status text on display.
    label->setAccessibleName(text->text());
    return label;
}

void LocalModelCard::paintEvent(QPaintEvent *)
{
    paintFocusRing(this, 12);
}
