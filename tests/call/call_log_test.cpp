#include <QCoreApplication>
#include <QHash>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "call/call_log.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace call_log_test {

namespace {

// Measurements asked of the rows, by row and width.
using Asked = QHash<std::pair<int, int>, int>;

// A row whose height follows its width, as a wrapped text's does; it counts what it is asked.
class CountedRow final : public QWidget
{
public:
    CountedRow(Asked &asked, QWidget *parent)
        : QWidget(parent)
        , m_asked(asked)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void setRow(int row) { m_row = row; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        ++m_asked[{m_row, width}];
        return 20 + 4 * (m_row % 5);
    }
    QSize sizeHint() const override { return {200, 20}; }

private:
    Asked &m_asked;
    int m_row = -1;
};

// A log's column placed its rows again at every scroll step, layout and fill, and measured every
// row near sight each time: a row whose text runs to megabytes was laid out whole again and again
// while the call went on. Each row is measured once at each width it is shown at.
TEST(CallLogColumn, MeasuresEachRowOncePerWidth)
{
    constexpr int rowCount = 300;
    Asked asked;
    CallLogRows rows;
    rows.count = [] { return rowCount; };
    rows.key = [](int row) { return u"event-"_s + QString::number(row); };
    rows.hash = [](int row) { return size_t(row % 5); };
    rows.fill = [&asked](int row, QWidget *reused, QWidget *parent) -> QWidget * {
        auto *line = reused ? static_cast<CountedRow *>(reused) : new CountedRow(asked, parent);
        line->setRow(row);
        return line;
    };
    auto log = std::make_unique<CallLog>(std::move(rows), 2, 10);
    log->setBoxHeight(240);
    log->resize(420, 240);
    log->show();
    log->reload();
    QScrollBar *bar = log->scroller()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; })) << "the rows stand taller than the box";
    for (const int width : {420, 360, 420}) {
        log->resize(width, 240);
        QCoreApplication::processEvents();
        // Down and back up in steps, as a wheel moves it, with the events of each step delivered.
        for (int value = 0; value <= bar->maximum(); value += 30) {
            bar->setValue(value);
            QCoreApplication::processEvents();
        }
        for (int value = bar->maximum(); value >= 0; value -= 30) {
            bar->setValue(value);
            QCoreApplication::processEvents();
        }
    }
    ASSERT_FALSE(asked.isEmpty());
    int again = 0;
    for (auto it = asked.cbegin(); it != asked.cend(); ++it)
        again += it.value() - 1;
    RecordProperty("measured", int(asked.size()));
    RecordProperty("measured_again", again);
    EXPECT_EQ(again, 0) << asked.size() << " rows and widths measured";
}

} // namespace

} // namespace call_log_test
