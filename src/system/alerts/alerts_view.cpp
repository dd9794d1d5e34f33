/*
 * Builds the alerts page and keeps it in step with one polled reply. The constructor makes the
 * cards once; render() then writes the shown values from the feed's reply and the page's own
 * state, and runs again whenever the feed or the running action changes. Clicks do not alter the
 * shown set-up themselves: save() posts the changed key, the feed reloads, and the new reply comes
 * back through render(). Polling is started by showEvent() after a first load and stopped by
 * hideEvent().
 */
#include "system/alerts/alerts_view.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtNumeric>

#include <cmath>
#include <limits>

#include "core/bidi.h"
#include "core/common_words.h"
#include "core/dates.h"
#include "core/lang.h"
#include "kit/card.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/on_off_switch.h"
#include "kit/pill.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "app/shell_style.h"
#include "net/api.h"
#include "app/recorder.h"
#include "net/screen.h"
#include "system/alerts/alerts_parts.h"

using namespace Qt::StringLiterals;

// A sum that stops at the ends of the range: a stored value may be any whole number the reply
// carries, and one step past the largest is still the largest.
namespace {

qint64 stepSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Overflow can only happen towards the sign of `b`, so that sign picks the end: the largest
    // value plus 1 gives the largest, the smallest minus 1 the smallest.
    if (qAddOverflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace

// A whole-number stepper that shows the stored value even outside its range: it never clamps
// what it shows, and a step only asks (`stepped`) for a value inside the range.
class AlertsStepper : public QWidget
{
public:
    // An hour reads left to right in every language; minutes with their unit read in the page's.
    AlertsStepper(const QString &id, QString title, std::function<QString(qint64)> shown, bool leftToRight,
        QWidget *parent)
        : QWidget(parent)
        , m_shown(std::move(shown))
    {
        setObjectName(id);
        setAccessibleName(id);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins({});
        row->setSpacing(6);
        row->addWidget(WrittenText::label(title, TextStyle::subheadline(), &Skin::text));
        row->addStretch(1);
        m_value = WrittenText::label({}, TextStyle::monospaced(TextStyle::subheadline()), &Skin::dim);
        m_value->setObjectName(id + u".value"_s);
        if (leftToRight)
            m_value->setLayoutDirection(Qt::LeftToRight);
        row->addWidget(m_value);
        m_down = new QToolButton(this);
        m_down->setObjectName(id + u".down"_s);
        m_down->setText(u"−"_s);
        m_up = new QToolButton(this);
        m_up->setObjectName(id + u".up"_s);
        m_up->setText(u"+"_s);
        row->addWidget(m_down);
        row->addWidget(m_up);
        connect(m_down, &QToolButton::clicked, this, [this] { step(-m_step); });
        connect(m_up, &QToolButton::clicked, this, [this] { step(m_step); });
    }

    // Given by the owner after construction; while it is empty a click does nothing. It receives
    // the wanted value, and storing it is the owner's work.
    std::function<void(qint64)> stepped;

    // Shows a value without calling `stepped`, so render() can call it on each poll and cause no
    // save. A button is enabled when its step would change the value: in the range 5 to 240 by 5,
    // a value of 240 leaves only the down button on, as 245 is cut back to 240.
    void set(qint64 value, qint64 lowest, qint64 highest, qint64 step)
    {
        m_valueNow = value;
        m_lowest = lowest;
        m_highest = highest;
        m_step = step;
        m_value->setText(m_shown(value));
        // `any` is tested before target(), because std::clamp is undefined when the lowest bound
        // is above the highest. Both buttons are then off.
        const bool any = lowest <= highest;
        m_down->setEnabled(any && target(-step) != value);
        m_up->setEnabled(any && target(step) != value);
    }
    qint64 value() const { return m_valueNow; }
    QString shownText() const { return m_value->text(); }

private:
    qint64 target(qint64 delta) const
    {
        // A stored value beyond the range steps back into it, never further out.
        const qint64 wanted = stepSum(m_valueNow, delta);
        // With 5 to 240 by 5, a stored 300 goes to 240 by either button (295 and 305 are both
        // cut), and a stored 3 goes to 5 by the down button and to 8 by the up button.
        return std::clamp(wanted, m_lowest, m_highest);
    }
    void step(qint64 delta)
    {
        if (m_lowest > m_highest || !stepped)
            return;
        const qint64 next = target(delta);
        // `m_valueNow` is not changed here: the number on screen moves when set() brings the next
        // stored value, so a save that fails leaves the stored one showing.
        if (next != m_valueNow)
            stepped(next);
    }

    std::function<QString(qint64)> m_shown;
    QLabel *m_value;
    QToolButton *m_down;
    QToolButton *m_up;
    qint64 m_valueNow = 0;
    qint64 m_lowest = 0;
    qint64 m_highest = 0;
    qint64 m_step = 1;
};

namespace {

// A phone number that never breaks across lines: its spaces and hyphens do not break.
QString unbroken(QString number)
{
    // For display only: the characters put in are not plain spaces and hyphens, so the result must
    // not be saved or compared with the stored number.
    number.replace(u' ', QChar(0x00A0));
    number.replace(u'-', QChar(0x2011));
    return number;
}

} // namespace

namespace alerts_view {

// Posts, reloads, then calls `then`, in that order, so `then` already sees the reply that follows
// the save. The parameters are taken by value because the coroutine keeps its copies across each
// wait, while the page may be destroyed; both pointers turn null with it and are tested after the
// wait that precedes their use. An exception from the post skips the reload and `then`.
QCoro::Task<> postSave(
    QJsonObject body, QPointer<AlertsView> view, QPointer<FeedBase> feed, std::function<void()> then)
{
    co_await API::post(u"webapi/alerts"_s, body);
    if (!feed)
        co_return;
    co_await feed->load();
    if (view && then)
        then();
}

QCoro::Task<> postTest(QPointer<FeedBase> feed)
{
    QJsonObject body;
    body.insert(u"op"_s, u"test"_s);
    co_await API::post(u"webapi/alerts"_s, body);
    if (feed)
        co_await feed->load();
}

QLabel *wrapped(const QString &text, const QFont &font, Tone Skin::*tone)
{
    QLabel *label = WrittenText::label(text, font, tone);
    label->setWordWrap(true);
    return label;
}

// The box has no parent, so the caller must put it in a layout, which takes it over. The colour is
// passed as a function, so it is read from the current skin when asked for rather than fixed here.
QWidget *heading(const QString &symbol, const QString &text, const QFont &font)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins({});
    row->setSpacing(8);
    row->addWidget(new SymbolView(symbol, 18, [] { return Skins::current().text; }), 0, Qt::AlignVCenter);
    row->addWidget(WrittenText::label(text, font, &Skin::text), 1);
    return box;
}

QString lastCheckedLine(double lastTick)
{
    // A moment no date can hold (1e300) shows no line rather than a wrong one.
    constexpr double latest = 253402300799.0; // 31 December 9999
    // `!(lastTick > 0)` is also true for NaN, where `lastTick <= 0` would not be. A reply with no
    // tick carries 0 and gives an empty line, which render() hides.
    if (!(lastTick > 0) || !std::isfinite(lastTick) || lastTick > latest)
        return {};
    const QLocale locale = QLocale::system();
    return L::t(u"נבדק לאחרונה "_s, u"Last checked "_s, u"Последняя проверка "_s)
        + Dates::fixed(lastTick, locale.timeFormat(QLocale::ShortFormat), locale);
}

} // namespace alerts_view

AlertsView::AlertsView(QWidget *parent)
    : QWidget(parent)
    , m_feed(u"webapi/alerts"_s, pollEvery)
    , m_recorder(Recorder::make())
    , m_screen(new Screen(this))
{
    setObjectName(u"page.alerts"_s);
    m_screen->setTitle(title());
    m_screen->follow(m_feed);
    m_screen->follow(m_act);
    // The screen is ours, so it asks only while the page lives.
    m_screen->setRefresh([this] { return reload(); });

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins({});
    column->setSpacing(12);

    auto *intro = new Card;
    intro->setObjectName(u"intro"_s);
    intro->add(alerts_view::heading(
        u"bell.badge.fill"_s, title(), TextStyle::weighted(TextStyle::title3(), QFont::DemiBold)));
    intro->add(alerts_view::wrapped(
        L::t(u"כל מה שצריך להגיע אליך, במקום אחד. כשמשהו דורש אותך עכשיו, הסוכן הקולי מתקשר אליך "
             u"ומסביר מה קרה."_s,
            u"Everything that has to reach you, in one place. When something needs you now, the voice "
            u"agent calls you and explains what happened."_s,
            u"Всё, что должно до вас дойти, в одном месте. Когда что-то требует вас сейчас, голосовой "
            u"агент звонит и объясняет, что случилось."_s),
        TextStyle::subheadline(), &Skin::dim));
    column->addWidget(intro);

    column->addSpacing(8);
    QWidget *agentHeading = alerts_view::heading(u"phone.arrow.down.left.fill"_s,
        L::t(u"התראות סוכן"_s, u"Agent alerts"_s, u"Оповещения агента"_s), TextStyle::headline());
    agentHeading->setObjectName(u"alerts.section.agent"_s);
    column->addWidget(agentHeading);
    column->addWidget(makeAgentCard());
    column->addWidget(makeSourcesCard());
    column->addWidget(makeSystemCard());
    column->addWidget(makeRecentCard());
    column->addSpacing(8);
    QWidget *regularHeading = alerts_view::heading(u"bell"_s,
        L::t(u"התראות רגילות"_s, u"Regular notifications"_s, u"Обычные уведомления"_s),
        TextStyle::headline());
    regularHeading->setObjectName(u"alerts.section.regular"_s);
    column->addWidget(regularHeading);
    column->addWidget(makePushCard());
    column->addWidget(makeTeamCard());
    column->addStretch(1);
    m_screen->setContent(content);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_screen);

