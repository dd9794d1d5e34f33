/*
 * Checks a shadow widget that follows another widget: its place, stacking, visibility, pixels and
 * lifetime. The shadow sits in a layer as large as the parent, kept below the widget that casts
 * it. Its colour comes from a function, so a test changes the variable behind it and then calls
 * restyle.
 */
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "kit/soft_shadow.h"

namespace {

class SoftShadowTest : public testing::Test
{
protected:
    // White is painted behind everything so that the pixel test has a known background. The colour
    // function captures the fixture and reads m_color at each call, so later changes reach it.
    void SetUp() override
    {
        m_parent.resize(400, 300);
        m_parent.setAutoFillBackground(true);
        QPalette palette = m_parent.palette();
        palette.setColor(QPalette::Window, Qt::white);
        m_parent.setPalette(palette);
        m_target = new QWidget(&m_parent);
        m_target->setGeometry(100, 80, 150, 60);
        m_shadow = SoftShadow::cast(m_target, {20, {0, 3}, 16, [this] { return m_color; }});
        m_parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
    }

    QWidget m_parent;
    // Owned by its Qt parent, not by the fixture.
    QWidget *m_target = nullptr;
    // A QPointer turns null when the shadow is deleted, which the last test relies on.
    QPointer<SoftShadow> m_shadow;
    QColor m_color = QColor(0, 0, 0, 60);
};

TEST_F(SoftShadowTest, LiesUnderItsWidgetWhereverItGoes)
{
    // The shadow reaches 20 beyond its widget on every side and is moved down by 3: x = 100 - 20,
    // y = 80 - 20 + 3, width = 150 + 40, height = 60 + 40.
    EXPECT_EQ(m_shadow->geometry(), QRect(80, 63, 190, 100));
    m_target->setGeometry(30, 40, 200, 100);
    EXPECT_EQ(m_shadow->geometry(), QRect(10, 23, 240, 140));
    // In the layer just below its widget, so the widget covers all but the soft edge.
    QWidget *layer = m_shadow->parentWidget();
    ASSERT_EQ(layer->parentWidget(), &m_parent);
    EXPECT_EQ(layer->geometry(), m_parent.rect());
    // Qt keeps child widgets in stacking order, lowest first. This is a reference to the live
    // list, so the checks after raise and lower see the new order.
    const QObjectList &order = m_parent.children();
    EXPECT_EQ(order.indexOf(layer) + 1, order.indexOf(m_target));
    m_target->raise();
    EXPECT_LT(order.indexOf(layer), order.indexOf(m_target));
    m_target->lower();
    EXPECT_EQ(order.indexOf(layer) + 1, order.indexOf(m_target));
    m_parent.resize(500, 400);
    EXPECT_EQ(layer->geometry(), m_parent.rect());
}

// Lays out as a column and counts how often it does.
class CountingColumn : public QVBoxLayout
{
public:
    using QVBoxLayout::QVBoxLayout;
    void setGeometry(const QRect &rect) override
    {
        ++layouts;
        QVBoxLayout::setGeometry(rect);
    }
    int layouts = 0;
};

// Every shadow shown once laid the whole page out again, and every card moved restacked its
// shadow among all the page's children: a page of cards took time in the square of their count.
TEST(SoftShadowPage, ShadowsShownOrMovedLayNothingOut)
{
    QWidget page;
    auto *column = new CountingColumn(&page);
    // Transparent at first, so the shadows start hidden and the change of colour below is what
    // shows them.
    QColor color = Qt::transparent;
    QList<QPointer<SoftShadow>> shadows;
    for (int i = 0; i < 60; ++i) {
        auto *card = new QWidget;
        card->setMinimumHeight(40);
        column->addWidget(card);
        shadows.append(SoftShadow::cast(card, {20, {0, 3}, 16, [&color] { return color; }}));
    }
    page.resize(300, 4000);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Lets layouts still pending from showing the page run before the count is reset.
    QCoreApplication::processEvents();
    column->layouts = 0;
    color = QColor(0, 0, 0, 60); // day comes: every shadow shows
    for (const auto &shadow : shadows)
        shadow->restyle();
    // Layout requests are posted, not run at once; without this the count could read 0 too early.
    QCoreApplication::processEvents();
    for (const auto &shadow : shadows)
        EXPECT_TRUE(shadow->isVisible());
    EXPECT_EQ(column->layouts, 0);
    page.resize(320, 4000); // one layout of the page moves every card: once, not once a card
    QCoreApplication::processEvents();
    EXPECT_LE(column->layouts, 2);
}

TEST_F(SoftShadowTest, ShowsOnlyWithItsWidgetAndAColour)
{
    EXPECT_TRUE(m_shadow->isVisible());
    m_target->hide();
    EXPECT_FALSE(m_shadow->isVisible());
    m_target->show();
    EXPECT_TRUE(m_shadow->isVisible());
    m_color = Qt::transparent; // as by night
    m_shadow->restyle();
    EXPECT_FALSE(m_shadow->isVisible());
}

// Showing a window does not show a child that was hidden explicitly, and its shadow must not
// appear alone either.
TEST(SoftShadowHidden, StaysHiddenWithAWidgetHiddenBeforeItsWindowShows)
{
    QWidget parent;
    parent.resize(400, 300);
    auto *target = new QWidget(&parent);
    target->setGeometry(100, 80, 150, 60);
    QPointer<SoftShadow> shadow
        = SoftShadow::cast(target, {20, {0, 3}, 16, [] { return QColor(0, 0, 0, 60); }});
    target->hide();
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    EXPECT_FALSE(shadow->isVisible());
    target->show();
    EXPECT_TRUE(shadow->isVisible());
}

TEST_F(SoftShadowTest, DarkensTheEdgeUnderTheWidgetAndNothingFarAway)
{
    const QImage shot = m_parent.grab().toImage();
    // The widget ends at y = 140 and its shadow at 163, so 144 lies in the soft edge while 180,
    // checked below, is past it. x = 175 is the middle of the widget.
    const QColor below = shot.pixelColor(175, 80 + 60 + 4);
    EXPECT_LT(below.lightness(), 250);
    EXPECT_EQ(shot.pixelColor(175, 80 + 60 + 40), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::white));
}

TEST_F(SoftShadowTest, FollowsItsWidgetToAnotherParentAndGoesWithIt)
{
    QWidget other;
    m_target->setParent(&other);
    ASSERT_TRUE(m_shadow->parentWidget());
    EXPECT_EQ(m_shadow->parentWidget()->parentWidget(), &other);
    delete m_target;
    // No event loop runs here, so a deletion put off with deleteLater would still be waiting; this
    // carries it out before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_shadow.isNull());
}

} // namespace
