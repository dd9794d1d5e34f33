/*
 * Shows the watcher's feed as a scrolling column of worlds over a sky that blends from one world's
 * colours to the next. Each change of m_feed runs render, which adds or drops sections and hands
 * them the value; measure then records where the sections stand, and skyMoved repaints the sky
 * from that. Showing the page starts a coroutine that loads, joins and then reloads often while
 * work is going on, and hiding it stops that. What the user starts goes through m_act under a key
 * to write, which posts, reports on the note or done line and reloads. The coroutines hold the
 * page by QPointer and test it again after a wait before using it, since it may be gone by then.
 */
#include "watcher/cyber_watcher_view.h"

#include <QDialog>
#include <QHash>
#include <QEvent>
#include <QHideEvent>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/bidi.h"
#include "core/clock.h"
#include "core/common_words.h"
#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/measured_label.h"
#include "kit/night_area.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "connect/machines/add_machine_flow.h"
#include "watcher/worlds/cyber_command_sheet.h"
#include "watcher/cards/cyber_drawing.h"
#include "watcher/cards/cyber_machine_card.h"
#include "watcher/cards/cyber_machine_list.h"
#include "watcher/worlds/cyber_server_world.h"
#include "watcher/worlds/cyber_threats.h"
#include "watcher/worlds/cyber_tower.h"

using namespace Qt::StringLiterals;

namespace {

// The feed's regular interval, and the shorter one openFromShelf waits between its own loads while
// something is being worked on.
constexpr double watcherPollEvery = 10;
constexpr double watcherFollowEvery = 3;

// A line at the top of the page on a translucent rounded card.
class WatcherLine : public QWidget
{
public:
    // Hands the label back through text so the page can change the words later; the line stays the
    // label's parent and owner.
    WatcherLine(const QString &symbol, const Tone &tone, QLabel **text, QWidget *parent)
        : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(6);
        row->addWidget(new SymbolView(
                           symbol, 12, [tone] { return tone; }, this),
            0, Qt::AlignTop);
        // A note may carry the service's words: cut to what a label shows, measured once per width.
        *text = new MeasuredLabel(this);
        (*text)->setFont(TextStyle::caption());
        (*text)->setWordWrap(true);
        (*text)->setTextFormat(Qt::PlainText);
        QPalette palette = (*text)->palette();
        palette.setColor(QPalette::WindowText, tone.resolve(true));
        (*text)->setPalette(palette);
        row->addWidget(*text, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(shape, QColor(255, 255, 255, 20));
    }
};

// A machine without a label is named by its device id, so questions and buttons never name an
// empty place.
QString machineName(const CyberMachine &machine)
{
    return machine.label.isEmpty() ? machine.deviceId : machine.label;
}

} // namespace

namespace cyber_watcher_view {

// Free and taking its arguments by value, so the coroutine's frame owns them after the caller's
// lambda has returned. With a path it posts first: a failure goes to the note, a success with
// started text goes to the done line, and a success without it says nothing. Without a path
// nothing is posted. In each of these cases the feed is reloaded at the end if the page still
// lives.
QCoro::Task<> write(QPointer<CyberWatcherView> view, std::optional<QString> path, QJsonObject body,
    std::optional<QString> started)
{
    if (!view)
        co_return;
    // The note of an earlier attempt goes before the new one, so a refusal on screen belongs to
    // the latest write.
    view->setNote({});
    QString refused;
    if (path) {
        try {
            const QJsonObject reply = co_await API::post(std::move(*path), std::move(body));
            Q_UNUSED(reply);
        } catch (const std::exception &error) {
            // The words are only kept here and shown after the page has been tested again, because
            // it may have been deleted while the post was waiting.
            refused = CyberPhrases::refusal(error);
        }
        if (!view)
            co_return;
        if (!refused.isEmpty())
            view->setNote(refused);
        else if (started)
            view->setDone(*started);
    }
    // The reload keeps its own failure on the feed.
    try {
        co_await view->feed().load();
    } catch (...) { }
}

// Posts nothing itself: it puts the command sheet's text on the done line, clears an old refusal
// and reloads the feed.
QCoro::Task<> commanded(QPointer<CyberWatcherView> view, QString text)
{
    if (!view)
        co_return;
    view->setNote({});
    view->setDone(text);
    try {
        co_await view->feed().load();
    } catch (...) { }
}

} // namespace cyber_watcher_view

