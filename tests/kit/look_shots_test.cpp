#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/app_error_note.h"
#include "kit/appearance.h"
#include "kit/appearance_host.h"
#include "kit/card.h"
#include "kit/design_settings_row.h"
#include "kit/design_view.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/skin_card.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

// Screenshots of the kit for people to look at, in English and Hebrew, day and night; nothing
// here is asserted beyond the pictures being drawn. QV_SHOTS_DIR names a folder to keep them in.
namespace {

// A plain page on the skin's shell colour, for laying kit pieces on.
class Shell : public QWidget
{
public:
    Shell() { Tint::repaint(this); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Skins::current().shell.resolve());
    }
};

class LookShots : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString kept = qEnvironmentVariable("QV_SHOTS_DIR");
        m_folder = kept.isEmpty() ? m_scratch.path() : kept;
        QDir().mkpath(m_folder);
    }
    void TearDown() override
    {
        Defaults::remove(u"qv.skin"_s);
        Defaults::remove(u"qv.appearance"_s);
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        QApplication::setPalette(QPalette());
    }

    // Calls `shoot` once per language and tone, with the look set as the app root sets it.
    template <typename Shoot> void eachLook(Shoot shoot)
    {
        AppearanceHost host;
        for (const auto language : {L::Language::En, L::Language::He}) {
            L::setCurrent(language);
            const bool hebrew = language == L::Language::He;
            QGuiApplication::setLayoutDirection(hebrew ? Qt::RightToLeft : Qt::LeftToRight);
            for (const auto mode : {Appearance::Day, Appearance::Night}) {
                Appearance::pick(mode);
                shoot(QString(hebrew ? u"he"_s : u"en"_s) + u"-"_s + Appearance::raw(mode));
            }
        }
    }

    void save(QWidget &widget, const QString &name)
    {
        widget.show();
        // Let the layouts and scroll areas settle as they would on screen.
        QCoreApplication::processEvents();
        const QPixmap shot = widget.grab();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(m_folder + u"/"_s + name + u".png"_s));
    }

private:
    QTemporaryDir m_scratch;
    QString m_folder;
};

TEST_F(LookShots, DesignPage)
{
    Skins::apply(u"nebula"_s);
    eachLook([this](const QString &look) {
        DesignView page;
        page.resize(440, 2600);
        save(page, u"design-"_s + look);
    });
}

TEST_F(LookShots, KitPieces)
{
    eachLook([this](const QString &look) {
        Shell page;
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(14);

        auto *card = new Card;
        auto *heading = new QLabel(L::t(u"משימות"_s, u"Tasks"_s));
        heading->setFont(TextStyle::headline());
        Tint::text(heading, &Skin::text);
        card->add(heading);
        auto *body = new QLabel(L::t(u"שלוש ריצות היום, אחת נכשלה."_s, u"Three runs today, one failed."_s,
            u"Сегодня три запуска, один с ошибкой."_s));
        body->setWordWrap(true);
        Tint::text(body, &Skin::dim);
        card->add(body);
        for (const QStringList &words : {QStringList {u"running"_s, u"queued"_s, u"failed"_s},
                 QStringList {u"cancelled"_s, u"paused"_s, u"Running"_s}}) {
            auto *pills = new QHBoxLayout;
            pills->setSpacing(6);
            for (const QString &word : words)
                pills->addWidget(Pill::status(word));
            pills->addStretch(1);
            card->content()->addLayout(pills);
        }
        auto *narrow
            = new Pill(L::t(u"סטטוס ארוך מאוד שלא ייכנס בשורה"_s, u"a very long status that does not fit"_s,
                           u"очень длинный статус, который не влезет"_s),
                Ink::gold());
        narrow->setFixedWidth(120);
        card->content()->addWidget(narrow, 0, Qt::AlignLeading);
        column->addWidget(card);

        auto *settings = new Card;
        settings->add(new DesignSettingsRow);
        column->addWidget(settings);

        AppErrorPayload error;
        error.category = u"quota"_s;
        error.title = L::t(u"נגמרה המכסה"_s, u"Out of tokens"_s, u"Закончились токены"_s);
        error.detail = u"provider=codex status=429 retry-after=3600"_s;
        error.source = u"router"_s;
        column->addWidget(new AppErrorNote(error));

        auto *empty = new Card;
        empty->add(new Placeholder(u"exclamationmark.triangle"_s,
            L::t(u"אין כאן עדיין כלום"_s, u"Nothing here yet"_s),
            L::t(u"הוסף פרויקט כדי להתחיל."_s, u"Add a project to start."_s,
                u"Добавьте проект, чтобы начать."_s)));
        column->addWidget(empty);
        column->addWidget(new Placeholder(
            u"no.such.symbol"_s, L::t(u"סמל לא מוכר"_s, u"Unknown symbol"_s, u"Неизвестный символ"_s)));
        column->addStretch(1);
        page.resize(420, 900);
        save(page, u"kit-"_s + look);
    });
}

TEST_F(LookShots, AllSkinCards)
{
    eachLook([this](const QString &look) {
        Shell page;
        auto *grid = new QGridLayout(&page);
        grid->setContentsMargins(16, 16, 16, 16);
        grid->setSpacing(16);
        int i = 0;
        for (const Skin &skin : Skins::all()) {
            grid->addWidget(new SkinCard(skin, skin.id == u"rose"_s, [] {}), i / 4, i % 4);
            ++i;
        }
        page.resize(1200, 720);
        save(page, u"skins-"_s + look);
    });
}

} // namespace
