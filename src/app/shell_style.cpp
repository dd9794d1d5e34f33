#include "app/shell_style.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QIconEngine>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbols.h"

namespace {

// The kit's controls: ToneButton's rounding and height, CapsuleChip's padding.
constexpr qreal controlRadius = 8;
constexpr int controlHeight = 30;
constexpr int buttonPad = 14;
constexpr int flatButtonPad = 8;
constexpr int fieldPad = 10;
constexpr int fieldTextInset = 6;
constexpr int comboChevron = 12;
constexpr int comboChevronGap = 6;
constexpr int menuChevron = 10;
constexpr int menuChevronGap = 5;
constexpr int messageIconSide = 36;
constexpr double disabledOpacity = 0.45;

// An icon made by `make` the first time anything is asked of it beyond whether there is one.
class DeferredIconEngine final : public QIconEngine
{
public:
    explicit DeferredIconEngine(std::function<QIcon()> make)
        : m_make(std::move(make))
    { }

    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }
    bool isNull() override { return false; }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return made().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return made().availableSizes(mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return made().pixmap(size, 1.0, mode, state);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        made().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

private:
    const QIcon &made()
    {
        if (!m_icon)
            m_icon = m_make();
        return *m_icon;
    }

    std::function<QIcon()> m_make;
    std::optional<QIcon> m_icon;
};

// A press of the mouse ends the keyboard's turn in its window: Qt marks a window when Tab moves
// its focus and never unmarks it, so without this every later focus change by a click (a page
// that hides the focused control hands the focus on) would draw a frame too.
class PointerWatch final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            QWidget *window = static_cast<QWidget *>(watched)->window();
            if (window->testAttribute(Qt::WA_KeyboardFocusChange)) {
                window->setAttribute(Qt::WA_KeyboardFocusChange, false);
                if (QWidget *focused = window->focusWidget())
                    focused->update();
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

bool focusedByKeyboard(const QStyleOption *option)
{
    return option->state.testFlag(QStyle::State_HasFocus)
        && option->state.testFlag(QStyle::State_KeyboardFocusChange);
}

// The colour a control's owner gave its text (Tint::text), which tints the control as well.
QColor inkOf(const QStyleOption *option)
{
    return option->palette.color(QPalette::ButtonText);
}

QRectF strokeRect(const QRect &rect)
{
    return QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
}

void focusRing(QPainter *painter, const QRectF &around, qreal radius)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Skins::current().accent.resolve(), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(around.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    painter->restore();
}

// A text field's ground and border: the card's surface, a line around it that turns to the accent
// while the field is typed into.
void fieldFrame(QPainter *painter, const QRect &rect, bool focused, bool filled)
{
    const Skin &skin = Skins::current();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(filled ? QBrush(skin.panel.resolve()) : QBrush(Qt::NoBrush));
    painter->setPen(QPen(focused ? skin.accent.resolve() : skin.line.resolve(), focused ? 1.5 : 1));
    painter->drawRoundedRect(strokeRect(rect), controlRadius, controlRadius);
    painter->restore();
}

// A push button's ground: the default one filled with the accent, a flat one bare until the
// pointer is over it, any other tinted with its text colour, as ToneButton draws itself. In a
// dialog the default is the button Enter presses, which is the focused one while a button has the
// focus.
void buttonBevel(QPainter *painter, const QStyleOptionButton &button)
{
    const bool enabled = button.state.testFlag(QStyle::State_Enabled);
    const bool hovered = enabled && button.state.testFlag(QStyle::State_MouseOver);
    const bool down = button.state.testFlag(QStyle::State_Sunken) || button.state.testFlag(QStyle::State_On);
    // A flat button is a text button even when Enter presses it.
    const bool flat = button.features.testFlag(QStyleOptionButton::Flat);
    const bool prominent = button.features.testFlag(QStyleOptionButton::DefaultButton) && !flat;
    QColor fill;
    if (prominent) {
        fill = Skins::current().accent.resolve();
        if (hovered)
            fill = fill.lighter(110);
    } else {
        const double share = flat ? (down ? 0.16 : hovered ? 0.1 : 0) : (down ? 0.26 : hovered ? 0.2 : 0.13);
        fill = Tone::faded(inkOf(&button), share);
    }
    if (down && prominent)
        fill = fill.darker(115);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        painter->setOpacity(disabledOpacity);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(strokeRect(button.rect), controlRadius, controlRadius);
    painter->restore();
}

QStyleOptionButton labelOption(const QStyleOptionButton &button)
{
    QStyleOptionButton label = button;
    if (button.features.testFlag(QStyleOptionButton::DefaultButton)
        && !button.features.testFlag(QStyleOptionButton::Flat))
        label.palette.setColor(QPalette::ButtonText, Ink::onAccent().resolve());
    // The ground already fades a disabled button; the label fades with it, not twice.
    label.palette.setColor(QPalette::Disabled, QPalette::ButtonText,
        label.palette.color(QPalette::Active, QPalette::ButtonText));
    label.state &= ~QStyle::State_HasFocus;
    return label;
}

// A tool button that opens its menu from anywhere on it: Qt's own arrow stands in the corner under
// the text, ours follows the text on its line.
bool opensMenuFromAnywhere(const QStyleOption *option)
{
    const auto *tool = qstyleoption_cast<const QStyleOptionToolButton *>(option);
    return tool && tool->features.testFlag(QStyleOptionToolButton::HasMenu)
        && !tool->features.testFlag(QStyleOptionToolButton::MenuButtonPopup)
        && !tool->features.testFlag(QStyleOptionToolButton::Arrow)
        && tool->toolButtonStyle != Qt::ToolButtonIconOnly && !tool->text.isEmpty();
}

// The width a menu button grows by for its chevron. QToolButton leaves a space on either side of
// its text; beside an icon the text keeps to the start and both spaces trail it, where the chevron
// takes their place.
int menuChevronRoom(const QStyleOption *option)
{
    const auto *tool = qstyleoption_cast<const QStyleOptionToolButton *>(option);
    const bool besideIcon
        = tool && tool->toolButtonStyle == Qt::ToolButtonTextBesideIcon && !tool->icon.isNull();
    return menuChevronGap + menuChevron - (besideIcon ? 2 * option->fontMetrics.horizontalAdvance(u' ') : 0);
}

QRect comboArrow(const QStyleOptionComplex *option)
{
    const QRect rect = option->rect;
    const int room = comboChevron + fieldPad;
    return QStyle::visualRect(
        option->direction, rect, QRect(rect.right() + 1 - room, rect.top(), room, rect.height()));
}

QRect comboField(const QStyleOptionComplex *option)
{
    const QRect rect = option->rect;
    const int arrow = comboChevron + fieldPad + comboChevronGap;
    return QStyle::visualRect(option->direction, rect,
        QRect(rect.left() + fieldPad, rect.top() + 2, std::max(0, rect.width() - fieldPad - arrow),
            std::max(0, rect.height() - 4)));
}

// A message box, or a dialog built by hand that asks to look like one.
bool carded(const QWidget *widget)
{
    return qobject_cast<const QMessageBox *>(widget)
        || (qobject_cast<const QDialog *>(widget) && widget->property(ShellStyle::cardProperty).toBool());
}

} // namespace

ShellStyle::ShellStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
    if (qApp)
        qApp->installEventFilter(new PointerWatch(this));
}

