/*
 * Shows one device from a polled feed and sends its queue commands. A change of the feed runs
 * render(), which replaces the whole page through build() when another reply object is held; a
 * change of the running action runs refreshControls(), which only enables or disables buttons. A
 * press goes through m_act to sendQueue(), whose reply is itself a device page and is handed to
 * the same feed. The waiting and session lists live longer than the page around them and read
 * their rows through m_built, so render() has to detach and empty them before each rebuild.
 */
#include "system/marketing/device_work_view.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/since.h"
#include "kit/card.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/lazy_rows.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/tone_dot.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "net/screen.h"
#include "system/marketing/marketing_text.h"
#include "system/marketing/session_row.h"

using namespace Qt::StringLiterals;

namespace device_work_view {

const QString devicesPrefix = u"webapi/marketing/devices/"_s;

// The write outlives its page quietly: the feed is held weakly.
QCoro::Task<> sendQueue(QPointer<FeedBase> feed, QString path, QString word)
{
    // The path and the word are taken by value, so they live in the coroutine's own frame.
    // References could dangle once the caller has returned and the request is still under way.
    QJsonObject body;
    body.insert(u"action"_s, word);
    std::shared_ptr<const MarketingDevicePage> reply = co_await API::postAs<MarketingDevicePage>(path, body);
    // The pointer is read only after the wait: if the page was closed meanwhile it is null and the
    // reply is dropped. The cast down from FeedBase holds because press() passes the page's own
    // m_feed.
    if (auto *page = static_cast<Feed<MarketingDevicePage> *>(feed.data()))
        page->adopt(reply);
}

// The tone is a pointer to a member of Skin. Callers that want an Ink colour, which is no such
// member, pass nullptr and tint the label themselves afterwards.
QLabel *text(const QString &name, const QString &value, const QFont &font, Tone Skin::*tone)
{
    QLabel *label = WrittenText::label(value, font, tone);
    label->setObjectName(name);
    return label;
}

// Gives back two things: the box as the result and its layout through the reference. The box owns
// the layout, so the column is usable as long as the box exists.
QWidget *group(const QString &name, QVBoxLayout *&column)
{
    auto *box = new QWidget;
    box->setObjectName(name);
    column = new QVBoxLayout(box);
    column->setContentsMargins({});
    column->setSpacing(10);
    return box;
}

// The position counts from zero and the shown number from one: position 0 reads "1.". The name
// takes the spare width, while the number and the age do not wrap and keep theirs.
QWidget *waiterCard(const MarketingDevicePage::Live::Waiter &waiter, qsizetype position)
{
    auto *row = new Card;
    row->setObjectName(u"waiter"_s);
    auto *line = new QHBoxLayout;
    QLabel *number = text(u"waiter.number"_s, QString::number(position + 1) + u'.',
        TextStyle::weighted(TextStyle::caption(), QFont::Bold), nullptr);
    number->setWordWrap(false);
    Tint::text(number, [] { return Ink::amber(); });
    line->addWidget(number);
    QLabel *who = text(u"waiter.who"_s, Marketing::he(waiter.whoHe, waiter.who),
        TextStyle::weighted(TextStyle::caption(), QFont::Medium), &Skin::text);
    line->addWidget(who, 1);
    // The age is worked out once, when the card is made, and does not tick on its own. It stays
    // current because the list makes its cards anew with each reply.
    QLabel *since
        = text(u"waiter.since"_s, Since::when(double(waiter.since)), TextStyle::caption2(), &Skin::faint);
    since->setWordWrap(false);
    line->addWidget(since);
    row->content()->addLayout(line);
    row->add(
        text(u"waiter.why"_s, Marketing::he(waiter.whyHe, waiter.why), TextStyle::caption2(), &Skin::dim));
    return row;
}

} // namespace device_work_view

using namespace device_work_view;

