#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class GalleryBrowser;
class GalleryModel;
class GalleryPicture;
class QLabel;
class QScrollArea;
class ThinBar;

// The page of one gallery shelf: a tall cover with the shelf's title, subtitle and approval
// progress, the shelf's browser, and the last verdict's failure. It keeps working when a reload
// takes the shelf away: no title, no cover, the browser of a key no item has.
class GalleryShelfView : public QWidget
{
    Q_OBJECT
public:
    GalleryShelfView(GalleryModel *model, QString key, QWidget *parent = nullptr);

    const QString &key() const { return m_key; }
    GalleryBrowser *browser() const { return m_browser; }
    QScrollArea *scroller() const { return m_scroll; }

    // The progress line: "2 of 5 approved" in the interface language.
    static QString progress(int approved, int total);
    // Approved out of all as a fraction, an empty shelf counting as 0 of 1.
    static double fraction(int approved, int total);

    static constexpr int coverHeight = 340;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QPointer<GalleryModel> m_model;
    QString m_key;
    QScrollArea *m_scroll;
    QWidget *m_coverBlock;
    GalleryPicture *m_cover = nullptr;
    QLabel *m_title;
    QLabel *m_subtitle;
    ThinBar *m_bar;
    QLabel *m_progress;
    GalleryBrowser *m_browser;
    QLabel *m_failure;
};
