#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPromise>
#include <QTimer>

#include <memory>

#include "platform/first_paint.h"

// An app measured from its start to its first paint: it holds work back, among it a piece that
// owns a promise somebody still awaits, and quits in the very turn that reaches the first paint.
// Ends with 0 once its application object has gone.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    FirstPaint::hold();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // A coroutine suspended on the promise outlives the application object the same way.
    auto *awaiting = new QFutureWatcher<void>;
    awaiting->setFuture(promise->future());
    FirstPaint::after(&app, [promise] { promise->finish(); });
    promise.reset();
    QTimer::singleShot(0, &app, [] {
        FirstPaint::reached();
        QCoreApplication::exit(0);
    });
    return app.exec();
}
