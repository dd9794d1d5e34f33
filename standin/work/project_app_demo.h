#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringView>

namespace standin {

// The Markdown of the demo project app's page: every kind of block, Hebrew and mixed-direction
// blocks, a checklist of workout tasks with their videos and photos, and a code fence that never
// closes at the very end (it takes the rest of the page, as the agent's pages sometimes do).
QString projectAppDemoMarkdown();

// The demo's project apps by project id, dated from `now` (seconds since 1970), each matching the
// `app` summary of its project's row: Roof repair (12: three pages and a gallery of 14 photos,
// videos, voice notes and documents on four shelves, among them two on no shelf, one on a shelf
// that is gone, one of an unknown kind), Marathon training (21: five pages, among them a checklist
// with videos and photos, a Health page and a Hebrew one, no gallery) and Online pottery shop (23:
// two pages and a gallery of 42 products).
QHash<qint64, QJsonObject> projectAppDemos(double now);

// The host of the task photos of the demo apps; the stand-in plays it at "pictures/".
inline constexpr QStringView projectPictureHost = u"https://pictures.hollowquay.test/";

// A small PNG for a picture name: a gradient whose colours follow the name, so photos look apart.
QByteArray projectPicture(const QString &name);

} // namespace standin
