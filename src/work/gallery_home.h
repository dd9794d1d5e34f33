#pragma once

#include <QPointer>
#include <QWidget>

class GalleryModel;
class QLabel;

// The gallery's home in the project app: its title (and, for now, what it holds).
class GalleryHome : public QWidget
{
    Q_OBJECT
public:
    explicit GalleryHome(GalleryModel *model, QWidget *parent = nullptr);

    GalleryModel *model() const { return m_model; }

private:
    void refresh();

    QPointer<GalleryModel> m_model;
    QLabel *m_title;
    QLabel *m_detail;
};
