/*
 * Builds the dialog that creates an automation or reschedules one, and turns its pickers into a
 * schedule text and a zone id posted to the service. Widget signals copy what was entered into
 * members, and render() works out from those members and from m_act what shows and whether Save is
 * enabled. The daily, weekly and one-off modes share one instant, m_date, so a time picked in one
 * mode carries over to the next. save() posts the body, awaits the opener's callback and then
 * accepts the dialog.
 */
#include "work/automations/project_automation_editor.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/common_words.h"
#include "core/graphemes.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/act.h"
#include "net/api.h"
#include "kit/sheet_bar.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int minInstructionLines = 3;
constexpr int maxInstructionLines = 6;

QString saveText()
{
    return L::t(u"שמירה"_s, u"Save"_s, u"Сохранить"_s);
}

QLabel *header(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(TextStyle::footnote());
    Tint::text(label, &Skin::dim);
    return label;
}

// A header over its control, as one row that shows and hides whole.
QWidget *row(const QString &title, QWidget *control)
{
    // Has no parent yet; adding the row to the dialog's layout gives it one. The returned widget
    // is what render() hides, so a title does not stay behind without its control.
    auto *made = new QWidget;
    auto *column = new QVBoxLayout(made);
    column->setContentsMargins({});
    column->setSpacing(4);
    column->addWidget(header(title));
    column->addWidget(control);
    return made;
}

bool hebrew()
{
    return L::current() == L::Language::He;
}

// The shared clock counts in seconds, so it is scaled to milliseconds and floored to a whole one.
// The result is in UTC, as m_date is throughout.
QDateTime nowInstant()
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(Clock::shared().now() * 1000)), QTimeZone::utc());
}

} // namespace