    // Connected after the cards are made, as render() writes through the widget pointers the make
    // functions set. The recorder is tied to renderSpeaking() alone, so its changes do not redraw
    // the whole page. The last render() fills the page before a reply exists.
    connect(&m_feed, &FeedBase::changed, this, &AlertsView::render);
    connect(&m_act, &Act::changed, this, &AlertsView::render);
    connect(m_recorder.get(), &Recorder::changed, this, &AlertsView::renderSpeaking);
    connect(m_recorder.get(), &Recorder::brokeOff, this, &AlertsView::renderSpeaking);
    render();
}

AlertsView::~AlertsView()
{
    // hideEvent() already cancels when the page is hidden; this covers a page destroyed without
    // it.
    if (m_recorder->recording())
        m_recorder->cancel();
}

QCoro::Task<> AlertsView::reload()
{
    return m_feed.load();
}

QString AlertsView::title()
{
    return L::t(u"התראות"_s, u"Alerts"_s, u"Оповещения"_s);
}

QString AlertsView::hoursLabel(qint64 hour)
{
    // 8 gives "08:00" and 24 gives "24:00", the highest hour the `to` stepper allows. The value is
    // not checked, so a stored 100 reads "100:00".
    return QString::asprintf("%02lld:00", static_cast<long long>(hour));
}

