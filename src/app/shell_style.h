#pragma once

#include <QProxyStyle>

// The desktop's own style under the look of the skin: line edits, combo boxes, push buttons, tool
// buttons' panels and menus, message boxes and focus frames are drawn from Skins::current(), so
// that stock controls stand among the kit's own in the same colours and shapes. Buttons take
// focus from the keyboard only, and a focus frame shows only while the keyboard moves the focus:
// a mouse press in a window puts its frames away until the next Tab. The icon of a menu bar's
// overflow button is read from its file only when that button is first drawn: reading an image
// file makes Qt load every image format plugin to ask which reads it, and the button shows only
// when the menus do not fit.
class ShellStyle final : public QProxyStyle
{
    Q_OBJECT
public:
    ShellStyle();
    // Makes it the application's style, in place of the one the desktop gave it.
    static void install();

    // A dialog built by hand carrying this property, true, is drawn on the card's surface inside a
    // line, as a message box is. Set before the dialog is first shown.
    static constexpr const char *cardProperty = "qv.card";

    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
        const QWidget *widget = nullptr) const override;
    QRect subElementRect(
        SubElement element, const QStyleOption *option, const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
        const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
        QStyleHintReturn *returned = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int toolButtonPad(const QStyleOption *option, const QWidget *widget) const;
};
