/*
 * Builds the treatment part of one finding's card from what CyberTreat::state answers: a running
 * row alone, or the last result if there is one, the choice rows and, once a choice is picked, a
 * start button. The constructor, refresh, pick and a change in Act all lead to rebuild, which
 * empties the layout and makes its content anew from m_finding, m_machine and m_picked. A rebuild
 * therefore deletes the very row or button that was clicked, so clicks that cause one are queued
 * and run after the click has returned.
 */
#include "watcher/cyber_treat_block.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tone_button.h"
#include "kit/whole_button.h"
#include "net/act.h"
#include "watcher/cyber_glass.h"
#include "watcher/cyber_treat.h"

using namespace Qt::StringLiterals;

namespace {

// Empties a layout at once, nested layouts included. Deleting an item does not delete its widget,
// so the widget goes separately. The widgets die here and now, so this must not run inside a
// signal sent by one of them.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *inner = item->layout())
            clearLayout(inner);
        // For a nested layout the item is that layout itself: widget() is null, this delete does
        // nothing, and the next one removes the emptied layout.
        delete item->widget();
        delete item;
    }
}

// Lets the mouse pass through a child to the row under it, so a click on the symbol or the words
// counts as a click on the whole button.
void onlyShows(QWidget *widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

CyberChoiceRow::CyberChoiceRow(const QString &title, const QString &detail, bool on, Tone tone,
    const QString &icon, std::function<void()> tap, QWidget *parent)
    : QAbstractButton(parent)
    , m_tone(std::move(tone))
    , m_texts(new QVBoxLayout)
{
    // Checkable makes isChecked() usable for painting, while the empty nextCheckState keeps a
    // click from flipping it: the look changes only when the owner says so.
    setCheckable(true);
    setChecked(on);
    setCursor(Qt::PointingHandCursor);
    // The row is one button to a screen reader, so both texts go into one name, such as "Title,
    // detail", or the title alone when there is no detail.
    setAccessibleName(detail.isEmpty() ? title : title + u", "_s + detail);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    // A given icon wins over the state and takes the tone even when the row is off. Without one,
    // the mark is a filled circle in the tone when on and an empty, faint circle when off.
    const QString mark = !icon.isEmpty() ? icon : on ? u"largecircle.fill.circle"_s : u"circle"_s;
    const bool toned = !icon.isEmpty() || on;
    const Tone markTone = m_tone;
    // The colour comes from a callable holding its own copies, so the faint tone is read from
    // whichever skin is current when the symbol asks, not fixed here.
    auto *symbol = new SymbolView(
        mark, 16, [toned, markTone] { return toned ? markTone : Skins::current().faint; }, this);
    symbol->setFixedWidth(22);
    onlyShows(symbol);
    row->addWidget(symbol, 0, Qt::AlignTop);
    m_texts->setSpacing(2);
    auto *titleText = new ClampedText(TextStyle::semibold(TextStyle::subheadline()), &Skin::text, 2, this);
    titleText->setOwnDirection(true);
    titleText->setText(title);
    onlyShows(titleText);
    m_texts->addWidget(titleText);
    if (!detail.isEmpty()) {
        auto *detailText = new CyberAuthored(detail, this);
        detailText->setFont(TextStyle::caption());
        onlyShows(detailText);
        m_texts->addWidget(detailText);
    }
    row->addLayout(m_texts, 1);
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] {
        if (tap)
            tap();
    });
}

QSize CyberChoiceRow::sizeHint() const
{
    return layout()->sizeHint();
}

// The texts wrap, so a narrower row is taller; the layout's total height also counts the margins.
int CyberChoiceRow::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void CyberChoiceRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A one pixel pen is centred on its path, so the half pixel inset keeps the whole border
    // inside the widget instead of having its outer half cut off.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    shape.addRoundedRect(area, 14, 14);
    // The alpha is out of 255: a checked row gets about 11% white and an unchecked one about 5%.
    painter.fillPath(shape, QColor(255, 255, 255, isChecked() ? 28 : 13));
    const QColor border
        = isChecked() ? Tone::faded(CyberGlass::resolve(m_tone, this), 0.85) : QColor(255, 255, 255, 26);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
    paintFocusRing(this, 14);
}