CyberWatcherView::CyberWatcherView(QWidget *parent)
    : CyberPage(parent)
    , m_feed(u"webapi/cyber-watcher"_s, watcherPollEvery)
{
    setObjectName(u"cyber.page"_s);
    setAccessibleName(title());
    NightArea::mark(this);
    // The page is dark whatever the skin and the appearance.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Skins::current().text.resolve(true));
    palette.setColor(QPalette::Text, Skins::current().text.resolve(true));
    palette.setColor(QPalette::Window, CyberWorlds::sky(CyberWorld::Tower).top);
    palette.setColor(QPalette::Base, CyberWorlds::sky(CyberWorld::Tower).top);
    setPalette(palette);

    // The sky is in no layout; resizeEvent gives it the page's full size and keeps it under its
    // siblings.
    m_sky = new CyberSkyView(this);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    // The page draws its own bar: the title, the same in every language, and a refresh that
    // stands in for pulling the page down.
    auto *bar = new QWidget(this);
    bar->setObjectName(u"cyber.bar"_s);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 8, 10, 8);
    // At the leading edge in every language, although the title is written in Latin letters.
    auto *heading = new ClampedText(TextStyle::headline(), &Skin::text, 1, bar);
    // The night colour is given for both appearances, so the title stays readable on the dark page
    // when the rest of the program is light.
    heading->setFixedTone(Tone(Skins::current().text.night(), Skins::current().text.night()));
    heading->setText(title());
    barRow->addWidget(heading, 1, Qt::AlignVCenter);
    auto *refresh = new QToolButton(bar);
    refresh->setObjectName(u"cyber.refresh"_s);
    refresh->setAccessibleName(L::t(u"רענון"_s, u"Refresh"_s, u"Обновить"_s));
    refresh->setToolTip(refresh->accessibleName());
    refresh->setAutoRaise(true);
    refresh->setIconSize(QSize(16, 16));
    refresh->setIcon(Symbols::icon(u"arrow.clockwise"_s, Skins::current().text.resolve(true)));
    barRow->addWidget(refresh, 0);
    frame->addWidget(bar);
    // The continuation is empty because the result arrives another way: the feed's changed signal
    // runs render.
    connect(refresh, &QToolButton::clicked, this, [this] { QCoro::connect(m_feed.load(), this, [] {}); });
    auto *refreshKey = new QShortcut(QKeySequence::Refresh, this);
    // The refresh key works while the focus is on the page or inside it, not elsewhere in the same
    // window.
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] { QCoro::connect(m_feed.load(), this, [] {}); });
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"cyber.scroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the scroll area may paint a background, or it would cover the sky
    // behind them.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    CyberDrawing::nightScrollBars(m_scroll);
    frame->addWidget(m_scroll);

    // Made without a parent because setWidget below takes ownership of it.
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 8, 16, 40);
    m_column->setSpacing(18);

    m_noteLine = new WatcherLine(u"exclamationmark.circle"_s, Ink::pink(), &m_noteText, content);
    m_noteLine->setObjectName(u"cyber.note"_s);
    m_column->addWidget(m_noteLine);
    m_doneLine = new WatcherLine(u"checkmark.circle.fill"_s, Ink::green(), &m_doneText, content);
    m_doneLine->setObjectName(u"cyber.done"_s);
    m_doneLine->setCursor(Qt::PointingHandCursor);
    m_doneLine->installEventFilter(this);
    m_column->addWidget(m_doneLine);

    m_loading = new QWidget(content);
    m_loading->setObjectName(u"cyber.loading"_s);
    auto *loading = new QVBoxLayout(m_loading);
    loading->setContentsMargins(0, 120, 0, 120);
    loading->addWidget(
        new Spinner(
            24, [] { return Tone(Skins::current().text.night(), Skins::current().text.night()); }, m_loading),
        0, Qt::AlignHCenter);
    m_column->addWidget(m_loading);
    m_failure = new Placeholder(u"exclamationmark.triangle"_s, QString(), QString(), content);
    m_failure->setObjectName(u"cyber.failure"_s);
    // The failure's words on the night sky, in the night tones whatever the look.
    for (QLabel *label : m_failure->findChildren<QLabel *>()) {
        // The two kinds of label are told apart by font size: one smaller than the subheadline
        // counts as detail and gets the faint tone, the others the dim one.
        const bool detail = label->font().pointSizeF() < TextStyle::subheadline().pointSizeF();
        const QColor night = (detail ? Skins::current().faint : Skins::current().dim).night();
        Tint::text(label, Tone(night, night));
    }
    m_column->addWidget(m_failure);
    m_sections = new QWidget(content);
    m_sectionColumn = new QVBoxLayout(m_sections);
    m_sectionColumn->setContentsMargins(0, 0, 0, 0);
    m_sectionColumn->setSpacing(18);
    m_column->addWidget(m_sections);
    // Takes up spare height, so a short page keeps its sections at the top instead of spreading
    // them out.
    m_column->addStretch(1);
    m_scroll->setWidget(content);
    // Set after setWidget, which turns the fill on: the sky shows through the page.
    content->setAutoFillBackground(false);

    // Sections can move without any scrolling, when the window is resized or a card grows, so both
    // the viewport and the content are watched for that.
    m_scroll->viewport()->installEventFilter(this);
    content->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &CyberWatcherView::measure);
    connect(&m_feed, &FeedBase::changed, this, &CyberWatcherView::render);
    connect(this, &CyberWatcherView::skyMoved, this, [this] {
        const Blend now = sky();
        m_sky->setBlend(now.from, now.to, now.t);
    });
    // Both calls use the labels, m_sections and the other widgets made above, so they must come
    // last.
    showLines();
    render();
}

