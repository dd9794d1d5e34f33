// The alerts page's system, recent, push and team cards, and speaking a case.
#include "system/alerts/alerts_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/recorder.h"
#include "chat/store/chat_store.h"
#include "core/bidi.h"
#include "core/lang.h"
#include "inbox/push_status_sheet.h"
#include "kit/card.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/keyed_rows.h"
#include "kit/on_off_switch.h"
#include "kit/pill.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "system/alerts/alerts_parts.h"
#include "system/alerts/alerts_text.h"

using namespace Qt::StringLiterals;

namespace alerts_cards {

// Labels built here wrap, so each takes its height from the width it is given. Callers that pass a
// null tone colour the label themselves with Tint::text right after, as the error, warning and
// status lines do.
QLabel *wrappedText(const QString &text, const QFont &font, Tone Skin::*tone)
{
    QLabel *label = WrittenText::label(text, font, tone);
    label->setWordWrap(true);
    return label;
}

// Puts a symbol before a label that takes all the remaining width. The tone is a function rather
// than a colour; when the caller gives none, the symbol falls back to the current skin's text
// colour, looked up when the function is called. The box is made without a parent, so the caller
// has to put it in a layout or card that adopts it.
QWidget *labelled(
    const QString &symbol, const QString &text, const QFont &font, std::function<Tone()> tone = {})
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins({});
    row->setSpacing(6);
    row->addWidget(new SymbolView(
                       symbol, 16, tone ? tone : [] { return Skins::current().text; }),
        0, Qt::AlignVCenter);
    row->addWidget(WrittenText::label(text, font, &Skin::text), 1);
    return box;
}

// Shown when stopping the recorder yields no take; nothing is sent for transcription then.
QString noSpeech()
{
    return L::t(u"לא נקלט דיבור"_s, u"No speech was recorded"_s, u"Речь не записана"_s);
}

// Shown when the recorder reports that it did not start.
QString noMicrophone()
{
    return L::t(u"אין גישה למיקרופון"_s, u"No microphone access"_s, u"Нет доступа к микрофону"_s);
}

// Covers both an absent transcript and one that is blank after trimming; heard treats the two
// alike.
QString transcriptionFailed()
{
    return L::t(u"התמלול לא הצליח, אפשר לכתוב במקום"_s, u"Transcription failed, type it instead"_s,
        u"Расшифровка не удалась, напишите текстом"_s);
}

} // namespace alerts_cards

using namespace alerts_cards;