QWidget *AlertsView::makeAgentCard()
{
    auto *card = new Card;
    card->setObjectName(u"agent"_s);

    auto *switchRow = new QHBoxLayout;
    auto *labels = new QVBoxLayout;
    labels->setSpacing(3);
    labels->addWidget(
        WrittenText::label(L::t(u"הסוכן מתקשר אליי"_s, u"The agent calls me"_s, u"Агент звонит мне"_s),
            TextStyle::headline(), &Skin::text));
    labels->addWidget(alerts_view::wrapped(
        L::t(u"שיחה אמיתית לטלפון, מהקו שלנו. הסוכן אומר מה קרה, מי, מתי ומה כדאי לעשות, ועונה "
             u"על שאלות."_s,
            u"A real phone call from our line. The agent says what happened, who, when and what "
            u"to do, and answers questions."_s,
            u"Настоящий звонок с нашей линии. Агент говорит, что случилось, кто, когда и что "
            u"делать, и отвечает на вопросы."_s),
        TextStyle::caption(), &Skin::dim));
    switchRow->addLayout(labels, 1);
    m_enabled = new OnOffSwitch(u"alerts.enabled"_s);
    m_enabled->setTint(Ink::green());
    switchRow->addWidget(m_enabled, 0, Qt::AlignVCenter);
    card->content()->addLayout(switchRow);
    // The changes hold just the one key that was turned, so a switch cannot write back older
    // values of the other settings.
    connect(m_enabled, &OnOffSwitch::turned, this, [this](bool on) { save({{u"enabled"_s, on}}); });

    auto *pills = new QHBoxLayout;
    pills->setSpacing(6);
    m_callingPill = new Pill(L::t(u"בשיחה עכשיו"_s, u"Calling now"_s, u"Звонок идёт"_s), Ink::green());
    m_callingPill->setObjectName(u"alerts.pill.calling"_s);
    m_hoursPill = new Pill({}, Ink::amber());
    m_hoursPill->setObjectName(u"alerts.pill.hours"_s);
    m_minutesPill = new Pill({}, Ink::pink());
    m_minutesPill->setObjectName(u"alerts.pill.minutes"_s);
    pills->addWidget(m_callingPill);
    pills->addWidget(m_hoursPill);
    pills->addWidget(m_minutesPill);
    pills->addStretch(1);
    card->content()->addLayout(pills);
    card->add(Divider::make());

    auto *phoneRow = new QHBoxLayout;
    phoneRow->addWidget(WrittenText::label(
        L::t(u"הטלפון שלי"_s, u"My phone"_s, u"Мой телефон"_s), TextStyle::subheadline(), &Skin::text));
    phoneRow->addStretch(1);
    m_phoneEdit = new AlertsNumberButton;
    m_phoneEdit->setObjectName(u"alerts.phone.edit"_s);
    m_phoneEdit->setFlat(true);
    m_phoneEdit->setFont(TextStyle::monospaced(TextStyle::subheadline()));
    m_phoneEdit->setLayoutDirection(Qt::LeftToRight);
    m_phoneEdit->setMinimumWidth(60); // stays tappable with no number stored
    m_phoneField = new QLineEdit;
    m_phoneField->setObjectName(u"alerts.phone"_s);
    m_phoneField->setPlaceholderText(u"05…"_s);
    m_phoneField->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_phoneField->setLayoutDirection(Qt::LeftToRight);
    m_phoneField->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_phoneField->setMaximumWidth(160);
    m_phoneSave = new QPushButton(L::t(u"שמור"_s, u"Save"_s, u"Сохранить"_s));
    m_phoneSave->setObjectName(u"alerts.phone.save"_s);
    m_phoneSave->setFont(TextStyle::semibold(TextStyle::subheadline()));
    phoneRow->addWidget(m_phoneEdit);
    phoneRow->addWidget(m_phoneField);
    phoneRow->addWidget(m_phoneSave);
    card->content()->addLayout(phoneRow);
    connect(m_phoneEdit, &QPushButton::clicked, this, &AlertsView::openPhoneEditor);
    // `textEdited` fires for typing and not for setText(), so render() writing the field does not
    // come back here.
    connect(m_phoneField, &QLineEdit::textEdited, this, [this](const QString &text) { m_phone = text; });
    connect(m_phoneSave, &QPushButton::clicked, this, [this] {
        QPointer self(this);
        // The editor closes only after the post and the reload, so the button that returns already
        // carries the stored number. If the post throws, the field stays open with the typed text
        // in `m_phone`.
        save({{u"phone"_s, m_phone}}, [self] {
            if (!self)
                return;
            self->m_editingPhone = false;
            self->render();
        });
    });

    m_from = new AlertsStepper(
        u"alerts.from"_s, L::t(u"מתקשר מהשעה"_s, u"Calls from"_s, u"Звонит с"_s), &hoursLabel, true, card);
    // The stepper asks and save() answers: from 8, the plus button posts `hours_from` 9, and the
    // row shows 09:00 once the reload has brought it.
    m_from->stepped = [this](qint64 hour) { save({{u"hours_from"_s, hour}}); };
    m_to
        = new AlertsStepper(u"alerts.to"_s, L::t(u"עד השעה"_s, u"Until"_s, u"До"_s), &hoursLabel, true, card);
    m_to->stepped = [this](qint64 hour) { save({{u"hours_to"_s, hour}}); };
    card->add(m_from);
    card->add(m_to);
    card->add(alerts_view::wrapped(
        L::t(u"מחוץ לשעות ההתראה מחכה, והשיחה יוצאת כשהשעות נפתחות. שיחה שלא נענתה מנסה שוב אחרי 5 "
             u"דקות, ואחרי פעמיים מגיעה הודעה בצ׳אט."_s,
            u"Outside these hours the alert waits and the call goes out when they open. An unanswered "
            u"call is tried again after 5 minutes, then a chat message follows."_s,
            u"Вне этих часов оповещение ждёт и звонок уходит, когда часы начнутся. Неотвеченный звонок "
            u"повторяется через 5 минут, затем приходит сообщение в чат."_s),
        TextStyle::caption(), &Skin::faint));

    m_test = new AlertsTestButton(L::t(u"שיחת בדיקה"_s, u"Test call"_s, u"Тестовый звонок"_s));
    card->add(m_test);
    connect(m_test, &QPushButton::clicked, this, &AlertsView::askTestCall);
    return card;
}

