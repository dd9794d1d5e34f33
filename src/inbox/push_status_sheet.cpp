/*
 * Shows three things side by side: the push center's permission state, the status read from
 * webapi/push/status and the outcome of a test notification. load() and sendTest() are coroutines
 * that write their results to members and call render(), which throws the old body away, builds
 * new cards from those members and lets fit() set the height. The first show starts the first
 * read, and an answered test ends with another read, so the cards follow what the service says
 * after it. The sheet deletes itself on closing while a request may still be in flight, so both
 * coroutines check a QPointer after waiting and before they touch a member. The static functions
 * only turn states and replies into text.
 */
#include "inbox/push_status_sheet.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QJsonArray>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "core/bidi.h"
#include "core/decode/lenient.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/centred_column.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/sheet_bar.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "net/api.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int sheetWidth = 480;
constexpr int sheetTallest = 620;
constexpr int sheetShortest = 200;
constexpr int sheetInset = 24; // between the sheet and the top and foot of its window

// The label is made without a parent: whoever adds it to a layout or card hands it over. Word wrap
// is on by default here, and the headlines that share a row with a pill turn it off again.
QLabel *sheetLabel(const QString &text, const QFont &font, const QString &id = {})
{
    auto *label = new QLabel(text);
    if (!id.isEmpty())
        label->setObjectName(id);
    label->setFont(font);
    label->setWordWrap(true);
    // Device names and reasons arrive from outside. With Qt's default AutoText, a string that
    // looks like HTML would be rendered as markup instead of being shown as written.
    label->setTextFormat(Qt::PlainText);
    // A plain label aligns a Latin text (a device name, a failure from the desktop) to the left
    // even in a right-to-left sheet: every label takes the interface's leading edge.
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    // Without AlignAbsolute Qt mirrors left and right in a right-to-left widget, so the AlignRight
    // chosen here would flip back to the left.
    label->setAlignment(Qt::AlignAbsolute | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    return label;
}

// A headline with a pill at the far end of the row.
QWidget *titledRow(QWidget *title, Pill *pill)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins({});
    line->setSpacing(8);
    line->addWidget(title, 0, Qt::AlignVCenter);
    // The stretch takes the spare width and pushes the pill to the far end. A horizontal layout is
    // mirrored in a right-to-left interface, so the pill then sits at the left.
    line->addStretch(1);
    line->addWidget(pill, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

PushStatus::Device PushStatus::Device::decode(const Json &json)
{
    Fields<Device> f(json);
    // The values fill the struct by position, so their order must follow the declaration: three of
    // them share one type, and a swap would still compile. Absent optional fields stay nullopt
    // here, and deviceLine() and deviceCard() choose what to show instead.
    return {f.req<QString>(u"token_tail"_s), f.opt<QString>(u"env"_s), f.opt<QString>(u"device_name"_s),
        f.opt<QString>(u"app_build"_s)};
}

PushStatus PushStatus::decode(const Json &json)
{
    Fields<PushStatus> f(json);
    // The reason is asked for as a required field even when configured is true; serverText() then
    // ignores it.
    return {f.req<bool>(u"configured"_s), f.req<QString>(u"reason"_s), f.req<QList<Device>>(u"devices"_s)};
}

PushStatusSheet::PushStatusSheet(QWidget *parent)
    : QDialog(parent)
    , m_column(new QVBoxLayout)
{
    setObjectName(u"push.sheet"_s);
    setWindowTitle(L::t(u"התראות"_s, u"Notifications"_s, u"Уведомления"_s));
    // A sheet of the window it opens over, not a window of its own whose title bar repeats the
    // title and offers to maximise it: its bar holds the title and Done, Escape closes it.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::WindowModal);
    // Done and Escape both end in the sheet's deletion through this attribute. A read or test
    // still waiting at that moment finds its QPointer null and stops.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(sheetWidth, sheetTallest);

    auto *done = sheetBarButton(u"push.done"_s, L::t(u"סיום"_s, u"Done"_s, u"Готово"_s));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->setSpacing(0);
    m_bar = sheetBar(nullptr, windowTitle(), done);
    frame->addWidget(m_bar);

    auto *content = new QWidget;
    m_content = content;
    // m_column was created without a parent in the initialiser list; from here the content widget
    // owns it.
    content->setLayout(m_column);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(16);
    frame->addWidget(verticalScroller(content), 1);

    // The signal carries no data that is used: render() reads the push center afresh, so a change
    // of permission shows without another request to the service.
    connect(&PushCenter::shared(), &PushCenter::changed, this, &PushStatusSheet::render);
    // m_bar and m_content have to be set by now, because render() ends in fit(), which measures
    // both. As m_loading starts out true and there is no status, this first body holds the
    // permission card and a spinner; the read itself waits for showEvent().
    render();
}

PushStatusSheet::Named PushStatusSheet::authorizationName(PushCenter::Authorization state)
{
    // There is no default label, so a compiler with switch warnings on can point out an enumerator
    // added later. NotDetermined leaves the switch and shares the final return with any value that
    // matches no case.
    switch (state) {
    case PushCenter::Authorization::Denied:
        return {L::t(u"חסום"_s, u"Blocked"_s, u"Заблокированы"_s), u"blocked"_s};
    case PushCenter::Authorization::Authorized:
        return {L::t(u"מאושר"_s, u"Allowed"_s, u"Разрешены"_s), u"ok"_s};
    case PushCenter::Authorization::Provisional:
        return {L::t(u"שקט"_s, u"Quiet"_s, u"Тихо"_s), u"warn"_s};
    case PushCenter::Authorization::Ephemeral:
        return {L::t(u"זמני"_s, u"Temporary"_s, u"Временно"_s), u"warn"_s};
    case PushCenter::Authorization::NotDetermined:
        break;
    }
    return {L::t(u"לא נשאל"_s, u"Not asked"_s, u"Не запрошено"_s), u"pending"_s};
}

PushStatusSheet::Named PushStatusSheet::desktopName()
{
    return {L::t(u"לא מתקבלות"_s, u"Not received"_s, u"Не приходят"_s), u"off"_s};
}

QString PushStatusSheet::desktopLine()
{
    return L::t(u"המחשב הזה לא מקבל התראות. משימה שהסתיימה מופיעה בשיחה שלה ובמשימות."_s,
        u"This desktop does not receive notifications. A finished task shows in its chat and in Tasks."_s,
        u"Этот компьютер не получает уведомления. Завершённая задача видна в своём чате и в «Задачах»."_s);
}

// An empty reason stands for success, so a caller must pass one only when that is what it means.
// Codes are compared exactly, and an unknown one is shown raw behind a general sentence:
// "some_code" gives "The server cannot send yet: some_code".
QString PushStatusSheet::reasonText(const QString &reason)
{
    if (reason.isEmpty())
        return L::t(u"השרת יכול לשלוח התראות לחשבון הזה."_s,
            u"The server can send notifications to this account."_s,
            u"Сервер может отправлять уведомления этому аккаунту."_s);
    if (reason == u"apns_key_missing"_s || reason == u"apns_key_id_missing"_s)
        return L::t(u"מפתח ההתראות של Apple עוד לא הותקן בשרת."_s,
            u"The Apple push key is not installed on the server yet."_s,
            u"Ключ push-уведомлений Apple ещё не установлен на сервере."_s);
    if (reason == u"apns_team_missing"_s)
        return L::t(u"חסר מזהה הצוות של Apple בהגדרות השרת."_s,
            u"The Apple team id is missing from the server settings."_s,
            u"В настройках сервера нет идентификатора команды Apple."_s);
    return L::t(u"השרת לא מוכן לשלוח: "_s, u"The server cannot send yet: "_s,
               u"Сервер пока не может отправлять: "_s)
        + reason;
}

QString PushStatusSheet::serverText(const std::optional<PushStatus> &status)
{
    // The reason counts only while configured is false. A status with configured true and the
    // reason "apns_team_missing" still gives the text that the server can send.
    return reasonText(status && !status->configured ? status->reason : QString());
}

// Reads a refusal by the first result that carries a non-empty string as its reason. For example,
// results of [{"reason": ""}, {"reason": "apns_key_missing"}] skip the first entry and give the
// text about the missing key, while an empty list, or a first reason of "no_devices", gives the
// text that no device is registered.
QString PushStatusSheet::testOutcome(const QJsonObject &reply)
{
    if (Lenient::accepted(reply))
        return L::t(u"נשלח. ההתראה אמורה להגיע עכשיו."_s, u"Sent. The notification should arrive now."_s,
            u"Отправлено. Уведомление должно прийти сейчас."_s);
    QJsonArray results;
    const QJsonValue listed = reply.value(u"results"_s);
    if (listed.isArray()) {
        const QJsonArray all = listed.toArray();
        // Anything but a list of objects counts as no results.
        const bool objects
            = std::all_of(all.begin(), all.end(), [](const QJsonValue &one) { return one.isObject(); });
        // One entry that is not an object discards the whole list, not just that entry, and the
        // reply then reads as having no device.
        if (objects)
            results = all;
    }
    QString first;
    for (const QJsonValue &one : std::as_const(results)) {
        const QJsonValue reason = one.toObject().value(u"reason"_s);
        if (reason.isString() && !reason.toString().isEmpty()) {
            first = reason.toString();
            break;
        }
    }
    // "no_devices" has to be caught before reasonText(), which does not know that code and would
    // show it raw behind its general sentence.
    if (!results.isEmpty() && first != u"no_devices"_s)
        return reasonText(first);
    return L::t(u"אין מכשיר רשום לחשבון הזה."_s, u"No device is registered for this account."_s,
        u"Для этого аккаунта не зарегистрировано ни одного устройства."_s);
}

QString PushStatusSheet::testFailed()
{
    return L::t(
        u"הבדיקה לא יצאה לדרך."_s, u"The test could not be sent."_s, u"Не удалось отправить проверку."_s);
}

QString PushStatusSheet::readFailure()
{
    return L::t(u"לא הצלחנו לקרוא את מצב ההתראות. נסה שוב."_s,
        u"Could not read the notification status. Please try again."_s,
        u"Не удалось прочитать состояние уведомлений. Попробуйте ещё раз."_s);
}

// With the tail 9f3c, no env and build 42, an English interface reads "…9f3c · production · build
// 42". value_or() replaces only a nullopt: an empty string held in env or appBuild is shown as it
// is.
QString PushStatusSheet::deviceLine(const PushStatus::Device &device)
{
    // The token, the environment and the build keep their own direction inside a line of the
    // interface's.
    const QString separator = u" \u00B7 "_s;
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    return Bidi::mark(rightToLeft) + Bidi::isolated(u"\u2026"_s + device.tokenTail, false) + separator
        + Bidi::isolated(device.env.value_or(u"production"_s)) + separator
        + L::t(u"גרסה"_s, u"build"_s, u"сборка"_s) + u' ' + Bidi::isolated(device.appBuild.value_or(u"?"_s));
}

QCoro::Task<> PushStatusSheet::load()
{
    // Lives in the coroutine's own frame, so it can still be asked after the sheet has been
    // deleted.
    QPointer self(this);
    // Taken before anything is awaited, so tickets follow the order of the calls and not the order
    // in which replies arrive.
    const NewestStamp::Ticket ticket = m_reads.next();
    m_loading = true;
    // Shows the spinner only when there is no status yet. On a later read the body keeps what it
    // had, cards or failure, until the new result is in.
    render();
    PushCenter::shared().syncRegistration();
    // The result is held in locals until the check below, because by the time the reply arrives
    // the sheet may be gone and its members with it.
    std::optional<PushStatus> read;
    bool failed = false;
    try {
        const API::Typed<PushStatus> page = co_await API::page<PushStatus>(u"webapi/push/status"_s);
        read = *page.value;
    } catch (const API::Unauthorized &) {
        // Only the fact of a failure is kept, not its cause: both handlers lead to the one
        // readFailure() text.
        failed = true;
    } catch (const std::exception &) {
        failed = true;
    }
    // Closed meanwhile, or overtaken by a newer read: that read decides what shows.
    if (!self || !m_reads.isNewest(ticket))
        co_return;
    // A success clears an earlier failure. A failure leaves the old m_status in place, but
    // render() puts the failure card first, so the old device and server cards stay out of sight
    // until a read succeeds.
    if (read) {
        m_status = std::move(read);
        m_failure.clear();
    } else if (failed) {
        m_failure = readFailure();
    }
    // An overtaken read returns before this line and leaves the flag alone. With reads 1 and 2 in
    // flight, read 1 coming back changes nothing, and read 2 publishes its result and ends the
    // loading state.
    m_loading = false;
    render();
}

QCoro::Task<> PushStatusSheet::sendTest()
{
    QPointer self(this);
    // Set before the first wait, so the click handler in serverCard() already sees it on a second
    // click. It stays set until the status has been read again, which keeps the button disabled
    // for that long too.
    m_testing = true;
    m_testResult.clear();
    render();
    std::optional<QJsonObject> reply;
    try {
        reply = co_await API::post(u"webapi/push/test"_s, QJsonObject {});
    } catch (const std::exception &) {
        reply.reset();
    }
    if (!self)
        co_return;
    // The request itself failed, so there is no answer to interpret, and the status is not read
    // again.
    if (!reply) {
        m_testResult = testFailed();
        m_testing = false;
        render();
        co_return;
    }
    m_testResult = testOutcome(*reply);
    // Puts the outcome on the server card at once, before the status read that follows has
    // finished.
    render();
    co_await load();
    // load() also returns normally when the sheet was closed during its own wait, so the earlier
    // check no longer holds and has to be repeated.
    if (!self)
        co_return;
    m_testing = false;
    render();
}

void PushStatusSheet::fit()
{
    // As tall as what it shows (its lower half stood empty under three short cards), within the
    // window it is a sheet of; longer content scrolls.
    const QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
    // For a window 500 high the room is 500 - 48 = 452; for one 220 high it would be 172, and the
    // sheet takes 200 instead. This lower limit also keeps the upper bound below from falling
    // under sheetShortest, which std::clamp does not allow.
    const int room = host ? std::max(sheetShortest, host->height() - 2 * sheetInset) : sheetTallest;
    // Wrapped labels get taller as they get narrower, so the layout is asked for its height at the
    // sheet's fixed width rather than for its plain size hint.
    const int wanted = m_bar->sizeHint().height() + m_content->layout()->totalHeightForWidth(sheetWidth) + 2;
    // In a window 700 high the room is 652: content wanting 400 gets 400, and content wanting 900
    // gets 620, with the rest reached by scrolling.
    resize(sheetWidth, std::clamp(wanted, sheetShortest, std::min(room, sheetTallest)));
}

void PushStatusSheet::showEvent(QShowEvent *event)
{
    // Hung from the top of its window, so the cards that arrive later lengthen it downwards.
    if (const QWidget *host = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect over = host->geometry();
        // Centred across the window: with the window at x 100 and 1000 wide, a sheet 480 wide goes
        // to 100 + 260 = 360.
        move(over.x() + (over.width() - width()) / 2, over.y() + sheetInset);
    }
    QDialog::showEvent(event);
    // A sheet can be shown more than once, for instance after being hidden. It is placed anew each
    // time, but the first read is started only once.
    if (m_started)
        return;
    m_started = true;
    // The empty callback has nothing to do, as load() publishes its own result.
    QCoro::connect(load(), this, [] {});
}

void PushStatusSheet::render()
{
    if (m_body) {
        // The old body stays in m_column until the event loop deletes it. Layouts give hidden
        // widgets no room, so hiding it now keeps fit() from measuring both bodies. It is not
        // deleted at once because render() can run inside the click of a button in that very body:
        // Try again and the test button both reach it before their handler returns.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget;
    auto *stack = new QVBoxLayout(m_body);
    stack->setContentsMargins({});
    stack->setSpacing(16);
    stack->addWidget(permissionCard());
    // The order of the branches sets what wins: a spinner only while there is nothing to show yet,
    // then a failed read, and the two cards otherwise.
    if (m_loading && !m_status) {
        auto *progress = new QWidget;
        progress->setObjectName(u"push.progress"_s);
        auto *line = new QHBoxLayout(progress);
        line->setContentsMargins(32, 32, 32, 32);
        line->addWidget(new Spinner(20), 0, Qt::AlignCenter);
        stack->addWidget(progress);
    } else if (!m_failure.isEmpty()) {
        stack->addWidget(failureCard());
    } else {
        stack->addWidget(deviceCard());
        stack->addWidget(serverCard());
    }
    // Takes up the height left over when the content is shorter than sheetShortest, so the cards
    // keep their own height at the top.
    stack->addStretch(1);
    m_column->addWidget(m_body);
    m_body->show(); // now, not from the event loop: the sheet measures it at once
    fit();
}

QWidget *PushStatusSheet::permissionCard()
{
    const PushCenter &push = PushCenter::shared();
    auto *card = new Card;
    card->setObjectName(u"push.permission"_s);
    auto *label = new QWidget;
    auto *labelLine = new QHBoxLayout(label);
    labelLine->setContentsMargins({});
    labelLine->setSpacing(6);
    labelLine->addWidget(new SymbolView(u"bell.badge"_s, 16, [] { return Skins::current().text; }));
    auto *labelText = sheetLabel(
        L::t(u"הרשאה במכשיר"_s, u"Permission on this device"_s, u"Разрешение на этом устройстве"_s),
        TextStyle::headline());
    // Beside a stretch and a pill, a wrapping headline could be folded onto two lines; unwrapped,
    // it asks for its full width.
    labelText->setWordWrap(false);
    Tint::text(labelText, &Skin::text);
    labelLine->addWidget(labelText);
    // A desktop no remote notification reaches says what it does instead of a permission that
    // would read as if notifications came.
    const bool remote = PushRegistry::receivesRemote();
    const Named named = remote ? authorizationName(push.authorization()) : desktopName();
    auto *pill = new Pill(named.text, Ink::state(named.word));
    pill->setObjectName(u"push.permission.state"_s);
    card->add(titledRow(label, pill));
    auto *explanation
        = sheetLabel(remote ? L::t(u"ההתראה נשלחת כשמשימה מסתיימת, בשיחה או בפרויקט."_s,
                         u"A notification is sent when a task finishes, in a conversation or in a project."_s,
                         u"Уведомление приходит, когда задача завершается, в разговоре или в проекте."_s)
                            : desktopLine(),
            TextStyle::subheadline(), u"push.permission.explanation"_s);
    Tint::text(explanation, &Skin::dim);
    card->add(explanation);
    // The desktop has no settings page of the app to open: no "Open Settings" here. Its failure
    // to register only repeats, in other words, what the line above says.
    if (remote && !push.failure().isEmpty()) {
        auto *failure = sheetLabel(push.failure(), TextStyle::caption(), u"push.failure"_s);
        Tint::text(failure, Ink::pink());
        card->add(failure);
    }
    return card;
}

QWidget *PushStatusSheet::failureCard()
{
    auto *card = new Card;
    card->setObjectName(u"push.readFailure"_s);
    auto *text = sheetLabel(m_failure, TextStyle::subheadline(), u"push.readFailure.text"_s);
    Tint::text(text, Ink::pink());
    card->add(text);
    auto *retry = new ToneButton(
        {u"arrow.clockwise"_s, false, [] { return Skins::current().accent; }, TextStyle::callout(), 30, 12});
    retry->setObjectName(u"push.retry"_s);
    retry->setText(L::t(u"נסה שוב"_s, u"Try again"_s, u"Повторить"_s));
    retry->setAccessibleName(retry->text());
    connect(retry, &QAbstractButton::clicked, this, [this] { QCoro::connect(load(), this, [] {}); });
    card->content()->addWidget(retry, 0, Qt::AlignLeading);
    return card;
}

QWidget *PushStatusSheet::deviceCard()
{
    auto *card = new Card;
    card->setObjectName(u"push.devices"_s);
    auto *title
        = sheetLabel(L::t(u"המכשיר הזה"_s, u"This device"_s, u"Это устройство"_s), TextStyle::headline());
    Tint::text(title, &Skin::text);
    card->add(title);
    // A status that was never read and one with an empty device list get the same line below.
    if (m_status && !m_status->devices.isEmpty()) {
        for (const PushStatus::Device &device : std::as_const(m_status->devices)) {
            auto *block = new QWidget;
            // The token tail in the object name lets one device's block be found among several.
            block->setObjectName(u"push.device."_s + device.tokenTail);
            auto *lines = new QVBoxLayout(block);
            lines->setContentsMargins({});
            lines->setSpacing(4);
            // A name that is present but empty is replaced as well, so the block does not begin
            // with a blank line.
            const QString name = device.deviceName && !device.deviceName->isEmpty()
                ? *device.deviceName
                : L::t(u"מכשיר רשום"_s, u"Registered device"_s, u"Зарегистрированное устройство"_s);
            auto *nameLabel = sheetLabel(
                name, TextStyle::weighted(TextStyle::subheadline(), QFont::Medium), u"push.device.name"_s);
            Tint::text(nameLabel, &Skin::text);
            lines->addWidget(nameLabel);
            auto *detail = sheetLabel(deviceLine(device), TextStyle::caption(), u"push.device.detail"_s);
            Tint::text(detail, &Skin::faint);
            lines->addWidget(detail);
            card->add(block);
        }
    } else {
        auto *none = sheetLabel(
            L::t(u"המכשיר הזה עוד לא נרשם לשרת."_s, u"This device is not registered with the server yet."_s,
                u"Это устройство ещё не зарегистрировано на сервере."_s),
            TextStyle::subheadline(), u"push.noDevice"_s);
        Tint::text(none, &Skin::dim);
        card->add(none);
    }
    return card;
}

QWidget *PushStatusSheet::serverCard()
{
    auto *card = new Card;
    card->setObjectName(u"push.server"_s);
    auto *title = sheetLabel(L::t(u"השרת"_s, u"Server"_s, u"Сервер"_s), TextStyle::headline());
    title->setWordWrap(false);
    Tint::text(title, &Skin::text);
    // Ready needs both a status that has been read and its configured flag; anything else gives
    // the amber pill.
    const bool ready = m_status && m_status->configured;
    auto *pill = ready ? new Pill(L::t(u"מוכן"_s, u"Ready"_s, u"Готов"_s), Ink::green())
                       : new Pill(L::t(u"לא מוכן"_s, u"Not ready"_s, u"Не готов"_s), Ink::amber());
    pill->setObjectName(u"push.server.state"_s);
    card->add(titledRow(title, pill));
    auto *reason = sheetLabel(serverText(m_status), TextStyle::subheadline(), u"push.server.reason"_s);
    Tint::text(reason, &Skin::dim);
    card->add(reason);

    auto *test = new ToneButton(
        {u"paperplane.fill"_s, false, [] { return Skins::current().accent; }, TextStyle::callout(), 30, 12});
    test->setObjectName(u"push.test"_s);
    const QString testText
        = L::t(u"שלח התראת בדיקה"_s, u"Send test notification"_s, u"Отправить проверочное уведомление"_s);
    // Set apart from the visible text, which is cleared during a test: the button keeps its name
    // for a screen reader while it shows only a spinner.
    test->setAccessibleName(testText);
    test->setText(testText);
    if (m_testing) {
        // Keeps its width while the spinner stands in for its text.
        test->setMinimumWidth(test->sizeHint().width());
        // Cleared only after the width has been taken, since the size hint depends on the text.
        test->setText({});
        test->setEnabled(false);
        auto *inside = new QHBoxLayout(test);
        inside->setContentsMargins({});
        inside->addWidget(new Spinner(14), 0, Qt::AlignCenter);
    }
    connect(test, &QAbstractButton::clicked, this, [this] {
        if (!m_testing)
            QCoro::connect(sendTest(), this, [] {});
    });
    card->content()->addWidget(test, 0, Qt::AlignLeading);
    if (!m_testResult.isEmpty()) {
        auto *result = sheetLabel(m_testResult, TextStyle::caption(), u"push.testResult"_s);
        Tint::text(result, &Skin::dim);
        card->add(result);
    }
    return card;
}

void PushStatusSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().shell.resolve());
    // Without a title bar its edge is drawn, so it stands apart from the page under it.
    painter.setPen(Skins::current().line.resolve());
    // A one-pixel pen draws the right and bottom edges of a rectangle one pixel beyond its size.
    // In a sheet 480 wide the right edge would fall on column 480, outside the widget; one less
    // puts it on column 479, the last visible one.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
