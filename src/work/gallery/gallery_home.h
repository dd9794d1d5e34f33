#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "work/records/project_app_records.h"

class GalleryBrowser;
class GalleryModel;
class QLabel;
class QVBoxLayout;

// The gallery tab of a project's app: the gallery's heading and a one-line summary, a card for
// each shelf that opens the shelf's page, then the media on no shelf and the last verdict's
// failure. It shows what the model holds and follows its changes; it loads nothing itself.
class GalleryHome : public QWidget
{
    Q_OBJECT
public:
    explicit GalleryHome(GalleryModel *model, QWidget *parent = nullptr);

    GalleryModel *model() const { return m_model; }

    // "3/10 approved · 4 Videos · 6 Images": the approved items out of all, then the count of
    // each kind the gallery has, in the fixed kind order.
    static QString summary(const ProjectGallery &gallery);
    // The built-in heading of a gallery without a title.
    static QString fallbackTitle();

    // The card of a shelf ("gallery.shelf.<key>") while the gallery has it.
    QWidget *card(const QString &key) const;
    QList<QWidget *> cards() const;
    // The browser of the media on no shelf, while there are any.
    GalleryBrowser *browser() const { return m_browser; }

    // The widest the column grows; it stands centred in more room.
    static constexpr int widest = 720;

private:
    void refresh();

    QPointer<GalleryModel> m_model;
    QLabel *m_title;
    QLabel *m_summary;
    QWidget *m_cardColumn;
    QVBoxLayout *m_cards;
    QList<ProjectGallery::Shelf> m_shelves;
    QLabel *m_more;
    GalleryBrowser *m_browser = nullptr;
    QVBoxLayout *m_column;
    QLabel *m_failure;
};