QWidget *AlertsView::makeSourcesCard()
{
    auto *card = new Card;
    card->setObjectName(u"sources"_s);
    card->add(
        WrittenText::label(L::t(u"מה מפעיל שיחה"_s, u"What triggers a call"_s, u"Что запускает звонок"_s),
            TextStyle::headline(), &Skin::text));

    auto *switchRow = new QHBoxLayout;
    auto *labels = new QVBoxLayout;
    labels->setSpacing(3);
    labels->addWidget(alerts_view::heading(u"bubble.left.and.text.bubble.right.fill"_s, u"Corvane Inbox"_s,
        TextStyle::semibold(TextStyle::subheadline())));
    m_inboxLine = alerts_view::wrapped({}, TextStyle::caption(), &Skin::dim);
    labels->addWidget(m_inboxLine);
    switchRow->addLayout(labels, 1);
    m_inbox = new OnOffSwitch(u"alerts.inbox"_s);
    m_inbox->setTint(Ink::green());
    switchRow->addWidget(m_inbox, 0, Qt::AlignVCenter);
    card->content()->addLayout(switchRow);
    connect(m_inbox, &OnOffSwitch::turned, this, [this](bool on) { save({{u"inbox"_s, on}}); });

    m_delay = new AlertsStepper(
        u"alerts.delay"_s, L::t(u"כמה לחכות"_s, u"Wait"_s, u"Ждать"_s),
        [](qint64 minutes) {
            const QString shown = QString::number(minutes) + L::t(u" דק׳"_s, u" min"_s, u" мин"_s);
            // The number leads the Hebrew unit from the right, whatever direction the line takes.
            return L::current() == L::Language::He ? Bidi::isolated(shown, true) : shown;
        },
        false, card);
    m_delay->stepped = [this](qint64 minutes) { save({{u"inbox_delay"_s, minutes}}); };
    card->add(m_delay);

    m_status = alerts_view::wrapped({}, TextStyle::caption(), &Skin::faint);
    m_status->setObjectName(u"alerts.status"_s);
    // The line can carry the service's error text, whose length is not known, so it must not widen
    // the page.
    keepWithinWidth(m_status);
    card->add(m_status);
    card->add(Divider::make());

    card->add(alerts_view::heading(u"link"_s,
        L::t(u"כל מערכת אחרת"_s, u"Any other system"_s, u"Любая другая система"_s),
        TextStyle::semibold(TextStyle::subheadline())));
    card->add(alerts_view::wrapped(
        L::t(u"מערכת ששולחת POST עם כותרת ותיאור לכתובת הזו מפעילה שיחה. גם כל סוכן ואוטומציה "
             u"ב-Palivondra יכולים להרים התראה."_s,
            u"A system that POSTs a title and a situation to this address starts a call. Every agent "
            u"and automation in Palivondra can raise one too."_s,
            u"Система, отправляющая POST с заголовком и описанием на этот адрес, запускает звонок. "
            u"Любой агент и автоматизация в Palivondra тоже могут."_s),
        TextStyle::caption(), &Skin::dim));

    // Builds one row of label, value and copy button, and hands the value and the button back
    // through reference parameters so that the members point at them for render(). The id names
    // the widgets and picks what is copied: `token` gives `alerts.token` and `alerts.copy.token`,
    // and its click calls copy("token"). The click handler captures the id by value, because it
    // outlives this call.
    const auto copyRow
        = [this, card](const QString &label, const QString &id, QLabel *&shown, QToolButton *&button) {
              auto *row = new RoundedPanel([] { return Skins::current().raised; }, 10, card);
              row->setObjectName(u"alerts.copyrow."_s + id);
              auto *box = new QHBoxLayout(row);
              box->setContentsMargins(8, 8, 8, 8);
              box->setSpacing(8);
              QLabel *title = WrittenText::label(label, TextStyle::caption(), &Skin::dim);
              title->setWordWrap(false);
              box->addWidget(title);
              shown = new AlertsMiddleCut;
              shown->setFont(TextStyle::monospaced(TextStyle::caption()));
              Tint::text(shown, &Skin::text);
              shown->setObjectName(u"alerts."_s + id);
              box->addWidget(shown, 1);
              button = new QToolButton(row);
              button->setObjectName(u"alerts.copy."_s + id);
              button->setAccessibleName(u"alerts.copy."_s + id);
              button->setAutoRaise(true);
              box->addWidget(button);
              connect(button, &QToolButton::clicked, this, [this, id] { copy(id); });
              card->add(row);
          };
    copyRow(L::t(u"כתובת"_s, u"URL"_s, u"Адрес"_s), u"url"_s, m_url, m_copyUrl);
    copyRow(L::t(u"טוקן"_s, u"Token"_s, u"Токен"_s), u"token"_s, m_token, m_copyToken);

    auto *buttons = new QHBoxLayout;
    m_showTokenButton = new QPushButton;
    m_showTokenButton->setObjectName(u"alerts.token.show"_s);
    m_showTokenButton->setFont(TextStyle::semibold(TextStyle::caption()));
    m_showTokenButton->setFlat(true);
    m_showTokenButton->setCursor(Qt::PointingHandCursor);
    Tint::text(m_showTokenButton, &Skin::accent);
    m_rotate = new QPushButton(L::t(u"טוקן חדש"_s, u"New token"_s, u"Новый токен"_s));
    m_rotate->setObjectName(u"alerts.token.rotate"_s);
    m_rotate->setFont(TextStyle::semibold(TextStyle::caption()));
    m_rotate->setFlat(true);
    m_rotate->setCursor(Qt::PointingHandCursor);
    Tint::text(m_rotate, &Skin::accent);
    buttons->addWidget(m_showTokenButton);
    buttons->addStretch(1);
    buttons->addWidget(m_rotate);
    card->content()->addLayout(buttons);
    connect(m_showTokenButton, &QPushButton::clicked, this, [this] {
        // Showing the token is a state of the page alone: nothing is posted, and render() swaps
        // the text.
        m_showToken = !m_showToken;
        render();
    });
    // Goes out through the same `save` operation as a setting, so the switches turn busy meanwhile
    // and the reload brings the token to show.
    connect(m_rotate, &QPushButton::clicked, this, [this] { save({{u"rotate_token"_s, true}}); });

    QLabel *example = WrittenText::label(
        u"POST {\"title\": \"…\", \"situation\": \"…\", \"key\": \"…\"}\nX-Alert-Token: <token>"_s,
        TextStyle::monospaced(TextStyle::caption2()), &Skin::faint);
    example->setObjectName(u"alerts.example"_s);
    example->setLayoutDirection(Qt::LeftToRight);
    example->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop);
    card->add(example);
    return card;
}

