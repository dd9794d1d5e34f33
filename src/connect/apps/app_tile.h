#pragma once

#include <QAbstractButton>
#include <QString>

#include "connect/apps/connect_records.h"

#include <QImage>

#include <optional>

class QPainter;

class AppIcon;

// One app of the catalogue as a tile: its logo, its name on at most two lines and, when it is
// connected, "Connected" under it, on a rounded panel edged in green while connected. A click is
// the tap.
class AppTile : public QAbstractButton
{
    Q_OBJECT
public:
    explicit AppTile(const CatalogApp &app, QWidget *parent = nullptr);

    void setApp(const CatalogApp &app);
    const CatalogApp &app() const { return m_app; }

    // The name as shown: the app's name, or its slug when the name is empty.
    QString title() const;
    // "Connected" in the interface language, or a single space, so every tile has the line.
    QString caption() const;

    static QString titleOf(const CatalogApp &app);
    static QString captionOf(const CatalogApp &app);
    // Every tile's height.
    static int tileHeight();
    // Draws the tile of `app` into `rect` (the logo with its ground only with `drawIcon`), for
    // views that draw many tiles themselves.
    static void paintTile(QPainter &painter, const QRect &rect, const CatalogApp &app,
        const std::optional<QImage> &logo, bool drawIcon, bool pressed, bool focused,
        Qt::LayoutDirection direction);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    bool connected() const { return m_app.connected.value_or(false); }
    void describe();

    CatalogApp m_app;
    AppIcon *m_icon;
    bool m_keyboardFocus = false;
};
