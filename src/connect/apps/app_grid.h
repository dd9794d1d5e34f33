#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "connect/apps/connect_records.h"

class AppTile;

// Tiles in as many columns as fit at least `narrowest` wide, `gap` apart, stretched to fill the
// width; its height follows its width. Tiles are kept by slug across updates.
class AppGrid : public QWidget
{
    Q_OBJECT
public:
    explicit AppGrid(QWidget *parent = nullptr);

    void setApps(const QList<CatalogApp> &apps);
    AppTile *tile(const QString &slug) const;
    QList<AppTile *> tiles() const { return m_tiles; }

    // How many columns fit `width`, and each one's width.
    static int columns(int width);
    static int columnWidth(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int narrowest = 78;
    static constexpr int gap = 10;

Q_SIGNALS:
    void tapped(const CatalogApp &app);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void place();
    int tileHeight() const;

    QList<AppTile *> m_tiles;
};
