/*
 * An event filter, owned by the page, turns the page's own show and hide into load() and cancel()
 * on its feed.
 */
#include "net/shown_load.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include "net/feed.h"

namespace {

class ShownLoad final : public QObject
{
public:
    ShownLoad(QWidget *page, FeedBase &feed)
        : QObject(page)
        , m_feed(&feed)
    {
        page->installEventFilter(this);
    }

protected:
    // Only listens: the page still gets each event.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_feed && !event->spontaneous()) {
            if (event->type() == QEvent::Show)
                QCoro::connect(m_feed->load(), this, [] {});
            else if (event->type() == QEvent::Hide)
                m_feed->cancel();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A page's members go before its children: the feed may be gone while this still listens.
    QPointer<FeedBase> m_feed;
};

} // namespace

// A page already visible when this is called loads at its next show, not now.
void loadWhileShown(QWidget *page, FeedBase &feed)
{
    new ShownLoad(page, feed);
}