// Builds the card once, with no values in it: renderSystem later sets the switches, the error, the
// cases and the add button, and renderSpeaking the microphone and its line. Both use the members
// set here without a null check, so the card must be built before either runs.
QWidget *AlertsView::makeSystemCard()
{
    auto *card = new Card;
    card->setObjectName(u"system"_s);
    card->add(labelled(u"checklist"_s, L::t(u"מהמערכת"_s, u"From the system"_s, u"Из системы"_s),
        TextStyle::semibold(TextStyle::subheadline())));
    card->add(
        wrappedText(L::t(u"מה שקורה ב-Palivondra ושווה שיחת טלפון. מסמנים, והסוכן מתקשר כשזה קורה."_s,
                        u"What happens in Palivondra that is worth a phone call. Tick it and the agent "
                        u"calls when it happens."_s,
                        u"Что происходит в Palivondra и стоит звонка. Отметьте, и агент позвонит, когда "
                        u"это случится."_s),
            TextStyle::caption(), &Skin::dim));
    // One trigger id serves three ends: it names the switch, keys it in m_triggers for
    // renderSystem, and is the key sent when the switch is turned.
    for (const SystemTrigger &trigger : AlertsText::systemTriggers()) {
        auto *row = new QHBoxLayout;
        auto *labels = new QVBoxLayout;
        labels->setSpacing(2);
        labels->addWidget(labelled(trigger.icon, trigger.title, TextStyle::subheadline()));
        labels->addWidget(wrappedText(trigger.detail, TextStyle::caption(), &Skin::dim));
        row->addLayout(labels, 1);
        auto *toggle = new OnOffSwitch(u"alerts.trigger."_s + trigger.id);
        toggle->setTint(Ink::green());
        row->addWidget(toggle, 0, Qt::AlignVCenter);
        card->content()->addLayout(row);
        m_triggers.insert(trigger.id, toggle);
        // The switch outlives this loop, so its handler holds a copy of the id and not a reference
        // to the loop's variable.
        const QString id = trigger.id;
        connect(toggle, &OnOffSwitch::turned, this, [this, id](bool on) {
            // Sends just the trigger that was turned, for example triggers: {id: true}, and not
            // the state of the other switches.
            save({{u"triggers"_s, QJsonObject {{id, on}}}});
        });
    }
    m_sourcesError = wrappedText({}, TextStyle::caption(), nullptr);
    m_sourcesError->setObjectName(u"alerts.sources.error"_s);
    // The error text comes from the reply and may hold a long unbroken word. With its width
    // ignored by the layout, it cannot push the card wider than the page.
    keepWithinWidth(m_sourcesError);
    Tint::text(m_sourcesError, Ink::pink());
    card->add(m_sourcesError);
    card->add(Divider::make());

    card->add(labelled(u"text.bubble"_s, L::t(u"מקרים משלי"_s, u"My own cases"_s, u"Мои случаи"_s),
        TextStyle::semibold(TextStyle::subheadline())));
    card->add(
        wrappedText(L::t(u"כותבים או מקליטים במילים מתי להתקשר אליך. כל מה שקורה במערכת נבדק מול המקרים "
                         u"האלה."_s,
                        u"Write or record, in your words, when you want a call. Everything that happens in "
                        u"the system is checked against these."_s,
                        u"Напишите или надиктуйте, когда вам звонить. Всё, что происходит в системе, "
                        u"сверяется с этими случаями."_s),
            TextStyle::caption(), &Skin::dim));
    // Only the cases near the visible part exist: a reply may hold thousands.
    m_casesColumn = new KeyedRows<QWidget, Payload::Case>([](const Payload::Case &one) { return one.id; },
        [](const Payload::Case &one) { return qHash(one.text); }, [this] { return caseRow(); },
        [](QWidget *row, const Payload::Case &one) { fillCaseRow(row, one); });
    m_casesColumn->setObjectName(u"alerts.cases"_s);
    m_casesColumn->setSpacing(6);
    card->add(m_casesColumn);

    auto *addRow = new QHBoxLayout;
    addRow->setSpacing(8);
    auto *fieldGround = new RoundedPanel([] { return Skins::current().raised; }, 10);
    auto *fieldBox = new QVBoxLayout(fieldGround);
    fieldBox->setContentsMargins(8, 4, 8, 4);
    m_caseField = new AlertsCaseField;
    m_caseField->setPlaceholderText(L::t(u"למשל: אם לקוח משלם ביטל מנוי"_s,
        u"e.g. if a paying client cancels"_s, u"например: если платящий клиент отменил подписку"_s));
    fieldBox->addWidget(m_caseField);
    addRow->addWidget(fieldGround, 1, Qt::AlignBottom);
    m_mic = new AlertsRoundButton(u"alerts.case.mic"_s);
    addRow->addWidget(m_mic, 0, Qt::AlignBottom);
    m_add = new AlertsRoundButton(u"alerts.case.add"_s);
    addRow->addWidget(m_add, 0, Qt::AlignBottom);
    card->content()->addLayout(addRow);
    // Keeps m_caseText equal to what is typed. Code that changes the text itself sets m_caseText
    // first and the field second, so this handler finds them equal and returns; that is what stops
    // render and the field from calling each other in a loop.
    connect(m_caseField, &QPlainTextEdit::textChanged, this, [this] {
        if (m_caseField->toPlainText() == m_caseText)
            return;
        m_caseText = m_caseField->toPlainText();
        render();
    });
    connect(m_mic, &QAbstractButton::clicked, this, &AlertsView::speakCase);
    connect(m_add, &QAbstractButton::clicked, this, &AlertsView::addCase);

    // One line serves two uses: the hint while recording and the reason the last attempt failed.
    // renderSpeaking picks between them and hides the line when it has neither.
    m_speakLine = wrappedText({}, TextStyle::caption(), nullptr);
    m_speakLine->setObjectName(u"alerts.case.status"_s);
    Tint::text(m_speakLine, Ink::pink());
    card->add(m_speakLine);
    return card;
}