ProjectAutomationEditor::ProjectAutomationEditor(
    qint64 id, std::optional<ProjectAutomation> automation, Saved saved, QWidget *parent)
    : QDialog(parent)
    , m_id(id)
    , m_automation(std::move(automation))
    , m_saved(std::move(saved))
    , m_date(nowInstant().addSecs(3600))
    , m_act(new Act({}, this))
{
    setObjectName(u"project.auto.editor"_s);
    const QString titleText = L::t(u"אוטומציה"_s, u"Automation"_s, u"Автоматизация"_s);
    setWindowTitle(titleText);
    setWindowModality(Qt::WindowModal);
    resize(460, 520);
    // A scheduled automation opens as its own spec, which says more than any picker could.
    if (m_automation && m_automation->kind != u"manual"_s) {
        // Set before the fields are built, since the mode box and the custom field take their
        // first values from these members. Saved without an edit, the automation's own text goes
        // back unchanged.
        m_mode = u"custom"_s;
        m_custom = m_automation->scheduleSpec;
    }

    auto *cancel = new QPushButton(CommonWords::cancel());
    cancel->setObjectName(u"project.auto.cancel"_s);
    cancel->setFlat(true);
    m_save = new QPushButton(saveText());
    m_save->setObjectName(u"project.auto.save"_s);
    m_save->setAccessibleName(saveText());
    QWidget *bar = sheetBar(cancel, titleText, m_save);
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    Tint::text(rule, &Skin::line);

    auto *body = new QWidget;
    auto *fields = new QVBoxLayout(body);
    fields->setContentsMargins(16, 12, 16, 16);
    fields->setSpacing(10);

    // 1. What the new automation is, or what a schedule change means.
    if (!m_automation) {
        // These two fields exist just for a new automation; when rescheduling, their pointers stay
        // null and m_title and m_instruction stay empty.
        const QString nameText = L::t(u"כותרת"_s, u"Title"_s, u"Название"_s);
        m_titleField = new QLineEdit;
        m_titleField->setObjectName(u"project.auto.title"_s);
        m_titleField->setAccessibleName(nameText);
        m_titleField->setPlaceholderText(nameText);
        // AlignAbsolute is needed because Qt mirrors a plain AlignRight in a right-to-left layout,
        // which would put Hebrew text on the left.
        m_titleField->setAlignment(hebrew() ? (Qt::AlignRight | Qt::AlignAbsolute) : Qt::AlignLeading);
        fields->addWidget(row(nameText, m_titleField));
        const QString askText = L::t(
            u"מה האוטומציה צריכה לעשות?"_s, u"What should it do?"_s, u"Что должна делать автоматизация?"_s);
        m_instructionField = new QPlainTextEdit;
        m_instructionField->setObjectName(u"project.auto.instruction"_s);
        m_instructionField->setAccessibleName(askText);
        m_instructionField->setPlaceholderText(askText);
        // Tab moves on to the next control instead of typing a tab into the instruction.
        m_instructionField->setTabChangesFocus(true);
        // The document's option is copied, changed and set back, so its other settings survive the
        // new alignment.
        QTextOption option = m_instructionField->document()->defaultTextOption();
        option.setAlignment(hebrew() ? (Qt::AlignRight | Qt::AlignAbsolute) : Qt::AlignLeading);
        m_instructionField->document()->setDefaultTextOption(option);
        const int line = m_instructionField->fontMetrics().lineSpacing();
        const int frame = 2 * m_instructionField->frameWidth() + 8;
        // The field grows between these two heights. With a line spacing of 16 and a frame width
        // of 1, frame is 10, so the limits are 3 * 16 + 10 = 58 and 6 * 16 + 10 = 106 pixels.
        m_instructionField->setMinimumHeight(minInstructionLines * line + frame);
        m_instructionField->setMaximumHeight(maxInstructionLines * line + frame);
        fields->addWidget(row(askText, m_instructionField));
        connect(m_titleField, &QLineEdit::textChanged, this, [this](const QString &typed) {
            m_title = typed;
            render();
        });
        // This signal carries no text, unlike the title's, so the handler reads it from the field.
        connect(m_instructionField, &QPlainTextEdit::textChanged, this, [this] {
            m_instruction = m_instructionField->toPlainText();
            render();
        });
    } else {
        QLabel *shared = header(L::t(u"שינוי התזמון חל בכל הפרויקטים המקושרים."_s,
            u"Schedule changes apply to every linked project."_s,
            u"Расписание изменится во всех связанных проектах."_s));
        shared->setObjectName(u"project.auto.shared"_s);
        shared->setWordWrap(true);
        fields->addWidget(shared);
    }

    // 2. The mode; a job always runs on a schedule, so it is offered no "Manual".
    const QString scheduleTitle = L::t(u"תזמון"_s, u"Schedule"_s, u"Расписание"_s);
    m_modeBox = new QComboBox;
    m_modeBox->setObjectName(u"project.auto.mode"_s);
    m_modeBox->setAccessibleName(scheduleTitle);
    if (!(m_automation && m_automation->key.startsWith(u"job:"_s)))
        m_modeBox->addItem(L::t(u"לפי דרישה"_s, u"Manual"_s, u"Вручную"_s), u"manual"_s);
    // The item's data is the mode's id, which setMode() and scheduleText() compare against; the
    // translated label is for display and can change freely.
    m_modeBox->addItem(L::t(u"יומי"_s, u"Daily"_s, u"Ежедневно"_s), u"daily"_s);
    m_modeBox->addItem(L::t(u"שבועי"_s, u"Weekly"_s, u"Еженедельно"_s), u"weekly"_s);
    m_modeBox->addItem(L::t(u"חד פעמי"_s, u"One-off"_s, u"Однократно"_s), u"once"_s);
    m_modeBox->addItem(L::t(u"מותאם"_s, u"Custom schedule"_s, u"Другое расписание"_s), u"custom"_s);
    m_modeBox->setCurrentIndex(m_modeBox->findData(m_mode));
    fields->addWidget(row(scheduleTitle, m_modeBox));

    // 3. The clock time of a daily or weekly schedule, in the schedule's zone.
    m_time = new QTimeEdit;
    m_time->setObjectName(u"project.auto.time"_s);
    m_time->setDisplayFormat(u"HH:mm"_s);
    // Shown in the schedule's zone, not the device's, because scheduleText() writes the clock time
    // in that zone too.
    m_time->setTime(m_date.toTimeZone(zoneOf(timezone())).time());
    m_timeRow = row(L::t(u"שעה"_s, u"Time"_s, u"Время"_s), m_time);
    fields->addWidget(m_timeRow);

    // 4. The day of a weekly schedule.
    m_day = new QComboBox;
    m_day->setObjectName(u"project.auto.day"_s);
    // The data is the English id that goes into the schedule text. Monday comes first, so the
    // box's initial choice agrees with m_weekday's default.
    for (const QString &day : weekdays())
        m_day->addItem(weekdayName(day), day);
    m_dayRow = row(L::t(u"יום"_s, u"Day"_s, u"День"_s), m_day);
    fields->addWidget(m_dayRow);

    // 5. The moment of a one-off, in the device's zone, from now on.
    m_moment = new QDateTimeEdit;
    m_moment->setObjectName(u"project.auto.moment"_s);
    m_moment->setCalendarPopup(true);
    // The minimum is now and the first value an hour later, so the picker does not have to clamp
    // it.
    m_moment->setMinimumDateTime(nowInstant().toLocalTime());
    m_moment->setDateTime(m_date.toLocalTime());
    m_momentRow = row(L::t(u"תאריך ושעה"_s, u"Date and time"_s, u"Дата и время"_s), m_moment);
    fields->addWidget(m_momentRow);

    // 6. A custom schedule, as typed.
    m_customField = new QLineEdit(m_custom);
    m_customField->setObjectName(u"project.auto.custom"_s);
    m_customField->setPlaceholderText(u"every 3h"_s);
    // Automatic capitals or word suggestions would alter a text that is sent as typed.
    m_customField->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_customField->setAlignment(hebrew() ? (Qt::AlignRight | Qt::AlignAbsolute) : Qt::AlignLeading);
    fields->addWidget(m_customField);

    // 7. The zone; 8. the failure of the last save.
    m_zone = new QLabel(timezone());
    m_zone->setObjectName(u"project.auto.zone"_s);
    m_zone->setFont(TextStyle::footnote());
    Tint::text(m_zone, &Skin::dim);
    fields->addWidget(m_zone, 0, Qt::AlignLeading);
    m_failure = new QLabel;
    m_failure->setObjectName(u"project.auto.failure"_s);
    m_failure->setWordWrap(true);
    // The failure text is shown literally, so markup inside it is not interpreted.
    m_failure->setTextFormat(Qt::PlainText);
    Tint::text(m_failure, Ink::pink());
    fields->addWidget(m_failure);
    fields->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(rule);
    layout->addWidget(body, 1);
    // Made the default once inside the dialog: before, the dialog never learns of it and Enter
    // presses the first button it finds, Cancel.
    m_save->setDefault(true);

    // The pickers are connected after they got their first values, so filling them does not run
    // the handlers. Otherwise setting the clock would already reach setClock() and cut the seconds
    // off m_date.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ProjectAutomationEditor::save);
    connect(m_modeBox, &QComboBox::currentIndexChanged, this,
        [this](int index) { setMode(m_modeBox->itemData(index).toString()); });
    connect(m_time, &QTimeEdit::timeChanged, this, &ProjectAutomationEditor::setClock);
    connect(m_day, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_weekday = m_day->itemData(index).toString();
        render();
    });
    connect(m_moment, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &local) {
        if (m_mode != u"once"_s)
            return;
        m_date = local.toUTC();
        // Keeps the hidden clock picker in step, so a one-off moved to 18:30 and then switched to
        // Daily reads "daily at 18:30" when the schedule uses the device's zone. This reaches
        // setClock(), which does not touch the moment picker, so the two cannot call each other in
        // a loop.
        m_time->setTime(m_date.toTimeZone(zoneOf(timezone())).time());
        render();
    });
    connect(m_customField, &QLineEdit::textChanged, this, [this](const QString &typed) {
        m_custom = typed;
        render();
    });
    // A save starting, ending or failing changes what render() reads from m_act: the busy state
    // and the failure text.
    connect(m_act, &Act::changed, this, [this] { render(); });
    render();
}

