/*
 * Builds the cards of the automations page and places them in a column that fills its rows on
 * demand. The AutomationCards functions turn one record into a Card and wire its buttons to the
 * host's writes or doom callback. Each of those buttons carries a runner key as a dynamic
 * property, and follow() walks a widget tree and sets the buttons' enabled state from it.
 * AutomationRows holds the Row entries; fillRow() calls an entry's make unless the holder already
 * shows the same key and look. followAct() has to be called when the Act's busy state changes, to
 * refresh the cards already placed.
 */
#include "connect/automations/automation_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "connect/accounts/account_parts.h"
#include "connect/automations/automation_phrases.h"
#include "core/common_words.h"
#include "core/lang.h"
#include "core/word.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/tone_dot.h"
#include "kit/written_text.h"
#include "net/act.h"

using namespace Qt::StringLiterals;

namespace {

// The first property sits on a button and holds the runner key that follow() checks. The other two
// sit on a row's holder and tell fillRow() which entry its present card was made from.
const char *const busyKeyProperty = "automationBusyKey";
const char *const shownKeyProperty = "automationShownKey";
const char *const shownLookProperty = "automationShownLook";
const QString arrow = u"\u2192 "_s;

QFont medium(const QFont &font)
{
    return TextStyle::weighted(font, QFont::Medium);
}

// A title wrapped to `lines` lines at most (0: no limit).
QWidget *titleText(const QString &content, const QFont &font, int lines)
{
    if (lines == 0)
        return WrittenText::label(content, font, &Skin::text);
    auto *clamped = new ClampedText(font, &Skin::text, lines);
    clamped->setText(content);
    return clamped;
}

// One line of a card: items centred across its height, `spacing` apart.
QHBoxLayout *line(QVBoxLayout *column, int spacing = 8)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins({});
    row->setSpacing(spacing);
    // The row joins the column before it has items, so widgets added later get their parent
    // through the layout, and Qt owns them from then on.
    column->addLayout(row);
    return row;
}

// A leading text that takes the room a flexible space would.
void addLeading(QHBoxLayout *row, QWidget *widget)
{
    // With the expanding policy and a stretch of 1 the text takes the spare width, which pushes
    // the pills and stamps added after it to the far end of the row.
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(widget, 1);
}

QVBoxLayout *cardColumn(Card *card)
{
    QVBoxLayout *column = card->content();
    column->setSpacing(8);
    return column;
}

Pill *pill(const QString &content, const Tone &tone)
{
    auto *made = new Pill(content, tone);
    // Fixed both ways holds the pill to its size hint, however much room the row has.
    made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return made;
}

Pill *statusPill(const QString &word)
{
    Pill *made = Pill::status(word);
    made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return made;
}

QWidget *dot(bool on)
{
    // The tone is read once, when the dot is made, whereas smallButton() takes a function that can
    // be asked again.
    return new ToneDot(7, on ? Ink::green() : Skins::current().faint);
}

// A small bordered button with a symbol; the runner's key, when given, keeps it inactive.
ToneButton *smallButton(const QString &name, const QString &caption, const QString &symbol,
    std::function<Tone()> tone, bool prominent = false, const QString &busyKey = {})
{
    ToneButton *made = AccountParts::button(
        name, caption, prominent, std::move(tone), medium(TextStyle::footnote()), 26, 10, symbol);
    made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A button without a key gets no property, so follow() finds an invalid QVariant and leaves
    // its state alone.
    if (!busyKey.isEmpty())
        made->setProperty(busyKeyProperty, busyKey);
    return made;
}

std::function<Tone()> accent()
{
    return [] { return Skins::current().accent; };
}

// A button that starts one write under `key` of the page's runner.
ToneButton *writeButton(const QString &name, const QString &caption, const QString &symbol,
    const QString &key, std::function<void()> write, bool prominent = false)
{
    ToneButton *made = smallButton(name, caption, symbol, accent(), prominent, key);
    // The button is sender and context at once, so the connection and the captured write go away
    // with it when its card is deleted.
    QObject::connect(made, &QAbstractButton::clicked, made, [write = std::move(write)] { write(); });
    return made;
}

QString nonEmpty(const std::optional<QString> &value)
{
    // Absent and empty both come out as an empty text, so one isEmpty() test covers the two. A
    // result that is not empty also proves that the optional holds a value, which is what makes
    // the callers' later dereference valid.
    return value.value_or(QString());
}

} // namespace

