/*
 * Lays app tiles out in equal columns and reuses the tile widgets when the list changes. The
 * static column arithmetic feeds both the height reported to the parent layout and the actual
 * placement, so the two must stay in step. Placement runs again after a new list, a resize or a
 * change of layout direction.
 */
#include "connect/apps/app_grid.h"

#include <QEvent>

#include <algorithm>

#include "connect/apps/app_tile.h"

AppGrid::AppGrid(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int AppGrid::columns(int width)
{
    // Each column but the last carries a gap, so one gap is added to the width first: 400 gives
    // 410 / 88 = 4 columns.
    return std::max(1, (width + gap) / (narrowest + gap));
}

int AppGrid::columnWidth(int width)
{
    const int count = columns(width);
    // At 400 wide, (400 - 30) / 4 = 92; the lower bound matters only below 78, where the single
    // column overflows.
    return std::max(narrowest, (width - (count - 1) * gap) / count);
}

int AppGrid::tileHeight() const
{
    return m_tiles.isEmpty() ? 0 : m_tiles.first()->sizeHint().height();
}

void AppGrid::setApps(const QList<CatalogApp> &apps)
{
    QList<AppTile *> kept;
    QList<AppTile *> spare = m_tiles;
    for (const CatalogApp &app : apps) {
        const auto found = std::find_if(
            spare.begin(), spare.end(), [&](const AppTile *tile) { return tile->app().slug == app.slug; });
        AppTile *tile = nullptr;
        if (found != spare.end()) {
            tile = *found;
            // A claimed tile leaves the spares, so a repeated slug gets a tile of its own.
            spare.erase(found);
            if (!(tile->app() == app))
                tile->setApp(app);
        } else {
            tile = new AppTile(app, this);
            // The app is read at click time, since a reused tile may have been given newer data.
            connect(tile, &QAbstractButton::clicked, this, [this, tile] { Q_EMIT tapped(tile->app()); });
            tile->show();
        }
        kept.append(tile);
    }
    qDeleteAll(spare);
    m_tiles = kept;
    updateGeometry();
    // An unchanged size brings no resize event, so the tiles are placed here too.
    place();
}

AppTile *AppGrid::tile(const QString &slug) const
{
    const auto found = std::find_if(
        m_tiles.cbegin(), m_tiles.cend(), [&](const AppTile *tile) { return tile->app().slug == slug; });
    return found == m_tiles.cend() ? nullptr : *found;
}

int AppGrid::heightForWidth(int width) const
{
    if (m_tiles.isEmpty())
        return 0;
    const int count = columns(width);
    // Rounds up: 9 tiles in 4 columns take 3 rows.
    const int rows = int((m_tiles.size() + count - 1) / count);
    return rows * tileHeight() + (rows - 1) * gap;
}

QSize AppGrid::sizeHint() const
{
    const int width = 4 * narrowest + 3 * gap;
    return {width, heightForWidth(width)};
}

QSize AppGrid::minimumSizeHint() const
{
    return {narrowest, 0};
}

void AppGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void AppGrid::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
}

void AppGrid::place()
{
    const int count = columns(width());
    const int cell = columnWidth(width());
    const int height = tileHeight();
    const bool rtl = isRightToLeft();
    for (int at = 0; at < m_tiles.size(); ++at) {
        const int column = at % count;
        const int row = at / count;
        int x = column * (cell + gap);
        if (rtl)
            x = width() - x - cell;
        m_tiles.at(at)->setGeometry(x, row * (height + gap), cell, height);
    }
}
