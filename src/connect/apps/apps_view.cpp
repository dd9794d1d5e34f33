#include "connect/apps/apps_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "net/act.h"
#include "net/api.h"
#include "net/screen.h"
#include "app/health_sync.h"
#include "connect/apps/all_apps_view.h"
#include "connect/apps/app_catalogue.h"
#include "connect/apps/app_grid.h"
#include "connect/apps/connect_attempt.h"
#include "connect/apps/connect_sheet.h"
#include "connect/apps/connected_section.h"
#include "connect/apps/link_row.h"
#include "connect/apps/terminal_card.h"
#include "connect/apps/whatsapp_section.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double statusTimeout = 25;

// The page's reload for a finished attempt. A function of its own, not a capturing coroutine
// lambda: the attempt that holds the lambda may go while the reload runs.
QCoro::Task<> reloadOf(QPointer<AppsView> page)
{
    if (page)
        co_await page->reload();
}

// The slots and the terminal, one after another. A read that fails keeps what the page showed,
// so a passing fault never shows a working link as not connected. Once the page has gone no
// further read starts: it would ask whatever service and account the app is on by then.
QCoro::Task<AppsView::Links> readLinks(QPointer<AppsView> page, std::shared_ptr<const AppsView::Links> shown)
{
    const auto stopIfGone = [&page] {
        if (!page)
            throw API::TransportError(QNetworkReply::OperationCanceledError);
    };
    AppsView::Links links = shown ? *shown : AppsView::Links();
    for (const int slot : {1, 2}) {
        stopIfGone();
        try {
            const QJsonObject status = co_await API::raw(
                u"webapi/whatsapp/status?slot="_s + QString::number(slot), "GET", statusTimeout);
            links.whatsapp.insert(slot, status);
        } catch (...) { }
    }
    stopIfGone();
    try {
        links.mt4 = co_await API::raw(u"webapi/mt4/status"_s, "GET", statusTimeout);
    } catch (...) { }
    co_return links;
}

AppsView::Opener &testingOpener()
{
    static AppsView::Opener opener;
    return opener;
}

// A titled grid of one fixed list.
class CatalogueSection : public QWidget
{
public:
    CatalogueSection(const QString &id, AppGrid *grid, QWidget *parent)
        : QWidget(parent)
        , m_title(new QLabel(this))
    {
        setObjectName(u"apps."_s + id);
        m_title->setFont(TextStyle::headline());
        Tint::text(m_title, &Skin::text);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 4, 0, 0);
        column->setSpacing(10);
        column->addWidget(m_title);
        column->addWidget(grid);
    }
    void setTitle(const QString &title) { m_title->setText(title); }

private:
    QLabel *m_title;
};

} // namespace

// The Health link: whether a Health user is linked here; the whole card leads to the Health page.
class HealthCard : public WholeButton
{
public:
    explicit HealthCard(QWidget *parent)
        : WholeButton(parent)
        , m_detail(new QLabel)
        , m_pill(new Pill(QString(), Ink::green()))
    {
        setObjectName(u"apps.health"_s);
        auto *card = new Card(this);
        card->setAttribute(Qt::WA_TransparentForMouseEvents);
        card->content()->addLayout(linkRow(new SymbolView(u"heart.fill"_s, 18, [] { return Ink::pink(); }),
            u"Apple Health"_s, m_detail, m_pill));
        auto *frame = new QVBoxLayout(this);
        frame->setContentsMargins({});
        frame->addWidget(card);
        connect(&HealthSync::shared(), &HealthSync::changed, this, [this] { refresh(); });
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (PageStack *stack = PageStack::of(this))
                stack->push(
                    HealthSync::page(nullptr), u"Apple Health"_s, u"health"_s, PageStack::Bar::BackOnly);
        });
        refresh();
    }

    void refresh()
    {
        const bool linked = HealthSync::shared().linked();
        m_detail->setText(linked ? L::t(u"אימונים, קלוריות ודופק נכנסים לבד"_s,
                              u"Workouts, calories and heart rate come in by themselves"_s,
                              u"Тренировки, калории и пульс приходят сами"_s)
                                 : L::t(u"חבר את השעון והאימונים"_s, u"Connect your watch and workouts"_s,
                                     u"Подключите часы и тренировки"_s));
        m_pill->setText(linked ? L::t(u"מחובר"_s, u"Connected"_s, u"Подключено"_s)
                               : L::t(u"לא מחובר"_s, u"Not connected"_s, u"Не подключено"_s));
        m_pill->setTone(linked ? Ink::green() : Skins::current().faint);
        setAccessibleName(u"Apple Health, "_s + m_pill->text());
    }

