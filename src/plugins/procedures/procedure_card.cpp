/*
 * Builds the card that shows one learned procedure: what it is, how often it acted, the latest
 * tasks it touched and its switch. The constructor lays everything out once from the record, top
 * to bottom, with the helpers of the unnamed namespace, and nothing here fetches or updates data.
 * Control leaves the card in two ways: a turn of the switch goes out through the flip callback,
 * and a click on the link pushes a page on the enclosing PageStack. Codes from the record become
 * words, tones and symbols in ProcedureText, which the static line builders share with the row
 * widgets.
 */
#include "plugins/procedures/procedure_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "core/lang.h"
#include "core/markup.h"
#include "core/numbers.h"
#include "core/plugin_text.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/on_off_switch.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "app/placeholder_page.h"
#include "plugins/records/plugin_pages.h"

using namespace Qt::StringLiterals;

namespace {

// Caps the recent tasks one card draws; shownRows applies it, so rows past the eighth get no
// widgets at all.
constexpr int shownRowCount = 8;
// More of a failure's detail than three lines of the card could ever show is not laid out.
constexpr qsizetype detailShownChars = 400;
// Wrapping a title of thousands of characters takes a label seconds at every layout pass; no real
// title comes near this.
constexpr qsizetype titleShownChars = 400;
// A procedure's description wraps to as many lines as it needs, and the page's layouts wrap it at
// several widths in every pass: one longer than a short paragraph shows its beginning.
constexpr qsizetype whatShownChars = 600;
// Sits between the parts of both the row line and the where line.
const QString joiner = u" · "_s;

// Looks the role up in the current skin at each call, so a widget that asks again after a skin
// change gets the new tone. The return type is std::function, as in fixed, so that the two can
// stand in one conditional expression, which two different lambda types could not.
std::function<Tone()> skinRole(Tone Skin::*role)
{
    return [role] { return Skins::current().*role; };
}

// The counterpart for a tone that is already chosen, such as an Ink colour or the tone of an act:
// it keeps its own copy and gives the same tone whatever skin is current.
std::function<Tone()> fixed(const Tone &tone)
{
    return [tone] { return tone; };
}

// For text that may carry markup: it goes through Markup::shown before the label gets it. The tone
// is resolved inside the callback, not here, so each request for the colour resolves it afresh.
StyledLabel *markupLabel(const QString &text, const QFont &font, std::function<Tone()> tone)
{
    auto *label = new StyledLabel(Markup::shown(text), font);
    label->setTone([tone = std::move(tone)] { return tone().resolve(); });
    return label;
}

// Hands the same label back, so a label can be made, toned and added to a layout in one
// expression.
QLabel *toned(QLabel *label, const Tone &tone)
{
    Tint::text(label, tone);
    return label;
}

// The link to the decision system: a rounded accent field that takes the click as a whole.
class RuxLink : public WholeButton
{
public:
    explicit RuxLink(QWidget *parent = nullptr)
        : WholeButton(parent)
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, Skins::current().accent.opacity(0.1).resolve());
        // Qt allows one active painter on a widget at a time, so this one ends before the focus
        // ring is painted on the same widget. The ring takes the same radius of 12 as the field,
        // to follow its corners.
        painter.end();
        paintFocusRing(this, 12);
    }
};

// The caller passes the on state in, so the symbol and the pill here agree with the switch at the
// foot of the card, where a missing enabled has already been read as off.
QWidget *header(const Procedure &procedure, bool on)
{
    auto *head = new QWidget;
    head->setObjectName(u"procedure."_s + procedure.id);
    // A procedure without a title goes by its id. A title of 401 characters becomes its first 400
    // and an ellipsis, while one of exactly 400 stays whole; the spoken name below uses the same
    // shortened text.
    QString title = procedure.title.value_or(procedure.id);
    if (title.size() > titleShownChars)
        title = title.left(titleShownChars) + u'…';
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins({});
    row->setSpacing(12);
    auto *symbol = new SymbolView(
        u"arrow.triangle.2.circlepath.circle.fill"_s, 24, on ? fixed(Ink::green()) : skinRole(&Skin::faint));
    symbol->setFixedWidth(36);
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto *text = new QVBoxLayout;
    text->setSpacing(4);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(WrittenText::label(title, TextStyle::headline(), &Skin::text), 1);
    const QString word = on ? PluginText::on() : PluginText::off();
    line->addWidget(new Pill(word, on ? Ink::green() : Skins::current().dim), 0, Qt::AlignVCenter);
    text->addLayout(line);
    QString spoken = title + u", "_s + word;
    if (procedure.what) {
        const QString what = MeasureCut::head(*procedure.what, whatShownChars);
        text->addWidget(WrittenText::label(what, TextStyle::subheadline(), &Skin::dim));
        spoken += u". "_s + what;
    }
    row->addLayout(text, 1);
    head->setAccessibleName(spoken);
    return head;
}

