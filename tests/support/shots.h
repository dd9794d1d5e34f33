#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/lang.h"

class AppearanceHost;
class QTemporaryDir;
class QWidget;

// One look of a screenshot: the interface language and the tone.
struct ShotCase
{
    const char *name;
    L::Language language;
    bool night;
};

// English and Hebrew, by day and by night: the looks most screenshots are taken in.
inline const std::vector<ShotCase> &everyLook()
{
    static const std::vector<ShotCase> looks {{"en_day", L::Language::En, false},
        {"en_night", L::Language::En, true}, {"he_day", L::Language::He, false},
        {"he_night", L::Language::He, true}};
    return looks;
}

// A screenshot test's name: its look.
inline std::string shotName(const testing::TestParamInfo<ShotCase> &row)
{
    return row.param.name;
}

// Puts the app in a case's language, direction and tone (the test puts them back), and saves pictures for
// people to look at: under QV_SHOTS_DIR when set, else in `fallbackFolder` (a private folder of the
// test's), else in a private temporary folder of its own, named "<prefix>-<what>-<case>.png".
// Screenshots are for looking, not asserting.
class Shots
{
public:
    Shots(const ShotCase &shot, QString prefix, const QString &fallbackFolder);
    ~Shots();

    // Waits for the page to settle (QV_SHOTS_WAIT more milliseconds when set), then saves it.
    void save(QWidget &page, const QString &what) const;
    QString file(const QString &what) const;

private:
    ShotCase m_shot;
    QString m_prefix;
    std::unique_ptr<QTemporaryDir> m_scratch; // when no folder was given
    QString m_folder;
    std::unique_ptr<AppearanceHost> m_look; // as the app has it: the palette follows the tone
};