namespace AutomationCards {

// The key has its own "del-" prefix, so work under "7" or "en-7" does not block the delete button
// of record 7. The system flag is false for the user's own automations and true for schedules and
// one-offs, and it travels with the id and name to the doom callback.
ToneButton *deleteButton(const QString &id, const QString &name, bool system, const AutomationRowHost &host)
{
    ToneButton *made = smallButton(
        u"automations.delete"_s, L::t(u"מחק"_s, u"Delete"_s), u"trash"_s, [] { return Ink::pink(); }, false,
        u"del-"_s + id);
    const AutomationDoomed doomed {id, name, system};
    // The click deletes nothing itself; it only passes the record on. The callback and the
    // record's details are copied because host and its caller's record are references that need
    // not last until the click. With no callback set the click does nothing.
    QObject::connect(made, &QAbstractButton::clicked, made, [doom = host.doom, doomed] {
        if (doom)
            doom(doomed);
    });
    return made;
}

QWidget *own(const AutomationsFeed::Auto &record, const AutomationRowHost &host)
{
    auto *card = new Card;
    QVBoxLayout *column = cardColumn(card);
    // This id is a number in the reply, but runner keys and writes take texts: 42 becomes "42" for
    // the run button and "del-42" for the delete button.
    const QString id = QString::number(record.id);

    QHBoxLayout *head = line(column);
    addLeading(head, titleText(record.title, medium(TextStyle::subheadline()), 0));
    if (!nonEmpty(record.scheduleDisplay).isEmpty())
        head->addWidget(pill(*record.scheduleDisplay, Skins::current().accent));

    if (!nonEmpty(record.description).isEmpty())
        column->addWidget(WrittenText::label(*record.description, TextStyle::caption(), &Skin::dim));

    QHBoxLayout *controls = line(column, 12);
    // The pointer is copied out so that the lambda does not hold a reference to host. It is tested
    // for null at the click, and what it points to has to outlive the card.
    AutomationWrites *writes = host.writes;
    controls->addWidget(writeButton(
        u"automations.run"_s, L::t(u"הרץ עכשיו"_s, u"Run now"_s), u"play.fill"_s, id, [writes, id] {
            if (writes)
                writes->run(id);
        }));
    // No singular: one run is "1 runs" too.
    QLabel *count = WrittenText::label(
        QString::number(record.runCount.value_or(0)) + u' ' + L::t(u"ריצות"_s, u"runs"_s),
        TextStyle::caption2(), &Skin::faint);
    count->setWordWrap(false);
    count->setObjectName(u"automations.runs"_s);
    controls->addWidget(count);
    controls->addStretch(1);
    controls->addWidget(deleteButton(id, record.title, false, host));
    return card;
}

QWidget *schedule(const AutomationsFeed::Schedule &record, const AutomationRowHost &host)
{
    auto *card = new Card;
    QVBoxLayout *column = cardColumn(card);

    QHBoxLayout *head = line(column);
    head->addWidget(dot(record.enabled));
    addLeading(head, titleText(record.name, TextStyle::subheadline(), 2));
    if (!nonEmpty(record.lastStatus).isEmpty())
        head->addWidget(statusPill(*record.lastStatus));

    QHBoxLayout *when = line(column);
    addLeading(when, WrittenText::label(record.schedule, TextStyle::caption2(), &Skin::dim));
    if (!nonEmpty(record.nextRunAt).isEmpty()) {
        QLabel *next = WrittenText::label(
            arrow + AutomationPhrases::runTime(*record.nextRunAt), TextStyle::caption2(), &Skin::faint);
        next->setObjectName(u"automations.next"_s);
        next->setWordWrap(false);
        when->addWidget(next);
    }

    if (!nonEmpty(record.expiresAt).isEmpty())
        column->addWidget(WrittenText::label(
            AutomationPhrases::expiryLine(*record.expiresAt), TextStyle::caption2(), &Skin::faint));

    // A missing flag counts as editable, so the buttons are left out only when the reply says
    // false outright.
    if (record.editable.value_or(true)) {
        QHBoxLayout *controls = line(column, 10);
        AutomationWrites *writes = host.writes;
        const QString id = record.id;
        // The button asks for the opposite of the present state: a paused schedule gives true,
        // with the Resume caption and the play symbol. The value is fixed when the card is built,
        // so the button turns round only when a new card is made from a newer record.
        const bool wanted = !record.enabled;
        controls->addWidget(writeButton(u"automations.switch"_s,
            record.enabled ? L::t(u"השהה"_s, u"Pause"_s) : L::t(u"הפעל"_s, u"Resume"_s),
            record.enabled ? u"pause.fill"_s : u"play.fill"_s, u"en-"_s + id, [writes, id, wanted] {
                if (writes)
                    writes->setEnabled(id, wanted);
            }));
        controls->addStretch(1);
        controls->addWidget(deleteButton(id, record.name, true, host));
    } else if (!nonEmpty(record.editNote).isEmpty()) {
        // The note takes the place of the buttons. An editable schedule that also has a note shows
        // the buttons and not the note.
        column->addWidget(WrittenText::label(*record.editNote, TextStyle::caption2(), &Skin::faint));
    }
    return card;
}

QWidget *oneOff(const AutomationsFeed::OneOff &record, const AutomationRowHost &host)
{
    auto *card = new Card;
    QVBoxLayout *column = cardColumn(card);

    QHBoxLayout *head = line(column);
    addLeading(head, titleText(record.name, TextStyle::subheadline(), 2));
    // Always shown, an empty state word included.
    head->addWidget(statusPill(record.state));

    if (!nonEmpty(record.runAt).isEmpty()) {
        QLabel *at = WrittenText::label(
            AutomationPhrases::runTime(*record.runAt), TextStyle::caption2(), &Skin::faint);
        at->setObjectName(u"automations.runAt"_s);
        column->addWidget(at);
    }
    if (!nonEmpty(record.expiresAt).isEmpty())
        column->addWidget(WrittenText::label(
            AutomationPhrases::expiryLine(*record.expiresAt), TextStyle::caption2(), &Skin::faint));

    QHBoxLayout *controls = line(column, 10);
    AutomationWrites *writes = host.writes;
    const QString id = record.id;
    // Cancel and Restore both end in setEnabled() and share one key in the "en-" form that
    // schedules use. The two are never on a card together, as each needs a different state.
    const QString key = u"en-"_s + id;
    // State words match whole and case-sensitive.
    if (record.state == "pending"_L1 || record.state == "running"_L1) {
        controls->addWidget(
            writeButton(u"automations.switch"_s, CommonWords::cancel(), u"xmark.circle"_s, key, [writes, id] {
                if (writes)
                    writes->setEnabled(id, false);
            }));
    } else if (record.state == "cancelled"_L1 && AutomationPhrases::ahead(record.runAt)) {
        // Restoring makes sense only while the run time lies ahead, so a cancelled job whose time
        // is missing, unreadable or past gets no switch. The clock is read when the card is built:
        // a card made one minute before the run still offers Restore two minutes later, unless it
        // has been made again.
        controls->addWidget(writeButton(u"automations.switch"_s, L::t(u"החזר"_s, u"Restore"_s),
            u"arrow.uturn.backward"_s, key, [writes, id] {
                if (writes)
                    writes->setEnabled(id, true);
            }));
    }
    // The stretch keeps the delete button at the far end even when neither switch was added.
    controls->addStretch(1);
    controls->addWidget(deleteButton(id, record.name, true, host));
    return card;
}

QWidget *suggestion(const AutomationsFeed::Recommendation &record, const AutomationRowHost &host)
{
    auto *card = new Card;
    QVBoxLayout *column = cardColumn(card);

    QHBoxLayout *head = line(column);
    addLeading(head, titleText(record.title, medium(TextStyle::subheadline()), 0));
    // Any impact sent is shown, an empty one too.
    if (record.impact)
        head->addWidget(pill(Word::of(*record.impact), Skins::current().accent2));

    if (!nonEmpty(record.description).isEmpty())
        column->addWidget(WrittenText::label(*record.description, TextStyle::caption(), &Skin::dim));
    // Only presence is tested, so two empty texts would still draw the arrow. If either side is
    // absent the whole line is dropped.
    if (record.trigger && record.action) {
        QLabel *flow = WrittenText::label(
            *record.trigger + u" \u2192 "_s + *record.action, TextStyle::caption2(), &Skin::faint);
        flow->setObjectName(u"automations.flow"_s);
        column->addWidget(flow);
    }

    QHBoxLayout *controls = line(column);
    AutomationWrites *writes = host.writes;
    // create() takes the whole suggestion, so the record is captured by copy; the reference is not
    // good beyond this call. The plain id is the runner key here, without a prefix.
    controls->addWidget(writeButton(
        u"automations.create"_s, L::t(u"הפעל את זה"_s, u"Turn this on"_s), u"plus"_s, record.id,
        [writes, record] {
            if (writes)
                writes->create(record);
        },
        true));
    controls->addStretch(1);
    return card;
}

QWidget *archived(const AutomationsArchive::Row &row)
{
    auto *card = new Card;
    QVBoxLayout *column = cardColumn(card);

    QHBoxLayout *head = line(column);
    addLeading(head, titleText(row.name, TextStyle::subheadline(), 2));
    // Accent remains for a reason outside the three tested below, whose label then comes from
    // Word::of. The words have to stay the same as in AutomationPhrases::reasonLabel(), or tone
    // and text would disagree.
    Tone tone = Skins::current().accent;
    if (row.archiveReason == "expired"_L1)
        tone = Ink::amber();
    else if (row.archiveReason == "deleted"_L1)
        tone = Ink::pink();
    else if (row.archiveReason == "finished"_L1)
        tone = Ink::green();
    Pill *reason = pill(AutomationPhrases::reasonLabel(row.archiveReason), tone);
    reason->setObjectName(u"automations.reason"_s);
    head->addWidget(reason);

    QHBoxLayout *second = line(column);
    addLeading(second, WrittenText::label(row.schedule, TextStyle::caption2(), &Skin::dim));
    if (!nonEmpty(row.archivedAt).isEmpty()) {
        QLabel *when = WrittenText::label(
            L::t(u"בארכיון "_s, u"Archived "_s, u"В архиве "_s) + AutomationPhrases::day(*row.archivedAt),
            TextStyle::caption2(), &Skin::faint);
        when->setObjectName(u"automations.archivedAt"_s);
        second->addWidget(when);
    }

    if (!nonEmpty(row.lastRunAt).isEmpty()) {
        QHBoxLayout *third = line(column, 6);
        QLabel *last = WrittenText::label(L::t(u"ריצה אחרונה: "_s, u"Last run: "_s, u"Последний запуск: "_s)
                + AutomationPhrases::dayTime(*row.lastRunAt),
            TextStyle::caption2(), &Skin::faint);
        last->setWordWrap(false);
        last->setObjectName(u"automations.lastRun"_s);
        third->addWidget(last);
        // The status belongs to the last run, so it is drawn only when that run's stamp is there;
        // a status without a stamp is not shown.
        if (!nonEmpty(row.lastStatus).isEmpty())
            third->addWidget(statusPill(*row.lastStatus));
        third->addStretch(1);
    }
    return card;
}

// Hebrew is used for the Hebrew interface or when there is no English twin; other languages,
// Russian included, get the English text. Only absence triggers the fallback: with "ru" and a twin
// of "" the result is "".
QString chosen(const QString &hebrew, const std::optional<QString> &english)
{
    if (L::code() == "he"_L1 || !english)
        return hebrew;
    return *english;
}

// The same choice for a field whose Hebrew side may be absent too. The result can therefore be
// unset, and systemJob() passes it through nonEmpty() before use.
std::optional<QString> chosen(const std::optional<QString> &hebrew, const std::optional<QString> &english)
{
    if (L::code() == "he"_L1 || !english)
        return hebrew;
    return english;
}

QWidget *systemHeader()
{
    auto *header = new QWidget;
    header->setObjectName(u"sysauto.header"_s);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins({});
    column->setSpacing(4);
    column->addWidget(
        WrittenText::label(L::t(u"אוטומציות מערכת"_s, u"System Automations"_s, u"Системные автоматизации"_s),
            TextStyle::headline(), &Skin::text));
    column->addWidget(WrittenText::label(L::t(u"העבודות הקבועות של השרת. גלוי רק למנהל."_s,
                                             u"The server's own standing jobs. Visible to the admin only."_s,
                                             u"Постоянные задачи сервера. Видно только администратору."_s),
        TextStyle::caption(), &Skin::dim));
    return header;
}

QWidget *systemJob(const AutomationsFeed::SystemJob &job)
{
    auto *card = new Card;
    card->setAccessibleName(u"sysauto.card."_s + job.id);
    QVBoxLayout *column = cardColumn(card);

    QHBoxLayout *head = line(column);
    head->addWidget(dot(job.enabled));
    QWidget *title = titleText(chosen(job.name, job.nameEn), medium(TextStyle::subheadline()), 2);
    title->setObjectName(u"sysauto.title"_s);
    addLeading(head, title);
    if (!nonEmpty(job.lastStatus).isEmpty())
        head->addWidget(statusPill(*job.lastStatus));

    // Always there, empty when the chosen text is.
    column->addWidget(
        WrittenText::label(chosen(job.schedule, job.scheduleEn), TextStyle::caption(), &Skin::dim));

    // An empty English action is not made up for by the Hebrew one.
    const QString action = nonEmpty(chosen(job.action, job.actionEn));
    if (!action.isEmpty())
        column->addWidget(WrittenText::label(action, TextStyle::caption2(), &Skin::faint));

    // The day text is shown as sent, without going through AutomationPhrases. With "Monday" and
    // ready_today true the line reads "Today's picks are ready (Monday)"; with false or no value
    // it reads "Last picks from Monday".
    if (!nonEmpty(job.readyDay).isEmpty()) {
        const bool today = job.readyToday.value_or(false);
        auto *picks = new QWidget;
        picks->setObjectName(u"sysauto.picks"_s);
        auto *row = new QHBoxLayout(picks);
        row->setContentsMargins({});
        row->setSpacing(4);
        // The two lambdas have different types, so both are wrapped in std::function to give the
        // conditional one common type. The symbol and the text beside it share the result, which
        // keeps their colours the same.
        const std::function<Tone()> tone = today ? std::function<Tone()>([] { return Ink::green(); })
                                                 : std::function<Tone()>([] { return Skins::current().dim; });
        row->addWidget(new SymbolView(today ? u"checkmark.seal"_s : u"clock"_s, 12, tone));
        QLabel *said = WrittenText::label(today
                ? L::t(u"הבחירות של היום מוכנות ("_s, u"Today's picks are ready ("_s,
                      u"Выбор на сегодня готов ("_s)
                    + *job.readyDay + u')'
                : L::t(u"הבחירות האחרונות מ-"_s, u"Last picks from "_s, u"Последний выбор от "_s)
                    + *job.readyDay,
            TextStyle::caption2());
        // The label was made without a skin colour because its tone depends on today and is set
        // here.
        Tint::text(said, tone);
        said->setWordWrap(false);
        addLeading(row, said);
        column->addWidget(picks);
    }

    if (!nonEmpty(job.error).isEmpty()) {
        QLabel *failed = WrittenText::label(
            L::t(u"ריצה אחרונה נכשלה: "_s, u"Last run failed: "_s, u"Последний запуск не удался: "_s)
                + *job.error,
            TextStyle::caption2());
        Tint::text(failed, Ink::red());
        column->addWidget(failed);
    }

    // Always there, both sides possibly empty.
    QHBoxLayout *runs = line(column);
    // The label is added even when empty because it carries the row's stretch; without it the next
    // run would move from the far end to the start.
    QLabel *last = WrittenText::label(nonEmpty(job.lastRunAt).isEmpty()
            ? QString()
            : L::t(u"ריצה אחרונה: "_s, u"Last run: "_s, u"Последний запуск: "_s)
                + AutomationPhrases::dayTime(*job.lastRunAt),
        TextStyle::caption2(), &Skin::faint);
    last->setObjectName(u"sysauto.last"_s);
    last->setWordWrap(false);
    addLeading(runs, last);
    // Both stamps on this card use dayTime(), so they follow the interface language, whereas
    // schedule() shows its next run in the device's locale through runTime().
    QLabel *next = WrittenText::label(
        nonEmpty(job.nextRunAt).isEmpty() ? QString() : arrow + AutomationPhrases::dayTime(*job.nextRunAt),
        TextStyle::caption2(), &Skin::faint);
    next->setObjectName(u"sysauto.next"_s);
    next->setWordWrap(false);
    runs->addWidget(next);

    if (!nonEmpty(job.editNote).isEmpty())
        column->addWidget(WrittenText::label(*job.editNote, TextStyle::caption2(), &Skin::faint));
    return card;
}

void follow(QWidget *root, const Act *act)
{
    if (!root)
        return;
    // The search goes through all levels below root, so root can be a holder, a card or a larger
    // part of the page. The root itself is not looked at.
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        const QVariant key = button->property(busyKeyProperty);
        // Only the button whose own key is busy is switched off: while "en-5" runs, the one keyed
        // "del-5" stays active. Without an act there is nothing to wait for, and keyed buttons are
        // enabled.
        if (key.isValid())
            button->setEnabled(!act || !act->isBusy(key.toString()));
    }
}

} // namespace AutomationCards