// Holds both the line for an empty list and the list itself; renderRecent shows the line only when
// there are no alerts. A click on a row comes back through toggled to toggleAlert, because the
// page, not the list, decides which alerts are open.
QWidget *AlertsView::makeRecentCard()
{
    auto *card = new Card;
    card->setObjectName(u"recent"_s);
    card->add(WrittenText::label(L::t(u"התראות אחרונות"_s, u"Recent alerts"_s, u"Последние оповещения"_s),
        TextStyle::headline(), &Skin::text));
    m_recentEmpty
        = wrappedText(L::t(u"עוד לא הייתה התראה. כשתהיה, היא תופיע כאן עם מה שקרה בשיחה."_s,
                          u"No alert yet. When one comes, it shows here with what happened on the call."_s,
                          u"Оповещений ещё не было. Когда будет, оно появится здесь с итогом звонка."_s),
            TextStyle::subheadline(), &Skin::dim);
    m_recentEmpty->setObjectName(u"alerts.recent.empty"_s);
    card->add(m_recentEmpty);
    m_recentRows = new AlertsRecentList;
    connect(m_recentRows, &AlertsRecentList::toggled, this, &AlertsView::toggleAlert);
    card->add(m_recentRows);
    return card;
}

// The pill starts without text, and renderNotifications gives it its words and tone. The warning
// is built here with its full text, so later only its visibility changes.
QWidget *AlertsView::makePushCard()
{
    auto *card = new Card;
    card->setObjectName(u"push"_s);
    auto *header = new QHBoxLayout;
    header->addWidget(labelled(u"iphone.radiowaves.left.and.right"_s,
                          L::t(u"התראות לאייפון"_s, u"iPhone notifications"_s, u"Уведомления iPhone"_s),
                          TextStyle::semibold(TextStyle::subheadline())),
        1);
    header->addSpacing(8);
    m_pushPill = new Pill({}, Ink::amber());
    m_pushPill->setObjectName(u"alerts.push.pill"_s);
    header->addWidget(m_pushPill, 0, Qt::AlignVCenter);
    card->content()->addLayout(header);
    card->add(
        wrappedText(L::t(u"כשמשימה מסתיימת בשיחה או בפרויקט, וכשדוח חדש נכנס לעדכונים. נגיעה בהתראה פותחת "
                         u"את המשימה, הפרויקט או העדכונים."_s,
                        u"When a task finishes in a conversation or a project, and when a new report "
                        u"reaches Updates. Tapping one opens the task, the project or Updates."_s,
                        u"Когда задача завершается в чате или проекте и когда в Обновления приходит "
                        u"отчёт. Нажатие открывает задачу, проект или Обновления."_s),
            TextStyle::caption(), &Skin::dim));
    m_pushWarning
        = wrappedText(L::t(u"מפתח ההתראות של Apple עוד לא הותקן בשרת, ולכן התראות לאייפון לא יוצאות "
                           u"כרגע. התראות הסוכן בטלפון לא תלויות בזה."_s,
                          u"The Apple push key is not installed on the server yet, so iPhone "
                          u"notifications are not going out. Agent call alerts do not depend on it."_s,
                          u"Ключ уведомлений Apple ещё не установлен на сервере, поэтому уведомления "
                          u"iPhone не уходят. Звонки агента от этого не зависят."_s),
            TextStyle::caption(), nullptr);
    m_pushWarning->setObjectName(u"alerts.push.warning"_s);
    Tint::text(m_pushWarning, Ink::amber());
    card->add(m_pushWarning);
    auto *open = new QPushButton(L::t(u"מצב המכשיר והתראת בדיקה"_s, u"Device status and test notification"_s,
        u"Статус устройства и тест"_s));
    open->setObjectName(u"alerts.push.open"_s);
    open->setFont(TextStyle::subheadline());
    auto *openRow = new QHBoxLayout;
    openRow->addWidget(open);
    openRow->addStretch(1);
    card->content()->addLayout(openRow);
    connect(open, &QPushButton::clicked, this, &AlertsView::openPushSheet);
    return card;
}