// The feed's path is made from m_id because id has been moved from. The frame works on the same
// feed that render() listens to.
DeviceWorkView::DeviceWorkView(QString id, QWidget *parent)
    : QWidget(parent)
    , m_id(std::move(id))
    , m_feed(pagePath(m_id), pollEvery)
    , m_frame(this, m_feed)
    , m_column(nullptr)
{
    setObjectName(u"device.page"_s);
    // The long lists outlive the rebuilt page: their rows keep their widgets and measured heights
    // across polls, and only the rows on screen are filled from a new reply.
    // A waiter's card shows its place in the line and how long it has waited: each reply makes
    // the cards on screen anew.
    for (LazyRows *rows : {m_waiters = new LazyRows(this), m_sessionRows = new LazyRows(this)}) {
        rows->setSpacing(10);
        rows->setRemakeOnSetRows(true);
        // Until build() puts them into a page the lists are plain children of this view, in no
        // layout; visible, they would lie over the content.
        rows->hide();
    }
    m_waiters->setFirstGuess(64);
    m_waiters->setObjectName(u"queue.rows"_s);
    m_sessionRows->setFirstGuess(96);
    m_sessionRows->setObjectName(u"sessions.rows"_s);
    m_frame.screen()->follow(m_act);
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins({});
    m_frame.setContent(content);
    connect(&m_feed, &FeedBase::changed, this, &DeviceWorkView::render);
    // A starting or finishing action changes only which buttons can be pressed, so it does not
    // rebuild the page.
    connect(&m_act, &Act::changed, this, &DeviceWorkView::refreshControls);
    // Called once by hand, so the frame has its state and title before the first reply.
    render();
}

DeviceWorkView::~DeviceWorkView() = default;

QString DeviceWorkView::pagePath(const QString &id)
{
    return MarketingFrame::pagePath(devicesPrefix, id);
}

// The id stands in until a reply that includes the device is held.
QString DeviceWorkView::title() const
{
    const MarketingDevicePage *page = m_feed.value();
    if (page && page->device)
        return Marketing::he(page->device->nameHe, page->device->name);
    return m_id;
}

QCoro::Task<> DeviceWorkView::reload()
{
    return m_frame.reload();
}

// One word serves three purposes: the action sent to the service, the key under which m_act runs
// it, and the ending of the button's object name. The empty path of an id that makes no valid
// address turns a press into nothing.
void DeviceWorkView::press(const QString &word)
{
    if (m_feed.path().isEmpty())
        return;
    // The callback captures a weak feed pointer and copies of the strings, but not this, so it can
    // finish after the view is gone.
    QPointer<FeedBase> feed(&m_feed);
    const QString path = m_feed.path() + u"/queue"_s;
    m_act.run(word, [feed, path, word] { return sendQueue(feed, path, word); });
}

// The order of the steps matters: the state first, then m_built, then the lists are taken out, the
// old page is deleted and the new one built, and the buttons are updated last.
void DeviceWorkView::render()
{
    const MarketingDevicePage *page = m_feed.value();
    m_frame.showState(page != nullptr, title());
    if (page == m_built)
        return;
    // Set before build(), because the row callbacks given to the lists there read the reply
    // through m_built and not through build()'s argument.
    m_built = page;
    // Kept out of the page being replaced, and emptied before the reply they read is gone.
    for (LazyRows *rows : {m_waiters, m_sessionRows}) {
        rows->hide();
        // Deleting the old page destroys all its children. Moving the lists back to this view
        // first keeps m_waiters and m_sessionRows valid for the next build().
        rows->setParent(this);
        // The old callbacks would now read the new m_built: asked for row 5 of a queue that has
        // shrunk to two, they would index past its end, and with no reply held they would follow a
        // null pointer.
        rows->setRows({});
    }
    delete m_shown;
    if (page) {
        m_shown = build(*page);
        m_column->addWidget(m_shown);
    }
    // New buttons start out enabled, while an action begun on the old page may still be running;
    // this brings them in line with m_act.
    refreshControls();
}

// Looks the buttons up by object name, since every rebuild makes new ones. At most one of stop and
// resume exists at a time, so a failed lookup is normal and is passed over. Only the button whose
// own word is running gets disabled.
void DeviceWorkView::refreshControls()
{
    if (!m_shown)
        return;
    for (const QString &word : {u"stop"_s, u"resume"_s, u"refresh"_s}) {
        if (auto *button = m_shown->findChild<QAbstractButton *>(u"queue-"_s + word))
            button->setEnabled(!m_act.isBusy(word));
    }
}

