#pragma once

#include <QProxyStyle>

// The desktop's own style, except that the icon of a menu bar's overflow button is read from its
// file only when that button is first drawn. Reading an image file makes Qt load every image
// format plugin to ask which reads it, and the button shows only when the menus do not fit.
class ShellStyle final : public QProxyStyle
{
    Q_OBJECT
public:
    ShellStyle();
    // Makes it the application's style, in place of the one the desktop gave it.
    static void install();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override;
};