QWidget *ruxLink(const Procedure &procedure, const Procedure::Rux &rux)
{
    auto *link = new RuxLink;
    // The name depends on the procedure's id alone. The hub passes keyboard focus to the widget of
    // the same name when it redraws a card, so a name that varied between redraws would lose the
    // focus.
    link->setObjectName(u"procedure."_s + procedure.id + u".rux"_s);
    // The two marks are Unicode's left-to-right isolate and its end: they keep the title's own
    // order inside a Hebrew line. The title is shortened before they are added, so the cut cannot
    // remove the closing mark.
    const QString title
        = u"\u2066"_s + MeasureCut::head(rux.title.value_or(rux.name), titleShownChars) + u"\u2069"_s;
    const QString connected
        = L::t(u"מחובר למערכת Rux"_s, u"Connected to the Rux system"_s, u"Подключено к системе Rux"_s);
    auto *row = new QHBoxLayout(link);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    auto *cpu = new SymbolView(u"cpu"_s, 16, skinRole(&Skin::accent));
    cpu->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(cpu, 0, Qt::AlignVCenter);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    QString spoken = connected + u", "_s + title;
    text->addWidget(WrittenText::label(connected, TextStyle::caption(), &Skin::dim));
    text->addWidget(WrittenText::label(title, TextStyle::semibold(TextStyle::subheadline()), &Skin::text));
    // The value is a fraction and is shown as a percentage with one decimal: 0.934 reads 93.4%.
    // Without a value the line is left out rather than shown as zero.
    if (rux.holdout) {
        const QString holdout = L::t(u"דיוק בבדיקה: "_s, u"Holdout accuracy: "_s, u"Точность на контроле: "_s)
            + u"\u2066"_s + Numbers::format("%.1f%%", *rux.holdout * 100) + u"\u2069"_s;
        text->addWidget(toned(WrittenText::label(holdout, TextStyle::caption()), Ink::green()));
        spoken += u", "_s + holdout;
    }
    row->addLayout(text, 1);
    row->addSpacing(4);
    auto *chevron = new SymbolView(u"chevron.forward"_s, 12, skinRole(&Skin::dim));
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    // A click on a symbol or a label must count as a click on the link. This has to come after the
    // text layout has joined the row, because its labels become children of the link only then and
    // findChildren would miss them earlier.
    for (QWidget *part : link->findChildren<QWidget *>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    link->setAccessibleName(spoken);
    // The record is captured by value, since the link outlives the reference it was built from.
    // The stack is looked up at the click because the link has no parent yet while it is being
    // built; outside a stack the click does nothing.
    QObject::connect(link, &QAbstractButton::clicked, link, [link, rux] {
        PageStack *stack = PageStack::of(link);
        if (!stack)
            return;
        stack->push(ProcedureCard::systemPage(rux), rux.title.value_or(rux.name), u"rux."_s + rux.name);
    });
    return link;
}

// A missing value is drawn as 0, so the four cells keep their places whatever the reply leaves
// out. Number and caption are also joined into one spoken name, such as "12 Activations".
QWidget *figure(std::optional<qint64> value, const QString &label, const Tone &tone)
{
    auto *cell = new QWidget;
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins({});
    column->setSpacing(2);
    const QFont digits = TextStyle::semibold(TextStyle::title3());
    const QString number = QString::number(value.value_or(0));
    column->addWidget(toned(WrittenText::label(number, digits), tone));
    auto *caption = new ClampedText(TextStyle::caption(), &Skin::dim, 2);
    caption->setShrinkLimit(0.8);
    caption->setText(label);
    column->addWidget(caption);
    cell->setAccessibleName(number + u' ' + label);
    return cell;
}

QWidget *figures(const Procedure &procedure)
{
    const std::optional<Procedure::Metrics> &m = procedure.metrics;
    // Reads one counter through a pointer to member and gives nullopt when the whole metrics block
    // is absent, so the calls below need no check of their own.
    const auto of
        = [&m](std::optional<qint64> Procedure::Metrics::*field) { return m ? (*m).*field : std::nullopt; };
    auto *row = new QWidget;
    row->setObjectName(u"procedure."_s + procedure.id + u".metrics"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins({});
    line->setSpacing(20);
    const std::optional<qint64> held = of(&Procedure::Metrics::blocked7d);
    line->addWidget(figure(of(&Procedure::Metrics::activations),
        L::t(u"הפעלות"_s, u"Activations"_s, u"Срабатываний"_s), Ink::green()));
    line->addWidget(figure(of(&Procedure::Metrics::activations7d),
        L::t(u"ב-7 ימים"_s, u"In 7 days"_s, u"За 7 дней"_s), Skins::current().accent));
    line->addWidget(figure(of(&Procedure::Metrics::checked7d),
        L::t(u"משימות שנבדקו"_s, u"Tasks checked"_s, u"Задач проверено"_s), Skins::current().text));
    // Amber marks a count above zero; both a zero and a missing count stay dim.
    line->addWidget(figure(held, L::t(u"עוכבו"_s, u"Held"_s, u"Задержано"_s),
        held && *held > 0 ? Ink::amber() : Skins::current().dim));
    line->addStretch(1);
    return row;
}

// One acted-on task: symbol, numbered title, what was done, then a failure's detail and the date
// where there are any. The spoken name grows along with the lines, so a line added here needs its
// part there too.
QWidget *rowView(const Procedure &procedure, const Procedure::Row &row)
{
    const PluginText::LabelledState act = ProcedureText::act(row.act);
    auto *view = new QWidget;
    view->setObjectName(
        u"procedure."_s + procedure.id + u".row."_s + QString::number(row.taskId.value_or(0)));
    auto *line = new QHBoxLayout(view);
    line->setContentsMargins({});
    line->setSpacing(10);
    auto *symbol = new SymbolView(act.symbol, 16, fixed(act.tone));
    symbol->setFixedWidth(22);
    line->addWidget(symbol, 0, Qt::AlignTop);
    auto *texts = new QWidget;
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins({});
    column->setSpacing(2);
    // Task 42 titled "Fix login" reads "#42 Fix login". A missing task id counts as 0, here and in
    // the object name.
    const QString head = u"#"_s + QString::number(row.taskId.value_or(0)) + u' '
        + MeasureCut::head(row.title.value_or(QString()), titleShownChars);
    StyledLabel *title = markupLabel(head, TextStyle::subheadline(), skinRole(&Skin::text));
    title->setObjectName(view->objectName() + u".title"_s);
    title->setMaximumLines(2);
    column->addWidget(title);
    const QString what = ProcedureCard::rowLine(row);
    StyledLabel *acted = markupLabel(what, TextStyle::semibold(TextStyle::caption()), fixed(act.tone));
    acted->setObjectName(view->objectName() + u".act"_s);
    column->addWidget(acted);
    QString spoken = head + u", "_s + what;
    // The detail appears only for a row whose ok equals false and whose detail has text; for other
    // rows it stays hidden even if the reply carries one.
    if (row.ok == false && row.detail && !row.detail->isEmpty()) {
        QLabel *detail = WrittenText::label(u"\u2066"_s + row.detail->left(detailShownChars) + u"\u2069"_s,
            TextStyle::monospaced(TextStyle::caption2()), &Skin::dim);
        detail->setObjectName(view->objectName() + u".detail"_s);
        // Three lines at most: the label's own wrapping, cut at its bottom.
        detail->setMaximumHeight(3 * detail->fontMetrics().lineSpacing());
        column->addWidget(detail);
        spoken += u", "_s + row.detail->left(detailShownChars);
    }
    // An empty date text means there is nothing to show, so neither the line nor its spoken part
    // is added.
    if (const QString when = PluginText::date(row.at); !when.isEmpty()) {
        column->addWidget(WrittenText::label(when, TextStyle::caption2(), &Skin::faint));
        spoken += u", "_s + when;
    }
    line->addWidget(texts, 1);
    view->setAccessibleName(spoken);
    return view;
}

QWidget *recent(const Procedure &procedure)
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins({});
    column->setSpacing(8);
    column->addWidget(WrittenText::label(
        L::t(u"משימות שהנוהל פעל עליהן"_s, u"Tasks it acted on"_s, u"Задачи, по которым она сработала"_s),
        TextStyle::semibold(TextStyle::caption()), &Skin::dim));
    // A missing list and an empty one both come back empty, and both lead to the explanatory line
    // below.
    const QList<Procedure::Row> rows = ProcedureCard::shownRows(procedure.recent);
    if (rows.isEmpty()) {
        QLabel *empty = WrittenText::label(
            L::t(u"עוד אין. כל משימה שמסתיימת נבדקת, ומשימה מסוג תיקון מערכת או בניית פיצ'ר תופיע כאן."_s,
                u"None yet. Every task that ends is checked; a system fix or a feature build shows up here."_s,
                u"Пока нет. Каждая завершённая задача проверяется; исправление системы или новая функция "
                u"появятся здесь."_s),
            TextStyle::caption(), &Skin::faint);
        empty->setObjectName(u"procedure."_s + procedure.id + u".empty"_s);
        column->addWidget(empty);
    }
    for (const Procedure::Row &row : rows)
        column->addWidget(rowView(procedure, row));
    return block;
}

} // namespace

