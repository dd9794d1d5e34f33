#pragma once

#include <QString>

#include <QCoroTask>

class FeedBase;
class QHideEvent;
class QShowEvent;
class QWidget;
class Screen;

// What a marketing page over one server page stands in: a Screen that fills the page (spinner,
// failure, pull to refresh) over the page's content, the title on the screen and on the page
// stack's bar, and the feed loaded on every showing and polled while the page is shown. A page
// whose id cannot be one path segment sends nothing and says the server cannot be reached.
class MarketingFrame
{
public:
    // The page holds the frame after its feed, so the feed outlives it.
    MarketingFrame(QWidget *page, FeedBase &feed);
    ~MarketingFrame();
    MarketingFrame(const MarketingFrame &) = delete;
    MarketingFrame &operator=(const MarketingFrame &) = delete;

    // `prefix` and the id as one segment; empty when the id cannot be one.
    static QString pagePath(const QString &prefix, const QString &id);

    Screen *screen() const { return m_screen; }
    void setContent(QWidget *content);
    QCoro::Task<> reload();
    // Draws the screen for the reply: the spinner while nothing is shown and a load runs, the
    // failure only while nothing is shown, so a failed reload leaves the last good page as it was.
    void showState(bool shown, const QString &title);

    void pageShown(QShowEvent *event);
    void pageHidden(QHideEvent *event);

private:
    QWidget *m_page;
    FeedBase &m_feed;
    Screen *m_screen;
};
