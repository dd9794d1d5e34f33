/*
 * Shows one plugin run and loads its feed when the page comes on screen or is refreshed. A
 * subclass hands over its feed with follow() and its widgets with setContent(); showEvent() and
 * reload() then start loads, and hideEvent() cancels them. An id refused in the constructor blocks
 * both ways of loading.
 */
#include "plugins/reliability/shot_run_page.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "net/feed.h"
#include "net/path_segment.h"
#include "net/screen.h"
#include "plugins/reliability/reliability_shot_sheet.h"

ShotRunPage::ShotRunPage(QString id, const QString &prefix, MakeSheet makeSheet, QWidget *parent)
    : QWidget(parent)
    , m_id(std::move(id))
    , m_refused(!pathOf(prefix, m_id))
    , m_makeSheet(std::move(makeSheet))
    , m_screen(new Screen(this))
{
    // The guard makes a refresh that arrives after the page is gone do nothing.
    QPointer self(this);
    m_screen->setRefresh([self]() -> QCoro::Task<> {
        if (self)
            co_await self->reload();
    });
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);
}

ShotRunPage::~ShotRunPage()
{
    // The sheet is made with the window as its parent, not the page, so it could otherwise outlive
    // the page.
    if (m_sheet)
        delete m_sheet.data();
}

std::optional<QString> ShotRunPage::pathOf(const QString &prefix, const QString &id)
{
    const std::optional<QString> segment = pathSegment(id);
    if (!segment)
        return std::nullopt;
    return prefix + *segment;
}

void ShotRunPage::follow(FeedBase &feed)
{
    // Only a bare pointer is kept, so the feed must stay alive for as long as the page can be
    // shown, hidden or refreshed.
    m_feed = &feed;
    if (!m_refused)
        m_screen->follow(feed);
}

void ShotRunPage::setContent(const QString &title, QWidget *content)
{
    m_screen->setTitle(title);
    m_screen->setContent(content);
}

void ShotRunPage::open(const ReliabilityShotRef &ref)
{
    // While a sheet exists a further call is dropped, and m_shown keeps the first reference.
    if (m_sheet)
        return;
    m_shown = ref;
    ShotSheet *sheet = m_makeSheet(ref, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    connect(sheet, &QDialog::finished, this, [this] { m_shown.reset(); });
    sheet->open();
}

QCoro::Task<> ShotRunPage::reload()
{
    if (m_refused || !m_feed)
        co_return; // an id that is no path segment requests nothing
    co_await m_feed->load();
}

void ShotRunPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, such as a restore from minimised, and
    // starts no load. The callback is empty because the screen follows the feed itself.
    if (!event->spontaneous() && !m_refused && m_feed)
        QCoro::connect(m_feed->load(), this, [] {});
}

void ShotRunPage::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous() && m_feed)
        m_feed->cancel();
    QWidget::hideEvent(event);
}