CyberTreatBlock::CyberTreatBlock(const CyberFinding &finding, const CyberMachine &machine, Act &act,
    std::function<void()> other, std::function<void(const CyberOption &)> treat, QWidget *parent)
    : QWidget(parent)
    , m_finding(finding)
    , m_machine(machine)
    , m_act(&act)
    , m_other(std::move(other))
    , m_treat(std::move(treat))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    // Act reports changes of other keys too, so the new answer is compared with m_running, which
    // holds what the last rebuild showed.
    connect(&act, &Act::changed, this, [this] {
        // Only a change of this finding's key alters what the block shows.
        const bool running = CyberTreat::state(m_finding, m_act->busy()) == CyberTreat::State::Running;
        if (running != m_running)
            rebuild();
    });
    rebuild();
}

// Of the machine, only being online and having a busy value are compared. A machine that differs
// in other fields alone is not stored, so m_machine is not a full copy of the latest one.
void CyberTreatBlock::refresh(const CyberFinding &finding, const CyberMachine &machine)
{
    const bool sameMachine
        = machine.online == m_machine.online && machine.busy.has_value() == m_machine.busy.has_value();
    if (finding == m_finding && sameMachine)
        return;
    m_finding = finding;
    m_machine = machine;
    rebuild();
}

// Must not be called directly from a row's click, since the rebuild deletes that row.
void CyberTreatBlock::pick(const QString &optionId)
{
    m_picked = CyberTreat::toggled(m_picked, optionId);
    rebuild();
}

void CyberTreatBlock::rebuild()
{
    clearLayout(m_layout);
    // With the Act gone the set of running keys is empty, and the state then rests on the finding
    // alone.
    const QSet<QString> busy = m_act ? m_act->busy() : QSet<QString>();
    const CyberTreat::State state = CyberTreat::state(m_finding, busy);
    m_running = state == CyberTreat::State::Running;
    const Tone tone = CyberTreat::tone(m_finding.severity);
    const QString id = m_finding.id;

    if (state == CyberTreat::State::Running) {
        auto *row = new QWidget(this);
        row->setObjectName(u"cyber.treating."_s + id);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto *spinner = new Spinner(14, row);
        line->addWidget(spinner, 0, Qt::AlignVCenter);
        auto *text = new ClampedText(TextStyle::semibold(TextStyle::subheadline()), &Skin::text, 2, row);
        text->setText(L::t(u"מטפל בזה עכשיו…"_s, u"Treating it now…"_s, u"Лечим прямо сейчас…"_s));
        line->addWidget(text, 1, Qt::AlignVCenter);
        row->setAccessibleName(text->text());
        m_layout->addWidget(row);
        // Nothing else is built while a treatment runs, so there is no choice or start button to
        // press in that time.
        return;
    }

    // Reading the optional here relies on CyberTreat::state answering Treated only for a finding
    // that holds a treatment.
    if (state == CyberTreat::State::Treated)
        addResult(*m_finding.treatment, m_layout);

    auto *heading
        = new ClampedText(TextStyle::weighted(TextStyle::caption(), QFont::Bold), &Skin::text, 2, this);
    heading->setFixedTone(tone);
    heading->setText(state == CyberTreat::State::Treated
            ? L::t(u"לטפל שוב?"_s, u"Treat it again?"_s, u"Лечить снова?"_s)
            : L::t(u"איך לטפל בזה?"_s, u"How to treat it?"_s, u"Как это вылечить?"_s));
    m_layout->addWidget(heading);

    auto *choices = new QVBoxLayout;
    choices->setSpacing(6);
    for (const CyberOption &option : m_finding.options) {
        // The id is copied because the click comes long after this loop, when refresh may have
        // replaced the options it refers to.
        const QString optionId = option.id;
        auto *row = new CyberChoiceRow(
            option.title, option.detail, m_picked == optionId, tone, QString(),
            [this, optionId] {
                // A direct call would delete the row while it is still emitting clicked. With the
                // block as context, the queued call is dropped if the block dies first.
                QMetaObject::invokeMethod(
                    this, [this, optionId] { pick(optionId); }, Qt::QueuedConnection);
            },
            this);
        row->setObjectName(u"cyber.option."_s + id + u'.' + optionId);
        choices->addWidget(row);
    }
    auto *otherRow = new CyberChoiceRow(
        L::t(u"משהו אחר"_s, u"Something else"_s, u"Что-то другое"_s),
        L::t(u"לכתוב או להקליט איך לטפל בזה"_s, u"Write or record how to treat it"_s,
            u"Написать или надиктовать, как лечить"_s),
        false, tone, u"mic.fill"_s,
        [this] {
            // Called at once, unlike a pick: this handler does not rebuild the block. The row is
            // made with its state off, so it never looks picked.
            if (m_other)
                m_other();
        },
        this);
    otherRow->setObjectName(u"cyber.option."_s + id + u".other"_s);
    choices->addWidget(otherRow);
    m_layout->addLayout(choices);

    // The pick is looked up in the present finding, so the button appears only if the lookup
    // yields an option, not merely because an id is remembered.
    if (const std::optional<CyberOption> option = CyberTreat::pickedOption(m_finding, m_picked))
        addTreatButton(*option, tone, m_layout);
}

