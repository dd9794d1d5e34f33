#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/appearance_host.h"
#include "kit/capsule_chip.h"
#include "kit/clamped_text.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/tone_button.h"
#include "support/run_task.h"
#include "support/shell_styled.h"
#include "support/shots.h"
#include "watcher/worlds/cyber_guard_panel.h"
#include "watcher/cards/cyber_details.h"
#include "watcher/cards/cyber_machine_card.h"
#include "watcher/cyber_watcher_view.h"
#include "watcher/machines_in_view.h"
#include "watcher/worlds/cyber_command_sheet.h"
#include "work/signed_in_test.h"
#include "standin/watcher/watcher_routes.h"

using namespace Qt::StringLiterals;

namespace watcher_look_test {

namespace {

// Null means either that no feed has loaded or that no machine has this id. The pointer leads into
// the feed's own list, so look the machine up again after a load instead of keeping the old
// pointer.
const CyberMachine *machineOf(CyberWatcherView &view, const QString &id)
{
    const CyberFeed *feed = view.feed().value();
    if (!feed)
        return nullptr;
    for (const CyberMachine &machine : feed->machines) {
        if (machine.deviceId == id)
            return &machine;
    }
    return nullptr;
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Alpha is ignored, so
// blend a translucent colour with its ground first.
double luminance(const QColor &color)
{
    // Channels are gamma-encoded and must be made linear before weighting. A grey of 0.5 becomes
    // (0.555 / 1.055)^2.4, about 0.21, so its luminance is about 0.21 and not 0.5.
    const auto linear
        = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// `top` laid over an opaque `ground`.
QColor over(const QColor &top, const QColor &ground)
{
    // Plain source-over blending with an opaque result: white at alpha 0.5 over black gives 0.5 in
    // each channel.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + ground.redF() * (1 - a)),
        float(top.greenF() * a + ground.greenF() * (1 - a)),
        float(top.blueF() * a + ground.blueF() * (1 - a)));
}

// Gives a ratio from 1 (same colour) to 21 (black and white), whichever of the two is lighter.
// Only `text` may be translucent, since `ground` is measured as it stands. White at half alpha on
// black gives about (0.21 + 0.05) / 0.05, or 5.3.
double contrast(const QColor &text, const QColor &ground)
{
    const double a = luminance(over(text, ground));
    const double b = luminance(ground);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Every text, symbol and control shown in `root` whose colour, read from the widget, stands out
// less than 3 : 1 from the dark card it is drawn on.
QStringList unreadable(QWidget &root)
{
    // The night tone is taken whatever appearance is active, because the cards stay dark by day
    // too.
    const QColor dark = Skins::current().panel.night();
    QStringList out;
    for (QWidget *widget : root.findChildren<QWidget *>()) {
        // Visibility is judged relative to `root`, so widgets inside hidden parts are left out.
        // Disabled controls are not held to the limit.
        if (!widget->isVisibleTo(&root) || !widget->isEnabled())
            continue;
        // Style rules reach a widget's palette when it is polished, so this has to come before any
        // colour is read.
        widget->ensurePolished();
        std::optional<QColor> ink;
        QColor ground = dark;
        QString said;
        // The first matching branch wins, so the widgets that report their own ink are tried
        // before the general button branch, which would read a palette colour instead. A widget
        // that matches nothing, or has no text where a branch asks for it, leaves `ink` unset and
        // is not measured.
        if (auto *text = qobject_cast<ClampedText *>(widget); text && !text->text().isEmpty()) {
            ink = text->color();
            said = text->text();
        } else if (auto *symbol = qobject_cast<SymbolView *>(widget); symbol && !symbol->name().isEmpty()) {
            ink = symbol->color();
            said = symbol->name();
        } else if (auto *label = qobject_cast<QLabel *>(widget); label && !label->text().isEmpty()) {
            ink = label->palette().color(label->foregroundRole());
            said = label->text();
        } else if (auto *chip = qobject_cast<CapsuleChip *>(widget)) {
            ink = chip->ink();
            // A checked chip is filled with the accent, so its ink is measured against that and
            // not against the card.
            if (chip->isChecked())
                ground = Skins::current().accent.night();
            said = chip->look().title;
        } else if (auto *big = qobject_cast<CyberCardButton *>(widget)) {
            ink = big->look().label;
            // The fill may be translucent, so it is laid over the card to get the opaque ground
            // that contrast() needs.
            ground = over(big->look().fill, dark);
            said = big->text();
        } else if (auto *guard = qobject_cast<CyberGuardSwitch *>(widget)) {
            ink = guard->ink();
            // The face counts as ground only while the switch is on; otherwise the ink is measured
            // against the bare card.
            if (guard->isOn())
                ground = over(guard->face(), dark);
            said = guard->text();
        } else if (auto *toned = dynamic_cast<ToneButton *>(widget)) {
            ink = toned->ink();
            ground = over(toned->face(), dark);
            said = toned->text();
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget);
                   button && !button->text().isEmpty()) {
            ink = button->palette().color(QPalette::ButtonText);
            said = button->text();
        } else if (auto *edit = qobject_cast<QPlainTextEdit *>(widget)) {
            ink = edit->palette().color(QPalette::Text);
            said = edit->objectName();
        } else if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            ink = line->palette().color(QPalette::Text);
            said = line->objectName();
        }
        // Each entry gives class, object name, up to 40 characters of text and the ink with its
        // alpha, so a failed comparison with the empty list names the widgets at fault.
        if (ink && contrast(*ink, ground) < 3.0)
            out << QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName()
                    + u" \""_s + said.left(40) + u"\" "_s + ink->name(QColor::HexArgb);
    }
    return out;
}

} // namespace

// By day the watcher's texts were drawn in the day tones, dark on its dark cards.
struct LegibleCase
{
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char *name;
    bool night;
    L::Language language;
};
class WatcherLegible : public SignedInTest, public testing::WithParamInterface<LegibleCase>
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the language and appearance are
        // changed only within its lifetime.
        SignedInTest::SetUp();
        L::setCurrent(GetParam().language);
        Appearance::pick(GetParam().night ? Appearance::Night : Appearance::Day);
        Appearance::apply(GetParam().night ? u"night"_s : u"day"_s);
    }
    void TearDown() override
    {
        // The appearance is shared by the whole process; without this reset the picked look would
        // carry over into later tests.
        Appearance::pick(Appearance::Auto);
        Appearance::resetForTesting();
        SignedInTest::TearDown();
    }
};
TEST_P(WatcherLegible, EveryTextOfThePageAndOfEachSheetStandsOutOfItsCard)
{
    // Declared before the view, so the styling is in place when the widgets are built and outlives
    // them.
    const ShellStyled styled;
    const AppearanceHost look;
    CyberWatcherView view;
    view.resize(560, 900);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.feed().value() != nullptr; }));
    // Sets a note so that its text is on the page for the scan as well.
    view.setNote(u"That computer is not connected now."_s);
    EXPECT_EQ(unreadable(view), QStringList {});

    QString findingId;
    QString treatedOn;
    for (const CyberMachine &machine : view.feed().value()->machines) {
        // Takes the first open finding together with the machine it belongs to, as the Treat
        // command needs a matching pair.
        if (!machine.openFindings().isEmpty() && findingId.isEmpty()) {
            findingId = machine.openFindings().constFirst().id;
            treatedOn = machine.deviceId;
        }
    }
    const QList<CyberCommand> commands {{CyberCommand::Mode::Now, u"mac-studio"_s, {}},
        {CyberCommand::Mode::Rule, u"mac-studio"_s, {}}, {CyberCommand::Mode::Treat, treatedOn, findingId}};
    for (const CyberCommand &command : commands) {
        // Sheets are opened one at a time and closed with nullopt before the next. Each is scanned
        // as its own root, and the mode number in the message tells which one failed.
        view.setCommand(command);
        CyberCommandSheet *sheet = view.commandSheet();
        ASSERT_TRUE(sheet);
        auto *words = sheet->findChild<QPlainTextEdit *>(u"cyber.words"_s);
        ASSERT_TRUE(words);
        words->setPlainText(u"clear the caches"_s);
        EXPECT_EQ(unreadable(*sheet), QStringList {}) << int(command.mode);
        view.setCommand(std::nullopt);
    }
}
// The failure that takes the place of the page was the day's dim text on the night sky.
TEST_P(WatcherLegible, TheFailureInPlaceOfThePageStandsOutOfTheSky)
{
    const AppearanceHost look;
    // Registered before the view exists, so that its first load already meets the error.
    standin().answer(u"webapi/cyber-watcher"_s, 500, R"({"detail":"The watcher is resting"})");
    CyberWatcherView view;
    view.resize(560, 900);
    view.show();
    auto *failure = view.findChild<QWidget *>(u"cyber.failure"_s);
    ASSERT_TRUE(failure);
    ASSERT_TRUE(waitUntil([&] { return failure->isVisible(); }));
    EXPECT_EQ(unreadable(view), QStringList {});
}

