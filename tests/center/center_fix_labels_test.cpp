#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>

#include <gtest/gtest.h>

#include "center/center_view.h"
#include "support/thread_clock.h"
#include "work/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace center_fix_labels_test {

namespace {

using CenterFixLabels = SignedInTest;

// A fix's label is the service's and may be of any length: its capsule measured the label whole
// for its size hint, a megabyte at a time, each time a card was made, which held the page's first
// drawing (and the drawing of its kept copy at the next start) for hundreds of milliseconds. The
// capsule shows what its one line can hold, and nothing of it widens the page.
TEST_F(CenterFixLabels, AMegabyteLabelIsCutToItsCapsule)
{
    const QByteArray demo = run(API::fetch(OverviewView::insightsPath()));
    QJsonObject root = QJsonDocument::fromJson(demo).object();
    QJsonArray insights = root.value(u"insights"_s).toArray();
    ASSERT_FALSE(insights.isEmpty());
    const QString huge = u"Restart the memory worker "_s.repeated(40000);
    for (qsizetype at = 0; at < insights.size(); ++at) {
        QJsonObject insight = insights.at(at).toObject();
        insight.insert(u"fix"_s, QJsonObject {{u"component"_s, u"memory"_s}, {u"label"_s, huge}});
        insights[at] = insight;
    }
    root.insert(u"insights"_s, insights);
    standin().setPage(OverviewView::insightsPath(), QJsonDocument(root).toJson(QJsonDocument::Compact));

    OverviewView page;
    page.resize(900, 1200);
    const ThreadClock clock;
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.feed().value() && !page.feed().loading(); }, 4 * patientMs));
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(page.grab().isNull());
    EXPECT_LT(clock.elapsed(), 150);
    const QList<QPushButton *> fixes = page.findChildren<QPushButton *>();
    qsizetype shown = 0;
    for (const QPushButton *fix : fixes) {
        if (!fix->objectName().startsWith(u"center.fix."_s))
            continue;
        ++shown;
        EXPECT_LT(fix->text().size(), 200);
        EXPECT_TRUE(fix->text().startsWith(u"Restart the memory worker"_s));
        EXPECT_LE(fix->sizeHint().width(), 400);
    }
    EXPECT_GT(shown, 0);
    EXPECT_LT(page.minimumSizeHint().width(), 900) << "no label widens the page";
}

} // namespace

} // namespace center_fix_labels_test