// The act is only remembered here and no signal is connected, so whoever owns the column has to
// call followAct().
AutomationRows::AutomationRows(const Act *act, QWidget *parent)
    : LazyColumn(parent)
    , m_act(act)
{
    setSpacing(12);
    setFirstGuess(120);
}

void AutomationRows::setRows(QList<Row> rows)
{
    // The list is replaced before reload(), so that the row functions below answer from the new
    // entries.
    m_rows = std::move(rows);
    reload();
}

QStringList AutomationRows::keys() const
{
    QStringList keys;
    keys.reserve(m_rows.size());
    for (const Row &row : m_rows)
        keys.append(row.key);
    return keys;
}

QWidget *AutomationRows::card(const QString &key) const
{
    // This is the holder made by fillRow(), named by its key; the Card itself is the holder's
    // child.
    return rowWidget(key);
}

void AutomationRows::followAct()
{
    // A row that has no widget at this moment needs nothing here, as fillRow() runs follow() when
    // it places one.
    for (QWidget *row : rowWidgets())
        AutomationCards::follow(row, m_act);
}

int AutomationRows::rowCount() const
{
    return int(m_rows.size());
}

QString AutomationRows::rowKey(int row) const
{
    // The index has to lie between 0 and rowCount() - 1, since at() does not accept others.
    return m_rows.at(row).key;
}

