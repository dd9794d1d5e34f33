#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include "connect/apps/connect_records.h"
#include "net/feed.h"
#include "net/load.h"

class Act;
class AllAppsView;
class AppCatalogue;
class AppGrid;
class ConnectedSection;
class HealthCard;
class Screen;
class TerminalCard;
class WhatsAppSection;

// The Connections page: the WhatsApp slots, the Health link, the trading terminal, the apps
// already connected, three grids of recommended apps and every app of the catalogue with its
// search. A tile opens the connection sheet for its app.
class AppsView : public QWidget
{
    Q_OBJECT
public:
    explicit AppsView(QWidget *parent = nullptr);
    ~AppsView() override;

    static QString title();

    // The link states read beside the connections: the WhatsApp slots and the terminal.
    struct Links
    {
        QMap<int, QJsonObject> whatsapp;
        QJsonObject mt4;
    };

    // The connections list, the WhatsApp slots and the terminal, strictly one after another,
    // then the catalogue's first page while none is loaded. Of two reloads at once, the newer
    // one's reads are shown. Never throws.
    QCoro::Task<> reload();

    QList<Connection> connections() const;
    QMap<QString, int> liveCounts() const;
    const QMap<int, QJsonObject> &whatsapp() const;
    const QJsonObject &mt4() const;

    AppCatalogue *catalogue() const { return m_catalogue; }
    Screen *screen() const { return m_screen; }
    AppGrid *grid(const QString &section) const;
    AllAppsView *allApps() const { return m_all; }

    // What a tile does: the connection sheet for `app`.
    void open(const CatalogApp &app, bool force);

    // Tests: what opening the sheet does instead of showing it.
    using Opener = std::function<void(AppsView *page, const CatalogApp &app, bool force)>;
    static void setOpenerForTesting(Opener opener);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    Feed<ConnectionsWire> m_feed;
    Load<Links> m_links;
    Act *m_act;
    AppCatalogue *m_catalogue;
    Screen *m_screen;
    WhatsAppSection *m_whatsappSection;
    HealthCard *m_health;
    TerminalCard *m_terminal;
    ConnectedSection *m_connected;
    AppGrid *m_marketing;
    AppGrid *m_popular;
    AppGrid *m_business;
    AllAppsView *m_all;
};