// A page can be destroyed without a hide event that reaches stop(), so the token of a running loop
// is stopped here as well.
CyberWatcherView::~CyberWatcherView()
{
    m_stop.request_stop();
}

QString CyberWatcherView::title()
{
    return u"Dizuz-ER Udezaru"_s;
}

// The order of this list is the order on the page. Without a feed only the tower is shown. A feed
// with one machine that has an open finding, and neither server nor guard, gives Tower, Machines,
// Threats, Autonomy.
QList<CyberWorld> CyberWatcherView::worlds(const CyberFeed *feed)
{
    QList<CyberWorld> out {CyberWorld::Tower};
    if (!feed)
        return out;
    if (feed->server)
        out << CyberWorld::Server;
    if (!feed->machines.isEmpty())
        out << CyberWorld::Machines;
    const bool threats = std::any_of(feed->machines.cbegin(), feed->machines.cend(),
        [](const CyberMachine &machine) { return !machine.openFindings().isEmpty(); });
    if (threats)
        out << CyberWorld::Threats;
    if (feed->guard)
        out << CyberWorld::Guardian;
    if (!feed->machines.isEmpty())
        out << CyberWorld::Autonomy;
    return out;
}

// The current world is the last one whose top has reached the reading line, 22% down the viewport;
// t says how far the next has come from the middle up to that line. With a viewport of 1000 the
// line is at 220 and the middle at 500: a next top at 500 gives 0, at 360 gives 0.5 and at 220
// gives 1. At that point the next world becomes the current one and t starts over, so the colour
// does not jump.
CyberWatcherView::Blend CyberWatcherView::blend(
    const QList<CyberWorld> &worlds, const QMap<QString, double> &tops, double viewport)
{
    if (worlds.isEmpty())
        return {};
    const double reading = viewport * 0.22;
    qsizetype current = 0;
    for (qsizetype i = 0; i < worlds.size(); ++i) {
        const auto top = tops.constFind(CyberWorlds::rawValue(worlds.at(i)));
        // A world that was not measured has no top and is passed over; if none has reached the
        // line, the first stays current.
        if (top != tops.cend() && reading >= *top)
            current = i;
    }
    // After the last world next equals current, and the blend stays at 0 on that one sky.
    const qsizetype next = std::min(worlds.size() - 1, current + 1);
    Blend out {worlds.at(current), worlds.at(next), 0};
    const auto nextTop = tops.constFind(CyberWorlds::rawValue(worlds.at(next)));
    if (next == current || nextTop == tops.cend())
        return out;
    const double middle = viewport * 0.5;
    // Before the viewport has a height both values are 0, and this test keeps the division from
    // being by zero.
    if (middle > reading)
        out.t = std::clamp((middle - *nextTop) / (middle - reading), 0.0, 1.0);
    return out;
}

CyberWatcherView::Blend CyberWatcherView::sky() const
{
    return blend(m_shown.isEmpty() ? QList<CyberWorld> {CyberWorld::Tower} : m_shown, m_tops, m_viewport);
}

