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

Shots::Shots(const ShotCase &shot, QString prefix, const QString &fallbackFolder)
    : m_shot(shot)
    , m_prefix(std::move(prefix))
    , m_folder(qEnvironmentVariable("QV_SHOTS_DIR", fallbackFolder))
    , m_look(std::make_unique<AppearanceHost>())
{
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

Shots::~Shots() = default;

QString Shots::file(const QString &what) const
{
    return m_folder + u'/' + m_prefix + u'-' + what + u'-' + QString::fromLatin1(m_shot.name) + u".png"_s;
}

void Shots::save(QWidget &page, const QString &what) const
{
    QTest::qWait(qEnvironmentVariableIntValue("QV_SHOTS_WAIT") + 30);
    const QString path = file(what);
    EXPECT_TRUE(page.grab().save(path)) << path.toStdString();
}
