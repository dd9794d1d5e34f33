#pragma once

#include <QWidget>

class Surface;

// The page of a part of the app that is not built into this version yet: its symbol, its title
// and a line saying it is not available yet, on the page background.
class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderPage(Surface surface, QWidget *parent = nullptr);
    // `id` names the page: the widget is "page.<id>".
    PlaceholderPage(const QString &icon, const QString &title, const QString &id, QWidget *parent = nullptr);

    static QString notYet();

protected:
    void paintEvent(QPaintEvent *event) override;
};