namespace ProcedureText {

QString section()
{
    return L::t(u"נהלים"_s, u"Procedures"_s, u"Процедуры"_s);
}

QString sectionLine()
{
    return L::t(u"מה המערכת עושה לבד כשמשימה מסתיימת, לפי הסוג ש-Rux נותן לה. רק אתה רואה את זה."_s,
        u"What the system does by itself when a task ends, by the type Rux gives it. Only you see this."_s,
        u"Что система делает сама, когда задача заканчивается, по типу, который ей даёт Rux. Это видите "
        u"только вы."_s);
}

// No code gives an empty string, and an unknown code is shown as it came, so a type the service
// adds later still appears, untranslated.
QString type(const std::optional<QString> &code)
{
    if (!code)
        return {};
    if (*code == u"system_fix")
        return L::t(u"תיקון מערכת"_s, u"System fix"_s, u"Исправление системы"_s);
    if (*code == u"feature_build")
        return L::t(u"בניית פיצ'ר"_s, u"Feature build"_s, u"Новая функция"_s);
    if (*code == u"external_action")
        return L::t(u"פעולה בחוץ"_s, u"Outside action"_s, u"Внешнее действие"_s);
    if (*code == u"report")
        return L::t(u"דוח"_s, u"Report"_s, u"Отчёт"_s);
    if (*code == u"other")
        return L::t(u"אחר"_s, u"Other"_s, u"Другое"_s);
    return *code;
}

QString place(const QString &key)
{
    if (key == u"bot")
        return L::t(u"בוט"_s, u"Bot"_s, u"Бот"_s);
    if (key == u"gateway")
        return L::t(u"שרת הווב"_s, u"Web server"_s, u"Веб-сервер"_s);
    return key;
}

// Gives the words, tone and symbol for one outcome together: rowView takes the tone and symbol,
// rowLine the words. An unknown code stands for itself beside a dim circle; no code gives that
// circle without words.
PluginText::LabelledState act(const std::optional<QString> &code)
{
    const QString circle = u"circle"_s;
    if (!code)
        return {QString(), Skins::current().dim, circle};
    if (*code == u"restarted")
        return {L::t(u"הופעל מחדש"_s, u"Restarted"_s, u"Перезапущено"_s), Ink::green(),
            u"arrow.clockwise.circle.fill"_s};
    if (*code == u"already_live")
        return {L::t(u"הקוד כבר חי, לא נדרש ריסטארט"_s, u"Code already live, no restart needed"_s,
                    u"Код уже работает, перезапуск не нужен"_s),
            Skins::current().accent, u"checkmark.circle.fill"_s};
    if (*code == u"blocked")
        return {L::t(u"עוכב: קוד שלא מתקמפל"_s, u"Held: code that does not compile"_s,
                    u"Задержано: код не компилируется"_s),
            Ink::amber(), u"hand.raised.fill"_s};
    if (*code == u"restart_failed")
        return {L::t(u"הריסטארט נכשל"_s, u"Restart failed"_s, u"Перезапуск не удался"_s), Ink::pink(),
            u"xmark.octagon.fill"_s};
    if (*code == u"rux_failed")
        return {L::t(u"Rux לא ענה"_s, u"Rux did not answer"_s, u"Rux не ответил"_s), Ink::pink(),
            u"xmark.octagon.fill"_s};
    return {*code, Skins::current().dim, circle};
}

} // namespace ProcedureText

