/*
 * Builds a tray of route buttons, a line naming the sound devices in use and a popup of devices,
 * all working on one Call. A click only asks the call for a route or device; the marks and the
 * line follow when the call emits changed() and render() reads its state again. The popup stands
 * outside that loop and is refilled from AudioSession just before it shows. Buttons are found by
 * the number of their route, so the order of the table that makes them matters.
 */
#include "call/call_route_picker.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/lang.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "platform/audio_session.h"

using namespace Qt::StringLiterals;

namespace {

// Plain pointers to literals let the table be constexpr. RouteButton reads them with fromLatin1(),
// so they must stay within Latin-1.
struct RouteLook
{
    Call::Route route;
    const char *symbol;
    const char *id;
};

// The rows must follow the numbers of Call::Route from 0 without a gap. The constructor appends
// the buttons in this order and m_routes.value(int(route)) finds them by number, so two swapped
// rows would make render() mark the wrong button.
constexpr RouteLook routeLooks[] {
    {Call::Route::Speaker, "speaker.wave.2.fill", "voice.route.speaker"},
    {Call::Route::Receiver, "iphone", "voice.route.receiver"},
    {Call::Route::Bluetooth, "headphones", "voice.route.bluetooth"},
};

// One route of the tray: its symbol over its title, in the accent on a raised tile when chosen.
class RouteButton final : public QAbstractButton
{
public:
    RouteButton(const RouteLook &look, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(QString::fromLatin1(look.symbol))
    {
        setObjectName(QString::fromLatin1(look.id));
        setText(CallRoutePicker::routeTitle(look.route));
        setAccessibleName(text());
        setCheckable(true);
        // render() sets each mark from the call's state. Under Qt's auto-exclusion
        // setChecked(false) would be refused on the button that is checked.
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setMinimumHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Tint::repaint(this);
    }
    QSize sizeHint() const override { return {72, 48}; }
    // With the tray's margins and gaps of 4, three buttons need 3 × 40 + 2 × 4 + 2 × 4 = 136
    // across.
    QSize minimumSizeHint() const override { return {40, 44}; }

protected:
    // The tray's own choice is the engine's: a click asks, the engine's route marks.
    void nextCheckState() override { }
    // QAbstractButton draws nothing of its own, so all is painted here from back to front: tile,
    // symbol, title, focus ring.
    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(skin.raised.resolve());
            painter.drawRoundedRect(QRectF(rect()), 9, 9);
        }
        const QColor color = (isChecked() ? skin.accent : skin.dim).resolve();
        const QRectF symbol((width() - 15) / 2.0, 6, 15, 15);
        Symbols::paint(painter, symbol, m_symbol, color, layoutDirection());
        QFont font = TextStyle::system(10, QFont::Medium);
        // At the hinted size of 72 by 48 the symbol ends at 21 and this line is 68 wide, from 25
        // down to 46.
        const QRectF line(2, 25, width() - 4, height() - 27);
        // A long title shrinks to 0.85 of its size before it is cut, on one line.
        if (QFontMetricsF(font).horizontalAdvance(text()) > line.width())
            font.setPixelSize(std::max(1, int(font.pixelSize() * 0.85)));
        // The shrunken size is rounded down, so 10 pixels would become 8, and it is held at 1
        // because setPixelSize() refuses less. A title still too long is then elided in this same
        // font.
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop,
            QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(line.width())));
        paintFocusRing(this, 9);
    }

private:
    QString m_symbol;
};

} // namespace