void ShellStyle::install()
{
    if (!qobject_cast<ShellStyle *>(QApplication::style()))
        QApplication::setStyle(new ShellStyle);
}

void ShellStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (qobject_cast<QPushButton *>(widget) || qobject_cast<QComboBox *>(widget)
        || qobject_cast<QLineEdit *>(widget) || qobject_cast<QToolButton *>(widget))
        widget->setAttribute(Qt::WA_Hover);
    if (carded(widget))
        widget->installEventFilter(this);
}

void ShellStyle::unpolish(QWidget *widget)
{
    if (carded(widget))
        widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool ShellStyle::eventFilter(QObject *watched, QEvent *event)
{
    // Only message boxes and the dialogs drawn like them are watched: their window is the card's
    // surface inside a line.
    if (event->type() == QEvent::Paint && watched->isWidgetType()
        && carded(static_cast<QWidget *>(watched))) {
        auto *box = static_cast<QWidget *>(watched);
        const Skin &skin = Skins::current();
        QPainter painter(box);
        painter.fillRect(box->rect(), skin.panel.resolve());
        painter.setPen(QPen(skin.line.resolve(), 1));
        painter.drawRect(QRectF(box->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    return QProxyStyle::eventFilter(watched, event);
}

void ShellStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    switch (element) {
    case PE_FrameFocusRect:
        // Only while the keyboard moves the focus: a click leaves no frame behind.
        if (option->state.testFlag(State_KeyboardFocusChange))
            focusRing(painter, QRectF(option->rect), controlRadius - 2);
        return;
    case PE_PanelLineEdit:
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
            frame && frame->lineWidth > 0) {
            fieldFrame(painter, option->rect, option->state.testFlag(State_HasFocus), true);
            return;
        }
        break;
    case PE_FrameLineEdit:
        fieldFrame(painter, option->rect, option->state.testFlag(State_HasFocus), false);
        return;
    case PE_PanelButtonCommand:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            buttonBevel(painter, *button);
            return;
        }
        break;
    case PE_FrameDefaultButton:
        return; // the default button is filled instead
    case PE_PanelButtonTool: {
        const bool down = option->state.testFlag(State_Sunken) || option->state.testFlag(State_On);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Tone::faded(inkOf(option), down ? 0.18 : 0.1));
        painter->drawRoundedRect(strokeRect(option->rect), controlRadius, controlRadius);
        painter->restore();
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ShellStyle::drawControl(
    ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    switch (element) {
    case CE_PushButton:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            buttonBevel(painter, *button);
            const QStyleOptionButton label = labelOption(*button);
            painter->save();
            if (!option->state.testFlag(State_Enabled))
                painter->setOpacity(disabledOpacity);
            QProxyStyle::drawControl(CE_PushButtonLabel, &label, painter, widget);
            painter->restore();
            if (focusedByKeyboard(option))
                focusRing(painter, QRectF(option->rect), controlRadius);
            return;
        }
        break;
    case CE_PushButtonBevel:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            buttonBevel(painter, *button);
            return;
        }
        break;
    case CE_ComboBoxLabel:
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
            combo && !combo->editable && combo->currentIcon.isNull()) {
            const QRect field = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget);
            const QFontMetrics metrics(painter->font());
            painter->save();
            if (!option->state.testFlag(State_Enabled))
                painter->setOpacity(disabledOpacity);
            painter->setPen(inkOf(option));
            painter->drawText(field, int(visualAlignment(combo->direction, Qt::AlignLeft | Qt::AlignVCenter)),
                metrics.elidedText(combo->currentText, Qt::ElideRight, field.width()));
            painter->restore();
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ShellStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex *option, QPainter *painter, const QWidget *widget) const
{
    if (control == CC_ComboBox) {
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
            const bool enabled = option->state.testFlag(State_Enabled);
            const bool open = option->state.testFlag(State_On);
            painter->save();
            if (!enabled)
                painter->setOpacity(disabledOpacity);
            if (combo->frame)
                fieldFrame(painter, option->rect,
                    open || (combo->editable && option->state.testFlag(State_HasFocus)), true);
            const QRect arrow = comboArrow(option);
            const QRectF chevron(arrow.left() + (arrow.width() - comboChevron) / 2.0,
                arrow.top() + (arrow.height() - comboChevron) / 2.0, comboChevron, comboChevron);
            Symbols::paint(*painter, chevron, QStringLiteral("chevron.down"), inkOf(option));
            painter->restore();
            if (focusedByKeyboard(option) && !combo->editable)
                focusRing(painter, QRectF(option->rect), controlRadius);
            return;
        }
    }
    if (control == CC_ToolButton && opensMenuFromAnywhere(option)) {
        auto tool = *qstyleoption_cast<const QStyleOptionToolButton *>(option);
        const QRect whole = tool.rect;
        tool.features &= ~QStyleOptionToolButton::HasMenu;
        // The button as it would be without the chevron, then the chevron in the room added after
        // it: close after the text, the button's own padding after the chevron.
        tool.rect = visualRect(tool.direction, whole, whole.adjusted(0, 0, -menuChevronRoom(option), 0));
        QProxyStyle::drawComplexControl(control, &tool, painter, widget);
        const int pad = toolButtonPad(option, widget);
        const QRect after = visualRect(tool.direction, whole,
            QRect(whole.right() + 1 - pad - menuChevron, whole.top(), menuChevron, whole.height()));
        const QRectF chevron(
            after.left(), after.top() + (after.height() - menuChevron) / 2.0 + 0.5, menuChevron, menuChevron);
        painter->save();
        if (!option->state.testFlag(State_Enabled))
            painter->setOpacity(disabledOpacity);
        Symbols::paint(*painter, chevron, QStringLiteral("chevron.down"), inkOf(option));
        painter->restore();
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

int ShellStyle::toolButtonPad(const QStyleOption *option, const QWidget *widget) const
{
    // What the desktop's style puts around a tool button's content on each side, and the space
    // QToolButton leaves after its text.
    const int style = QProxyStyle::sizeFromContents(CT_ToolButton, option, QSize(), widget).width() / 2;
    return std::max(0, style) + option->fontMetrics.horizontalAdvance(u' ');
}

QRect ShellStyle::subControlRect(
    ComplexControl control, const QStyleOptionComplex *option, SubControl sub, const QWidget *widget) const
{
    if (control == CC_ComboBox && qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
        switch (sub) {
        case SC_ComboBoxFrame:
            return option->rect;
        case SC_ComboBoxArrow:
            return comboArrow(option);
        case SC_ComboBoxEditField:
            return comboField(option);
        default:
            break;
        }
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

QRect ShellStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    const QRect base = QProxyStyle::subElementRect(element, option, widget);
    if (element == SE_LineEditContents) {
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
            frame && frame->lineWidth > 0)
            return base.adjusted(fieldTextInset, 0, -fieldTextInset, 0);
    }
    return base;
}

QSize ShellStyle::sizeFromContents(
    ContentsType type, const QStyleOption *option, const QSize &contents, const QWidget *widget) const
{
    switch (type) {
    case CT_PushButton:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            // No least width: a short label keeps its own, so flat buttons in a column line up.
            const bool flat = button->features.testFlag(QStyleOptionButton::Flat);
            const int pad = flat ? flatButtonPad : buttonPad;
            return {contents.width() + 2 * pad, std::max(contents.height() + 10, controlHeight)};
        }
        break;
    case CT_ComboBox:
        // A few pixels over the measured text: its advance may pass its bounding box, and the
        // label is cut short with an ellipsis at the advance.
        return {contents.width() + 2 * fieldPad + comboChevron + comboChevronGap + 4,
            std::max(contents.height() + 10, controlHeight)};
    case CT_LineEdit: {
        const QSize base = QProxyStyle::sizeFromContents(type, option, contents, widget);
        const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
        if (!frame || frame->lineWidth <= 0)
            return base;
        return {base.width() + 2 * fieldTextInset, std::max(base.height(), controlHeight)};
    }
    case CT_ToolButton:
        if (opensMenuFromAnywhere(option)) {
            const QSize base = QProxyStyle::sizeFromContents(type, option, contents, widget);
            return {base.width() + menuChevronRoom(option), base.height()};
        }
        break;
    default:
        break;
    }
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

int ShellStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_MessageBoxIconSize)
        return messageIconSide;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int ShellStyle::styleHint(
    StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returned) const
{
    // A click does not take the focus from where the user types; Tab still reaches every button,
    // as it does the kit's own.
    if (hint == SH_Button_FocusPolicy)
        return Qt::TabFocus;
    return QProxyStyle::styleHint(hint, option, widget, returned);
}

QIcon ShellStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    switch (icon) {
    case SP_MessageBoxQuestion:
        return {}; // a question says what it asks; a mark beside it adds nothing
    case SP_MessageBoxWarning:
        return Symbols::icon(QStringLiteral("exclamationmark.triangle.fill"), Ink::amber().resolve());
    case SP_MessageBoxCritical:
        return Symbols::icon(QStringLiteral("xmark.octagon.fill"), Ink::red().resolve());
    case SP_MessageBoxInformation:
        return Symbols::icon(
            QStringLiteral("exclamationmark.circle.fill"), Skins::current().accent.resolve());
    default:
        break;
    }
    if (option || (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton))
        return QProxyStyle::standardIcon(icon, option, widget);
    // Asked again when first drawn, with the same widget while it lives (the menu bar, which owns
    // the button and so the icon).
    QPointer<const ShellStyle> self(this);
    QPointer<const QWidget> asking(widget);
    return QIcon(new DeferredIconEngine([self, icon, asking] {
        return self ? self->QProxyStyle::standardIcon(icon, nullptr, asking.data()) : QIcon();
    }));
}
