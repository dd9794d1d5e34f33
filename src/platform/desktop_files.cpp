/*
 * Turns a path into a local file URL and gives it to the opener a test installed, or to
 * QDesktopServices when there is none.
 */
#include "platform/desktop_files.h"

#include <QDesktopServices>

namespace {

std::function<bool(const QUrl &)> &testingOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

} // namespace

namespace DesktopFiles {

bool open(const QString &path)
{
    // An empty path returns false before either is asked.
    if (path.isEmpty())
        return false;
    const QUrl url = QUrl::fromLocalFile(path);
    if (const auto &opener = testingOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

void setOpenerForTesting(std::function<bool(const QUrl &)> opener)
{
    testingOpener() = std::move(opener);
}

} // namespace DesktopFiles
