#pragma once

#include <QList>
#include <QWidget>

#include <functional>

#include "kit/design_view.h"

class PageStack;
class SettingsView;

// The settings column of the shell: the settings page at the root, with the design page (and
// the opening tour) pushed over it, each pushed page under a bar that leads back.
class SettingsStack : public QWidget
{
    Q_OBJECT
public:
    // `path` as the shell keeps it: [Design] reopens the design page after a change of skin.
    explicit SettingsStack(const QList<DesignRoute> &path, QWidget *parent = nullptr);

    SettingsView *root() const { return m_root; }
    // Pages over the root.
    int depth() const;
    void pushDesign();
    void pushTour();
    void popToRoot();

    // The tour of the welcome chapters, in its replay form; installed by the welcome pages.
    using Factory = std::function<QWidget *(QWidget *parent)>;
    static void installTour(Factory factory);

Q_SIGNALS:
    void depthChanged();

private:
    SettingsView *m_root;
    PageStack *m_stack;
};