ProjectAutomationEditor::~ProjectAutomationEditor() = default;

const QStringList &ProjectAutomationEditor::weekdays()
{
    // These ids are part of the text sent to the service, so they are not translated, and
    // weekdayName() relies on their order.
    static const QStringList days {
        u"monday"_s, u"tuesday"_s, u"wednesday"_s, u"thursday"_s, u"friday"_s, u"saturday"_s, u"sunday"_s};
    return days;
}

QTimeZone ProjectAutomationEditor::zoneOf(const QString &id)
{
    QTimeZone zone(id.toUtf8());
    return zone.isValid() ? zone : QTimeZone::systemTimeZone();
}

// "wednesday" has index 2 and so asks the locale for day 3. An unknown id has index -1 and asks
// for day 0, for which QLocale returns an empty name.
QString ProjectAutomationEditor::weekdayName(const QString &weekday)
{
    // The locale counts from Monday = 1, the same order as ours.
    return QLocale(L::code()).dayName(int(weekdays().indexOf(weekday)) + 1, QLocale::LongFormat);
}

// For an instant at 07:30 UTC and a zone two hours ahead, daily gives "daily at 09:30" and weekly
// "weekly on monday at 09:30", while a one-off keeps 07:30 and ends in "Z". A mode that matches
// none of the names falls through to "manual".
QString ProjectAutomationEditor::scheduleText(const QString &mode, const QDateTime &date,
    const QString &weekday, const QString &custom, const QString &zone)
{
    // Fixed digits and a 24-hour clock whatever the device's locale: the service reads this text.
    const QString clock = QLocale::c().toString(date.toTimeZone(zoneOf(zone)).time(), u"HH:mm"_s);
    if (mode == u"daily"_s)
        return u"daily at "_s + clock;
    if (mode == u"weekly"_s)
        return u"weekly on "_s + weekday + u" at "_s + clock;
    if (mode == u"once"_s)
        return date.toUTC().toString(Qt::ISODate);
    if (mode == u"custom"_s)
        return custom;
    return u"manual"_s;
}

