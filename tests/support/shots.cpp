/*
 * Puts the app into one look for a screenshot and puts the former look back afterwards. The
 * constructor's initialisers read the current language, direction, picked mode and style before
 * its body changes them, and the destructor writes those values back. In between, save() grabs a
 * widget into the path that file() builds.
 */
#include "support/shots.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "kit/appearance.h"
#include "kit/appearance_host.h"

using namespace Qt::StringLiterals;

bool shotsWanted()
{
    return !qEnvironmentVariableIsEmpty("QV_SHOTS_DIR");
}

Shots::Shots(const ShotCase &shot, QString prefix, const QString &fallbackFolder)
    : m_shot(shot)
    , m_prefix(std::move(prefix))
    , m_folder(qEnvironmentVariable("QV_SHOTS_DIR", fallbackFolder))
    , m_look(std::make_unique<AppearanceHost>())
    , m_language(L::current())
    , m_direction(QGuiApplication::layoutDirection())
    , m_picked(Appearance::picked())
    , m_style(int(Appearance::style()))
{
    EXPECT_TRUE(shotsWanted())
        << "a picture-only test runs without QV_SHOTS_DIR: start it with SKIP_UNLESS_SHOTS()";
    // The fallback folder counts only while QV_SHOTS_DIR is unset. Set but empty, the variable
    // gives an empty folder, and the pictures go to a temporary one that is removed with this
    // object.
    if (m_folder.isEmpty()) {
        m_scratch = std::make_unique<QTemporaryDir>();
        m_folder = m_scratch->path();
    }
    QDir().mkpath(m_folder);
    L::setCurrent(shot.language);
    QGuiApplication::setLayoutDirection(shot.language == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    Appearance::pick(shot.night ? Appearance::Night : Appearance::Day);
    Appearance::apply(shot.night ? u"night"_s : u"day"_s);
}

Shots::~Shots()
{
    L::setCurrent(m_language);
    QGuiApplication::setLayoutDirection(m_direction);
    Appearance::pick(Appearance::Mode(m_picked));
    const auto style = Appearance::Style(m_style);
    Appearance::apply(style == Appearance::Style::Light ? u"day"_s
            : style == Appearance::Style::Dark          ? u"night"_s
                                                        : u"auto"_s);
}

QString Shots::file(const QString &what) const
{
    return m_folder + u'/' + m_prefix + u'-' + what + u'-' + QString::fromLatin1(m_shot.name) + u".png"_s;
}

void Shots::save(QWidget &page, const QString &what) const
{
    // An unset or non-numeric QV_SHOTS_WAIT reads as 0, leaving 30 ms; a value of 200 makes it
    // 230.
    QTest::qWait(qEnvironmentVariableIntValue("QV_SHOTS_WAIT") + 30);
    const QString path = file(what);
    EXPECT_TRUE(page.grab().save(path)) << path.toStdString();
}