void AlertsView::render()
{
    // No reply yet means a null pointer; the page then shows the defaults of Config, such as 08:00
    // to 22:00 and a wait of 20 minutes, and a reply without a `config` does the same. The uses of
    // the pointer below are guarded for that reason.
    const Payload *reply = m_feed.value();
    const Payload::Config config = reply ? reply->shownConfig() : Payload::Config {};
    const bool saving = m_act.isBusy(u"save"_s);

    m_enabled->setOn(config.enabled);
    m_enabled->setBusy(saving);
    const bool calling = reply && reply->calling;
    m_callingPill->setVisible(calling);
    const bool inHours = reply && reply->inHours;
    m_hoursPill->setText(inHours ? L::t(u"בשעות הפעילות"_s, u"Within hours"_s, u"В рабочие часы"_s)
                                 : L::t(u"מחוץ לשעות"_s, u"Outside hours"_s, u"Вне часов"_s));
    m_hoursPill->setTone(inHours ? Ink::green() : Ink::amber());
    const qint64 minutes = reply ? reply->voiceMinutes : 0;
    m_minutesPill->setText(QString::number(minutes) + L::t(u" דק׳ קול"_s, u" voice min"_s, u" мин голоса"_s));
    // 2 minutes show pink and 3 the accent; with no reply the pill is pink too.
    m_minutesPill->setTone(!reply || minutes < 3 ? Ink::pink() : Skins::current().accent);

    m_phoneEdit->setText(config.phone);
    m_phoneEdit->setVisible(!m_editingPhone);
    m_phoneField->setVisible(m_editingPhone);
    m_phoneSave->setVisible(m_editingPhone);
    // setText() moves the cursor to the end, so a poll that redraws while the user types must
    // leave an equal text alone.
    if (m_phoneField->text() != m_phone)
        m_phoneField->setText(m_phone);

    // Each hour bounds the other so that a step keeps the start before the end: with 8 and 22 the
    // start may go from 0 to 21 and the end from 9 to 24. A stored start of 24 makes the range of
    // the end 25 to 24, which is empty, and its two buttons go off. stepSum() keeps an extreme
    // stored hour from overflowing.
    m_from->set(config.hoursFrom, 0, std::max<qint64>(0, stepSum(config.hoursTo, -1)), 1);
    m_to->set(config.hoursTo, stepSum(config.hoursFrom, 1), 24, 1);
    const bool testing = m_act.isBusy(u"test"_s);
    // A test needs calling to be on, no call in progress and no test already on its way. The
    // defaults have calling off, so the button stays disabled until a reply turns it on.
    m_test->setEnabled(config.enabled && !calling && !testing);
    m_test->present(config.enabled, testing);

    m_inbox->setOn(config.inbox);
    m_inbox->setBusy(saving);
    m_inboxLine->setText(L::t(u"לקוח ביקש שנתקשר, ענינו שנתקשר, ועברו "_s,
                             u"A client asked us to call, we said we would, and "_s,
                             u"Клиент попросил позвонить, мы обещали, и прошло "_s)
        + QString::number(config.inboxDelay)
        + L::t(u" דקות בלי שיחה ובלי הודעה שדיברנו."_s,
            u" minutes passed with no call and no message that we spoke."_s,
            u" минут без звонка и без сообщения, что мы поговорили."_s));
    m_delay->set(config.inboxDelay, 5, 240, 5);
    m_delay->setEnabled(config.inbox);

    QString status;
    // An error takes the place of the time of the last check and is pink; a reply without one
    // shows the time in the faint tone. The tint is set in both branches because the label is
    // reused from one render to the next. Before a reply the text is empty and the label hidden.
    if (reply && !reply->inboxError.isEmpty()) {
        status = L::t(u"הבדיקה האחרונה ב-Inbox נכשלה: "_s, u"The last Inbox check failed: "_s,
                     u"Последняя проверка Inbox не удалась: "_s)
            + reply->inboxError;
        Tint::text(m_status, Ink::pink());
    } else if (reply) {
        status = alerts_view::lastCheckedLine(reply->lastTick);
        Tint::text(m_status, &Skin::faint);
    }
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());

    const Payload::Hook hook = reply && reply->hook ? *reply->hook : Payload::Hook {};
    m_url->setText(hook.url);
    // Twelve dots whatever the token's length, so the mask gives no hint of it, and also when
    // there is no hook. copy() reads the reply and not this label, so the token can be copied
    // while hidden.
    m_token->setText(m_showToken ? hook.token : QString(12, u'•'));
    const QColor mark = Skins::current().dim.resolve();
    // `m_copied` holds one id, so copying the token moves the tick away from the address.
    for (auto [button, id] : {std::pair {m_copyUrl, u"url"_s}, std::pair {m_copyToken, u"token"_s}}) {
        // The text stays beside the icon for screen readers; the button draws the icon only.
        const bool done = m_copied == id;
        button->setText(done ? u"✓"_s : u"⧉"_s);
        button->setIcon(Symbols::icon(done ? u"checkmark"_s : u"doc.on.doc"_s, mark));
    }
    m_showTokenButton->setText(m_showToken ? L::t(u"הסתר"_s, u"Hide"_s, u"Скрыть"_s)
                                           : L::t(u"הצג טוקן"_s, u"Show token"_s, u"Показать токен"_s));

    renderSystem(reply, config, saving);
    renderSpeaking();
    renderRecent(reply);
    renderNotifications(reply);
}

