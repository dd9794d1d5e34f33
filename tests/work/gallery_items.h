#pragma once

#include <QString>

#include "work/records/project_app_records.h"

// A gallery item of the fields the gallery tests look at.
inline ProjectGallery::Item galleryItem(
    qint64 id, QString grp, QString kind, QString status = {}, QString title = {}, double duration = 0)
{
    ProjectGallery::Item made;
    made.id = id;
    made.grp = std::move(grp);
    made.kind = std::move(kind);
    made.status = std::move(status);
    made.title = std::move(title);
    made.duration = duration;
    return made;
}
