#pragma once

#include <QApplication>
#include <QString>
#include <QStyle>

#include "app/shell_style.h"

// While it lives, widgets are drawn in the app's own style, as the running app draws them; the
// style the tests run in comes back afterwards. Only for tests that link the app's library.
class ShellStyled
{
public:
    ShellStyled()
        : m_before(
            qobject_cast<ShellStyle *>(QApplication::style()) ? QString() : QApplication::style()->name())
    {
        ShellStyle::install();
    }
    ~ShellStyled()
    {
        if (!m_before.isEmpty())
            QApplication::setStyle(m_before);
    }
    ShellStyled(const ShellStyled &) = delete;
    ShellStyled &operator=(const ShellStyled &) = delete;

private:
    QString m_before;
};