// Like the push card, this one is filled by renderNotifications: the pill gets the connection
// state and m_teamLine the account and group.
QWidget *AlertsView::makeTeamCard()
{
    auto *card = new Card;
    card->setObjectName(u"team"_s);
    auto *header = new QHBoxLayout;
    header->addWidget(labelled(u"person.3.fill"_s,
                          L::t(u"התראות צוות ב-Corvane Inbox"_s, u"Corvane Inbox team alerts"_s,
                              u"Оповещения команды Corvane Inbox"_s),
                          TextStyle::semibold(TextStyle::subheadline())),
        1);
    header->addSpacing(8);
    m_teamPill = new Pill({}, Ink::state(u"off"_s));
    m_teamPill->setObjectName(u"alerts.team.pill"_s);
    header->addWidget(m_teamPill, 0, Qt::AlignVCenter);
    card->content()->addLayout(header);
    card->add(
        wrappedText(L::t(u"מה שבניהול AI צריך אדם (מחיר, תלונה, אישור, תקלה) נשלח בוואטסאפ לקבוצת הצוות "
                         u"ולפרטי שלך."_s,
                        u"Whatever AI management needs a person for (price, complaint, approval, a "
                        u"failure) goes on WhatsApp to the team group and to your private chat."_s,
                        u"Всё, где AI-менеджеру нужен человек (цена, жалоба, одобрение, сбой), уходит в "
                        u"WhatsApp в группу команды и вам в личку."_s),
            TextStyle::caption(), &Skin::dim));
    m_teamLine = wrappedText({}, TextStyle::caption(), &Skin::faint);
    m_teamLine->setObjectName(u"alerts.team.line"_s);
    // The account and group names have no known length, so the line must not set the card's
    // minimum width.
    keepWithinWidth(m_teamLine);
    card->add(m_teamLine);
    card->add(wrappedText(L::t(u"ההגדרה עצמה ב-Corvane Inbox, בעמוד ניהול AI."_s,
                              u"Set it up in Corvane Inbox, on the AI management page."_s,
                              u"Настройка в Corvane Inbox, на странице AI-управления."_s),
        TextStyle::caption(), &Skin::faint));
    return card;
}

// Makes an empty row for m_casesColumn; fillCaseRow puts a case in it. What depends on the case
// belongs there, and only what is the same for every case belongs here.
QWidget *AlertsView::caseRow()
{
    auto *row = new RoundedPanel([] { return Skins::current().raised; }, 10);
    auto *box = new QHBoxLayout(row);
    box->setContentsMargins(8, 8, 8, 8);
    box->setSpacing(8);
    box->addWidget(new SymbolView(u"phone.badge.waveform"_s, 13, [] { return Skins::current().accent; }), 0,
        Qt::AlignTop);
    QLabel *text = wrappedText({}, TextStyle::subheadline(), &Skin::text);
    // This name stays fixed because fillCaseRow finds the label by it. The row and the bin are
    // renamed for each case instead.
    text->setObjectName(u"alerts.case.line"_s);
    keepWithinWidth(text);
    box->addWidget(text, 1, Qt::AlignTop);
    auto *bin = new SymbolButton(u"trash"_s, 13, [] { return Ink::red(); });
    bin->setFrame({24, 24});
    box->addWidget(bin, 0, Qt::AlignTop);
    // The id is read from the row at the moment of the click, not captured when the row is built:
    // the row has no case yet at this point, and filling it again changes which case it stands
    // for.
    connect(bin, &QAbstractButton::clicked, this, [this, row] {
        save({{u"remove_case"_s, row->property("caseId").toString()}});
    });
    return static_cast<QWidget *>(row);
}

