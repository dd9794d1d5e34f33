#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/newest_stamp.h"

class QPainter;
class QRectF;

// The square logo of a toolkit app on a white rounded ground, or the first letter of its slug
// until the logo is there. It asks the logo cache each time it comes on screen and whenever the
// slug changes; an answer that arrives after it left the screen or changed slug is ignored.
class AppIcon : public QWidget
{
    Q_OBJECT
public:
    AppIcon(const QString &slug, int size, QWidget *parent = nullptr);

    void setSlug(const QString &slug);
    const QString &slug() const { return m_slug; }
    bool hasLogo() const { return m_image.has_value(); }

    // The logo's path under the service: "logo/<slug>.png?v=1", the slug one path segment.
    static QString logoPath(const QString &slug);
    // The letter shown without a logo: the slug's first character, upper-cased.
    static QString letter(const QString &slug);

    // Draws an icon of `slug` into the square `frame`: the logo when given, else the letter.
    static void paint(
        QPainter &painter, const QRectF &frame, const QString &slug, const std::optional<QImage> &logo);

    QSize sizeHint() const override { return {m_size, m_size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void load();

    QString m_slug;
    int m_size;
    std::optional<QImage> m_image;
    NewestStamp m_logos; // every load, hide and slug change makes the answers before it stale
};
