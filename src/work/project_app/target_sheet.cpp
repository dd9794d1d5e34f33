/*
 * Builds a dialog with two counters and a Save button, where m_amount and m_rounds hold the
 * numbers being edited. A press on a step button goes through stepped(), which keeps the result in
 * range, then rewrites the counter's label and emits valuesChanged(). Nothing leaves the dialog
 * until Save hands both numbers to the callback and closes it.
 */
#include "work/project_app/target_sheet.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

#include "core/lang.h"
#include "core/markup.h"
#include "core/project_markdown.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "work/project_app/finish_sheet.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int targetPadding = 20;
constexpr int targetSpacing = 18;
constexpr int stepSize = 48;
constexpr int valueWidth = 90;
constexpr int valuePixels = 40;

// One round step button: its label on a faint circle.
class StepButton : public QAbstractButton
{
public:
    explicit StepButton(const QString &label, QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setText(label);
        setAccessibleName(label);
        setFont(TextStyle::weighted(TextStyle::title3(), QFont::Bold));
        setFixedSize(stepSize, stepSize);
        setCursor(Qt::PointingHandCursor);
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Skins::current().frost.opacity(isDown() ? 0.16 : 0.08).resolve());
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(Skins::current().text.resolve());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// A step of 1 shows the bare sign and larger ones add their size: 1 gives "+", 5 gives "+5" and -5
// gives the minus sign with 5.
QString stepLabel(qint64 step)
{
    // The minus sign, not a hyphen.
    const QString sign = step < 0 ? u"\u2212"_s : u"+"_s;
    const qint64 size = step < 0 ? -step : step;
    return size == 1 ? sign : sign + QString::number(size);
}

StyledLabel *taskText(const QString &text, const QFont &font, Tone Skin::*tone)
{
    auto *label = new StyledLabel(ProjectMarkdown::inlineText(text), font);
    // The lambda holds the pointer to the skin's member, not a colour, so each call resolves the
    // tone from the skin that is current then.
    label->setTone([tone] { return (Skins::current().*tone).resolve(); });
    // The service's text lays out in its own direction, whatever the interface's.
    label->setLayoutDirection(Markup::lean(text).value_or(false) ? Qt::RightToLeft : Qt::LeftToRight);
    // The height depends on the width because the text may wrap; the flag tells the layout to ask
    // for it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

} // namespace

// A step that would pass an end lands on it: 3 with step -5 gives 0, and 9997 with step 5 and
// limit 9999 gives 9999, since 9997 is not below 9994. A value already over the limit drops to the
// limit on a step up.
qint64 TargetSheet::stepped(qint64 value, qint64 step, qint64 limit)
{
    // Compared before adding, so that a value near the ends of qint64 cannot wrap.
    if (step < 0)
        return value <= -step ? 0 : value + step;
    return value >= limit - step ? limit : value + step;
}

TargetSheet::TargetSheet(ProjectTask task, QStringList names, qint64 amount, qint64 rounds,
    std::function<void(qint64 amount, qint64 rounds)> save, QWidget *parent)
    : QDialog(parent)
    , m_task(std::move(task))
    , m_names(std::move(names))
    , m_amount(amount)
    , m_rounds(rounds)
    , m_save(std::move(save))
{
    setObjectName(u"project.app.target.sheet"_s);
    setWindowModality(Qt::WindowModal);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(targetPadding, targetPadding, targetPadding, targetPadding);
    stack->setSpacing(targetSpacing);

    auto *title = taskText(m_task.title, TextStyle::weighted(TextStyle::title2(), QFont::Bold), &Skin::text);
    title->setObjectName(u"project.app.target.title"_s);
    stack->addWidget(title, 0, Qt::AlignHCenter);
    if (!m_task.detail.isEmpty()) {
        auto *detail = taskText(m_task.detail, TextStyle::subheadline(), &Skin::dim);
        detail->setObjectName(u"project.app.target.detail"_s);
        stack->addWidget(detail, 0, Qt::AlignHCenter);
    }

    // A block of a label over its counter; `value` is the member the counter edits.
    const auto block = [this](const QString &name, const QString &label, qint64 TargetSheet::*value,
                           QList<qint64> steps, qint64 limit) {
        auto *panel = new RoundedPanel([] { return Skins::current().raised; }, 16);
        // `name` is also the prefix for the object names of the parts inside: ".label", ".counter"
        // and ".value".
        panel->setObjectName(name);
        auto *column = new QVBoxLayout(panel);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(8);
        auto *caption = new QLabel(label);
        caption->setObjectName(name + u".label"_s);
        caption->setFont(TextStyle::weighted(TextStyle::caption(), QFont::DemiBold));
        caption->setAlignment(Qt::AlignCenter);
        Tint::text(caption, &Skin::dim);
        column->addWidget(caption);

        // Counters read left to right in every language: minus on the left, plus on the right.
        auto *counter = new QWidget;
        counter->setObjectName(name + u".counter"_s);
        counter->setLayoutDirection(Qt::LeftToRight);
        auto *row = new QHBoxLayout(counter);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        // The start value is shown as passed in, not clamped: an amount of 12000 stays until a
        // press, when a plus brings it to 9999 and a minus of 1 to 11999.
        auto *shown = new QLabel(QString::number(this->*value));
        shown->setObjectName(name + u".value"_s);
        shown->setFont(TextStyle::system(valuePixels, QFont::Black));
        shown->setAlignment(Qt::AlignCenter);
        // Keeps the plus buttons from shifting when the number gains or loses a digit, as long as
        // it is narrower than this minimum.
        shown->setMinimumWidth(valueWidth);
        Tint::text(shown, &Skin::text);
        // Captured by value, because the buttons' connections keep copies of this lambda long
        // after the call to `block` has returned. `value` is a pointer to member, so one lambda
        // serves both the amount and the rounds.
        const auto press = [this, value, limit, shown](qint64 step) {
            this->*value = stepped(this->*value, step, limit);
            shown->setText(QString::number(this->*value));
            Q_EMIT valuesChanged();
        };
        // Walked backwards so that the larger steps sit on the outside: steps 1 and 5 make the row
        // -5, -, number, +, +5.
        for (auto step = steps.crbegin(); step != steps.crend(); ++step) {
            auto *minus = new StepButton(stepLabel(-*step));
            // The list holds positive sizes only; the minus side negates them here and in the
            // label.
            connect(minus, &QAbstractButton::clicked, this, [press, step = *step] { press(-step); });
            row->addWidget(minus);
        }
        row->addWidget(shown);
        for (const qint64 step : steps) {
            auto *plus = new StepButton(stepLabel(step));
            connect(plus, &QAbstractButton::clicked, this, [press, step] { press(step); });
            row->addWidget(plus);
        }
        column->addWidget(counter, 0, Qt::AlignHCenter);
        return panel;
    };
    const QList<qint64> amountSteps {1, 5};
    const QList<qint64> roundsSteps {1};
    // value() returns an empty string past the end of the list, so a missing name leaves the
    // caption blank where an index would be out of bounds.
    stack->addWidget(block(
        u"project.app.target.amount"_s, m_names.value(0), &TargetSheet::m_amount, amountSteps, amountLimit));
    stack->addWidget(block(
        u"project.app.target.rounds"_s, m_names.value(1), &TargetSheet::m_rounds, roundsSteps, roundsLimit));

    auto *saveButton = new SheetDoneButton(L::t(u"שמור"_s, u"Save"_s, u"Сохранить"_s));
    saveButton->setObjectName(u"project.app.target.save"_s);
    connect(saveButton, &QAbstractButton::clicked, this, [this] {
        // A copy: the screen may replace this sheet from inside the call.
        const std::function<void(qint64, qint64)> save = m_save;
        const qint64 amount = m_amount;
        const qint64 rounds = m_rounds;
        // Calling an empty std::function throws, so without a callback Save just closes the sheet.
        if (save)
            save(amount, rounds);
        // The callback returns nothing, so the sheet closes without knowing whether the save
        // succeeded.
        accept();
    });
    stack->addWidget(saveButton);
    // Takes up the spare height, so the blocks and the button stay together at the top.
    stack->addStretch(1);

    sizeAsMediumSheet(this);
}