QString CyberWatcherView::confirmText(const Pending &pending)
{
    const QString name = machineName(pending.machine);
    const QString risk = pending.finding.riskWord();
    // The isolate keeps the command in left to right order inside the Hebrew question, so its
    // slashes and dashes are not moved about by the text around it.
    const QString command
        = QChar(Bidi::leftToRightIsolate) + pending.finding.fixCommand + QChar(Bidi::popIsolate);
    return L::t(u"הפקודה הזו רצה עכשיו על "_s + name + u" ("_s + risk + u"):"_s,
               u"This command runs now on "_s + name + u" ("_s + risk + u"):"_s,
               u"Эта команда сейчас выполнится на "_s + name + u" ("_s + risk + u"):"_s)
        + u"\n\n"_s + command;
}

QString CyberWatcherView::confirmButton(const Pending &pending)
{
    const QString name = machineName(pending.machine);
    return L::t(u"להריץ על "_s + name, u"Run on "_s + name, u"Выполнить на "_s + name);
}

void CyberWatcherView::setNote(const QString &note)
{
    if (m_note == note)
        return;
    m_note = note;
    showLines();
}

void CyberWatcherView::setDone(const QString &done)
{
    if (m_done == done)
        return;
    m_done = done;
    showLines();
}

void CyberWatcherView::showLines()
{
    m_noteText->setText(m_note);
    m_noteLine->setVisible(!m_note.isEmpty());
    m_doneText->setText(m_done);
    m_doneLine->setVisible(!m_done.isEmpty());
    m_doneLine->setAccessibleName(m_done);
}

