#pragma once

#include <QWidget>

#include "chat/composer/slash_commands.h"

class QScrollArea;

// The list of slash commands or of one command's options, placed by the composer above itself.
// It only shows a menu and tells which line was chosen; what a choice does to the draft and what
// it sends is the composer's.
class SlashMenu final : public QWidget
{
    Q_OBJECT
public:
    explicit SlashMenu(QWidget *parent = nullptr);

    using QWidget::show;
    // Rebuilds the lines for `menu`; a menu of kind None hides the whole frame.
    void show(const Cmd::Menu &menu);

Q_SIGNALS:
    // A command line of a commands menu was clicked.
    void picked(const Cmd &command);
    // An option line of an options menu was clicked.
    void ran(const Cmd &command, const Cmd::Opt &option);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *lines(const Cmd::Menu &menu);

    QScrollArea *m_scroll;
    Cmd::Menu m_menu;
};
