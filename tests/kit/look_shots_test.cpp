/*
 * Builds three pages, namely the design page, a column of assorted kit pieces and a grid of skin
 * cards, and draws each once for every look that everyLook() gives. SetUp makes the Shots object
 * for the look before a test body builds a widget, so texts picked through L::t and colours taken
 * from the skin belong to that look. The body fills its page and passes it to save(), which shows
 * it and has its picture taken. TearDown then undoes the look and the stored skin, so the next
 * case starts from the defaults.
 */
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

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
#include "support/shots.h"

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
        // Resolved at each paint, so the fill follows the skin and tone in force then, not those
        // at construction.
        painter.fillRect(rect(), Skins::current().shell.resolve());
    }
};

class LookShots : public testing::TestWithParam<ShotCase>
{
protected:
    void SetUp() override
    {
        // Stands first so that a skipped test makes no Shots at all. GoogleTest still calls
        // TearDown after a skip, and resetting the empty optional there does nothing.
        SKIP_UNLESS_SHOTS();
        m_shots.emplace(GetParam(), u"look"_s);
    }
    void TearDown() override
    {
        m_shots.reset(); // puts back the language, direction and tone
        Defaults::remove(u"qv.skin"_s);
        Skins::forgetForTesting();
        QApplication::setPalette(QPalette());
    }

    void save(QWidget &widget, const QString &name)
    {
        // Shown first, so that the layout has run before the picture is taken.
        widget.show();
        m_shots->save(widget, name);
    }

private:
    // Filled in SetUp, because it needs the test's parameter. save() dereferences it unchecked, so
    // call that from test bodies only.
    std::optional<Shots> m_shots;
};

TEST_P(LookShots, DesignPage)
{
    Skins::apply(u"nebula"_s);
    {
        DesignView page;
        // The page's content sits in a scroll area, so only what fits this height gets into the
        // picture.
        page.resize(440, 2600);
        save(page, u"design"_s);
    }
}

TEST_P(LookShots, KitPieces)
{
    {
        Shell page;
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(14);

        // Made without a parent: adding it to the column below hands it to page, which deletes it.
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
        // The capitalised "Running" is there to be compared with "running" in the row above.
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
        // Without an alignment the layout would centre a widget of fixed width in the wider card.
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
        // Takes the spare height, which would otherwise be spread among the pieces.
        column->addStretch(1);
        page.resize(420, 900);
        save(page, u"kit"_s);
    }
}

TEST_P(LookShots, AllSkinCards)
{
    {
        Shell page;
        auto *grid = new QGridLayout(&page);
        grid->setContentsMargins(16, 16, 16, 16);
        grid->setSpacing(16);
        int i = 0;
        for (const Skin &skin : Skins::all()) {
            // Four cards to a row: i = 5 gives row 1, column 1. The callback is empty because
            // nothing is clicked here.
            grid->addWidget(new SkinCard(skin, skin.id == u"rose"_s, [] {}), i / 4, i % 4);
            ++i;
        }
        page.resize(1200, 720);
        save(page, u"skins"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, LookShots, testing::ValuesIn(everyLook()), shotName);

} // namespace