// Closes the question on screen, if any, and then asks the new one; an empty value only closes.
// The box is opened without blocking, so the answer comes later through the signals.
void CyberWatcherView::setConfirm(std::optional<Pending> pending)
{
    if (m_confirmBox) {
        // The box on screen belongs to the fix it asked about.
        QMessageBox *box = m_confirmBox;
        // The box is forgotten and disconnected before it closes, so its finished handler cannot
        // touch the members while they are being changed.
        m_confirmBox = nullptr;
        box->disconnect(this);
        box->close();
        box->deleteLater();
    }
    m_confirm = std::move(pending);
    if (!m_confirm)
        return;
    auto *box = new QMessageBox(this);
    box->setObjectName(u"cyber.confirm"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(L::t(u"להריץ את התיקון הזה?"_s, u"Run this fix?"_s, u"Запустить это исправление?"_s));
    box->setInformativeText(confirmText(*m_confirm));
    QPushButton *run = box->addButton(confirmButton(*m_confirm), QMessageBox::DestructiveRole);
    run->setObjectName(u"cyber.confirm.run"_s);
    QPushButton *cancel = box->addButton(CommonWords::cancel(), QMessageBox::RejectRole);
    cancel->setObjectName(u"cyber.confirm.cancel"_s);
    // Enter on a freshly opened box cancels, so running the command takes a deliberate choice.
    box->setDefaultButton(cancel);
    // A click on run also finishes the box, and that handler empties m_confirm. The copy keeps the
    // machine and finding whichever handler comes first.
    const Pending asked = *m_confirm;
    connect(run, &QAbstractButton::clicked, this, [this, asked] { confirmFix(asked); });
    connect(box, &QDialog::finished, this, [this] {
        m_confirmBox = nullptr;
        m_confirm.reset();
    });
    m_confirmBox = box;
    box->open();
}

// Works like setConfirm: the open sheet is let go and disconnected before it closes, then a new
// one is opened if there is a command.
void CyberWatcherView::setCommand(std::optional<CyberCommand> command)
{
    if (m_commandSheet) {
        CyberCommandSheet *sheet = m_commandSheet;
        m_commandSheet = nullptr;
        sheet->disconnect(this);
        sheet->close();
    }
    m_command = std::move(command);
    if (!m_command)
        return;
    const CyberFeed *value = m_feed.value();
    QPointer<CyberWatcherView> self(this);
    // Without a feed value the sheet gets no machines and no permission to instruct; render passes
    // it the real ones when they arrive. The callback holds a QPointer, so a late answer finds a
    // deleted page as null.
    auto *sheet = new CyberCommandSheet(
        *m_command, value ? value->machines : QList<CyberMachine> {}, value && value->canInstruct,
        [self](QString text) { return cyber_watcher_view::commanded(self, std::move(text)); }, this);
    connect(sheet, &QDialog::finished, this, [this] {
        m_commandSheet = nullptr;
        m_command.reset();
    });
    m_commandSheet = sheet;
    sheet->open();
}

CyberCommandSheet *CyberWatcherView::commandSheet() const
{
    return m_commandSheet;
}

// True only if the feed still lists the same finding on the same device with exactly the same
// command. If the user was asked about one command and the finding now carries another, the answer
// is false. Machines without a last check are passed over.
bool CyberWatcherView::stillOffered(const CyberFeed *feed, const Pending &pending)
{
    if (!feed)
        return false;
    for (const CyberMachine &machine : feed->machines) {
        if (machine.deviceId != pending.machine.deviceId || !machine.lastCheck)
            continue;
        for (const CyberFinding &finding : machine.lastCheck->findings) {
            if (finding.id == pending.finding.id)
                return finding.fixCommand == pending.finding.fixCommand;
        }
    }
    return false;
}

// The feed may have reloaded while the question was open, so a yes is checked against the newest
// value. A fix that is no longer offered posts nothing: it leaves a note and fetches the present
// state.
void CyberWatcherView::confirmFix(const Pending &asked)
{
    if (!stillOffered(m_feed.value(), asked)) {
        setNote(CyberPhrases::staleFix());
        QCoro::connect(m_feed.load(), this, [] {});
        return;
    }
    fix(asked.machine, asked.finding);
}

namespace {

// "webapi/cyber-watcher/machines/<device>/<what>", none when the id cannot be one path segment.
std::optional<QString> machinePath(const CyberMachine &machine, const QString &what)
{
    // An empty result is carried on to write, which then skips the post and only reloads.
    const std::optional<QString> device = pathSegment(machine.deviceId);
    if (!device)
        return std::nullopt;
    return u"webapi/cyber-watcher/machines/"_s + *device + u'/' + what;
}

} // namespace

// The device id travels in the body here, so it need not fit into a path as it must for check, fix
// and treat.
void CyberWatcherView::watch(const CyberMachine &machine, bool on)
{
    QPointer<CyberWatcherView> self(this);
    QJsonObject body;
    body.insert(u"device_id"_s, machine.deviceId);
    body.insert(u"on"_s, on);
    m_act.run(u"watch-"_s + machine.deviceId, [self, body] {
        return cyber_watcher_view::write(self, u"webapi/cyber-watcher/watch"_s, body, std::nullopt);
    });
}

void CyberWatcherView::check(const CyberMachine &machine)
{
    QPointer<CyberWatcherView> self(this);
    // The path is worked out while the machine reference is certainly valid and then kept in the
    // lambda, which does not refer to the machine again.
    m_act.run(u"check-"_s + machine.deviceId, [self, path = machinePath(machine, u"check"_s)] {
        return cyber_watcher_view::write(self, path, QJsonObject(), std::nullopt);
    });
}

// Called after confirmFix has compared the command with the feed. Only the finding's id is posted,
// not the command's text.
void CyberWatcherView::fix(const CyberMachine &machine, const CyberFinding &finding)
{
    // A second yes while the first fix runs starts nothing: the Act takes one run per key.
    QPointer<CyberWatcherView> self(this);
    QJsonObject body;
    body.insert(u"finding_id"_s, finding.id);
    m_act.run(u"fix-"_s + finding.id, [self, path = machinePath(machine, u"fix"_s), body] {
        return cyber_watcher_view::write(self, path, body, std::nullopt);
    });
}

// The key holds the finding and not the option, so while one treatment of a finding runs, another
// option for it cannot be started.
void CyberWatcherView::treat(
    const CyberFinding &finding, const CyberOption &option, const CyberMachine &machine)
{
    QPointer<CyberWatcherView> self(this);
    QJsonObject body;
    body.insert(u"finding_id"_s, finding.id);
    body.insert(u"option_id"_s, option.id);
    // A started treatment is news, not a failure: it goes to the done line.
    const QString started = L::t(u"התחיל: "_s, u"Started: "_s, u"Запущено: "_s) + option.title;
    m_act.run(u"treat-"_s + finding.id, [self, path = machinePath(machine, u"treat"_s), body, started] {
        return cyber_watcher_view::write(self, path, body, started);
    });
}

// Makes a world's widget on first request and returns the same one afterwards. m_worlds and a
// member such as m_tower then point to one widget, so whoever deletes it must clear both, as
// render does.
QWidget *CyberWatcherView::section(CyberWorld world)
{
    if (QWidget *made = m_worlds.value(world))
        return made;
    QWidget *made = nullptr;
    if (world == CyberWorld::Tower) {
        m_tower = new CyberTowerWorld(this, m_sections);
        made = m_tower;
    } else if (world == CyberWorld::Server) {
        m_server = new CyberServerWorld({}, m_sections);
        made = m_server;
    } else if (world == CyberWorld::Machines) {
        made = new QWidget(m_sections);
        auto *column = new QVBoxLayout(made);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        m_machinesHeader = new CyberWorldHeader(world, 0, made);
        column->addWidget(m_machinesHeader);
        m_machineList = new CyberMachineList(this, made);
        column->addWidget(m_machineList);
    } else if (world == CyberWorld::Threats) {
        m_threats = new CyberThreatsWorld(this, m_sections);
        made = m_threats;
    } else if (world == CyberWorld::Guardian) {
        const CyberFeed *value = m_feed.value();
        m_guard = new CyberGuardWorld(this, value && value->guard ? *value->guard : CyberGuard(), m_sections);
        made = m_guard;
    } else {
        m_autonomy = new CyberAutonomyWorld(this, m_sections);
        made = m_autonomy;
    }
    made->setObjectName(u"cyber.world."_s + CyberWorlds::rawValue(world));
    m_worlds.insert(world, made);
    return made;
}

// The list exists only while the machines world is shown, so without it there are no cards.
QList<CyberMachineCard *> CyberWatcherView::cards() const
{
    return m_machineList ? m_machineList->cards() : QList<CyberMachineCard *> {};
}

// First decides between spinner, failure and sections, then changes the set of sections if needed,
// and last passes the value on. Refreshing comes after the change so that newly made sections are
// filled in the same pass.
void CyberWatcherView::render()
{
    const CyberFeed *value = m_feed.value();
    const bool loading = !value && m_feed.loading();
    // Both the spinner and the failure need the value to be absent, so a reload that fails later
    // leaves the last good content on screen.
    const bool failed = !value && !loading && !m_feed.failure().isEmpty();
    m_loading->setVisible(loading);
    m_failure->setVisible(failed);
    if (failed)
        static_cast<Placeholder *>(m_failure)->setTitle(m_feed.failure());
    m_sections->setVisible(!loading && !failed);
    const QList<CyberWorld> next = worlds(value);
    // Sections are rearranged only when the list of worlds differs. Those that stay keep their
    // widgets, and with them whatever state they hold.
    if (next != m_shown) {
        // Only the layout's items are deleted; the widgets remain children of m_sections and are
        // added again below.
        while (QLayoutItem *item = m_sectionColumn->takeAt(0))
            delete item;
        for (auto it = m_worlds.begin(); it != m_worlds.end();) {
            if (!next.contains(it.key())) {
                // The extra pointers are cleared before the widget is deleted, because the refresh
                // calls further down test them and would otherwise use freed memory.
                if (it.value() == m_server)
                    m_server = nullptr;
                if (it.value() == m_tower)
                    m_tower = nullptr;
                if (it.value() == m_threats)
                    m_threats = nullptr;
                if (it.value() == m_guard)
                    m_guard = nullptr;
                if (it.value() == m_autonomy)
                    m_autonomy = nullptr;
                if (it.key() == CyberWorld::Machines) {
                    m_machinesHeader = nullptr;
                    m_machineList = nullptr;
                }
                delete it.value();
                it = m_worlds.erase(it);
            } else {
                ++it;
            }
        }
        for (CyberWorld world : next)
            m_sectionColumn->addWidget(section(world));
        // The connect card is found by its object name, so it is made once, and it is added again
        // after the last world each time the order changes.
        auto *add = m_sections->findChild<QWidget *>(u"cyber.world.add"_s);
        if (!add) {
            add = new QWidget(m_sections);
            add->setObjectName(u"cyber.world.add"_s);
            auto *foot = new QVBoxLayout(add);
            foot->setContentsMargins(0, 0, 0, 0);
            m_connect = new CyberConnectCard(add);
            foot->addWidget(m_connect);
            connect(m_connect, &QAbstractButton::clicked, this, [this] { setAdding(true); });
        }
        m_sectionColumn->addWidget(add);
        m_shown = next;
        // Tops of worlds that have left are dropped at once, so the sky is not blended towards a
        // section that no longer exists before the next measure.
        for (auto it = m_tops.begin(); it != m_tops.end();) {
            const std::optional<CyberWorld> world = CyberWorlds::fromRawValue(it.key());
            it = world && next.contains(*world) ? std::next(it) : m_tops.erase(it);
        }
    }
    // The tower and the autonomy world take the value even when it is null; the other sections are
    // refreshed only when their part of it is there.
    if (m_tower)
        m_tower->refresh(value);
    if (m_connect)
        m_connect->setShown(!CyberTower::noMachines(value));
    if (m_server && value && value->server)
        m_server->refresh(*value->server);
    if (m_machineList && value) {
        m_machinesHeader->setCount(value->machines.size());
        m_machineList->setMachines(value->machines);
    }
    if (m_threats && value)
        m_threats->refresh(value->machines);
    if (m_guard && value && value->guard)
        m_guard->refresh(*value->guard);
    if (m_autonomy)
        m_autonomy->refresh(value);
    // An open command sheet follows the latest machines; what the user entered stays.
    if (m_commandSheet && value)
        m_commandSheet->setMachines(value->machines, value->canInstruct);
    // Sections just added have no final position yet, so measuring waits until control is back in
    // the event loop.
    QMetaObject::invokeMethod(this, &CyberWatcherView::measure, Qt::QueuedConnection);
}

// Records each visible section's top relative to the viewport: 0 is its upper edge, and a section
// scrolled past it is negative. With the sections hidden the map is empty, and blend falls back to
// the first world.
void CyberWatcherView::measure()
{
    QMap<QString, double> tops;
    const QWidget *viewport = m_scroll->viewport();
    if (m_sections->isVisible()) {
        for (CyberWorld world : std::as_const(m_shown)) {
            const QWidget *shown = m_worlds.value(world);
            if (shown && shown->isVisible())
                tops.insert(CyberWorlds::rawValue(world), shown->mapTo(viewport, QPoint(0, 0)).y());
        }
    }
    const double height = viewport->height();
    // Scrolling, layout and render all ask for a measure, often with nothing moved; equal results
    // end here and spare the sky a repaint.
    if (tops == m_tops && height == m_viewport)
        return;
    m_tops = tops;
    m_viewport = height;
    Q_EMIT skyMoved();
}

// A stop source cannot be used again once stopped, so each start makes a new one. The returned
// task may be dropped, because a QCoro task runs from the moment it is called and keeps its own
// frame.
void CyberWatcherView::start()
{
    if (m_started)
        return;
    m_started = true;
    m_stop = std::stop_source();
    openFromShelf(m_stop.get_token());
}

// Ends both sources of loads: the follow loop through its token and the feed's regular polling
// directly.
void CyberWatcherView::stop()
{
    if (!m_started)
        return;
    m_started = false;
    m_stop.request_stop();
    m_feed.stopWatching();
}

// Loads once, starts the feed's regular polling, joins, and then stays in the follow loop until
// stopped. Joining has to follow the first load, as it reads from the value whether it is needed.
QCoro::Task<> CyberWatcherView::openFromShelf(std::stop_token stop)
{
    QPointer self(this);
    try {
        co_await m_feed.load();
        // The loop obeys its own token and not m_started: after a quick hide and show m_started is
        // true again, and the old loop would run on beside the new one.
        if (!self || stop.stop_requested())
            co_return;
        m_feed.watch();
        co_await join(stop);
        if (!self || stop.stop_requested())
            co_return;
        while (!stop.stop_requested()) {
            co_await Clock::shared().sleep(watcherFollowEvery, stop);
            if (stop.stop_requested() || !self)
                co_return;
            // The value is fetched anew on each turn, since loads during the sleep may have
            // replaced it. Only a busy machine or ideas in the making cause a load here; otherwise
            // the turn ends and the regular polling is enough.
            const CyberFeed *value = m_feed.value();
            const bool working = value
                && (value->ideasMaking
                    || std::any_of(value->machines.cbegin(), value->machines.cend(),
                        [](const CyberMachine &machine) { return machine.busy.has_value(); }));
            if (!working)
                continue;
            co_await m_feed.load();
            if (stop.stop_requested() || !self)
                co_return;
        }
    } catch (const std::exception &) {
        // The feed keeps its own failure; a loop that ends here has nothing more to say.
    }
}

// Does nothing without a value or when the feed says it is already added. Otherwise it posts the
// joining, reloads and, if the feed then has no machines, opens the enrolment.
QCoro::Task<> CyberWatcherView::join(std::stop_token stop)
{
    QPointer self(this);
    const CyberFeed *value = m_feed.value();
    if (!value || value->added)
        co_return;
    QString refused;
    try {
        const QJsonObject reply = co_await API::post(u"webapi/cyber-watcher/add"_s, QJsonObject());
        Q_UNUSED(reply);
    } catch (const std::exception &error) {
        refused = CyberPhrases::refusal(error);
    }
    if (!self || stop.stop_requested())
        co_return;
    if (!refused.isEmpty()) {
        // The follow-up loop goes on; the next appearance joins again.
        setNote(refused);
        co_return;
    }
    try {
        co_await m_feed.load();
    } catch (const std::exception &) {
        // The feed keeps its own failure.
    }
    if (!self || stop.stop_requested())
        co_return;
    // Reached only right after a successful joining, so a page that was joined earlier does not
    // open the enrolment by itself on each visit.
    if (CyberTower::noMachines(m_feed.value()))
        setAdding(true);
}

// The wish in m_adding and the dialog in m_enrolment must agree. The early return needs both to
// match, so a flag left without its dialog still opens one.
void CyberWatcherView::setAdding(bool adding)
{
    if (adding == m_adding && (adding == bool(m_enrolment)))
        return;
    m_adding = adding;
    if (!adding) {
        if (m_enrolment) {
            // Closing runs the finished handler, which clears m_enrolment, so the dialog is held
            // in a local pointer for the call.
            QDialog *sheet = m_enrolment;
            m_enrolment = nullptr;
            sheet->close();
        }
        return;
    }
    if (m_enrolment)
        return;
    QPointer<CyberWatcherView> self(this);
    // The new machine shows at once rather than at the next poll.
    auto *sheet = new AddMachineFlow(
        [self] {
            // The dialog may report a new machine late, so the page is tested before its feed is
            // used.
            if (self)
                QCoro::connect(self->feed().load(), self.data(), [] {});
        },
        this);
    sheet->setObjectName(u"cyber.enrolment"_s);
    connect(sheet, &QDialog::finished, this, [this] {
        m_enrolment = nullptr;
        m_adding = false;
    });
    m_enrolment = sheet;
    sheet->open();
}

std::optional<CyberMachine> CyberWatcherView::neediest() const
{
    return CyberThreats::neediest(m_feed.value());
}

// Opens the command sheet in rule mode for the machine that CyberThreats::neediest picks; with
// none, the device id is left empty.
void CyberWatcherView::newRule()
{
    const std::optional<CyberMachine> machine = neediest();
    setCommand(CyberCommand {CyberCommand::Mode::Rule, machine ? machine->deviceId : QString(), QString()});
}

void CyberWatcherView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as a restored window. hideEvent did
    // not stop the loops for its counterpart, so there is nothing to start.
    if (event->spontaneous())
        return;
    start();
}

void CyberWatcherView::hideEvent(QHideEvent *event)
{
    // A minimised window keeps the page on screen: only a hide of our own stops the loops.
    if (!event->spontaneous())
        stop();
    QWidget::hideEvent(event);
}

// A released mouse button on the done line clears it and goes no further. Size and layout events
// of the scrolled parts are passed on as usual and only cause a measure.
bool CyberWatcherView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_doneLine && event->type() == QEvent::MouseButtonRelease) {
        setDone({});
        return true;
    }
    // The filter sees the event before the widget has acted on it, so the measure is queued to
    // find the positions that result.
    if ((watched == m_scroll->viewport() || watched == m_scroll->widget())
        && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        QMetaObject::invokeMethod(this, &CyberWatcherView::measure, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void CyberWatcherView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The sky lies behind everything, the page's own bar included.
    m_sky->setGeometry(rect());
    // Children made after the sky already lie above it; lowering it again on each resize keeps it
    // beneath any that change the order.
    m_sky->lower();
}