private:
    QLabel *m_detail;
    Pill *m_pill;
};

AppsView::AppsView(QWidget *parent)
    : QWidget(parent)
    , m_feed(u"webapi/composio/connections"_s, 30)
    , m_links(u"webapi/whatsapp/status?slot=1"_s,
          [page = QPointer(this)](
              std::shared_ptr<const Links> shown) { return readLinks(page, std::move(shown)); })
    , m_act(new Act({}, this))
    , m_catalogue(new AppCatalogue(this))
    , m_screen(new Screen(this))
    , m_whatsappSection(nullptr)
    , m_health(nullptr)
    , m_terminal(nullptr)
    , m_connected(nullptr)
    , m_marketing(new AppGrid)
    , m_popular(new AppGrid)
    , m_business(new AppGrid)
    , m_all(nullptr)
{
    setObjectName(u"page.apps"_s);
    m_screen->setTitle(title());
    // The page keeps what it showed when a reload fails, with the failure above it; a lost
    // connection is said too, also when the copy on the device stands in for the page.
    m_feed.setKeepsContentOnFailure(true);
    m_screen->follow(m_feed);
    m_screen->follow(*m_act);
    QPointer self(this);
    m_screen->setRefresh([self]() -> QCoro::Task<> {
        if (self)
            co_await self->reload();
    });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(14);
    m_whatsappSection = new WhatsAppSection(m_act, content);
    connect(m_whatsappSection, &WhatsAppSection::changed, this, [self] { reloadOf(self); });
    m_health = new HealthCard(content);
    m_terminal = new TerminalCard(content);
    connect(m_terminal, &TerminalCard::changed, this, [self] { reloadOf(self); });
    m_connected = new ConnectedSection(m_act, content);
    // A disconnect's spinner lasts until the reloaded list drops its row.
    m_connected->setReload([self] { return reloadOf(self); });
    connect(
        m_connected, &ConnectedSection::reconnect, this, [this](const CatalogApp &app) { open(app, true); });
    column->addWidget(m_whatsappSection);
    column->addWidget(m_health);
    column->addWidget(m_terminal);
    column->addWidget(m_connected);
    struct Fixed
    {
        const char *id;
        AppGrid *grid;
    };
    for (const Fixed &fixed :
        {Fixed {"marketing", m_marketing}, Fixed {"popular", m_popular}, Fixed {"business", m_business}}) {
        auto *section = new CatalogueSection(QString::fromLatin1(fixed.id), fixed.grid, content);
        if (fixed.grid == m_marketing)
            section->setTitle(L::t(u"אפליקציות שיווק מומלצות"_s, u"Recommended marketing apps"_s,
                u"Рекомендуемые маркетинговые приложения"_s));
        else if (fixed.grid == m_popular)
            section->setTitle(L::t(u"פופולריות"_s, u"Popular"_s, u"Популярные"_s));
        else
            section->setTitle(
                L::t(u"לצוותים ולעסקים"_s, u"For teams and business"_s, u"Для команд и бизнеса"_s));
        connect(fixed.grid, &AppGrid::tapped, this, [this](const CatalogApp &app) { open(app, false); });
        column->addWidget(section);
    }
    m_all = new AllAppsView(m_catalogue, content);
    connect(m_all, &AllAppsView::tapped, this, [this](const CatalogApp &app) { open(app, false); });
    column->addWidget(m_all);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    connect(&m_feed, &FeedBase::changed, this, &AppsView::refresh);
    connect(&m_links, &FeedBase::changed, this, &AppsView::refresh);
    connect(m_catalogue, &AppCatalogue::changed, this, &AppsView::refresh);
    refresh();
}

