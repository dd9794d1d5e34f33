#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>

// Points every folder a process finds through its environment (home, the XDG folders, the
// temporary folder) into `root`, so that nothing the process or its children write lands in the
// tester's home or in the shared temporary folder. Call it before the application object exists:
// Qt reads some of these once.
inline void enterSandbox(const QString &root)
{
    const auto place = [&root](const char *variable, const QString &name) {
        const QString folder = root + u'/' + name;
        QDir().mkpath(folder);
        // The runtime folder must be private; the others may as well be.
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        qputenv(variable, QFile::encodeName(folder));
    };
    place("HOME", QStringLiteral("home"));
    place("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
    place("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
    place("XDG_STATE_HOME", QStringLiteral("home/.local/state"));
    place("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
    place("XDG_RUNTIME_DIR", QStringLiteral("run"));
    place("TMPDIR", QStringLiteral("tmp"));
}