// A manual automation counts as having no zone of its own: the stored one is passed over, and a
// schedule given to it now is read in the device's zone.
QString ProjectAutomationEditor::timezone() const
{
    if (m_automation && m_automation->kind != u"manual"_s)
        return m_automation->timezone;
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

QString ProjectAutomationEditor::scheduleText() const
{
    return scheduleText(m_mode, m_date, m_weekday, m_custom, timezone());
}

bool ProjectAutomationEditor::canSave() const
{
    if (!m_act->busy().isEmpty())
        return false;
    // Rescheduling has no title or instruction to check.
    if (m_automation)
        return true;
    // Trimming serves the emptiness test alone; the limits count the text as typed, outer spaces
    // included. A title of 120 user-perceived characters passes and one of 121 does not.
    return !m_title.trimmed().isEmpty() && !m_instruction.trimmed().isEmpty()
        && Graphemes::count(m_title) <= titleLimit && Graphemes::count(m_instruction) <= instructionLimit;
}

void ProjectAutomationEditor::save()
{
    // The button is disabled in these cases already, but save() is public and can be called
    // without it.
    if (!canSave())
        return;
    const QString base = u"webapi/projects/"_s + QString::number(m_id) + u"/automations/"_s;
    // For project 7 this gives "webapi/projects/7/automations/schedule" for an existing automation
    // and ".../create" for a new one.
    const QString target = base + (m_automation ? u"schedule"_s : u"create"_s);
    QJsonObject body;
    // Both requests carry the same fields: a new automation sends an empty key, a rescheduled one
    // an empty title and instruction.
    body.insert(u"key"_s, m_automation ? m_automation->key : QString());
    body.insert(u"title"_s, m_title);
    body.insert(u"instruction"_s, m_instruction);
    body.insert(u"schedule"_s, scheduleText());
    body.insert(u"timezone"_s, timezone());
    // The work outlives this call, so what it needs is captured by value, and the dialog through a
    // QPointer because it may be destroyed while the request runs. The callback is a copy, so the
    // opener still reloads if the dialog is gone by then. Accepting comes last, which keeps the
    // sheet open until the reload has finished.
    m_act->run(u"save"_s, [self = QPointer(this), target, body, saved = m_saved]() -> QCoro::Task<> {
        co_await API::post(target, body);
        if (saved)
            co_await saved();
        if (self)
            self->accept();
    });
}

void ProjectAutomationEditor::setMode(const QString &mode)
{
    // Stored before the moment picker is touched below, because that picker's handler ignores
    // changes unless the mode is already "once".
    m_mode = mode;
    if (mode == u"once"_s) {
        // A clock time chosen for a daily schedule may lie earlier today: a one-off starts from now.
        m_date = std::max(m_date, nowInstant());
        // The dialog may have been open for a while, so the lower bound is moved up to the
        // present. It is set before the value because the picker clamps to its minimum.
        m_moment->setMinimumDateTime(nowInstant().toLocalTime());
        m_moment->setDateTime(m_date.toLocalTime());
    }
    render();
}

void ProjectAutomationEditor::setClock(const QTime &time)
{
    const QTimeZone zone = zoneOf(timezone());
    // The day is taken in the schedule's zone and can differ from the UTC day. With m_date at
    // 22:30 UTC and a zone three hours ahead it is already 01:30 on the next day there; picking
    // 08:00 keeps that next day and gives 05:00 UTC.
    const QDateTime there = m_date.toTimeZone(zone);
    // The time on the clock, to the minute: the instant an hour from now that the editor opens
    // with has seconds, which a pick of the minute it already shows drops too.
    const QTime minute(time.hour(), time.minute());
    if (there.time() == minute)
        return;
    m_date = QDateTime(there.date(), minute, zone).toUTC();
    render();
}

// Works from the current state alone, so it can run after any change and as often as needed.
// Hidden rows keep their values, and those reappear when their mode is chosen again.
void ProjectAutomationEditor::render()
{
    const bool timed = m_mode == u"daily"_s || m_mode == u"weekly"_s;
    m_timeRow->setVisible(timed);
    m_dayRow->setVisible(m_mode == u"weekly"_s);
    m_momentRow->setVisible(m_mode == u"once"_s);
    m_customField->setVisible(m_mode == u"custom"_s);
    m_save->setEnabled(canSave());
    const bool busy = !m_act->busy().isEmpty();
    // Null when rescheduling, where no title field was made.
    if (m_titleField)
        m_titleField->setReadOnly(busy);
    m_failure->setText(m_act->failure());
    m_failure->setVisible(!m_act->failure().isEmpty());
}