// Must set everything that differs between cases, or a row filled a second time would keep a part
// of the former one.
void AlertsView::fillCaseRow(QWidget *row, const Payload::Case &one)
{
    // The bin's click handler in caseRow reads this property to know which case to remove, so the
    // two names must stay the same.
    row->setProperty("caseId", one.id);
    row->setObjectName(u"alerts.case."_s + one.id);
    // A case shows in its row as far as a few wide lines hold: the wrapping label lays out at several
    // trial widths all it is given.
    row->findChild<QLabel *>(u"alerts.case.line"_s)
        ->setText(MeasureCut::head(one.text, 2 * MeasureCut::oneLine));
    // Found by type alone, which works while the row holds a single SymbolButton. A second one
    // would need a lookup by a fixed name, as the label has.
    auto *bin = row->findChild<SymbolButton *>();
    bin->setObjectName(u"alerts.case.remove."_s + one.id);
    bin->setAccessibleName(u"alerts.case.remove."_s + one.id);
}

// Brings the system card in line with the last reply and the configuration. The reply may be null,
// which here only means that there is no error to show; the triggers and cases come from config,
// and when they are absent they count as empty.
void AlertsView::renderSystem(const Payload *reply, const Payload::Config &config, bool saving)
{
    const QMap<QString, bool> triggers = config.triggers.value_or(QMap<QString, bool> {});
    // Walks the switches that were built, not the triggers received: a trigger missing from the
    // configuration shows as off, and an id without a switch is passed over. While a save runs all
    // the switches are busy, not just the one turned.
    for (auto it = m_triggers.cbegin(); it != m_triggers.cend(); ++it) {
        it.value()->setOn(triggers.value(it.key(), false));
        it.value()->setBusy(saving);
    }
    const QString error = reply ? reply->sourcesError : QString();
    m_sourcesError->setText(error.isEmpty() ? QString()
                                            : L::t(u"הבדיקה האחרונה נכשלה: "_s, u"The last check failed: "_s,
                                                  u"Последняя проверка не удалась: "_s)
                + error);
    m_sourcesError->setVisible(!error.isEmpty());

    const QList<Payload::Case> cases = config.cases.value_or(QList<Payload::Case> {});
    m_casesColumn->setRows(cases);

    // The colour follows the text alone, while the enabled state also waits for the save to end.
    // With an opaque accent the circle is drawn at alpha 0.9 when there is text and 0.3 when there
    // is none, so a save does not make it fade.
    const bool ready = caseReady();
    QColor ground = Skins::current().accent.resolve();
    ground.setAlphaF(ground.alphaF() * (ready ? 0.9f : 0.3f));
    m_add->present(u"arrow.up"_s, ground, Ink::onAccent().resolve(), false);
    m_add->setEnabled(ready && !saving);
    // Writes to the field only when it differs. Setting the same text again on each render would
    // move the cursor back to the start while the user types.
    if (m_caseField->toPlainText() != m_caseText)
        m_caseField->setPlainText(m_caseText);
}

