#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "app/surface.h"

class QVBoxLayout;
class Session;

// One entry of the catalogue of apps built on the service.
struct StoreApp
{
    QString id;
    std::optional<Surface> surface; // none: the app has no page yet and is always locked
    QString icon;
    QString title;
    QString blurb;
    bool ownerOnly = false;

    // The catalogue in display order, in the interface language of the moment.
    static QList<StoreApp> apps();
    // Whether `session` may open the entry.
    bool opens(const Session &session) const;
};

// The catalogue page: the title card, one panel per app (open ones push their page on the page
// stack the catalogue stands in, locked ones do nothing) and a footer. It follows the session.
class AppStoreView : public QWidget
{
    Q_OBJECT
public:
    explicit AppStoreView(Session &session, QWidget *parent = nullptr);

    static QString title();

private:
    void render();

    Session &m_session;
    QVBoxLayout *m_rows;
};