// Three rows run through both tests above, which makes six runs.
INSTANTIATE_TEST_SUITE_P(Looks, WatcherLegible,
    testing::Values(LegibleCase {"en_day", false, L::Language::En},
        LegibleCase {"he_day", false, L::Language::He}, LegibleCase {"en_night", true, L::Language::En}),
    [](const auto &row) { return std::string(row.param.name); });

// The whole page and its sheets as the app shows them, for people to look at.
class WatcherLookShots : public SignedInTest, public testing::WithParamInterface<ShotCase>
{
};
TEST_P(WatcherLookShots, EveryWorldAndEverySheet)
{
    // A variable that is set but empty counts as unset.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const ShellStyled styled;
    const Shots shots(GetParam(), u"watcher-look"_s, dataFolder() + u"/shots"_s);
    CyberWatcherView view;
    view.resize(560, 900);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.feed().value() != nullptr; }));
    view.setNote(L::t(u"המחשב הזה לא מחובר עכשיו."_s, u"That computer is not connected now."_s,
        u"Этот компьютер сейчас не подключён."_s));
    auto *scroll = view.findChild<QScrollArea *>(u"cyber.scroll"_s);
    ASSERT_TRUE(scroll);
    QScrollBar *bar = scroll->verticalScrollBar();
    // The feed can be there before the cards are laid out, so wait until the page is tall enough
    // to scroll.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 900; }));
    // Steps of 800 are shorter than the 900 high view, so neighbouring shots overlap. The bar
    // clamps its value: with a maximum of 2000 it stops at 0, 800, 1600 and 2000, and the loop
    // ends after four shots.
    for (int step = 0; step < 12; ++step) {
        bar->setValue(step * 800);
        shots.save(view, u"page-"_s + QString::number(step));
        if (bar->value() >= bar->maximum())
            break;
    }

    const CyberMachine *mac = machineOf(view, u"mac-studio"_s);
    ASSERT_TRUE(mac);
    QString findingId;
    QString treatedOn;
    for (const CyberMachine &machine : view.feed().value()->machines) {
        if (!machine.openFindings().isEmpty() && findingId.isEmpty()) {
            findingId = machine.openFindings().constFirst().id;
            treatedOn = machine.deviceId;
        }
    }
    struct Opened
    {
        CyberCommand command;
        QString name;
    };
    const QList<Opened> sheets {{{CyberCommand::Mode::Now, u"mac-studio"_s, {}}, u"now"_s},
        {{CyberCommand::Mode::Now, u"win-office"_s, {}}, u"now-offline"_s},
        {{CyberCommand::Mode::Rule, u"mac-studio"_s, {}}, u"rule"_s}};
    for (const Opened &opened : sheets) {
        view.setCommand(opened.command);
        CyberCommandSheet *sheet = view.commandSheet();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        // setPlainText is called by name through the meta-object, which is why a plain QWidget
        // lookup is enough. A sheet without this field is shot as it is.
        if (auto *words = sheet->findChild<QWidget *>(u"cyber.words"_s))
            QMetaObject::invokeMethod(words, "setPlainText", Q_ARG(QString, u"clear the caches"_s));
        shots.save(*sheet, u"sheet-"_s + opened.name);
        // For this machine the button is also pressed, to capture what the sheet shows after the
        // attempt.
        if (opened.command.machineId == u"win-office"_s) {
            if (auto *now = sheet->findChild<QAbstractButton *>(u"cyber.now"_s)) {
                now->click();
                shots.save(*sheet, u"sheet-"_s + opened.name + u"-tried"_s);
            }
        }
        if (auto *area = sheet->findChild<QScrollArea *>()) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            shots.save(*sheet, u"sheet-"_s + opened.name + u"-end"_s);
        }
        view.setCommand(std::nullopt);
    }
    // Without an open finding in the feed there is nothing to treat, and this shot is left out.
    if (!findingId.isEmpty()) {
        view.setCommand(CyberCommand {CyberCommand::Mode::Treat, treatedOn, findingId});
        CyberCommandSheet *sheet = view.commandSheet();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        shots.save(*sheet, u"sheet-treat"_s);
        view.setCommand(std::nullopt);
    }
}
INSTANTIATE_TEST_SUITE_P(Looks, WatcherLookShots, testing::ValuesIn(everyLook()), shotName);

} // namespace watcher_look_test

