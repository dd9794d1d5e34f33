#include "platform/media_module.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMedia, "qv.platform.media")

namespace media {

Backend *backend()
{
    // A function's static: made once, and a second thread asking meanwhile waits for it.
    static Backend *const loaded = []() -> Backend * {
        // Never unloaded: the QLibrary object going out of scope leaves the module in place.
        QLibrary module(QCoreApplication::applicationDirPath() + u"/hollowquay-media"_s);
        const auto entry = reinterpret_cast<Entry>(module.resolve(entryName));
        Backend *found = entry ? entry() : nullptr;
        if (!found)
            qCWarning(lcMedia) << "no sound, speech or camera: the media module did not load:"
                               << module.errorString();
        return found;
    }();
    return loaded;
}

} // namespace media
