#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

#include "kit/page_stack.h"
#include "work/project_app/project_app_view.h"
#include "bench/bench_service.h"

// Signals the first paint of a widget named `name` that appears under `root`.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *root, QString name)
        : m_root(root)
        , m_name(std::move(name))
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted && watched->objectName() == m_name) {
            auto *widget = static_cast<QWidget *>(watched);
            if (m_root->isAncestorOf(widget))
                m_painted = true;
        }
        return false;
    }

private:
    QWidget *m_root;
    QString m_name;
    bool m_painted = false;
};

// Shows a page stack of `size`, runs `open` on its root, and measures from there to the first
// paint of a widget named `name` inside it: seconds, or none when nothing painted within 10 s.
inline std::optional<double> secondsToPaint(
    QSize size, const QString &name, const std::function<void(QWidget *root)> &open)
{
    using namespace Qt::StringLiterals;
    PageStack stack(new QWidget, u"Projects"_s, u"projects"_s);
    stack.resize(size);
    stack.show();
    QCoreApplication::processEvents();
    PaintWatch watch(&stack, name);
    QElapsedTimer clock;
    clock.start();
    open(stack.root());
    if (!waitFor([&] { return watch.painted(); }, 10000))
        return std::nullopt;
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    // Let what the page started on its way settle before the stack goes.
    waitFor([] { return false; }, 300);
    return seconds;
}

// Tells the first paint of anything inside `root`.
class PaintsUnder : public QObject
{
public:
    explicit PaintsUnder(QWidget *root)
        : m_root(root)
    {
        qApp->installEventFilter(this);
    }
    ~PaintsUnder() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && m_root->isAncestorOf(static_cast<QWidget *>(watched)))
            painted = true;
        return false;
    }

private:
    QWidget *m_root;
};

// Shows the stack and pushes the app screen of `project` over it; the screen once its app is on
// it.
inline ProjectAppView *openScreen(PageStack &stack, qint64 project)
{
    stack.resize(900, 1100);
    stack.show();
    ProjectAppView::push(stack.root(), project, 0);
    auto *screen = stack.findChild<ProjectAppView *>();
    if (!screen || !waitFor([&] { return screen->app().has_value(); }))
        return nullptr;
    QCoreApplication::processEvents();
    return screen;
}