void AlertsView::save(QJsonObject changes, std::function<void()> then)
{
    // Inserted here, it wins over an `op` already in `changes`. A turned switch posts `enabled`
    // together with `op` set to `save`.
    changes.insert(u"op"_s, u"save"_s);
    QPointer<AlertsView> self(this);
    QPointer<FeedBase> feed(&m_feed);
    // The lambda only starts a free coroutine that copies its arguments; a coroutine written as
    // the lambda itself would read captures that are gone once the lambda is destroyed. No bare
    // `this` is captured, since the request can outlast the page. The key `save` is the one
    // render() asks isBusy() about.
    m_act.run(
        u"save"_s, [changes, self, feed, then] { return alerts_view::postSave(changes, self, feed, then); });
}

void AlertsView::testCall()
{
    QPointer<FeedBase> feed(&m_feed);
    // Runs under its own key, so a test call and a save are told apart: `test` turns the spinner
    // and `save` makes the switches busy.
    m_act.run(u"test"_s, [feed] { return alerts_view::postTest(feed); });
}

void AlertsView::openPhoneEditor()
{
    const Payload *reply = m_feed.value();
    // The editor starts from the stored number at each opening, dropping text typed earlier.
    // `m_phone` is set before render(), which copies it to the field and shows it; focus comes
    // last, once the field is visible.
    m_phone = reply ? reply->shownConfig().phone : QString();
    m_editingPhone = true;
    render();
    m_phoneField->setFocus();
}

