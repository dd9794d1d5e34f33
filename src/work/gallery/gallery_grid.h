#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "core/newest_stamp.h"
#include "work/records/project_app_records.h"

class GalleryImages;
class GalleryModel;

// The picture tiles of one kind of a gallery shelf: `columns` flexible columns 8 apart, rows 12
// apart, each tile a picture of width : height `ratio` with its status mark, its duration and
// (for all but images) its title below. The grid stands at its full height and leaves scrolling
// to the page around it; it paints only the tiles in view, each from the picture memory by its
// thumbnail's path, and asks for the thumbnails of those tiles alone, so the grid costs the same
// with twenty items or two thousand.
class GalleryGrid : public QWidget
{
    Q_OBJECT
public:
    explicit GalleryGrid(GalleryModel *model, QWidget *parent = nullptr);
    GalleryGrid(GalleryModel *model, GalleryImages &images, QWidget *parent = nullptr);

    void setItems(QList<ProjectGallery::Item> items, int columns, double ratio);
    const QList<ProjectGallery::Item> &items() const { return m_items; }
    int columns() const { return m_columns; }
    double ratio() const { return m_ratio; }

    // Where tile `index` stands, its picture area, and the tile under `point` (-1 for none).
    QRect tileRect(int index) const;
    QRect pictureRect(int index) const;
    int tileAt(QPoint point) const;
    // The name a tile answers to in tests and for screen readers: "gallery.item.<id>".
    QString tileName(int index) const;
    // Whether a tile shows a title and a duration pill.
    bool showsTitle(int index) const;
    bool showsDuration(int index) const;
    // Thumbnails asked for and not yet in: the spinners on screen.
    int loading() const { return int(m_loading.size()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int columnGap = 8;
    static constexpr int rowGap = 12;
    static constexpr int titleGap = 5;
    static constexpr int corner = 12;

Q_SIGNALS:
    // A tile was pressed (or chosen with the keyboard): its position in the list.
    void opened(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Metrics
    {
        int tileWidth = 0;
        int pictureHeight = 0;
        int titleHeight = 0; // two lines of the title, or none for a grid of images
        int rowHeight() const { return pictureHeight + titleHeight; }
    };
    Metrics metrics(int width) const;
    int rows() const;
    void paintTile(QPainter &painter, int index, const Metrics &metrics);
    void request(int index, QSize shown);
    void turnSpinners();
    void focusTile(int index);

    QPointer<GalleryModel> m_model;
    GalleryImages &m_images;
    QList<ProjectGallery::Item> m_items;
    bool m_titled = false; // some tile shows a title: every row leaves room for two lines
    int m_columns = 3;
    double m_ratio = 1.0;
    QHash<QString, int> m_loading; // thumbnail path → the tile that asked
    QSet<QString> m_failed; // no picture this time; asked again when the grid shows again
    NewestStamp m_showings; // loads of an earlier showing no longer count
    QTimer m_spin;
    int m_turn = 0; // spokes the loading spinners have turned
    int m_pressed = -1;
    int m_hovered = -1;
    int m_current = -1; // the tile the keyboard is on
};
