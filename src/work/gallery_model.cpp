/*
 * Holds one gallery and emits changed only when a different one is set, after storing it, so a
 * listener that reads it back gets the new one.
 */
#include "work/gallery_model.h"

#include "core/lang.h"

using namespace Qt::StringLiterals;

GalleryModel::GalleryModel(qint64 projectId, QObject *parent)
    : QObject(parent)
    , m_projectId(projectId)
{ }

void GalleryModel::setGallery(ProjectGallery gallery)
{
    if (gallery == m_gallery)
        return; // an unchanged reload wakes no view
    m_gallery = std::move(gallery);
    Q_EMIT changed();
}

QString GalleryModel::title() const
{
    if (!m_gallery.title.isEmpty())
        return m_gallery.title;
    return L::t(u"גלריה"_s, u"Gallery"_s, u"Галерея"_s);
}
