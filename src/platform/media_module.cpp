#include "platform/media_module.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include "core/late_library.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMedia, "qv.platform.media")

namespace media {

Backend *backend()
{
    // A function's static: made once, and a second thread asking meanwhile waits for it.
    static Backend *const loaded = []() -> Backend * {
        LateLibrary module(QCoreApplication::applicationDirPath() + u"/hollowquay-media"_s);
        Entry entry = nullptr;
        module.resolve(entry, entryName);
        Backend *found = entry ? entry() : nullptr;
        if (!found)
            qCWarning(lcMedia) << "no sound, speech or camera: the media module did not load:"
                               << module.errorString();
        return found;
    }();
    return loaded;
}

} // namespace media