// The ok flag chooses symbol, tone and word together. The choice and the answer each get a line
// only when they hold text, so a bare result is a single line.
void CyberTreatBlock::addResult(const CyberTreatment &treatment, QVBoxLayout *into)
{
    auto *column = new QWidget(this);
    column->setObjectName(u"cyber.treated."_s + m_finding.id);
    auto *lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    auto *label = new QHBoxLayout;
    label->setSpacing(6);
    const Tone tone = treatment.ok ? Ink::green() : Ink::pink();
    label->addWidget(new SymbolView(
                         treatment.ok ? u"checkmark.seal.fill"_s : u"xmark.octagon.fill"_s, 14,
                         [tone] { return tone; }, column),
        0, Qt::AlignVCenter);
    auto *word = new ClampedText(TextStyle::semibold(TextStyle::subheadline()), &Skin::text, 2, column);
    word->setFixedTone(tone);
    word->setText(treatment.ok ? L::t(u"טופל"_s, u"Treated"_s, u"Вылечено"_s)
                               : L::t(u"הטיפול נכשל"_s, u"The treatment failed"_s, u"Лечение не удалось"_s));
    word->setObjectName(u"cyber.treated.word"_s);
    label->addWidget(word, 1, Qt::AlignVCenter);
    lines->addLayout(label);
    if (!treatment.choice.isEmpty()) {
        auto *choice = new CyberAuthored(treatment.choice, column);
        choice->setFont(TextStyle::caption());
        choice->setObjectName(u"cyber.treated.choice"_s);
        lines->addWidget(choice);
    }
    if (!treatment.answer.isEmpty()) {
        auto *answer = new ClampedText(TextStyle::caption(), &Skin::text, 5, column);
        answer->setOwnDirection(true);
        answer->setText(treatment.answer);
        answer->setObjectName(u"cyber.treated.answer"_s);
        lines->addWidget(answer);
    }
    column->setAccessibleName(word->text());
    into->addWidget(column);
}

void CyberTreatBlock::addTreatButton(const CyberOption &option, const Tone &tone, QVBoxLayout *into)
{
    ToneButton::Look look;
    look.symbol = u"bolt.fill"_s;
    look.prominent = true;
    look.tone = [tone] { return tone; };
    look.font = TextStyle::semibold(TextStyle::subheadline());
    look.height = 44;
    look.pad = 10;
    auto *button = new ToneButton(look, this);
    button->setText(L::t(u"לטפל עכשיו: "_s, u"Treat now: "_s, u"Лечить сейчас: "_s) + option.title);
    button->setObjectName(u"cyber.treat."_s + m_finding.id);
    // Whether the button works and whether the note below it appears are two separate answers from
    // CyberTreat about the same machine.
    button->setEnabled(CyberTreat::canTreat(m_machine));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(button, &QAbstractButton::clicked, this, [this, option] {
        // The pick goes before the page's write starts, so a second start cannot be sent.
        m_picked.reset();
        // The rebuild comes first and removes this button, then the treatment starts. The option
        // travels as a copy because the pick is already cleared and the finding may be refreshed
        // before this runs.
        QMetaObject::invokeMethod(
            this,
            [this, option] {
                rebuild();
                if (m_treat)
                    m_treat(option);
            },
            Qt::QueuedConnection);
    });
    into->addWidget(button);
    if (CyberTreat::offlineNote(m_machine)) {
        auto *note = new ClampedText(TextStyle::caption(), &Skin::faint, 2, this);
        note->setText(L::t(u"המחשב הזה לא מחובר עכשיו."_s, u"That computer is not connected now."_s,
            u"Этот компьютер сейчас не подключён."_s));
        note->setObjectName(u"cyber.treat.offline"_s);
        into->addWidget(note);
    }
}