void AlertsView::askTestCall()
{
    // The dialog is made at the first use and kept, with this page as its parent. Because of that
    // the number is written at each opening and not when the dialog is built.
    if (!m_confirm) {
        m_confirm = new QDialog(this);
        m_confirm->setObjectName(u"alerts.confirm"_s);
        m_confirm->setWindowModality(Qt::WindowModal);
        m_confirm->setProperty(ShellStyle::cardProperty, true);
        m_confirm->setMinimumWidth(380);
        auto *box = new QVBoxLayout(m_confirm);
        box->setContentsMargins(22, 20, 22, 18);
        box->setSpacing(12);
        auto *text = alerts_view::wrapped({}, TextStyle::body(), &Skin::text);
        text->setObjectName(u"alerts.confirm.text"_s);
        box->addWidget(text);
        auto *buttons = new QHBoxLayout;
        auto *cancel = new QPushButton(CommonWords::cancel());
        cancel->setObjectName(u"alerts.confirm.cancel"_s);
        auto *call = new QPushButton(L::t(u"התקשר עכשיו"_s, u"Call now"_s, u"Позвонить"_s));
        call->setObjectName(u"alerts.confirm.call"_s);
        buttons->addStretch(1);
        buttons->addWidget(cancel);
        buttons->addWidget(call);
        box->addLayout(buttons);
        connect(cancel, &QPushButton::clicked, m_confirm, &QDialog::reject);
        // open() does not wait for an answer, so the call starts from this handler; Cancel closes
        // the dialog and posts nothing.
        connect(call, &QPushButton::clicked, this, [this] {
            m_confirm->accept();
            testCall();
        });
    }
    // The number the service holds, never the one being edited.
    const Payload *reply = m_feed.value();
    const QString number = reply && reply->config ? reply->config->phone : QString();
    // The name must match the one given to the label above: findChild() returns null for a name it
    // does not find. The number is isolated and unbroken so that it keeps its order and stays in
    // one piece inside a right-to-left sentence.
    m_confirm->findChild<QLabel *>(u"alerts.confirm.text"_s)
        ->setText(
            L::t(u"הסוכן יתקשר עכשיו אל "_s, u"The agent will call now: "_s, u"Агент сейчас позвонит: "_s)
            + Bidi::isolated(unbroken(number), false));
    m_confirm->open();
}

void AlertsView::copy(const QString &id)
{
    const Payload *reply = m_feed.value();
    const Payload::Hook hook = reply && reply->hook ? *reply->hook : Payload::Hook {};
    // Taken from the reply at the time of the click; without a hook the clipboard is given an
    // empty text.
    QGuiApplication::clipboard()->setText(id == u"token" ? hook.token : hook.url);
    m_copied = id;
    render();
}

void AlertsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loads first and polls after. The page can be hidden before the load ends, and hideEvent()
    // has then already stopped the polling, so watch() is called only if the page is still
    // visible; otherwise a hidden page would start polling again. With `this` as the context,
    // QCoro drops the callback when the page is destroyed.
    QCoro::connect(m_feed.load(), this, [this] {
        const Payload *reply = m_feed.value();
        m_phone = reply && reply->config ? reply->config->phone : QString();
        render();
        if (isVisible())
            m_feed.watch();
    });
}

void AlertsView::hideEvent(QHideEvent *event)
{
    m_feed.stopWatching();
    if (m_recorder->recording())
        m_recorder->cancel(); // a case half spoken is thrown away with the page
    // Comes after the cancel, so that it draws from the recorder's state once the recording is
    // dropped.
    renderSpeaking();
    QWidget::hideEvent(event);
}
