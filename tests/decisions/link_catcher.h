#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

#include <array>

// Takes every address handed to the desktop for the schemes a suggestion could carry, so that no
// test opens a browser and a test sees what would have been opened.
class LinkCatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr std::array schemes {"http", "https", "mailto", "javascript", "file", "data", "shipit"};
    LinkCatcher()
    {
        for (const char *scheme : schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "take");
    }
    ~LinkCatcher() override
    {
        for (const char *scheme : schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> taken;

public Q_SLOTS:
    void take(const QUrl &url) { taken.append(url); }
};
