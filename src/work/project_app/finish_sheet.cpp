/*
 * Builds a dialog that sums up a checklist in two or three tiles, takes a plain-text note and
 * passes it to a callback before closing. The FinishSheet constructor does all of this once, from
 * its own copy of the list, and the tiles are not refreshed afterwards. targetTotal supplies the
 * third tile, adding with arithmetic that stops at the limits of the type. SheetDoneButton and
 * sizeAsMediumSheet use nothing of FinishSheet, so other sheets can take them as they are.
 */
#include "work/project_app/finish_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <utility>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int padding = 20;
constexpr int spacing = 16;
constexpr int buttonHeight = 52;
constexpr qreal buttonRadius = 16;
constexpr int buttonSymbol = 20;
constexpr int symbolGap = 8;
constexpr int editorHeight = 110;
constexpr int editorPadding = 10;
constexpr qreal editorRadius = 14;

QString noteLabelText()
{
    return L::t(u"הערה (לא חובה)"_s, u"Note (optional)"_s, u"Заметка (необязательно)"_s);
}

QString placeholderText()
{
    return L::t(u"איך היה? מה אכלתי? משהו לזכור לפעם הבאה"_s,
        u"How did it go? What did I eat? Anything for next time"_s,
        u"Как прошло? Что ел? Что учесть в следующий раз"_s);
}

// Sums and products that stop at the ends of qint64 instead of wrapping: a target the service
// sends as 2^40 must not turn the total negative.
qint64 saturatedProduct(qint64 a, qint64 b)
{
    qint64 out = 0;
    // On overflow `out` holds the wrapped value, so the result comes from the signs instead: 2^40
    // × 2^40 gives the maximum, -2^40 × 2^40 the minimum. Neither factor can be zero here, since a
    // product with zero never overflows.
    if (__builtin_mul_overflow(a, b, &out))
        return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return out;
}

qint64 saturatedSum(qint64 a, qint64 b)
{
    qint64 out = 0;
    // A sum overflows only when both terms have the same sign, so the sign of `a` alone tells
    // which end was passed.
    if (__builtin_add_overflow(a, b, &out))
        return a < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return out;
}

// One summary tile: a number over what it counts.
QWidget *tile(const QString &value, const QString &label)
{
    // The colour is given as a function, so each call reads the skin that is current then. The
    // panel has no parent yet; the layout it joins gives it one.
    auto *panel = new RoundedPanel([] { return Skins::current().frost.opacity(0.05); }, 12);
    auto *stack = new QVBoxLayout(panel);
    stack->setContentsMargins(4, 10, 4, 10);
    stack->setSpacing(2);
    auto *number = new QLabel(value);
    number->setFont(TextStyle::weighted(TextStyle::title3(), QFont::Black));
    number->setAlignment(Qt::AlignCenter);
    // The value keeps a left-to-right base direction even where the sheet itself is mirrored.
    number->setLayoutDirection(Qt::LeftToRight);
    Tint::text(number, &Skin::text);
    auto *name = new QLabel(label);
    name->setFont(TextStyle::weighted(TextStyle::caption2(), QFont::DemiBold));
    name->setAlignment(Qt::AlignCenter);
    Tint::text(name, &Skin::dim);
    stack->addWidget(number);
    stack->addWidget(name);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return panel;
}

} // namespace

SheetDoneButton::SheetDoneButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setAccessibleName(text);
    setFont(TextStyle::headline());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Tint::repaint(this);
}

QSize SheetDoneButton::sizeHint() const
{
    // Text 120 wide gives 120 + 20 + 8 + 40 = 188. The height is fixed whatever the font.
    return {fontMetrics().horizontalAdvance(text()) + buttonSymbol + symbolGap + 2 * padding, buttonHeight};
}

QSize SheetDoneButton::minimumSizeHint() const
{
    // Counts no text, so a narrow sheet can shrink the button and paintEvent shortens the label to
    // fit.
    return {buttonSymbol + 2 * padding, buttonHeight};
}

void SheetDoneButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Ink::green().resolve();
    // Pressed is tested before hover, because a button held down with the mouse is usually under
    // it as well.
    if (isDown())
        fill = fill.darker(115);
    else if (underMouse())
        fill = fill.lighter(108);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), buttonRadius, buttonRadius);

    const QColor ink = Ink::onAccent().resolve();
    // Zero at the least: at the minimum width of 60 the sum would be -8.
    const int room = std::max(width() - 2 * padding - buttonSymbol - symbolGap, 0);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room);
    const int textWidth = fontMetrics().horizontalAdvance(shown);
    // At width 400 with text 152 wide the group is 180 and starts at 110. Left to right, the
    // symbol is at 110 and the text at 138; right to left, the text is at 110 and the symbol at
    // 270, which leaves the same 110 on the far side.
    const int start = (width() - (buttonSymbol + symbolGap + textWidth)) / 2;
    // The symbol leads: on the right in a right-to-left layout.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int symbolX = rtl ? start + textWidth + symbolGap : start;
    const int textX = rtl ? start : start + buttonSymbol + symbolGap;
    Symbols::paint(painter, QRectF(symbolX, (height() - buttonSymbol) / 2.0, buttonSymbol, buttonSymbol),
        u"checkmark.circle.fill"_s, ink, layoutDirection());
    painter.setPen(ink);
    // One spare pixel, as the whole-number advance can be a little less than the drawn width.
    painter.drawText(QRect(textX, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

void sizeAsMediumSheet(QDialog *sheet)
{
    const QWidget *host = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
    // A host 500 wide gives 420, one of 1000 is held to 560 and one of 400 is raised to 360.
    // Without a parent the sheet starts from 520 by 440.
    const int width = host ? std::clamp(host->width() - 80, 360, 560) : 520;
    const int height = host ? host->height() / 2 : 440;
    // The minimum comes from the sheet's layout, so call this only after the contents have been
    // added; the FinishSheet constructor does it last.
    sheet->resize(width, std::max(height, sheet->minimumSizeHint().height()));
    sheet->setSizeGripEnabled(true);
}

FinishSheet::FinishSheet(
    ProjectChecklist list, QString note, std::function<void(const QString &note)> save, QWidget *parent)
    : QDialog(parent)
    , m_list(std::move(list))
    , m_save(std::move(save))
{
    setObjectName(u"project.app.finish.sheet"_s);
    // Reads m_list, not `list`: the parameter has been moved from by now.
    setWindowTitle(m_list.finishLabel());
    setWindowModality(Qt::WindowModal);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(spacing);

    auto *title = new QLabel(m_list.finishLabel());
    title->setObjectName(u"project.app.finish.title"_s);
    title->setFont(TextStyle::weighted(TextStyle::title2(), QFont::Bold));
    title->setWordWrap(true);
    Tint::text(title, &Skin::text);
    stack->addWidget(title);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    // Each tile gets stretch 1, so two or three of them share the row evenly.
    tiles->addWidget(tile(QString::number(m_list.score()) + u'%', L::t(u"ציון"_s, u"score"_s, u"счёт"_s)), 1);
    tiles->addWidget(tile(QString::number(m_list.done.size()) + u'/' + QString::number(m_list.keys.size()),
                         L::t(u"בוצעו"_s, u"done"_s, u"сделано"_s)),
        1);
    const qint64 total = targetTotal(m_list);
    // The third tile needs a name as well as a number: the first entry of `amounts` labels it, and
    // with no entry, or a total below 1, the row has two tiles.
    if (!m_list.amounts.isEmpty() && total >= 1)
        tiles->addWidget(tile(QString::number(total), m_list.amounts.first()), 1);
    auto *tileRow = new QWidget;
    tileRow->setObjectName(u"project.app.finish.summary"_s);
    // Until this call the tiles have no parent widget; installing the layout hands them to
    // tileRow.
    tileRow->setLayout(tiles);
    tiles->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(tileRow);

    auto *noteLabel = new QLabel(noteLabelText());
    noteLabel->setFont(TextStyle::weighted(TextStyle::caption(), QFont::DemiBold));
    Tint::text(noteLabel, &Skin::dim);
    stack->addWidget(noteLabel);

    auto *editorGround = new RoundedPanel([] { return Skins::current().raised; }, editorRadius);
    editorGround->setMinimumHeight(editorHeight);
    auto *inGround = new QVBoxLayout(editorGround);
    inGround->setContentsMargins(editorPadding, editorPadding, editorPadding, editorPadding);
    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(u"project.app.finish.note"_s);
    m_editor->setAccessibleName(noteLabelText());
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(TextStyle::body());
    m_editor->setPlaceholderText(placeholderText());
    // The panel behind it is the editor's ground.
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    m_editor->setStyleSheet(u"QPlainTextEdit { background: transparent; }"_s);
    // Tab moves on towards the save button instead of putting a tab character into the note.
    m_editor->setTabChangesFocus(true);
    Tint::text(m_editor, &Skin::text);
    // Set as plain text, so markup characters in a saved note show as they were typed.
    m_editor->setPlainText(note);
    inGround->addWidget(m_editor);
    stack->addWidget(editorGround);

    auto *saveButton
        = new SheetDoneButton(L::t(u"שמור ביומן"_s, u"Save to the log"_s, u"Сохранить в журнал"_s));
    saveButton->setObjectName(u"project.app.finish.save"_s);
    connect(saveButton, &QAbstractButton::clicked, this, [this] {
        // Read before the callback runs, since that call may replace the sheet and its editor.
        const QString typed = m_editor->toPlainText();
        // A copy: the screen may replace this sheet from inside the call.
        const std::function<void(const QString &)> save = m_save;
        if (save)
            save(typed);
        // Runs without asking how the save went, as the callback returns nothing. With an empty
        // callback the button simply closes the sheet.
        accept();
    });
    stack->addWidget(saveButton);
    // Takes the spare height when the sheet is dragged taller, so the contents stay together at
    // the top.
    stack->addStretch(1);

    sizeAsMediumSheet(this);
}

qint64 FinishSheet::targetTotal(const ProjectChecklist &list)
{
    // For done entries a, b, a, with a at 10 × 3 rounds and b at 5 × 0 rounds, the total is 30 + 5
    // + 30 = 65. An empty done list gives 0.
    qint64 total = 0;
    for (const QString &key : list.done) {
        const auto found = list.targets.constFind(key);
        if (found == list.targets.constEnd())
            continue;
        // Without the floor of 1, a target with zero rounds would add nothing and a negative count
        // would subtract.
        const qint64 rounds = found->rounds < 2 ? 1 : found->rounds;
        // Product and sum are both saturated, since either step alone can pass the end of the
        // range.
        total = saturatedSum(total, saturatedProduct(found->amount, rounds));
    }
    return total;
}

QString FinishSheet::note() const
{
    // Read from the editor at each call and returned untrimmed, so it includes edits not yet
    // saved.
    return m_editor->toPlainText();
}