size_t AutomationRows::rowHash(int row) const
{
    // The hash arrives ready-made with the entry. fillRow() compares the look itself, so two
    // different looks with equal hashes are not taken for the same card there.
    return m_rows.at(row).hash;
}

int AutomationRows::measureRow(const QWidget *widget, int, int width) const
{
    // A card without wrapping text has no height for a width of its own.
    const int height = widget->heightForWidth(width);
    // QWidget answers -1 when its layout has no height for width. With -1 and a size hint 64 high
    // the row is 64; an answer of 80 is used as it is, and so is 0.
    return height >= 0 ? height : widget->sizeHint().height();
}

QWidget *AutomationRows::fillRow(int row, QWidget *reused)
{
    // The look has to change whenever the card should: while key and look match, make is not
    // called and the old card stays, with the values its buttons captured. An entry with an
    // invalid look is drawn again on each fill, and so is a holder that has lost its card.
    const Row &entry = m_rows.at(row);
    // The holder shows this record's card already: placed again (a scroll, a row that grew, a
    // reply that changed nothing) it keeps the card, its focus and whatever it has open.
    if (reused && entry.look.isValid() && reused->property(shownKeyProperty).toString() == entry.key
        && reused->property(shownLookProperty) == entry.look
        && !reused->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty()) {
        reused->setObjectName(entry.key); // a holder set aside lost its name
        // The kept card's buttons show the busy state from the last time follow() ran on them, so
        // it is applied afresh.
        AutomationCards::follow(reused, m_act);
        return reused;
    }
    QWidget *holder = reused;
    // A new holder gets its layout once, here. A reused one keeps its layout and loses only its
    // direct child, the old card. That card is deleted at once and not later, so the layout holds
    // just the new one when the height is measured.
    if (!holder) {
        holder = new QWidget(this);
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins({});
    }
    // Cards are drawn again from the record: the one shown before goes.
    for (QWidget *old : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Rows are filled while the column places them, never from a card's own handler.
        delete old;
    }
    holder->setObjectName(entry.key);
    // Key and look are stored on the holder and not on the card, so they outlast the card and are
    // overwritten together with it.
    holder->setProperty(shownKeyProperty, entry.key);
    holder->setProperty(shownLookProperty, entry.look);
    // make has to be callable and return a new widget each time: the layout hands it to the
    // holder, and the next redraw deletes it.
    QWidget *card = entry.make();
    holder->layout()->addWidget(card);
    // Shown now rather than on the next turn, so that its height is measured with it.
    card->show();
    // The new buttons know nothing of a write already running under their key, so this has to
    // follow the build; otherwise a card redrawn in the middle of a write would accept a second
    // click.
    AutomationCards::follow(holder, m_act);
    return holder;
}