// Draws the microphone in one of three states: idle, recording, or waiting for the transcript. It
// reads them from m_recorder and m_hearing, so a method that changes either calls this or render
// afterwards.
void AlertsView::renderSpeaking()
{
    const bool recording = m_recorder->recording();
    QColor ground = recording ? Ink::pink().resolve() : Skins::current().raised.resolve();
    // The circle grows stronger with the voice: a level of 0 gives 0.35 of the colour's own alpha
    // and a level of 1 gives 0.95, so it stays visible in silence.
    if (recording)
        ground.setAlphaF(ground.alphaF() * (m_recorder->level() * 0.6f + 0.35f));
    m_mic->present(recording ? u"stop.circle.fill"_s : u"mic.fill"_s, ground,
        recording ? Ink::onAccent().resolve() : Skins::current().text.resolve(), m_hearing);
    // Disabled until heard clears m_hearing, so a click cannot start another recording while a
    // transcript is awaited. The spinner replaces the symbol during that time.
    m_mic->setEnabled(!m_hearing);
    // The recording hint wins over a failure; without a recording the line holds the last failure
    // or is empty.
    const QString line = recording
        ? L::t(u"מקליט… נגיעה בעיגול עוצרת"_s, u"Recording… tap the circle to stop"_s,
            u"Запись… нажмите круг, чтобы остановить"_s)
        : m_micFailure;
    m_speakLine->setText(line);
    m_speakLine->setVisible(!line.isEmpty());
}

// No reply and a reply without alerts look the same: the empty line shows and the list gets no
// rows. The open ids go along because the list draws an opened alert with its situation text.
void AlertsView::renderRecent(const Payload *reply)
{
    const QList<Payload::Alert> alerts = reply ? reply->alerts : QList<Payload::Alert> {};
    m_recentEmpty->setVisible(alerts.isEmpty());
    m_recentRows->setAlerts(alerts, m_opened);
}

void AlertsView::renderNotifications(const Payload *reply)
{
    // Push counts as on only when a reply is there, it has a push block, and that block says
    // configured. In every other case the pill is amber and the warning shows.
    const bool pushOn = reply && reply->push && reply->push->configured;
    m_pushPill->setText(pushOn ? L::t(u"פעיל"_s, u"On"_s, u"Вкл"_s)
                               : L::t(u"לא פעיל בשרת"_s, u"Off on the server"_s, u"Выкл на сервере"_s));
    m_pushPill->setTone(pushOn ? Ink::green() : Ink::amber());
    m_pushWarning->setVisible(!pushOn);

    // Copied out as an optional, so a missing reply and a reply without a team take the same path
    // below.
    const std::optional<Payload::InboxTeam> team = reply ? reply->inboxTeam : std::nullopt;
    const bool connected = team && team->connected;
    const bool green = team && team->enabled;
    // The connection is tested first, and that order matters: connected is true only when team
    // holds a value, so team->enabled is not reached on an empty optional.
    m_teamPill->setText(!connected ? L::t(u"לא מחובר"_s, u"Not connected"_s, u"Не подключено"_s)
            : team->enabled        ? L::t(u"פעיל"_s, u"On"_s, u"Вкл"_s)
                                   : L::t(u"כבוי"_s, u"Off"_s, u"Выкл"_s));
    m_teamPill->setTone(green ? Ink::green() : Ink::state(u"off"_s));
    QStringList named;
    // Empty names are left out, so the arrow stands only between two real ones: account A with
    // group B gives A → B, while A alone gives just A. When not connected the list stays empty and
    // the line is hidden.
    if (connected) {
        for (const QString &part : {team->account, team->group})
            if (!part.isEmpty())
                named.append(part);
    }
    // Account, arrow, group: read left to right in every language, as the arrow points.
    m_teamLine->setText(named.isEmpty() ? QString() : Bidi::mark(false) + named.join(u" → "_s));
    m_teamLine->setVisible(!named.isEmpty());
}

// Spaces and line breaks alone do not make a case. addCase trims in the same way, so the button is
// enabled only for text that addCase would send.
bool AlertsView::caseReady() const
{
    return !m_caseText.trimmed().isEmpty();
}