ProcedureCard::ProcedureCard(const Procedure &procedure, Flip flip, bool busy, QWidget *parent)
    : QWidget(parent)
    , m_switch(new OnOffSwitch(u"procedure."_s + procedure.id + u".switch"_s))
{
    setObjectName(u"procedure."_s + procedure.id + u".card"_s);
    // A procedure whose enabled field is missing counts as off, in the header and in the switch
    // alike.
    const bool on = procedure.enabled.value_or(false);
    auto *card = new Card;
    // A card is capped at its hint, which leaves out the second lines of wrapped rows; this one
    // takes the height its width needs.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    card->add(header(procedure, on));
    if (procedure.rux)
        card->add(ruxLink(procedure, *procedure.rux));
    card->add(Divider::make());
    card->add(figures(procedure));
    StyledLabel *where
        = markupLabel(whereLine(procedure.metrics), TextStyle::caption(), skinRole(&Skin::dim));
    where->setObjectName(u"procedure."_s + procedure.id + u".where"_s);
    card->add(where);
    card->add(Divider::make());
    card->add(recent(procedure));
    card->add(Divider::make());
    auto *switchRow = new QHBoxLayout;
    const QString label = L::t(u"הנוהל פעיל"_s, u"Procedure on"_s, u"Процедура включена"_s);
    switchRow->addWidget(WrittenText::label(label, TextStyle::subheadline(), &Skin::text), 1);
    // The visible label is a separate widget, so the switch needs the words as its own accessible
    // name.
    m_switch->setAccessibleName(label);
    m_switch->setTint(Ink::green());
    // State and busy flag are set before the turned signal is connected below, so setting up the
    // card can never reach flip and post a write.
    m_switch->setOn(on);
    m_switch->setBusy(busy);
    switchRow->addWidget(m_switch, 0, Qt::AlignVCenter);
    card->content()->addLayout(switchRow);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(card);
    // A busy switch emits nothing, but a turn that slips through while busy is still dropped.
    connect(m_switch, &OnOffSwitch::turned, this, [this, flip = std::move(flip)](bool wanted) {
        // The switch itself is asked, not the constructor's busy argument, because the hub can
        // change the busy state in place on a card that stays. An empty flip is allowed; the turn
        // is then ignored.
        if (!m_switch->isBusy() && flip)
            flip(wanted);
    });
}

