#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

#include <array>

// Takes every address handed to the desktop for the schemes it is installed for, so that no
// test opens a browser and a test can see what would have been opened.
class AddressCatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr std::array schemes {
        "http", "https", "mailto", "javascript", "file", "data", "ftp", "vbscript", "shipit"};
    AddressCatcher()
    {
        for (const char *scheme : schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "take");
    }
    ~AddressCatcher() override
    {
        for (const char *scheme : schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> taken;

public Q_SLOTS:
    void take(const QUrl &url) { taken.append(url); }
};