// Sends the trimmed text and leaves the field as it is until save calls back; only then is it
// emptied.
void AlertsView::addCase()
{
    const QString text = m_caseText.trimmed();
    if (text.isEmpty())
        return;
    // The callback may run after the page has been destroyed. A guarded pointer turns null then,
    // where a captured this would dangle.
    QPointer self(this);
    save({{u"add_case"_s, text}}, [self] {
        if (!self)
            return;
        // The stored text is cleared before the field, so the field's textChanged handler sees no
        // difference and returns. The render below is therefore the one that updates the page.
        self->m_caseText.clear();
        self->m_caseField->clear();
        self->m_caseField->clearFocus();
        self->render();
    });
}

// One button does both: a click during a recording stops it and sends it for transcription, and a
// click otherwise starts one. Both continue later, in heard and startedRecording.
void AlertsView::speakCase()
{
    // Each click begins by forgetting the last failure, so an old message does not stay beside a
    // new attempt.
    m_micFailure.clear();
    if (m_recorder->recording()) {
        const std::optional<Recorder::Take> take = m_recorder->stop();
        // No take means there is nothing to transcribe, so m_hearing stays false and the
        // microphone can be used again at once.
        if (!take) {
            m_micFailure = noSpeech();
            renderSpeaking();
            return;
        }
        // Set and drawn before the request goes out, so that the button is already disabled and
        // turning while the answer is awaited.
        m_hearing = true;
        renderSpeaking();
        // Called back only while the page lives: an answer after it left changes nothing.
        QCoro::connect(ChatStore::shared().transcribe(take->bytes, take->peak), this,
            [this](std::optional<QString> text) { heard(std::move(text)); });
        return;
    }
    m_caseField->clearFocus();
    renderSpeaking();
    // Starting is asynchronous, so the drawing above may still show the idle microphone.
    // startedRecording draws again once the outcome is known. Tied to this page, the callback does
    // not run after the page is gone.
    QCoro::connect(m_recorder->start(), this, [this](bool started) { startedRecording(started); });
}

// Draws in both cases: on success to show the stop symbol and the hint, on failure to show why
// nothing is being recorded.
void AlertsView::startedRecording(bool started)
{
    if (!started)
        m_micFailure = noMicrophone();
    renderSpeaking();
}

// Ends the wait that speakCase began. The flag is cleared first, whatever the outcome, or the
// microphone would stay disabled.
void AlertsView::heard(std::optional<QString> transcript)
{
    m_hearing = false;
    const QString text = transcript ? transcript->trimmed() : QString();
    if (text.isEmpty()) {
        m_micFailure = transcriptionFailed();
    } else {
        // Speech is added to what is already written and does not replace it: "call me" followed
        // by "if it rains" gives "call me if it rains". A field holding only blanks is replaced,
        // so the text does not begin with them.
        m_caseText = m_caseText.trimmed().isEmpty() ? text : m_caseText + u' ' + text;
        m_caseField->setPlainText(m_caseText);
    }
    // Needed even though the field has just changed: m_caseText was set first, so the textChanged
    // handler returned without rendering.
    render();
}

// Does nothing while m_sheet still points to a sheet, so repeated clicks do not stack them.
// m_pushSheet is true from here until the dialog finishes, whether it was accepted or rejected.
void AlertsView::openPushSheet()
{
    if (m_sheet)
        return;
    m_pushSheet = true;
    m_sheet = new PushStatusSheet(this);
    m_sheet->setWindowModality(Qt::WindowModal);
    connect(m_sheet, &QDialog::finished, this, [this] { m_pushSheet = false; });
    // Returns at once rather than waiting for the sheet to close, which is why the flag is reset
    // from the finished signal and not after this call.
    m_sheet->open();
}

void AlertsView::toggleAlert(qint64 id)
{
    // Removing from the set tells whether the id was in it. If it was, the alert is now closed; if
    // not, it is added and so opened. Several alerts can be open together.
    if (!m_opened.remove(id))
        m_opened.insert(id);
    // Only the recent card depends on m_opened, so it alone is redrawn, from the value the feed
    // already holds.
    renderRecent(m_feed.value());
}
