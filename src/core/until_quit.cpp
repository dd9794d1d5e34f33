#include "until_quit.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

#include <utility>
#include <vector>

namespace UntilQuit {

namespace {

struct Ends
{
    std::vector<std::function<void()>> waiting;
    QPointer<QCoreApplication> hooked; // the application object whose end runs them
    std::vector<QThreadPool *> drained; // the pools with an end waiting
};

// Never destroyed: an end asked for during static destruction finds it still there.
Ends &ends()
{
    static auto *const all = new Ends;
    return *all;
}

void hook()
{
    QCoreApplication *const app = QCoreApplication::instance();
    Ends &all = ends();
    if (!app || all.hooked == app)
        return;
    all.hooked = app;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, &endNow);
    // Run at the start of the application object's destructor, and once per object.
    qAddPostRoutine(&endNow);
}

} // namespace

void atEnd(std::function<void()> end)
{
    ends().waiting.push_back(std::move(end));
    hook();
}

void endNow()
{
    // An end can make something again (a reply's owner that answers the abort with a new
    // request): that one ends too, in a later round. A few rounds are all an honest owner takes.
    for (int round = 0; round < 8 && !ends().waiting.empty(); ++round) {
        std::vector<std::function<void()>> now = std::exchange(ends().waiting, {});
        for (auto end = now.rbegin(); end != now.rend(); ++end)
            (*end)();
    }
    // Whatever asks after this hooks the application object anew (a later one in the tests).
    ends().hooked = nullptr;
}

void drain(QThreadPool &pool)
{
    std::vector<QThreadPool *> &drained = ends().drained;
    if (std::ranges::find(drained, &pool) != drained.end())
        return;
    drained.push_back(&pool);
    atEnd([&pool] {
        pool.waitForDone();
        std::erase(ends().drained, &pool);
    });
}

} // namespace UntilQuit
