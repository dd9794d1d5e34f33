/*
 * Shows the parts of the call page that come and go with the call's state. Three sections listen
 * to the source's changed() and read the state afresh in render(): the last fast answer goes to
 * LightningSection, those before it to FastResponsesSection, and the steps to VoiceTasksSection.
 * The two list sections keep a copy of what they last drew, so a change elsewhere in the state
 * costs one comparison. VoiceMemorySection is settled once, at construction, by whether the user
 * is the owner.
 */
#include "call/call_card_sections.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "call/call_card_source.h"
#include "call/lightning_search_card.h"
#include "call/voice_fast_answer_card.h"
#include "call/voice_memory_card.h"
#include "call/voice_task_terminal.h"
#include "core/lang.h"
#include "kit/keyed_column.h"
#include "kit/motion.h"
#include "kit/pill.h"
#include "kit/skin.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace cardSections {

// The row and its widgets have no parent until the caller adds the row to a widget's layout. An
// empty symbol or a null pill is left out; the stretch keeps the pill at the far edge.
QHBoxLayout *header(const QString &symbol, const QString &text, Pill *pill)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    if (!symbol.isEmpty())
        row->addWidget(new SymbolView(symbol, 15, [] { return Skins::current().text; }));
    auto *label = new QLabel(text);
    label->setFont(TextStyle::headline());
    Tint::text(label, &Skin::text);
    row->addWidget(label);
    row->addStretch(1);
    if (pill)
        row->addWidget(pill);
    return row;
}

QVBoxLayout *cardColumn()
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return column;
}

} // namespace cardSections

LightningSection::LightningSection(CallCardSource *source, QWidget *parent)
    : QWidget(parent)
    , m_source(source)
    , m_card(new LightningSearchCard)
    , m_slide(new QVariantAnimation(this))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_card, 0, Qt::AlignBottom);
    m_slide->setDuration(250);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    // One value from 0 to 1 drives both height and opacity: at 0.5 a card 120 high is capped at 60
    // and half opaque. The cast yields null when no effect is set.
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double shown = value.toDouble();
        setMaximumHeight(int(shown * m_card->sizeHint().height()));
        if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect()))
            fade->setOpacity(shown);
    });
    // Lifting the cap lets the card grow with a longer answer later. Hiding waits until here, so
    // that a leaving card stays visible while it fades.
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        setGraphicsEffect(nullptr);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setVisible(m_shown);
    });
    connect(source, &CallCardSource::changed, this, &LightningSection::render);
    m_shown = !source->state().fastAnswers.isEmpty();
    if (m_shown)
        m_card->setAnswer(source->state().fastAnswers.last());
    setVisible(m_shown);
}

// A newer answer replaces the text in place; only the change between none and some slides. When
// the list empties, the card keeps its last answer to fade out with. The parent's visibility
// decides on animating, since the section itself is still hidden before it enters.
void LightningSection::render()
{
    if (!m_source)
        return;
    const QList<Call::FastAnswer> &answers = m_source->state().fastAnswers;
    if (!answers.isEmpty())
        m_card->setAnswer(answers.last());
    const bool show = !answers.isEmpty();
    if (show == m_shown)
        return;
    m_shown = show;
    // The card slides in from the top while it fades in, and leaves the same way.
    const bool animate = !Motion::reduced() && parentWidget() && parentWidget()->isVisible();
    // Stopping a run midway does not emit finished(), so the branch without animation clears the
    // effect and the height cap itself.
    m_slide->stop();
    if (!animate) {
        setGraphicsEffect(nullptr);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setVisible(show);
        return;
    }
    // The widget owns the effect, and setting a new one deletes the old. Opacity and height get
    // their starting values before the section is shown, so it does not flash at full size.
    auto *fade = new QGraphicsOpacityEffect(this);
    fade->setOpacity(show ? 0 : 1);
    setGraphicsEffect(fade);
    setMaximumHeight(show ? 0 : height());
    setVisible(true);
    m_slide->setStartValue(show ? 0.0 : 1.0);
    m_slide->setEndValue(show ? 1.0 : 0.0);
    m_slide->start();
}

