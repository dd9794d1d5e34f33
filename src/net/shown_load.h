#pragma once

class FeedBase;
class QWidget;

// Ties a page's feed to the page being on screen: each time `page` is shown the feed loads, and
// each time it is hidden the loads in flight are dropped, so a page nobody sees asks nothing. A
// window coming back from the task bar (a spontaneous show or hide) changes nothing. The feed may
// be a member of the page: it is let go of when it is destroyed.
void loadWhileShown(QWidget *page, FeedBase &feed);