AppsView::~AppsView() = default;

QString AppsView::title()
{
    return L::t(u"חיבורים"_s, u"Connections"_s, u"Подключения"_s);
}

QList<Connection> AppsView::connections() const
{
    const ConnectionsWire *wire = m_feed.value();
    return wire ? wire->list() : QList<Connection>();
}

const QMap<int, QJsonObject> &AppsView::whatsapp() const
{
    static const QMap<int, QJsonObject> none;
    const Links *links = m_links.value();
    return links ? links->whatsapp : none;
}

const QJsonObject &AppsView::mt4() const
{
    static const QJsonObject none;
    const Links *links = m_links.value();
    return links ? links->mt4 : none;
}

QMap<QString, int> AppsView::liveCounts() const
{
    const ConnectionsWire *wire = m_feed.value();
    return wire ? wire->liveCounts() : QMap<QString, int>();
}

AppGrid *AppsView::grid(const QString &section) const
{
    if (section == u"marketing"_s)
        return m_marketing;
    if (section == u"popular"_s)
        return m_popular;
    if (section == u"business"_s)
        return m_business;
    return nullptr;
}

void AppsView::refresh()
{
    // Until the service has said anything of the page, a failure takes the place of the sections:
    // a link drawn from nothing read would tell the user it was dropped.
    const Links *links = m_links.value();
    m_screen->setKeepsContentOnFailure(m_feed.value() || !m_catalogue->apps().isEmpty()
        || (links && (!links->whatsapp.isEmpty() || !links->mt4.isEmpty())));
    const QMap<QString, int> live = liveCounts();
    m_marketing->setApps(AppCatalogue::curated(AppCatalogue::marketing(), live, mt4()));
    m_popular->setApps(AppCatalogue::curated(AppCatalogue::popular(), live, mt4()));
    m_business->setApps(AppCatalogue::curated(AppCatalogue::business(), live, mt4()));
    m_all->setApps(m_catalogue->tagged(live));
    m_whatsappSection->setSlots(whatsapp());
    m_terminal->setStatus(mt4());
    m_connected->setConnections(connections());
}

QCoro::Task<> AppsView::reload()
{
    QPointer self(this);
    co_await m_feed.load();
    if (!self)
        co_return;
    co_await m_links.load();
    if (!self)
        co_return;
    if (m_catalogue->apps().isEmpty())
        co_await m_catalogue->loadPage(true);
}

void AppsView::open(const CatalogApp &app, bool force)
{
    if (const Opener &opener = testingOpener()) {
        opener(this, app, force);
        return;
    }
    ConnectTarget target;
    target.app = app;
    target.force = force;
    QPointer self(this);
    // The attempt is the page's: closing its sheet while the provider's page is open leaves it
    // polling, and its end still reloads the page.
    auto *attempt = new ConnectAttempt(
        target, [self] { return reloadOf(self); }, this);
    ConnectSheet *sheet = ConnectSheet::open(*attempt, this);
    QPointer<ConnectAttempt> held(attempt);
    connect(sheet, &QObject::destroyed, this, [held] {
        if (!held)
            return;
        if (!held->busy()) {
            held->deleteLater();
            return;
        }
        // Let it finish its work first.
        QObject::connect(held, &ConnectAttempt::changed, held, [held] {
            if (held && !held->busy())
                held->deleteLater();
        });
    });
}

void AppsView::setOpenerForTesting(Opener opener)
{
    testingOpener() = std::move(opener);
}

void AppsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Each time the page comes on screen: the reload, and the search for the current text.
    QPointer self(this);
    QCoro::connect(reload(), this, [] {});
    m_catalogue->search();
}