FastResponsesSection::FastResponsesSection(CallCardSource *source, QWidget *parent)
    : QWidget(parent)
    , m_source(source)
    , m_pill(new Pill(QString(), Skins::current().accent))
    , m_column(cardSections::cardColumn())
{
    setObjectName(u"voice.fast"_s);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addLayout(cardSections::header(
        u"bolt.fill"_s, L::t(u"תגובות מהירות"_s, u"Fast responses"_s, u"Быстрые ответы"_s), m_pill));
    auto *caption = new QLabel(L::t(
        u"תשובות ישירות מתוך השיחה, בלי סוכן משנה ובלי משימה. כל כרטיס אומר איזה מודל ענה."_s,
        u"Answered straight from the call, no sub-agent and no task. Each card names the model that answered."_s,
        u"Ответы прямо из разговора, без субагента и без задачи. На каждой карточке указана модель."_s));
    caption->setFont(TextStyle::caption());
    caption->setWordWrap(true);
    Tint::text(caption, &Skin::dim);
    stack->addWidget(caption);
    stack->addLayout(m_column);
    connect(source, &CallCardSource::changed, this, &FastResponsesSection::render);
    render();
}

void FastResponsesSection::render()
{
    if (!m_source)
        return;
    const QList<Call::FastAnswer> &answers = m_source->state().fastAnswers;
    // The first pass must go through even with no answers: the empty list equals the empty copy,
    // and the section would otherwise never be hidden.
    if (m_drawn && answers == m_answers)
        return;
    m_drawn = true;
    m_answers = answers;
    // Answers A, B, C leave A, B here, reversed to B, A, and the pill says 2. The clamp keeps an
    // empty list from asking for a length of -1, which mid() takes as everything.
    QList<Call::FastAnswer> older = answers.mid(0, std::max<qsizetype>(0, answers.size() - 1));
    std::reverse(older.begin(), older.end());
    m_pill->setText(QString::number(older.size()));
    // Widgets and answers are matched by id. The returned list is what the next call gets as its
    // present cards, so it has to be stored.
    m_cards = keyedColumn(
        m_column, m_cards, older, [](VoiceFastAnswerCard *card) { return card->answer().id; },
        [](const Call::FastAnswer &answer) { return answer.id; }, [] { return new VoiceFastAnswerCard; },
        [](VoiceFastAnswerCard *card, const Call::FastAnswer &answer) { card->setAnswer(answer); });
    setVisible(answers.size() >= 2);
}

VoiceTasksSection::VoiceTasksSection(CallCardSource *source, QWidget *parent)
    : QWidget(parent)
    , m_source(source)
    , m_pill(new Pill(QString(), Skins::current().accent))
    , m_column(cardSections::cardColumn())
{
    setObjectName(u"voice.tasks"_s);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addLayout(
        cardSections::header({}, L::t(u"המשימות שלך"_s, u"Your tasks"_s, u"Ваши задачи"_s), m_pill));
    stack->addLayout(m_column);
    connect(source, &CallCardSource::changed, this, &VoiceTasksSection::render);
    render();
}

void VoiceTasksSection::render()
{
    if (!m_source)
        return;
    const QList<Call::Step> &steps = m_source->state().steps;
    // As with the fast answers, m_drawn lets the first, possibly empty, list through to set the
    // pill and the visibility.
    if (m_drawn && steps == m_steps)
        return;
    m_drawn = true;
    m_steps = steps;
    m_pill->setText(QString::number(steps.size()));
    m_terminals = keyedColumn(
        m_column, m_terminals, steps, [](VoiceTaskTerminal *terminal) { return terminal->step().id; },
        [](const Call::Step &step) { return step.id; }, [] { return new VoiceTaskTerminal; },
        [](VoiceTaskTerminal *terminal, const Call::Step &step) { terminal->setStep(step); });
    setVisible(!steps.isEmpty());
}

VoiceMemorySection::VoiceMemorySection(CallCardSource *source, bool owner, QWidget *parent)
    : QWidget(parent)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    // For anyone but the owner the section stays empty and hidden, and card() returns null.
    if (!owner) {
        hide();
        return;
    }
    setObjectName(u"voice.memorySection"_s);
    auto *heading = new QLabel(L::t(u"מותאם לך"_s, u"Make it yours"_s, u"Под вас"_s));
    heading->setFont(TextStyle::headline());
    Tint::text(heading, &Skin::text);
    stack->addWidget(heading);
    m_card = new VoiceMemoryCard(source);
    stack->addWidget(m_card);
}
