#pragma once

#include <QString>
#include <Qt>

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

// Whether pictures are wanted: QV_SHOTS_DIR names the folder to keep them in.
bool shotsWanted();

// A picture-only test starts with this (in its body or its fixture's SetUp): screenshots are for
// people to look at, so without QV_SHOTS_DIR there is nothing to do.
#define SKIP_UNLESS_SHOTS()                                                                                  \
    do {                                                                                                     \
        if (!shotsWanted())                                                                                  \
            GTEST_SKIP() << "pictures only when QV_SHOTS_DIR is set";                                        \
    } while (false)

// Puts the app in a case's language, direction and tone, and puts back the ones it found when it
// goes; saves pictures for people to look at under QV_SHOTS_DIR (else in `fallbackFolder`, else in
// a private temporary folder of its own), named "<prefix>-<what>-<case>.png". A test that makes
// one without QV_SHOTS_DIR fails: it should have skipped (SKIP_UNLESS_SHOTS).
class Shots
{
public:
    Shots(const ShotCase &shot, QString prefix, const QString &fallbackFolder = {});
    ~Shots();
    Shots(const Shots &) = delete;
    Shots &operator=(const Shots &) = delete;

    // Waits for the page to settle (QV_SHOTS_WAIT more milliseconds when set), then saves it.
    void save(QWidget &page, const QString &what) const;
    QString file(const QString &what) const;

private:
    ShotCase m_shot;
    QString m_prefix;
    std::unique_ptr<QTemporaryDir> m_scratch; // when no folder was given
    QString m_folder;
    std::unique_ptr<AppearanceHost> m_look; // as the app has it: the palette follows the tone
    L::Language m_language; // what the app had before
    Qt::LayoutDirection m_direction;
    int m_picked;
    int m_style;
};