CallRoutePicker::CallRoutePicker(Call &call, QWidget *parent)
    : QWidget(parent)
    , m_call(call)
{
    setObjectName(u"voice.routes"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(10);

    auto *tray = new RoundedPanel([] { return Skins::current().shell; }, 12, this);
    Tint::repaint(tray);
    auto *row = new QHBoxLayout(tray);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    for (const RouteLook &look : routeLooks) {
        auto *button = new RouteButton(look, tray);
        const Call::Route route = look.route;
        // clicked is emitted even though nextCheckState() changes nothing, so a press on the
        // chosen route asks for it again. The route is captured by value because the slot runs
        // long after the loop.
        connect(button, &QAbstractButton::clicked, this, [this, route] { m_call.selectRoute(route); });
        row->addWidget(button, 1);
        m_routes.append(button);
    }
    column->addWidget(tray);

    auto *readbackRow = new QHBoxLayout;
    readbackRow->setSpacing(8);
    m_readback = new QLabel(this);
    m_readback->setObjectName(u"voice.route.readback"_s);
    m_readback->setFont(TextStyle::caption2());
    // Device names come from outside the program; under QLabel's default format one that holds
    // tags could be shown as rich text.
    m_readback->setTextFormat(Qt::PlainText);
    m_readback->setWordWrap(true);
    // AlignAbsolute keeps Qt from mirroring the side a second time, since it is already chosen
    // here by the direction of the application.
    m_readback->setAlignment(Qt::AlignAbsolute
        | (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
        | Qt::AlignVCenter);
    m_readback->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Tint::text(m_readback, &Skin::dim);
    readbackRow->addWidget(m_readback, 1);

    m_system = new QToolButton(this);
    m_system->setObjectName(u"voice.systemRoute"_s);
    m_system->setAccessibleName(
        L::t(u"בחירת התקן שמע"_s, u"Choose an audio device"_s, u"Выбрать аудиоустройство"_s));
    m_system->setToolTip(m_system->accessibleName());
    m_system->setFixedSize(44, 36);
    m_system->setAutoRaise(true);
    m_system->setIconSize({20, 20});
    m_system->setPopupMode(QToolButton::InstantPopup);
    m_system->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0; }"_s);
    m_devices = new QMenu(m_system);
    m_devices->setObjectName(u"voice.systemRoute.menu"_s);
    m_system->setMenu(m_devices);
    // The menu stays empty until it is first opened, and each opening lists the devices present at
    // that moment.
    connect(m_devices, &QMenu::aboutToShow, this, &CallRoutePicker::fillDeviceMenu);
    readbackRow->addWidget(m_system, 0, Qt::AlignVCenter);
    column->addLayout(readbackRow);

    connect(&call, &Call::changed, this, &CallRoutePicker::render);
    // changed() tells only of later changes, so the first state is drawn by hand.
    render();
}

QString CallRoutePicker::routeTitle(Call::Route route)
{
    switch (route) {
    case Call::Route::Speaker:
        return L::t(u"רמקול"_s, u"Speaker"_s, u"Динамик"_s);
    case Call::Route::Receiver:
        return L::t(u"אוזנייה"_s, u"Receiver"_s, u"Телефон"_s);
    case Call::Route::Bluetooth:
        return u"Bluetooth"_s;
    }
    // Reached only by a value outside the cases above. With no default label, a compiler that
    // checks switches can warn of a route left out.
    return {};
}

// An input "Mic" and a detail "Speaker" give "Mic · Speaker". The dot stays even when one of them
// is empty.
QString CallRoutePicker::readback(const Call::State &state)
{
    return state.inputName + u" · "_s + state.routeDetail;
}

QString CallRoutePicker::shownReadback(const Call::State &state, bool rightToLeft)
{
    // Device names of either direction stay whole, and the line reads from the interface's side.
    if (!rightToLeft)
        return readback(state);
    // The dot has no direction of its own: between two bare Latin names it would join them into
    // one left-to-right run, with the input on the left even in a Hebrew line.
    return Bidi::mark(true) + Bidi::isolated(state.inputName) + u" · "_s + Bidi::isolated(state.routeDetail);
}

// Null when no button has that number, as QList::value() gives for an index out of range.
QAbstractButton *CallRoutePicker::routeButton(Call::Route route) const
{
    return m_routes.value(int(route));
}

void CallRoutePicker::fillDeviceMenu()
{
    // Deletes the actions of the last filling together with their connections, so repeated calls
    // do not double the entries.
    m_devices->clear();
    AudioSession &session = AudioSession::shared();
    const AudioSession::Route now = session.currentRoute();
    const QColor tone = Skins::current().accent.resolve();
    for (const AudioSession::Input &input : session.availableInputs()) {
        QAction *action = m_devices->addAction(Symbols::icon(u"mic.fill"_s, tone), input.name);
        action->setCheckable(true);
        // Only the first input of the current route is marked. The emptiness test must come before
        // first(), which may not be called on an empty list. A click toggles the mark by itself,
        // but the next filling sets it again from the session.
        action->setChecked(!now.inputs.isEmpty() && now.inputs.first().id == input.id);
        action->setData(input.id);
        // The action outlives this pass of the loop, so its slot holds a copy of the id and not
        // the reference.
        const QByteArray id = input.id;
        connect(action, &QAction::triggered, this, [this, id] { m_call.chooseInput(id); });
    }
    m_devices->addSeparator();
    for (const AudioSession::Output &output : session.availableOutputs()) {
        QAction *action = m_devices->addAction(Symbols::icon(u"speaker.wave.2.fill"_s, tone), output.name);
        action->setCheckable(true);
        action->setChecked(!now.outputs.isEmpty() && now.outputs.first().id == output.id);
        action->setData(output.id);
        const QByteArray id = output.id;
        connect(action, &QAction::triggered, this, [this, id] { m_call.chooseOutput(id); });
    }
}

// Can be run any number of times: setChecked() does not emit clicked, so showing the state sends
// no request back to the call.
void CallRoutePicker::render()
{
    const Call::State &state = m_call.state();
    for (const RouteLook &look : routeLooks) {
        QAbstractButton *button = m_routes.value(int(look.route));
        button->setChecked(state.route == look.route);
        button->update();
    }
    m_readback->setText(shownReadback(state, layoutDirection() == Qt::RightToLeft));
    // The icon is made with a colour already resolved, so it is made anew here and not once in the
    // constructor.
    m_system->setIcon(Symbols::icon(u"speaker.wave.2.fill"_s, Skins::current().accent.resolve()));
}
