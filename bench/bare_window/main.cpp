#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>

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
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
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
