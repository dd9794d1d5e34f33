#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "standin/standin.h"
#include "standin/work/work_projects.h"

namespace standin {

// The media behind the galleries of the project apps (WorkProjectApps): bytes made on first use
// and kept, and the documents served as plain text rather than PDF. Kept in
// Standin::state<WorkProjectGallery>(); main thread only.
struct WorkProjectGallery
{
    // Item ids (of any project) whose document is a text file; every other document is a PDF.
    QSet<qint64> plainText {1213};
    // Drawn pictures by "<project>-<item>" and "…-thumb", and clips by "…-clip"; the stand-in does not link
    // Qt Gui, so each is drawn once by hand and kept.
    QHash<QString, QByteArray> pictures;
};

// webapi/projects/<id>/media/<item> and what lies under it; `rest` holds the path's parts after
// "media". The caller has found the project and knows the account may read it.
//
// GET <item> answers the medium of the first gallery item with that id, by its kind: a PNG for
// "image", an MP4 for "short" and "video", a WAV for "voice", a PDF (or plain text) for "doc" and
// plain bytes for any other word; with a Content-Disposition naming it after its title. GET
// <item>?thumb=1 answers a small PNG for items whose `thumb` flag is set, 404 for the others.
// POST <item>/status {"status": "approved" | "rejected" | "new"} writes the item's status, which
// the next GET of the app shows, and answers {id, status}; another body answers 400. An item that
// is not in the gallery (or a project without an app) answers 404.
Reply projectMedia(
    Standin &standin, const Standin::Seen &seen, WorkProjects::Project &project, const QStringList &rest);

} // namespace standin
