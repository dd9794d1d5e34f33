#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "app/login_view.h"
#include "app/mac_nav.h"
#include "app/mac_shell.h"
#include "app/session.h"
#include "app/shell_hooks.h"
#include "app/sidebar.h"
#include "app/surface.h"
#include "chat/store/chat_store.h"
#include "chat/chat_view.h"
#include "chat/chat_list_fixture.h"
#include "chat/pilot/screen_reader.h"
#include "chat/store/transcript.h"
#include "chat/pilot/voice_overlay_window.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

// A failing comparison shows the item in words.
static void PrintTo(const ScreenItem &item, std::ostream *out)
{
    *out << '{' << item.id << ' ' << ScreenItem::rawValue(item.kind).toStdString() << " \""
         << item.label.toStdString() << "\" \"" << item.value.toStdString() << '"';
    // A state is printed only when there is one, so an item without a state looks different from
    // one that is off.
    if (item.on)
        *out << (*item.on ? " on" : " off");
    if (!item.ident.isEmpty())
        *out << ' ' << item.ident.toStdString();
    *out << " (" << item.frame.x() << ',' << item.frame.y() << ' ' << item.frame.width() << 'x'
         << item.frame.height() << ")}";
}

namespace screen_reader_test_file {

namespace {

using Kind = ScreenItem::Kind;

// A failing row is named, not dumped as bytes.
template <typename Case>
requires requires(const Case &row)
{
    row.name;
}
void PrintTo(const Case &row, std::ostream *out)
{
    *out << row.name;
}

// A widget that tells screen readers exactly what a test asks: the role, name, value and state
// bits a Qt widget cannot be made to report (a nameless button with a value, a heading, a list
// whose children come back null).
class Probe : public QWidget
{
public:
    using QWidget::QWidget;
    QAccessible::Role role = QAccessible::StaticText;
    QString name;
    QString value;
    // Runs after Qt has filled in the widget's real state, so it can change single bits and keep
    // the rest, such as visibility.
    std::function<void(QAccessible::State &)> tweak;
    int nullChildren = -1; // >= 0: claims that many children and hands out none
};

// Answers for a Probe in place of Qt's own interface: role, name and value come straight from its
// fields, whatever is not overridden from QAccessibleWidget. The fields are read at each call, so
// a test may change them after the probe is shown.
class ProbeAccessible final : public QAccessibleWidget
{
public:
    explicit ProbeAccessible(Probe *probe)
        : QAccessibleWidget(probe)
    { }
    // The cast holds because the constructor accepts nothing but a Probe.
    Probe *probe() const { return static_cast<Probe *>(widget()); }
    QAccessible::Role role() const override { return probe()->role; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return probe()->name;
        if (t == QAccessible::Value)
            return probe()->value;
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (probe()->tweak)
            probe()->tweak(state);
        return state;
    }
    int childCount() const override
    {
        // The count and the child lookup switch on the same field and must agree: 3 here means
        // three children announced and null for each of them, -1 means the real ones.
        return probe()->nullChildren >= 0 ? probe()->nullChildren : QAccessibleWidget::childCount();
    }
    QAccessibleInterface *child(int index) const override
    {
        return probe()->nullChildren >= 0 ? nullptr : QAccessibleWidget::child(index);
    }
};

// Qt asks installed factories for each object that needs an interface; null means that this one
// does not know the object and another may answer. The type is found by a cast because Probe
// declares no meta-object and so has no class name of its own.
QAccessibleInterface *probeFactory(const QString &, QObject *object)
{
    auto *probe = dynamic_cast<Probe *>(object);
    return probe ? new ProbeAccessible(probe) : nullptr;
}

void installProbes()
{
    // The static is initialised once in the process, however many fixtures ask, so the factory is
    // installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(probeFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// The parent owns the probe. Its fields are filled in before it is shown, so no reader meets it
// half described.
Probe *probe(QWidget *parent, QAccessible::Role role, const QString &name, const QRect &frame,
    const QString &value = {})
{
    auto *made = new Probe(parent);
    made->role = role;
    made->name = name;
    made->value = value;
    made->setGeometry(frame);
    made->show();
    return made;
}

Probe *toggle(QWidget *parent, const QString &name, const QRect &frame, bool on = true)
{
    Probe *made = probe(parent, QAccessible::CheckBox, name, frame);
    // The state is captured by value because the function outlives this call. Both bits are set,
    // as a real check box would report them.
    made->tweak = [on](QAccessible::State &state) {
        state.checkable = true;
        state.checked = on;
    };
    return made;
}

template <typename W> W *place(QWidget *parent, W *widget, const QRect &frame = {20, 30, 160, 30})
{
    // Giving a widget a parent hides it, so show has to come last. The concrete type is returned
    // so that a table row can go on setting it up.
    widget->setParent(parent);
    widget->setGeometry(frame);
    widget->show();
    return widget;
}

QStringList labels(const ScreenShot &shot)
{
    QStringList all;
    for (const ScreenItem &item : shot.items)
        all.append(item.label);
    return all;
}

// Returns the first match, or null if there is none. The pointer leads into the shot's own list:
// it is good only while that shot lives and is not assigned again.
const ScreenItem *byIdent(const ScreenShot &shot, const QString &ident)
{
    for (const ScreenItem &item : shot.items) {
        if (item.ident == ident)
            return &item;
    }
    return nullptr;
}

// A plain window without a layout, so every element stands exactly where the test puts it.
class ScreenReadTest : public testing::Test
{
protected:
    void SetUp() override { installProbes(); }
    void TearDown() override { m_window.reset(); }

    // Made on first use, so the size matters only in the call that creates the window; later calls
    // return the same one whatever they pass.
    QWidget &window(QSize size = {400, 600})
    {
        if (!m_window) {
            m_window = std::make_unique<QWidget>();
            m_window->resize(size);
            m_window->show();
        }
        return *m_window;
    }
    ScreenShot read()
    {
        // Show, move and layout events may still be waiting; without them the frames could be
        // those from before the test's changes.
        QCoreApplication::processEvents();
        return ScreenReader::read(&window());
    }
    // An ASSERT in a helper leaves only the helper, so callers wrap this in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void activate()
    {
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }

    std::unique_ptr<QWidget> m_window;
};

// ---- one element

struct Expected
{
    Kind kind;
    QString label;
    QString value;
    std::optional<bool> on;
    QString ident;
};

struct ItemCase
{
    const char *name;
    // Fills a bare window with the one element under test.
    std::function<void(QWidget *)> build;
    std::optional<Expected> expected; // none: the element is not offered
};

class ScreenReadItems : public ScreenReadTest, public testing::WithParamInterface<ItemCase>
{
};

TEST_P(ScreenReadItems, ReadsOneElementAsTheReaderWould)
{
    GetParam().build(&window());
    const ScreenShot shot = read();
    if (!GetParam().expected) {
        // An element that is not offered leaves the list empty; there is no blank item in its
        // place.
        EXPECT_TRUE(shot.items.isEmpty()) << testing::PrintToString(shot.items);
        return;
    }
    // Exactly one item is demanded: the line edit within a spin box or the parts of a combo box
    // must not appear beside the control itself.
    ASSERT_EQ(shot.items.size(), 1) << testing::PrintToString(shot.items);
    const ScreenItem &item = shot.items.first();
    const Expected &expected = *GetParam().expected;
    // Ids count from 1, not from 0.
    EXPECT_EQ(item.id, 1);
    EXPECT_EQ(item.kind, expected.kind) << testing::PrintToString(item);
    EXPECT_EQ(item.label, expected.label);
    EXPECT_EQ(item.value, expected.value);
    EXPECT_EQ(item.on, expected.on);
    EXPECT_EQ(item.ident, expected.ident);
}

// Each row shows one element and the item it must become. Labels are trimmed and then cut at 160
// characters as a person counts them: after 159 letters one whole emoji with its skin tone still
// fits, although it takes four UTF-16 units, and the second one is dropped entirely.
INSTANTIATE_TEST_SUITE_P(ScreenRead, ScreenReadItems,
    testing::Values(
        // Frames are whole pixels in widgets: 1 px is the widest that is still skipped.
        ItemCase {"oneWideIsSkipped",
            [](QWidget *w) {
                probe(w, QAccessible::StaticText, u"Thin"_s, {20, 20, 1, 30});
            },
            std::nullopt},
        ItemCase {"twoWideIsKept",
            [](QWidget *w) {
                probe(w, QAccessible::StaticText, u"Thin"_s, {20, 20, 2, 30});
            },
            Expected {Kind::Text, u"Thin"_s, {}, std::nullopt, {}}},
        ItemCase {"oneHighIsSkipped",
            [](QWidget *w) {
                probe(w, QAccessible::StaticText, u"Flat"_s, {20, 20, 50, 1});
            },
            std::nullopt},
        ItemCase {"outsideTheWindowIsSkipped",
            [](QWidget *w) {
                // The window is 400 px wide, so an element that begins at x = 400 lies just past
                // its right edge.
                probe(w, QAccessible::StaticText, u"Away"_s, {400, 20, 50, 30});
            },
            std::nullopt},
        ItemCase {"partlyInsideIsKept",
            [](QWidget *w) {
                // Ten of the fifty pixels are inside, which is enough; the element need not fit.
                probe(w, QAccessible::StaticText, u"Edge"_s, {390, 20, 50, 30});
            },
            Expected {Kind::Text, u"Edge"_s, {}, std::nullopt, {}}},
        ItemCase {
            "hiddenIsSkipped", [](QWidget *w) { place(w, new QLabel(u"Gone"_s))->hide(); }, std::nullopt},
        ItemCase {"fadedOutIsSkipped",
            [](QWidget *w) {
                auto *label = place(w, new QLabel(u"Faded"_s));
                auto *fade = new QGraphicsOpacityEffect(label);
                // The label still counts as visible to Qt, so only a look at the effect's opacity
                // reveals that nothing can be seen.
                fade->setOpacity(0.0);
                label->setGraphicsEffect(fade);
            },
            std::nullopt},
        ItemCase {"disabledButtonIsSkipped",
            [](QWidget *w) { place(w, new QPushButton(u"Send"_s))->setEnabled(false); }, std::nullopt},
        ItemCase {"disabledTextIsKept",
            [](QWidget *w) { place(w, new QLabel(u"Quota reached"_s))->setEnabled(false); },
            Expected {Kind::Text, u"Quota reached"_s, {}, std::nullopt, {}}},
        ItemCase {"buttonWithoutLabelTakesItsValue",
            [](QWidget *w) {
                // The value moves up to become the label and is not repeated as a value.
                probe(w, QAccessible::Button, {}, {20, 20, 80, 30}, u"Send"_s);
            },
            Expected {Kind::Button, u"Send"_s, {}, std::nullopt, {}}},
        ItemCase {"textWithoutLabelOrValueIsDropped",
            [](QWidget *w) {
                probe(w, QAccessible::StaticText, {}, {20, 20, 80, 30});
            },
            std::nullopt},
        ItemCase {"unlabelledToggleKeepsNoValue",
            [](QWidget *w) {
                // Unlike a button, a toggle does not borrow its value as a label: the item stays
                // nameless, and the state says what the value would have said.
                toggle(w, {}, {20, 20, 50, 30})->value = u"1"_s;
            },
            Expected {Kind::Toggle, {}, {}, true, {}}},
        ItemCase {"labelIsTrimmed", [](QWidget *w) { place(w, new QLabel(u"  Hello \n"_s)); },
            Expected {Kind::Text, u"Hello"_s, {}, std::nullopt, {}}},
        ItemCase {"longLabelIsCutAt160", [](QWidget *w) { place(w, new QLabel(QString(200, u'a'))); },
            Expected {Kind::Text, QString(160, u'a'), {}, std::nullopt, {}}},
        ItemCase {"cutNeverSplitsACharacter",
            [](QWidget *w) { place(w, new QLabel(QString(159, u'a') + u"👍🏽👍🏽"_s)); },
            Expected {Kind::Text, QString(159, u'a') + u"👍🏽"_s, {}, std::nullopt, {}}},
        ItemCase {"checkBox",
            [](QWidget *w) {
                auto *box = place(w, new QCheckBox(u"Mute"_s));
                box->setChecked(true);
            },
            Expected {Kind::Toggle, u"Mute"_s, {}, true, {}}},
        ItemCase {"checkableButtonIsAToggle",
            [](QWidget *w) { place(w, new QPushButton(u"Bold"_s))->setCheckable(true); },
            Expected {Kind::Toggle, u"Bold"_s, {}, false, {}}},
        ItemCase {"lineEditIsAFieldWithItsText",
            [](QWidget *w) {
                // The typed text is the value; the label comes from the accessible name, so the
                // two are not mixed up.
                auto *line = place(w, new QLineEdit(u"hello"_s));
                line->setAccessibleName(u"Subject"_s);
            },
            Expected {Kind::Field, u"Subject"_s, u"hello"_s, std::nullopt, {}}},
        ItemCase {"fieldIsNamedByItsPlaceholder",
            [](QWidget *w) { place(w, new QLineEdit(u"cats"_s))->setPlaceholderText(u"Search"_s); },
            Expected {Kind::Field, u"Search"_s, u"cats"_s, std::nullopt, {}}},
        // The password must not come through as the name of a field that has none.
        ItemCase {"namelessPasswordShowsNothing",
            [](QWidget *w) {
                auto *line = place(w, new QLineEdit(u"hunter2"_s));
                // With no name to give, label and value both stay empty, yet the field itself is
                // still offered.
                line->setEchoMode(QLineEdit::Password);
            },
            Expected {Kind::Field, {}, {}, std::nullopt, {}}},
        ItemCase {"passwordShownWhileEditingShowsNothing",
            [](QWidget *w) {
                auto *line = place(w, new QLineEdit(u"hunter2"_s));
                line->setAccessibleName(u"PIN"_s);
                // In this mode Qt shows the plain text while the field is being edited, so the
                // reader has to go by the echo mode and not by what is displayed.
                line->setEchoMode(QLineEdit::PasswordEchoOnEdit);
            },
            Expected {Kind::Field, u"PIN"_s, {}, std::nullopt, {}}},
        ItemCase {"readOnlyTextViewIsText",
            [](QWidget *w) {
                auto *view = place(w, new QTextEdit);
                view->setPlainText(u"Terms apply"_s);
                // Nobody can type here, so the content becomes the label of a text item instead of
                // the value of a field.
                view->setReadOnly(true);
            },
            Expected {Kind::Text, u"Terms apply"_s, {}, std::nullopt, {}}},
        ItemCase {"editableTextViewIsAField",
            [](QWidget *w) {
                auto *view = place(w, new QPlainTextEdit(u"Draft"_s));
                // The counterpart of the read-only view: it can be edited, so the content is a
                // value and the name is the label.
                view->setAccessibleName(u"Message"_s);
            },
            Expected {Kind::Field, u"Message"_s, u"Draft"_s, std::nullopt, {}}},
        ItemCase {"slider",
            [](QWidget *w) {
                auto *slider = place(w, new QSlider(Qt::Horizontal));
                slider->setAccessibleName(u"Volume"_s);
                // Lies within a slider's default range of 0 to 99, so it comes back unchanged, as
                // text.
                slider->setValue(40);
            },
            Expected {Kind::Adjustable, u"Volume"_s, u"40"_s, std::nullopt, {}}},
        ItemCase {"spinBox",
            [](QWidget *w) {
                // Shares a kind with the slider: both hold a number that can be raised or lowered.
                auto *spin = place(w, new QSpinBox);
                spin->setAccessibleName(u"Copies"_s);
                spin->setValue(3);
            },
            Expected {Kind::Adjustable, u"Copies"_s, u"3"_s, std::nullopt, {}}},
        ItemCase {"comboBoxIsAButtonWithItsChoice",
            [](QWidget *w) {
                auto *box = place(w, new QComboBox);
                box->setAccessibleName(u"Look"_s);
                // Adding entries to an empty combo box selects the first, which is why Day is the
                // choice.
                box->addItems({u"Day"_s, u"Night"_s});
            },
            Expected {Kind::Button, u"Look"_s, u"Day"_s, std::nullopt, {}}},
        ItemCase {"namelessComboBoxIsNamedByItsChoice",
            [](QWidget *w) {
                // Without a name the choice becomes the label and the value is left empty, the
                // same rule as for a nameless button.
                place(w, new QComboBox)->addItems({u"Day"_s, u"Night"_s});
            },
            Expected {Kind::Button, u"Day"_s, {}, std::nullopt, {}}},
        ItemCase {"link",
            [](QWidget *w) {
                probe(w, QAccessible::Link, u"Open docs"_s, {20, 20, 80, 30});
            },
            Expected {Kind::Link, u"Open docs"_s, {}, std::nullopt, {}}},
        ItemCase {"pageTab",
            [](QWidget *w) {
                probe(w, QAccessible::PageTab, u"Inbox"_s, {20, 20, 80, 30});
            },
            Expected {Kind::Tab, u"Inbox"_s, {}, std::nullopt, {}}},
        ItemCase {"heading",
            [](QWidget *w) {
                probe(w, QAccessible::Heading, u"Billing"_s, {20, 20, 80, 30});
            },
            Expected {Kind::Header, u"Billing"_s, {}, std::nullopt, {}}},
        // The app names its controls by their identifier; the reader says what they show.
        ItemCase {"identifierAsNameReadsTheShownText",
            [](QWidget *w) {
                // The ampersand marks the keyboard shortcut and is not shown, so it must not reach
                // the label either.
                auto *button = place(w, new QPushButton(u"Sign &in"_s));
                button->setObjectName(u"login.submit"_s);
                // The accessible name equals the object name, which marks it as an identifier: it
                // goes into ident, and the label is taken from the visible text.
                button->setAccessibleName(u"login.submit"_s);
            },
            Expected {Kind::Button, u"Sign in"_s, {}, std::nullopt, u"login.submit"_s}},
        ItemCase {"namedButtonKeepsItsName",
            [](QWidget *w) {
                auto *button = place(w, new QPushButton(u"×"_s));
                button->setObjectName(u"sheet.close"_s);
                // This name differs from the object name, so it is a real one and wins over the
                // sign drawn on the button.
                button->setAccessibleName(u"Close"_s);
            },
            Expected {Kind::Button, u"Close"_s, {}, std::nullopt, u"sheet.close"_s}},
        ItemCase {"paintedWidgetWithANameIsText",
            [](QWidget *w) {
                auto *painted = place(w, new QWidget);
                // A plain widget has no text that Qt could report; an accessible name alone is
                // enough to make it a text item.
                painted->setAccessibleName(u"Loading…"_s);
            },
            Expected {Kind::Text, u"Loading…"_s, {}, std::nullopt, {}}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- where elements stand

struct Spot
{
    // CheckBox makes the test build a toggle that is on; any other role becomes a plain probe.
    QAccessible::Role role;
    QString name;
    QRect frame;
};

struct GeometryCase
{
    const char *name;
    QList<Spot> spots; // in the order the window holds them
    QStringList expected; // labels in reading order
};

class ScreenReadGeometry : public ScreenReadTest, public testing::WithParamInterface<GeometryCase>
{
};

// The expected labels check order and removals together; the loop at the end checks that ids
// follow the final order with no gaps.
TEST_P(ScreenReadGeometry, OrdersAndFoldsItems)
{
    for (const Spot &spot : GetParam().spots) {
        if (spot.role == QAccessible::CheckBox)
            toggle(&window(), spot.name, spot.frame);
        else
            probe(&window(), spot.role, spot.name, spot.frame);
    }
    const ScreenShot shot = read();
    EXPECT_EQ(labels(shot), GetParam().expected);
    for (qsizetype i = 0; i < shot.items.size(); ++i)
        EXPECT_EQ(shot.items[i].id, i + 1);
}

constexpr auto Text = QAccessible::StaticText;
constexpr auto Toggle = QAccessible::CheckBox;

// Twins share a label and lie at most 5 px apart both across and down: a shift from 20 to 25 is
// one item, to 26 two. Tops 8 px apart, 90 and 98, still form one line read from the left; 9 px
// make two lines. In the chained row B stands left of A on one line and C is 12 px below A, hence
// B, A, C. A nameless toggle goes when a named one ends 10 px before it (120 to 130) and stays at
// 13 px.
INSTANTIATE_TEST_SUITE_P(ScreenRead, ScreenReadGeometry,
    testing::Values(GeometryCase {"twinsFiveApartAreOne",
                        {{Text, u"A"_s, {20, 20, 40, 20}}, {Text, u"A"_s, {25, 25, 40, 20}}}, {u"A"_s}},
        GeometryCase {"twinsSixApartAcrossAreTwo",
            {{Text, u"A"_s, {20, 20, 40, 20}}, {Text, u"A"_s, {26, 20, 40, 20}}}, {u"A"_s, u"A"_s}},
        GeometryCase {"twinsSixApartDownAreTwo",
            {{Text, u"A"_s, {20, 20, 40, 20}}, {Text, u"A"_s, {20, 26, 40, 20}}}, {u"A"_s, u"A"_s}},
        GeometryCase {"twinsOfAnotherKindAreOne",
            {{Text, u"Save"_s, {20, 20, 40, 20}}, {QAccessible::Button, u"Save"_s, {20, 20, 40, 20}}},
            {u"Save"_s}},
        GeometryCase {"differentLabelsAreNoTwins",
            {{Text, u"A"_s, {20, 20, 40, 20}}, {Text, u"B"_s, {20, 20, 40, 20}}}, {u"A"_s, u"B"_s}},
        GeometryCase {"eightApartReadLeftToRight",
            {{Text, u"Right"_s, {200, 90, 40, 20}}, {Text, u"Left"_s, {20, 98, 40, 20}}},
            {u"Left"_s, u"Right"_s}},
        GeometryCase {"nineApartReadTopToBottom",
            {{Text, u"Right"_s, {200, 90, 40, 20}}, {Text, u"Left"_s, {20, 99, 40, 20}}},
            {u"Right"_s, u"Left"_s}},
        GeometryCase {"sameLineKeepsTheWindowsOrderAtOneX",
            {{Text, u"First"_s, {20, 90, 40, 20}}, {Text, u"Second"_s, {20, 94, 40, 20}}},
            {u"First"_s, u"Second"_s}},
        // Lines 6 px apart chain into one another: the merge decides, as it always has.
        GeometryCase {"chainedLinesFollowTheMerge",
            {{Text, u"A"_s, {100, 90, 40, 20}}, {Text, u"B"_s, {0, 96, 40, 20}},
                {Text, u"C"_s, {50, 102, 40, 20}}},
            {u"B"_s, u"A"_s, u"C"_s}},
        GeometryCase {"unlabelledToggleTenAwayIsDropped",
            {{Toggle, u"Wi-Fi"_s, {20, 100, 100, 30}}, {Toggle, {}, {130, 100, 40, 30}}}, {u"Wi-Fi"_s}},
        GeometryCase {"unlabelledToggleThirteenAwayStays",
            {{Toggle, u"Wi-Fi"_s, {20, 100, 100, 30}}, {Toggle, {}, {133, 100, 40, 30}}},
            {u"Wi-Fi"_s, u""_s}},
        GeometryCase {"idsCloseUpAfterRemovals",
            {{Text, u"One"_s, {20, 20, 40, 20}}, {Text, u"One"_s, {21, 21, 40, 20}},
                {Toggle, u"Two"_s, {20, 100, 100, 30}}, {Toggle, {}, {125, 100, 40, 30}},
                {Text, {}, {20, 200, 40, 20}}, {Text, u"Three"_s, {20, 300, 40, 20}}},
            {u"One"_s, u"Two"_s, u"Three"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ScreenReadTest, FramesAreInTheWindowsOwnCoordinates)
{
    // Moving the window must change nothing: a frame in screen coordinates would be off by the
    // window's position.
    window().move(300, 200);
    probe(&window(), Text, u"Here"_s, {20, 30, 40, 50});
    const ScreenShot shot = read();
    ASSERT_EQ(shot.items.size(), 1);
    EXPECT_EQ(shot.items.first().frame, QRectF(20, 30, 40, 50));
    // The wire carries the vertical centre: 30 + 50 / 2 = 55.
    EXPECT_EQ(shot.items.first().wire().value(u"y"_s).toInteger(), 55);
}

TEST_F(ScreenReadTest, CanScrollOnlyWhileSomethingOverflows)
{
    auto *area = place(&window(), new QScrollArea, {0, 0, 400, 300});
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    // Content exactly as high as its area has nothing to scroll; at 900 px it overflows by 600.
    // The bar is switched off, so the answer cannot depend on a visible one.
    content->resize(400, 300);
    area->setWidget(content);
    EXPECT_FALSE(read().canScroll);
    content->resize(400, 900);
    EXPECT_TRUE(read().canScroll);
}

TEST_F(ScreenReadTest, AContainerThatHandsOutNullChildrenIsPassedOver)
{
    Probe *list = probe(&window(), QAccessible::List, u"Broken"_s, {0, 0, 400, 300});
    // The list announces three children and hands out null for each, so reading on to the label
    // proves that each answer is tested before use.
    list->nullChildren = 3;
    place(&window(), new QLabel(u"Still read"_s), {20, 400, 100, 30});
    EXPECT_EQ(labels(read()), QStringList {u"Still read"_s});
}

TEST_F(ScreenReadTest, AnItemReachesItsElementUntilTheElementGoes)
{
    auto *button = place(&window(), new QPushButton(u"Send"_s));
    const ScreenShot shot = read();
    ASSERT_EQ(shot.items.size(), 1);
    // The item keeps an accessibility id instead of a pointer. Qt gives null for it once the
    // element is gone, so a late tap on a stale item can be noticed.
    QAccessibleInterface *face = QAccessible::accessibleInterface(shot.items.first().object);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->object(), button);
    delete button;
    EXPECT_EQ(QAccessible::accessibleInterface(shot.items.first().object), nullptr);
}

// ---- limits

void timing(qint64 ms, const char *what)
{
    std::cout << "[ reading  ] " << what << ": " << ms << " ms" << std::endl;
}

TEST_F(ScreenReadTest, FiveThousandWidgetsStopAtFourHundredItemsAndSixtyLevels)
{
    // 25 branches, each 100 levels deep with a label at every level: 5,000 widgets.
    QWidget root;
    root.resize(400, 600);
    for (int branch = 0; branch < 25; ++branch) {
        QWidget *parent = &root;
        for (int level = 0; level < 100; ++level) {
            // The label spells its branch and level, so 3.17 tells afterwards how deep the reader
            // came.
            auto *label = new QLabel(u"%1.%2"_s.arg(branch).arg(level), parent);
            // Each label is 14 x 5 px and stands clear of the others inside the window, so none is
            // lost for its size, its place or as a twin.
            label->setGeometry(branch * 16, level * 6, 14, 5);
            // The next level goes into a sibling of the label that fills the window, which adds
            // exactly one level of depth per round.
            auto *inner = new QWidget(parent);
            inner->setGeometry(0, 0, 400, 600);
            parent = inner;
        }
    }
    root.show();
    QCoreApplication::processEvents();

    const ThreadClock clock;
    const ScreenShot shot = ScreenReader::read(&root);
    const qint64 ms = clock.elapsed();
    timing(ms, "5,000 widgets in 25 branches");

    // With levels 0 to 59 allowed, a branch yields 59 labels, so the limit is reached within the
    // seventh branch. Reading level by level across all branches would have used up the 400 after
    // only 16 levels.
    EXPECT_EQ(shot.items.size(), 400);
    int deepestRead = -1;
    for (const ScreenItem &item : shot.items)
        deepestRead = std::max(deepestRead, item.label.section(u'.', 1).toInt());
    // The window is level 0; the label of branch level k stands at level k + 1.
    EXPECT_EQ(deepestRead, 58);
    // A generous bound against a walk that visits everything, not a measure of speed.
    EXPECT_LT(ms, 1000);
}

TEST_F(ScreenReadTest, AContainerIsReadOnlyAsFarAsItsFourHundredthChild)
{
    QWidget root;
    root.resize(400, 600);
    QLabel *last = nullptr;
    for (int i = 0; i < 5000; ++i) {
        // The first 400 stand outside the window: nothing after them is looked at.
        auto *label = last = new QLabel(u"L%1"_s.arg(i), &root);
        // The window is 400 px wide, so x = 500 puts the first 400 out of sight while the other
        // 4600 lie inside it.
        label->setGeometry(i < 400 ? 500 : (i % 40) * 10, (i / 40) * 4 % 600, 9, 4);
    }
    root.show();
    QCoreApplication::processEvents();
    // The last label really is visible, so an empty result can come only from the limit on
    // children.
    ASSERT_TRUE(last->isVisible());
    const ThreadClock clock;
    const ScreenShot shot = ScreenReader::read(&root);
    timing(clock.elapsed(), "5,000 labels side by side");
    // Skipped children use up the limit too; a limit on offered items alone would have found the
    // labels further on.
    EXPECT_TRUE(shot.items.isEmpty());
}

// ---- the sidebar stands where a phone has its tab bar

class ScreenReadSidebarTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        installProbes();
        L::setCurrent(L::Language::En);
        Session::resetForTesting();
    }
    void TearDown() override
    {
        // The sidebar was built on the shared session, so the window goes first and pending
        // deletions are carried out before the session is replaced.
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Session::resetForTesting();
        StandinTest::TearDown();
    }

    // A 600 px window with the sidebar 220 px wide at one side.
    QWidget &windowWithSidebar(bool atRight)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(600, 600);
        auto *sidebar = new Sidebar(Session::shared(), m_window.get());
        // On the right it covers x from 380 to 600, on the left from 0 to 220, so the inner edges
        // are 380 and 220.
        sidebar->setGeometry(atRight ? 380 : 0, 0, 220, 600);
        m_window->show();
        return *m_window;
    }

    std::unique_ptr<QWidget> m_window;
};

struct EdgeCase
{
    const char *name;
    bool atRight;
    QAccessible::Role role;
    // The test makes a 40 px wide probe around it, so half of the probe may lie over the sidebar
    // and still count as the page's.
    int centre; // the element's horizontal centre
    bool kept;
};

class ScreenReadSidebar : public ScreenReadSidebarTest, public testing::WithParamInterface<EdgeCase>
{
};

TEST_P(ScreenReadSidebar, ClipsThePageAtTheSidebarsInnerEdge)
{
    QWidget &window = windowWithSidebar(GetParam().atRight);
    // Raised above the sidebar, so that the result rests on the clipping and not on being covered.
    probe(&window, GetParam().role, u"Probe"_s, {GetParam().centre - 20, 300, 40, 20})->raise();
    QCoreApplication::processEvents();
    const ScreenShot shot = ScreenReader::read(&window);
    EXPECT_EQ(labels(shot).contains(u"Probe"_s), GetParam().kept) << testing::PrintToString(shot.items);
}

// The centre decides: exactly on the inner edge already belongs to the sidebar, one pixel towards
// the page does not. Only a tab may stand there, whatever its distance to the edge.
INSTANTIATE_TEST_SUITE_P(ScreenRead, ScreenReadSidebar,
    testing::Values(EdgeCase {"textOnTheEdgeGoes", true, Text, 380, false},
        EdgeCase {"textBesideTheEdgeStays", true, Text, 379, true},
        EdgeCase {"buttonOnTheEdgeGoes", true, QAccessible::Button, 380, false},
        EdgeCase {"tabOnTheEdgeStays", true, QAccessible::PageTab, 380, true},
        EdgeCase {"leftSidebarTextOnItsEdgeGoes", false, Text, 220, false},
        EdgeCase {"leftSidebarTextBesideStays", false, Text, 221, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ScreenReadSidebarTest, TheSidebarsRowsAreTabsAndItsTitlesGo)
{
    QWidget &window = windowWithSidebar(true);
    QCoreApplication::processEvents();
    const ScreenShot shot = ScreenReader::read(&window);
    const ScreenItem *settings = byIdent(shot, u"sidebar.settings"_s);
    // Without this check a sidebar that is not read at all would pass the loop below.
    ASSERT_NE(settings, nullptr) << testing::PrintToString(shot.items);
    EXPECT_EQ(settings->kind, Kind::Tab);
    EXPECT_EQ(settings->label, u"Settings"_s);
    // The window holds nothing but the sidebar, so each item left has to be one of its rows;
    // titles between them are text and must have been clipped away.
    for (const ScreenItem &item : shot.items)
        EXPECT_EQ(item.kind, Kind::Tab) << testing::PrintToString(item);
}

// ---- what a toggle belongs to

ScreenItem item(Kind kind, const QString &label, const QRectF &frame)
{
    ScreenItem made;
    made.kind = kind;
    made.label = label;
    made.frame = frame;
    if (kind == Kind::Toggle)
        made.on = true;
    return made;
}

struct ContextCase
{
    const char *name;
    QList<ScreenItem> others;
    // Added to the shot behind the others, so the search also meets the asked item itself.
    ScreenItem asked;
    QString expected;
};

class ScreenReadContext : public testing::TestWithParam<ContextCase>
{
};

TEST_P(ScreenReadContext, NamesTheRowOrSectionOfAToggle)
{
    ScreenShot shot;
    shot.items = GetParam().others;
    shot.items.append(GetParam().asked);
    EXPECT_EQ(shot.context(GetParam().asked), GetParam().expected);
}

// Its centre is at (365, 120); the table's distances are measured from there.
const ScreenItem aToggle = item(Kind::Toggle, {}, {340, 110, 50, 20}); // centre y 120

// A labelled button or link around the toggle names it, and the smallest one wins: 400 x 44 beats
// 400 x 300 and 400 x 400. Failing that, the header above with the lowest bottom does, as long as
// it is near enough. A bottom at 20 is 100 px above the centre and counts; one at -140 is 260 px
// above and does not. With no match the context is empty, and a field gets none even inside a row.
INSTANTIATE_TEST_SUITE_P(ScreenRead, ScreenReadContext,
    testing::Values(
        ContextCase {"insideARowButton", {item(Kind::Button, u"Notifications"_s, {0, 100, 400, 44})}, aToggle,
            u"Notifications"_s},
        ContextCase {"theSmallestHolderWins",
            {item(Kind::Button, u"Section"_s, {0, 0, 400, 400}),
                item(Kind::Button, u"Row"_s, {0, 100, 400, 44}),
                item(Kind::Link, u"Outer"_s, {0, 50, 400, 300})},
            aToggle, u"Row"_s},
        ContextCase {"aHolderBeatsAHeaderAbove",
            {item(Kind::Header, u"Privacy"_s, {0, 80, 400, 20}),
                item(Kind::Button, u"Row"_s, {0, 100, 400, 44})},
            aToggle, u"Row"_s},
        ContextCase {"headerAHundredAbove", {item(Kind::Header, u"Privacy"_s, {0, 0, 400, 20})}, aToggle,
            u"Privacy"_s},
        ContextCase {"headerTwoHundredSixtyAboveIsTooFar",
            {item(Kind::Header, u"Privacy"_s, {0, -160, 400, 20})}, aToggle, {}},
        ContextCase {"theLowestBottomWins",
            {item(Kind::Header, u"General"_s, {0, 0, 400, 20}),
                item(Kind::Header, u"Sounds"_s, {0, 40, 400, 20})},
            aToggle, u"Sounds"_s},
        ContextCase {
            "aHeaderBelowDoesNotCount", {item(Kind::Header, u"Later"_s, {0, 121, 400, 20})}, aToggle, {}},
        ContextCase {"unlabelledAndTextDoNotCount",
            {item(Kind::Header, u"Privacy"_s, {0, 0, 400, 20}), item(Kind::Button, {}, {0, 100, 400, 44}),
                item(Kind::Text, u"Caption"_s, {0, 60, 400, 20})},
            aToggle, u"Privacy"_s},
        ContextCase {"aFieldHasNone", {item(Kind::Button, u"Row"_s, {0, 100, 400, 44})},
            item(Kind::Field, u"Name"_s, {340, 110, 50, 20}), {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- on the wire

TEST(ScreenReadWire, SendsOnlyWhatIsSetAndTheWholeCentre)
{
    // The centre lies at 10.5 + 10 = 20.5 and is sent as 20: the fraction is dropped, not rounded
    // up.
    ScreenItem full = item(Kind::Toggle, u"Wi-Fi"_s, {10, 10.5, 50, 20});
    full.id = 3;
    full.value = u"Home"_s;
    // Off is a state and has to be sent; only a missing state may be left out.
    full.on = false;
    full.ident = u"settings.wifi"_s;
    EXPECT_EQ(full.wire(),
        (QJsonObject {{u"id"_s, 3}, {u"kind"_s, u"toggle"_s}, {u"label"_s, u"Wi-Fi"_s},
            {u"value"_s, u"Home"_s}, {u"on"_s, false}, {u"ident"_s, u"settings.wifi"_s}, {u"y"_s, 20}}));

    // Nothing optional is set, so value, on and ident are absent altogether, while the empty label
    // is still sent. The centre of 7.5 becomes 7.
    ScreenItem bare = item(Kind::Adjustable, {}, {0, 0, 10, 15});
    bare.id = 1;
    EXPECT_EQ(bare.wire(),
        (QJsonObject {{u"id"_s, 1}, {u"kind"_s, u"adjustable"_s}, {u"label"_s, u""_s}, {u"y"_s, 7}}));

    // Each kind must survive the way to its wire word and back. The list is written by hand, so a
    // new kind has to be added to it.
    for (const Kind kind : {Kind::Button, Kind::Toggle, Kind::Field, Kind::Tab, Kind::Link, Kind::Text,
             Kind::Header, Kind::Adjustable})
        EXPECT_EQ(ScreenItem::kindOf(ScreenItem::rawValue(kind)), kind);
    // An unknown word gives no kind at all instead of a default one.
    EXPECT_EQ(ScreenItem::kindOf(u"slider"_s), std::nullopt);
}

// ---- title and flags

struct TitleCase
{
    const char *name;
    std::function<void(QWidget *)> build;
    QString title;
    // Expected to be true as soon as a page has been pushed, whether or not it has a title.
    bool canGoBack;
};

class ScreenReadTitle : public ScreenReadTest, public testing::WithParamInterface<TitleCase>
{
};

TEST_P(ScreenReadTitle, NamesThePageShown)
{
    GetParam().build(&window());
    QCoreApplication::processEvents();
    const ScreenShot shot = read();
    EXPECT_EQ(shot.title, GetParam().title);
    EXPECT_EQ(shot.canGoBack, GetParam().canGoBack);
}

// The parent owns the stack. It gets its geometry by hand because the test window has no layout.
PageStack *stack(QWidget *parent, const QString &rootTitle)
{
    auto *made = new PageStack(new QLabel(u"Root page"_s), rootTitle, u"stack"_s, parent);
    made->setGeometry(0, 0, 400, 600);
    made->show();
    return made;
}

INSTANTIATE_TEST_SUITE_P(ScreenRead, ScreenReadTitle,
    testing::Values(TitleCase {"pushedPage",
                        [](QWidget *w) {
                            // A heading on the page would be a possible title, but the title of
                            // the stack's top page comes first.
                            probe(w, QAccessible::Heading, u"Ignored"_s, {20, 20, 80, 20});
                            stack(w, u"Settings"_s)->push(new QLabel(u"Voice page"_s), u"Voice"_s);
                        },
                        u"Voice"_s, true},
        TitleCase {"stackRoot", [](QWidget *w) { stack(w, u"Settings"_s); }, u"Settings"_s, false},
        TitleCase {"innerStackWins",
            [](QWidget *w) {
                // Made without a parent; the outer stack takes it in as its root page. Neither
                // stack has anything pushed, so there is no way back.
                auto *inner = new PageStack(new QLabel(u"Inner page"_s), u"Inner"_s, u"inner"_s);
                auto *outer = new PageStack(inner, u"Outer"_s, u"outer"_s, w);
                outer->setGeometry(0, 0, 400, 600);
                outer->show();
            },
            u"Inner"_s, false},
        TitleCase {"untitledStackLeavesItToTheFirstHeader",
            [](QWidget *w) {
                // Neither the root nor the pushed page has a title, so the search falls through to
                // the headings, while the pushed page still allows going back.
                stack(w, {})->push(new QLabel(u"Plain"_s), {});
                probe(w, QAccessible::Heading, u"Later"_s, {20, 300, 80, 20})->raise();
                // Created second but standing higher, at y = 200 against 300: first means first in
                // reading order.
                probe(w, QAccessible::Heading, u"Billing"_s, {20, 200, 80, 20})->raise();
            },
            u"Billing"_s, true},
        TitleCase {"nothingNamesIt", [](QWidget *w) { place(w, new QLabel(u"Just text"_s)); }, {}, false}),
    [](const auto &row) { return std::string(row.param.name); });

struct FocusCase
{
    const char *name;
    // Builds the control in the given window, which owns it.
    std::function<QWidget *(QWidget *)> build; // answers the widget to focus
    bool keyboardUp;
};

class ScreenReadKeyboard : public ScreenReadTest, public testing::WithParamInterface<FocusCase>
{
};

TEST_P(ScreenReadKeyboard, IsUpWhileAFieldThatTakesTextHasTheFocus)
{
    QWidget *focus = GetParam().build(&window());
    // A widget holds the focus only in an active window, so this has to come before setFocus.
    ASSERT_NO_FATAL_FAILURE(activate());
    focus->setFocus();
    // Focus arrives through the event loop on some platforms, so it is waited for; reading at once
    // could find no focus and pass the rows that expect false for the wrong reason.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focus->hasFocus(); }, patientMs));
    EXPECT_EQ(read().keyboardUp, GetParam().keyboardUp);
}

INSTANTIATE_TEST_SUITE_P(ScreenRead, ScreenReadKeyboard,
    testing::Values(
        FocusCase {"lineEdit", [](QWidget *w) -> QWidget * { return place(w, new QLineEdit); }, true},
        FocusCase {"readOnlyLineEdit",
            [](QWidget *w) -> QWidget * {
                auto *line = place(w, new QLineEdit);
                // Still a line edit and still focused, but nothing can be typed into it.
                line->setReadOnly(true);
                return line;
            },
            false},
        FocusCase {"textView", [](QWidget *w) -> QWidget * { return place(w, new QPlainTextEdit); }, true},
        FocusCase {"spinBox", [](QWidget *w) -> QWidget * { return place(w, new QSpinBox); }, true},
        FocusCase {"button",
            [](QWidget *w) -> QWidget * {
                auto *button = place(w, new QPushButton(u"Go"_s));
                // Can take the focus like a field, which shows that focus alone does not count as
                // a keyboard.
                button->setFocusPolicy(Qt::StrongFocus);
                return button;
            },
            false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- which window

TEST_F(ScreenReadTest, AModalDialogIsReadBeforeItsWindowAndNamesItself)
{
    place(&window(), new QLabel(u"Behind"_s));
    ASSERT_NO_FATAL_FAILURE(activate());
    auto *dialog = new QDialog(&window());
    dialog->setWindowTitle(u"Rename"_s);
    dialog->resize(300, 200);
    place(dialog, new QLabel(u"New name"_s));
    // Shows the dialog as modal and returns at once; exec would block here until it was closed.
    dialog->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ScreenReader::window() == dialog; }, patientMs));
    // Called without a window, read picks the one that ScreenReader::window names, so the label
    // behind the dialog must not be listed.
    const ScreenShot shot = ScreenReader::read();
    EXPECT_EQ(shot.title, u"Rename"_s);
    // An open dialog counts as something to go back from, although no page stack is involved.
    EXPECT_TRUE(shot.canGoBack);
    EXPECT_EQ(labels(shot), QStringList {u"New name"_s});
}

TEST_F(ScreenReadTest, ThePilotsBarAndHiddenWindowsAreNeverTheScreen)
{
    place(&window(), new QLabel(u"Page"_s));
    ASSERT_NO_FATAL_FAILURE(activate());
    VoiceOverlayWindow bar;
    place(&bar, new QLabel(u"Listening"_s));
    bar.resize(300, 60);
    bar.show();
    // Even a bar that has just asked to be the active window must not displace the page behind it.
    bar.activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(ScreenReader::window(), &window());
    EXPECT_EQ(labels(ScreenReader::read()), QStringList {u"Page"_s});

    window().hide();
    QCoreApplication::processEvents();
    // Other windows of the process may exist, or none, so the test only says which two must not be
    // chosen.
    QWidget *chosen = ScreenReader::window();
    EXPECT_NE(chosen, &bar);
    EXPECT_NE(chosen, &window());
    // A hidden window and a null one give the same empty shot, so callers need no check of their
    // own before reading.
    EXPECT_EQ(ScreenReader::read(&window()), ScreenShot {});
    EXPECT_EQ(ScreenReader::read(nullptr), ScreenShot {});
}

// ---- the app's own screens

class ScreenReadAppTest : public StandinTest
{
protected:
    void SetUp() override
    {
        Session::shared();
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        ChatStore::resetForTesting();
    }
    void TearDown() override
    {
        // The order matters: the view goes first because it was built on the shared store, then
        // pending deletions run, and only then is the store reset.
        m_held.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        Surface::uninstall(Surface::Chat);
        ShellHooks::resetForTesting();
        MacNav::resetForTesting();
        Session::resetForTesting();
        // The saved language, the current one and the layout direction belong to the whole process
        // and would otherwise colour the labels and frames of later tests.
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        StandinTest::TearDown();
    }

    template <typename W> W &hold(std::unique_ptr<W> widget, QSize size)
    {
        // Taken before the move below, which leaves the parameter empty. The fixture keeps the
        // widget, so the reference is good until teardown or the next call.
        W &shown = *widget;
        shown.resize(size);
        shown.show();
        m_held = std::move(widget);
        QCoreApplication::processEvents();
        return shown;
    }

    // The session signs in for itself (the login page, the shell) instead of through the test's.
    void ownSession()
    {
        // Drops what SetUp has touched, so the session, the navigation and the hooks start again
        // from their initial state.
        Session::resetForTesting();
        MacNav::resetForTesting();
        ShellHooks::resetForTesting();
    }

    std::unique_ptr<QWidget> m_held;
};

TEST_F(ScreenReadAppTest, ThePasswordOfTheSignInPageIsNeverRead)
{
    ownSession();
    LoginView &login = hold(std::make_unique<LoginView>(Session::shared(), QString()), {480, 720});
    auto *user = login.findChild<QLineEdit *>(u"login.user"_s);
    auto *password = login.findChild<QLineEdit *>(u"login.password"_s);
    ASSERT_TRUE(user && password);
    const QString secret = u"Tr0ub4dor-x"_s;
    // Typed key by key, so the fields handle the text as they would from a person.
    QTest::keyClicks(user, u"demo"_s);
    QTest::keyClicks(password, secret);
    // If the password had not arrived in the field, all the checks that it is absent would pass
    // without proving anything.
    ASSERT_EQ(password->text(), secret);

    const ScreenShot shot = ScreenReader::read(&login);
    const ScreenItem *field = byIdent(shot, u"login.password"_s);
    // The field has to be listed, with its label; leaving it out altogether would not count as
    // keeping its text back.
    ASSERT_NE(field, nullptr) << testing::PrintToString(shot.items);
    EXPECT_EQ(field->kind, Kind::Field);
    EXPECT_EQ(field->label, u"Password"_s);
    EXPECT_TRUE(field->value.isEmpty());
    const ScreenItem *name = byIdent(shot, u"login.user"_s);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->value, u"demo"_s); // values are read, just not this one

    QJsonArray wire;
    for (const ScreenItem &item : shot.items) {
        EXPECT_FALSE(item.label.contains(secret) || item.value.contains(secret))
            << testing::PrintToString(item);
        // Nor its length, as the stars Qt would read out for it.
        EXPECT_FALSE(item.value.contains(QString(secret.size(), u'*')));
        wire.append(item.wire());
    }
    // The serialised form is searched as well, since that would also show the text in a key or a
    // field that the loop does not look at.
    const QByteArray sent = QJsonDocument(wire).toJson();
    EXPECT_FALSE(sent.contains(secret.toUtf8()));
    EXPECT_FALSE(sent.contains(QByteArray(secret.size(), '*')));
}

// Wraps messages in the form that the chat store expects of a page, with the cursor fixed at 2,
// the number of the last message used here.
QByteArray chatPage(const QList<QJsonObject> &messages)
{
    QJsonArray list;
    for (const QJsonObject &message : messages)
        list.append(message);
    return QJsonDocument(QJsonObject {{u"ok"_s, true}, {u"messages"_s, list}, {u"cursor"_s, 2}})
        .toJson(QJsonDocument::Compact);
}

TEST_F(ScreenReadAppTest, TheChatListsDrawnRowsAndTheirPaintedControlsAreItems)
{
    signIn();
    QJsonObject answer = said(2, u"assistant"_s, u"Booked the room."_s);
    // Gives the answer a task, which is what the continue control belongs to; the number comes
    // back at the end of its identifier.
    answer.insert(u"task_no"_s, u"7"_s);
    standin().setPage(u"webapi/messages"_s, chatPage({said(1, u"user"_s, u"Book it"_s), answer}));
    run(ChatStore::shared().open());
    ChatView &view = hold(std::make_unique<ChatView>(ChatStore::shared()), {520, 700});

    ScreenShot shot;
    const ScreenItem *row = nullptr;
    const ScreenItem *button = nullptr;
    // Rows may be drawn some time after the view is shown, so the reading is repeated until both
    // turn up. The shot is declared outside because both pointers lead into it, and each attempt
    // looks them up afresh.
    ASSERT_TRUE(waitUntil([&] {
        shot = ScreenReader::read(&view);
        row = byIdent(shot, u"chat.message.seq:2"_s);
        button = byIdent(shot, u"chat.answer.continue.7"_s);
        return row && button;
    })) << testing::PrintToString(shot.items);
    EXPECT_EQ(row->kind, Kind::Text);
    EXPECT_TRUE(row->label.contains(u"Booked the room."_s)) << testing::PrintToString(*row);
    EXPECT_EQ(button->kind, Kind::Button);
    EXPECT_EQ(button->label, u"Continue task"_s);
    // The control sits inside its row, so it is read after the row begins.
    EXPECT_LT(row->frame.top(), button->frame.center().y());
    EXPECT_TRUE(row->frame.contains(button->frame.center()));
    // A painted control is no widget, but its id still leads to an interface, through which its
    // identifier can be read.
    QAccessibleInterface *face = QAccessible::accessibleInterface(button->object);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::UserText), u"chat.answer.continue.7"_s);
}

TEST_F(ScreenReadAppTest, TheShellReadsItsSidebarAsTabsBesideThePage)
{
    ownSession();
    // Goes through the app's real sign-in, because the shell is to be built for a session that is
    // inside.
    run(Session::shared().signIn(u"demo"_s, u"demo-pass"_s));
    ASSERT_EQ(Session::shared().gate(), Session::Gate::inside());
    // Set before the shell is built, as the label compared below is the English one.
    L::setCurrent(L::Language::En);
    auto shell = std::make_unique<QMainWindow>();
    shell->setCentralWidget(new MacShell(shell.get()));
    QMainWindow &window = hold(std::move(shell), {1280, 820});

    const ScreenShot shot = ScreenReader::read(&window);
    const ScreenItem *chat = byIdent(shot, u"sidebar.chat"_s);
    const ScreenItem *settings = byIdent(shot, u"sidebar.settings"_s);
    ASSERT_TRUE(chat && settings) << testing::PrintToString(shot.items);
    EXPECT_EQ(chat->kind, Kind::Tab);
    EXPECT_EQ(settings->kind, Kind::Tab);
    EXPECT_EQ(settings->label, u"Settings"_s);
    auto *sidebar = window.findChild<Sidebar *>();
    ASSERT_NE(sidebar, nullptr);
    // The sidebar's left edge in window coordinates, the same ones the items' frames use. Here the
    // page lies to the left of it.
    const int edge = sidebar->mapTo(&window, QPoint(0, 0)).x();
    // The page left of the sidebar is read too, and nothing but tabs stands over the sidebar.
    qsizetype onThePage = 0;
    for (const ScreenItem &item : shot.items) {
        if (item.kind != Kind::Tab) {
            EXPECT_LT(item.frame.center().x(), edge) << testing::PrintToString(item);
        }
        if (item.frame.center().x() < edge)
            ++onThePage;
    }
    // The loop would also be content with a reading of tabs alone, so at least one item of the
    // page is demanded.
    EXPECT_GT(onThePage, 0) << testing::PrintToString(shot.items);
}

} // namespace

} // namespace screen_reader_test_file