// With 3 under "bot" and 2 under "gateway" the English line reads "Where: Bot 3 · Web server 2".
// Missing metrics, a missing map and an empty map all read "not fired yet". The last activation is
// added whenever it is known, independently of the places.
QString ProcedureCard::whereLine(const std::optional<Procedure::Metrics> &metrics)
{
    const QMap<QString, qint64> where = metrics && metrics->where ? *metrics->where : QMap<QString, qint64>();
    QStringList places;
    places.reserve(where.size());
    // QMap keeps its keys in plain text order already.
    for (auto entry = where.constBegin(); entry != where.constEnd(); ++entry)
        places.append(ProcedureText::place(entry.key()) + u' ' + QString::number(entry.value()));
    QString line = L::t(u"איפה: "_s, u"Where: "_s, u"Где: "_s);
    line += places.isEmpty() ? L::t(u"עוד לא הופעל"_s, u"not fired yet"_s, u"ещё не срабатывала"_s)
                             : places.join(joiner);
    if (metrics && metrics->lastActivationAt)
        line += L::t(u" · אחרונה "_s, u" · last "_s, u" · последнее "_s)
            + PluginText::date(metrics->lastActivationAt);
    return line;
}

// Keeps the order of the reply and takes from its front: 11 rows give the first 8, 3 rows give all
// 3.
QList<Procedure::Row> ProcedureCard::shownRows(const std::optional<QList<Procedure::Row>> &recent)
{
    if (!recent)
        return {};
    // QList::first must not be asked for more elements than the list holds, hence the smaller of
    // the two counts.
    return recent->first(std::min<qsizetype>(recent->size(), shownRowCount));
}

// Act "restarted", type "system_fix" and place "bot" give "Restarted · System fix · Bot" in
// English. Each further place adds one more part at the end.
QString ProcedureCard::rowLine(const Procedure::Row &row)
{
    QStringList parts {ProcedureText::act(row.act).text, ProcedureText::type(row.type)};
    for (const QString &key : row.where.value_or(QStringList()))
        parts.append(ProcedureText::place(key));
    return parts.join(joiner);
}

// Called on each click of the link, so every opening gets a page of its own. When no page comes
// back for this name, a plain placeholder with the system's title opens instead, and the click
// still leads somewhere.
QWidget *ProcedureCard::systemPage(const Procedure::Rux &rux)
{
    if (QWidget *page = PluginPages::decisionSystemPage(rux.name))
        return page;
    return new PlaceholderPage(u"cpu"_s, rux.title.value_or(rux.name), u"rux."_s + rux.name);
}
