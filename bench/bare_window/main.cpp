#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <time.h>

// As the app does when measured: once the first paint has been handled and flushed, the
// CLOCK_MONOTONIC time in nanoseconds goes to the file HOLLOWQUAY_PAINT_STAMP names.
static void stampPaint()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const QString file = qEnvironmentVariable("HOLLOWQUAY_PAINT_STAMP");
    if (file.isEmpty())
        return;
    QFile stamp(file);
    if (stamp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        stamp.write(QByteArray::number(qint64(now.tv_sec) * 1000000000 + now.tv_nsec));
}

// The yardstick of the start-up benchmarks: the least a Qt Widgets program does to show
// something. A window with a label quits once the label has painted for the first time.
class FirstPaint : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (!m_painted) {
            m_painted = true;
            QTimer::singleShot(0, qApp, [] {
                stampPaint();
                QCoreApplication::quit();
            });
        }
    }

private:
    bool m_painted = false;
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    FirstPaint label(QStringLiteral("Hollowquay"));
    label.resize(320, 120);
    label.show();
    return app.exec();
}