namespace watcher_look_test {

// After "Check now" the new check carried only the load, and the machine's facts box went.
TEST_F(SignedInTest, ACheckKeepsTheMachinesFactsBox)
{
    // From here the watcher's work moves on through the stepWatcher() calls below, so the test
    // decides when the check advances.
    standin::setWatcherStepsByHand(standin(), true);
    CyberWatcherView view;
    view.resize(560, 900);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.feed().value() != nullptr; }));
    // The facts box of mac-studio's card as the reader sees it, scrolled to the card.
    const auto factsShown = [&] {
        CyberMachineCard *card = machines_in_view::scrollTo(view, u"mac-studio"_s);
        const CyberDetails *box = card ? card->findChild<CyberDetails *>() : nullptr;
        return box && !box->isHidden();
    };
    ASSERT_TRUE(waitUntil(factsShown));
    const CyberMachine *mac = machineOf(view, u"mac-studio"_s);
    ASSERT_TRUE(mac);
    view.check(*mac);
    // This waits for the request that starts the check, not for the check itself.
    ASSERT_TRUE(waitUntil([&] { return !view.act().isBusy(u"check-mac-studio"_s); }));
    // Each step changes only the server's side, so a load must follow it for the view to see the
    // new state.
    for (int step = 0; step < 2; ++step) {
        standin::stepWatcher(standin());
        run(view.feed().load());
    }
    // The machine is looked up again because `mac` may point into a feed that the loads have
    // replaced. The facts box is judged only once the machine is idle and its last check has the
    // expected id prefix.
    ASSERT_TRUE(waitUntil([&] {
        const CyberMachine *now = machineOf(view, u"mac-studio"_s);
        return now && !now->busy && now->lastCheck && now->lastCheck->id.startsWith(u"chk-mac-studio"_s);
    }));
    EXPECT_TRUE(waitUntil(factsShown));
}

} // namespace watcher_look_test