// Builds the page from top to bottom and returns it without a parent for render() to place. Apart
// from the two lists, which are borrowed from the view, all widgets are made here and go away with
// the page.
QWidget *DeviceWorkView::build(const MarketingDevicePage &page)
{
    auto *groups = new QWidget;
    auto *column = new QVBoxLayout(groups);
    column->setContentsMargins({});
    column->setSpacing(12);
    const std::optional<MarketingDevicePage::Live> &live = page.live;

    // The device card.
    auto *card = new Card;
    card->setObjectName(u"now"_s);
    // The line about the device needs the device record, which a reply may leave out; the rest of
    // the card depends on live alone.
    if (page.device) {
        auto *row = new QHBoxLayout;
        row->addWidget(text(u"device.rail"_s, Marketing::he(page.device->railHe, page.device->rail),
                           TextStyle::caption(), &Skin::dim),
            1);
        auto *pill = page.device->connected
            ? new Pill(L::t(u"מחובר"_s, u"Connected"_s, u"Подключено"_s), Ink::green())
            : new Pill(L::t(u"לא מחובר"_s, u"Not connected"_s, u"Не подключён"_s), Ink::amber());
        pill->setObjectName(u"device.connection"_s);
        row->addWidget(pill, 0, Qt::AlignVCenter);
        card->content()->addLayout(row);
        if (!page.device->role.isEmpty())
            card->add(text(u"device.role"_s, Marketing::he(page.device->roleHe, page.device->role),
                TextStyle::caption(), &Skin::text));
    }
    card->add(Divider::make());
    // Tested apart from the holder below, so a stopped queue and the task still working can both
    // show. DeviceRow::stateOf() differs here: there, paused hides the holder.
    if (live && live->paused) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(
            new SymbolView(u"pause.circle.fill"_s, 12, [] { return Ink::amber(); }), 0, Qt::AlignVCenter);
        QLabel *stopped = text(u"queue.stopped"_s,
            L::t(u"התור עצור. אף משימה לא תיקח את המכשיר עד שתמשיך."_s,
                u"The queue is stopped. No task takes the device until you resume."_s,
                u"The queue is stopped. No task takes the device until you resume."_s),
            TextStyle::weighted(TextStyle::caption(), QFont::Medium), nullptr);
        Tint::text(stopped, [] { return Ink::amber(); });
        row->addWidget(stopped, 1);
        card->content()->addLayout(row);
    }
    // The else branch also serves a reply that has no live part.
    if (live && live->now) {
        const MarketingDevice::Now &now = *live->now;
        card->add(text(u"now.label"_s, L::t(u"עובד עכשיו"_s, u"Working now"_s, u"Working now"_s),
            TextStyle::caption2(), &Skin::faint));
        card->add(text(u"now.who"_s, Marketing::he(now.whoHe, now.who),
            TextStyle::semibold(TextStyle::subheadline()), &Skin::text));
        card->add(text(u"now.why"_s, Marketing::he(now.whyHe, now.why), TextStyle::caption(), &Skin::dim));
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        // A start time below 1 counts as unknown, and the line then begins with the number of
        // actions.
        if (now.since >= 1)
            row->addWidget(
                text(u"now.since"_s, L::t(u"מאז "_s, u"Since "_s, u"Since "_s) + Marketing::clock(now.since),
                    TextStyle::caption2(), &Skin::faint));
        row->addWidget(text(u"now.actions"_s,
            QString::number(now.actions) + u' ' + L::t(u"פעולות"_s, u"actions"_s, u"actions"_s),
            TextStyle::caption2(), &Skin::faint));
        // The action has no translated form, so it is shown as sent, in a fixed-width font and
        // from left to right in every language.
        if (!now.action.isEmpty()) {
            QLabel *action = text(
                u"now.action"_s, now.action, TextStyle::monospaced(TextStyle::caption2()), &Skin::faint);
            action->setWordWrap(false);
            action->setLayoutDirection(Qt::LeftToRight);
            row->addWidget(action);
        }
        row->addStretch(1);
        card->content()->addLayout(row);
    } else {
        card->add(text(u"now.nobody"_s,
            L::t(u"אף משימה לא מחזיקה את המכשיר עכשיו."_s, u"No task is holding the device right now."_s,
                u"No task is holding the device right now."_s),
            TextStyle::caption(), &Skin::dim));
    }
    column->addWidget(card);

    // The queue controls.
    if (live && live->controls) {
        auto *controls = new QWidget;
        controls->setObjectName(u"controls"_s);
        auto *row = new QHBoxLayout(controls);
        row->setContentsMargins({});
        row->setSpacing(10);
        // Makes one button and ties it to its word. The object name "queue-" plus the word is what
        // refreshControls() searches for, so a word added here has to be added to the list there
        // too.
        auto control = [this](const QString &title, const QString &symbol, const QString &word,
                           std::function<Tone()> tone) {
            auto *button = new ToneButton(
                {symbol, false, std::move(tone), TextStyle::semibold(TextStyle::subheadline()), 40, 12});
            button->setObjectName(u"queue-"_s + word);
            button->setText(title);
            button->setAccessibleName(title);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            connect(button, &QAbstractButton::clicked, this, [this, word] { press(word); });
            return button;
        };
        // Resume and stop take the same place, chosen by the paused flag. Both buttons in the row
        // have a stretch of 1 and share its width equally.
        if (live->paused)
            row->addWidget(control(L::t(u"המשך"_s, u"Resume"_s, u"Продолжить"_s), u"play.fill"_s, u"resume"_s,
                               [] { return Ink::green(); }),
                1);
        else
            row->addWidget(control(L::t(u"עצירת התור"_s, u"Stop queue"_s, u"Stop queue"_s), u"pause.fill"_s,
                               u"stop"_s, [] { return Ink::amber(); }),
                1);
        row->addWidget(control(L::t(u"רענון"_s, u"Refresh"_s, u"Обновить"_s), u"arrow.clockwise"_s,
                           u"refresh"_s, [] { return Skins::current().accent; }),
            1);
        column->addWidget(controls);
    }

    // The waiting line, numbered in the order sent.
    if (live && !live->waiting.isEmpty()) {
        QVBoxLayout *queue = nullptr;
        // group() fills the queue pointer, so this call has to come before the first use of it.
        column->addWidget(group(u"queue"_s, queue));
        queue->addWidget(Marketing::sectionTitle(
            L::t(u"בתור"_s, u"Waiting in line"_s, u"Waiting in line"_s), live->waiting.size()));
        // This moves the list from the view into the new page; render() takes it back before the
        // page is deleted.
        queue->addWidget(m_waiters);
        // The callbacks may run long after build() has returned, while scrolling. They go through
        // m_built, which names this reply until render() replaces it and empties the list. The
        // first one gives the waiter's own id, so a waiter that moves from place 3 to place 2 is
        // still the same row.
        m_waiters->setRows(LazyRows::byPosition(
            int(live->waiting.size()), [this](int row) { return m_built->live->waiting.at(row).id(); },
            [this](int row) {
                const MarketingDevicePage::Live::Waiter &waiter = m_built->live->waiting.at(row);
                // Only the two texts enter the hash. The place and the age are left out: they
                // change from reply to reply, and setRemakeOnSetRows(true) has the visible cards
                // made anew in any case.
                return qHashMulti(
                    0, Marketing::he(waiter.whoHe, waiter.who), Marketing::he(waiter.whyHe, waiter.why));
            },
            [this](int row) { return waiterCard(m_built->live->waiting.at(row), row); }));
        // The list has been hidden since the constructor or the last render(), and gaining a
        // parent does not show it again. Without waiters it stays hidden in the view.
        m_waiters->show();
    }

    // The last actions, counted by today's total.
    if (live && !live->recentActions.isEmpty()) {
        QVBoxLayout *actions = nullptr;
        column->addWidget(group(u"actions"_s, actions));
        // The title counts today's actions, not the lines beneath it: with 5 steps sent and 40
        // done today it says 40.
        actions->addWidget(Marketing::sectionTitle(
            L::t(u"פעולות אחרונות"_s, u"Last actions"_s, u"Last actions"_s), live->actionsToday));
        auto *steps = new Card;
        steps->add(text(u"actions.today"_s,
            L::t(u"היום: "_s, u"Today: "_s, u"Today: "_s) + QString::number(live->actionsToday) + u' '
                + L::t(u"פעולות במכשיר"_s, u"actions on the device"_s, u"actions on the device"_s),
            TextStyle::caption2(), &Skin::faint));
        for (const MarketingDevicePage::Live::Step &step : live->recentActions) {
            auto *line = new QHBoxLayout;
            // A step that failed is marked by a pink dot, one that succeeded by a green one.
            line->addWidget(new ToneDot(5, step.ok ? Ink::green() : Ink::pink()), 0, Qt::AlignVCenter);
            line->addWidget(text(u"step.action"_s, Marketing::he(step.actionHe, step.action),
                                TextStyle::caption(), &Skin::text),
                1);
            QLabel *at = text(u"step.at"_s, Marketing::clock(step.at), TextStyle::caption2(), &Skin::faint);
            at->setWordWrap(false);
            line->addWidget(at);
            steps->content()->addLayout(line);
        }
        actions->addWidget(steps);
    }

    // The session log, always.
    QVBoxLayout *sessions = nullptr;
    // Unlike the other groups, this one is there with no entries as well. The two tests below
    // exclude each other: a card with an explanation for an empty log, the lazy list for any
    // other.
    column->addWidget(group(u"sessions"_s, sessions));
    sessions->addWidget(Marketing::sectionTitle(
        L::t(u"יומן סשנים"_s, u"Session log"_s, u"Session log"_s), page.sessions.size()));
    if (page.sessions.isEmpty()) {
        auto *empty = new Card;
        empty->setObjectName(u"sessions.empty"_s);
        empty->add(text(u"sessions.empty.text"_s,
            L::t(u"כל סשן במכשיר נרשם כאן מרגע שהוא מתחיל."_s,
                u"Every session on the device is written here from the moment it starts."_s,
                u"Every session on the device is written here from the moment it starts."_s),
            TextStyle::caption(), &Skin::dim));
        sessions->addWidget(empty);
    }
    if (!page.sessions.isEmpty()) {
        sessions->addWidget(m_sessionRows);
        // Works like the waiting list: rows are named by the session's id and read through
        // m_built.
        m_sessionRows->setRows(LazyRows::byPosition(
            int(page.sessions.size()), [this](int row) { return m_built->sessions.at(row).id(); },
            [this](int row) {
                const MarketingSession &session = m_built->sessions.at(row);
                // Many fields enter the hash, so a session that is still going gets a new one as
                // its actions or its last time change. value_or() makes a missing translation and
                // an empty one hash alike. A further field that should count as a change of the
                // row belongs in this list.
                return qHashMulti(0, session.kind, session.open, session.purpose,
                    session.purposeHe.value_or(QString()), session.first, session.last, session.reason,
                    session.actions, session.automationName, session.automationNameHe.value_or(QString()),
                    session.dropped);
            },
            [this](int row) { return new SessionRow(m_built->sessions.at(row)); }));
        m_sessionRows->show();
    }

    // The automations on the device and those planned to move to it.
    if (!page.automations.isEmpty() || !page.planned.isEmpty()) {
        QVBoxLayout *uses = nullptr;
        column->addWidget(group(u"uses"_s, uses));
        uses->addWidget(Marketing::sectionTitle(
            L::t(u"אוטומציות במכשיר"_s, u"Automations on this device"_s, u"Automations on this device"_s),
            std::nullopt));
        auto *list = new Card;
        for (const MarketingDevicePage::Uses &use : page.automations)
            list->add(
                text(u"uses.name"_s, Marketing::he(use.nameHe, use.name), TextStyle::caption(), &Skin::text));
        // The amber line divides the card: names above it run on this device now, names below it
        // are planned. Their labels share one object name, so only their position relative to this
        // line tells them apart.
        if (!page.planned.isEmpty()) {
            QLabel *move = text(u"uses.planned"_s,
                L::t(u"יעברו לכאן כשיתחבר:"_s, u"Move here once it connects:"_s,
                    u"Move here once it connects:"_s),
                TextStyle::caption2(), nullptr);
            Tint::text(move, [] { return Ink::amber(); });
            list->add(move);
            for (const MarketingDevicePage::Uses &use : page.planned)
                list->add(text(
                    u"uses.name"_s, Marketing::he(use.nameHe, use.name), TextStyle::caption(), &Skin::text));
        }
        uses->addWidget(list);
    }
    // Absorbs the height left over on a short page, so the groups stay at the top.
    column->addStretch(1);
    return groups;
}

void DeviceWorkView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_frame.pageShown(event);
}

// The frame is told before the base class here and after it in showEvent(), so the two handlers
// mirror each other.
void DeviceWorkView::hideEvent(QHideEvent *event)
{
    m_frame.pageHidden(event);
    QWidget::hideEvent(event);
}
