/*
 * Shows a system's connection as a column of lines and gathers the same lines as one text for
 * screen readers. A single status word, settled first, decides the widget's name, its icon and
 * colour, the status text and whether the note appears. The static helpers work out each optional
 * line from the record and return nothing when there is nothing to show, so the constructor adds
 * no blank rows for them.
 */
#include "decisions/cards/rux_connection_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "decisions/cards/loop_lines.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"

using namespace Qt::StringLiterals;

namespace rux_connection_line {

// Unicode's left-to-right isolate and the mark that closes it; both are invisible.
const QChar ltrIsolate(0x2066);
const QChar popIsolate(0x2069);

// Keeps a file title or a date in its own order inside a Hebrew line, where its slashes and dots
// could otherwise move. The closing mark has to follow the text, or the isolate would run on to
// the end of the paragraph.
QString ltr(const QString &text)
{
    return ltrIsolate + text + popIsolate;
}

// A symbol and its text in one colour.
QWidget *labelled(const QString &icon, const QString &text, const QFont &font, std::function<Tone()> tone)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    layout->setSpacing(6);
    layout->addWidget(new SymbolView(icon, QFontMetrics(font).height(), tone), 0, Qt::AlignTop);
    QLabel *label = LoopLines::inked(text, font, tone());
    layout->addWidget(label, 1);
    return row;
}

} // namespace rux_connection_line

RuxConnectionLine::RuxConnectionLine(std::optional<RuxConnection> connection, std::optional<bool> live,
    std::optional<QString> note, bool full, QWidget *parent)
    : QWidget(parent)
{
    using namespace rux_connection_line;
    // The word may be one the service made up: "paused" would give the name
    // "learning-loop.connection.paused", with the amber icon and the "not connected" text, because
    // both choices below treat unknown words that way.
    const QString word = statusWord(connection, live);
    setObjectName(u"learning-loop.connection."_s + word);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(4);
    // Filled in step with the column, so that lines are heard in the order they are seen. A line
    // added to the column needs its text added here too.
    QStringList spoken;
    const QString status = statusText(word);
    std::function<Tone()> tone;
    QString icon;
    if (word == u"connected") {
        icon = u"bolt.fill"_s;
        tone = [] { return Ink::green(); };
    } else if (word == u"off") {
        icon = u"power"_s;
        tone = [] { return Skins::current().dim; };
    } else {
        icon = u"bolt.slash"_s;
        tone = [] { return Ink::amber(); };
    }
    const QFont statusFont = TextStyle::semibold(full ? TextStyle::subheadline() : TextStyle::caption());
    column->addWidget(labelled(icon, status, statusFont, tone));
    spoken << status;
    if (!full) {
        if (const std::optional<QString> to = connectedTo(connection)) {
            QLabel *line = LoopLines::text(*to, TextStyle::caption(), &Skin::dim);
            // At most three lines: the titles are cut, not the card.
            line->setMaximumHeight(QFontMetrics(TextStyle::caption()).lineSpacing() * 3);
            column->addWidget(line);
            spoken << *to;
        }
    }
    if (const std::optional<QString> text = noteLine(word, note)) {
        column->addWidget(LoopLines::text(*text, TextStyle::caption(), &Skin::dim));
        spoken << *text;
    }
    if (full) {
        for (const RuxConnection::Link &link : files(connection)) {
            // A file link that does not say whether it is connected counts as not connected, the
            // reverse of liveTitles(), where a missing flag lets the link through.
            const bool on = link.connected.value_or(false);
            const QString title = ltr(link.title.value_or(QString()));
            column->addWidget(labelled(on ? u"checkmark.circle.fill"_s : u"xmark.circle"_s, title,
                TextStyle::monospaced(TextStyle::caption()),
                on ? std::function<Tone()>([] { return Ink::green(); })
                   : std::function<Tone()>([] { return Ink::amber(); })));
            spoken << title;
        }
        if (const std::optional<QString> last = lastCall(connection)) {
            column->addWidget(LoopLines::text(*last, TextStyle::caption(), &Skin::faint));
            spoken << *last;
        }
    }
    setAccessibleName(spoken.join(u'\n'));
}

QString RuxConnectionLine::statusWord(
    const std::optional<RuxConnection> &connection, std::optional<bool> live)
{
    // The service's word wins over `live`: status "off" with `live` true is still "off". `live`
    // counts only when there is no status at all, and an unset one reads as false.
    if (connection && connection->status)
        return *connection->status;
    return live.value_or(false) ? u"connected"_s : u"not_connected"_s;
}

QString RuxConnectionLine::statusText(const QString &word)
{
    if (word == u"connected")
        return L::t(
            u"מחוברת לתהליך חי"_s, u"Connected to a live process"_s, u"Подключена к живому процессу"_s);
    if (word == u"off")
        return L::t(
            u"כבויה: לא מקבלת החלטות"_s, u"Off: makes no decisions"_s, u"Выключена: решений не принимает"_s);
    return L::t(
        u"לא מחוברת לתהליך חי"_s, u"Not connected to a live process"_s, u"Не подключена к живому процессу"_s);
}

// Of three links, "A" without a flag, "B" with `connected` false and a file "C", only "A" is
// returned. A link without a title is left out, as it would have nothing to show.
QStringList RuxConnectionLine::liveTitles(const std::optional<RuxConnection> &connection)
{
    QStringList titles;
    if (!connection || !connection->to)
        return titles;
    for (const RuxConnection::Link &link : *connection->to) {
        if (link.kind == u"file"_s || !link.connected.value_or(true) || !link.title)
            continue;
        titles << *link.title;
    }
    return titles;
}

std::optional<QString> RuxConnectionLine::connectedTo(const std::optional<RuxConnection> &connection)
{
    const QStringList titles = liveTitles(connection);
    if (titles.isEmpty())
        return std::nullopt;
    // With four live titles the first three are joined by dots and the fourth is dropped without a
    // sign. mid() also takes a shorter list, so one or two titles need no case of their own.
    return L::t(u"מחוברת ל: "_s, u"Connected to: "_s, u"Подключена к: "_s)
        + LoopText::autoDirection(titles.mid(0, 3).join(u" \u00B7 "_s));
}

std::optional<QString> RuxConnectionLine::noteLine(const QString &word, const std::optional<QString> &note)
{
    // The word is compared, not `live`, so a system whose status is "off" keeps its note even when
    // `live` is true. An empty note counts as none and adds no blank line.
    if (!note || note->isEmpty() || word == u"connected")
        return std::nullopt;
    return LoopText::autoDirection(*note);
}

std::optional<QString> RuxConnectionLine::lastCall(const std::optional<RuxConnection> &connection)
{
    using namespace rux_connection_line;
    // Tested before the date is formatted, so the label never stands without a date after it.
    if (!connection || !connection->lastCallAt)
        return std::nullopt;
    return L::t(u"קריאה אחרונה ל-Rux: "_s, u"Last Rux call: "_s, u"Последний вызов Rux: "_s)
        + ltr(LoopText::date(connection->lastCallAt));
}

// Takes the links that liveTitles() skips for their kind, connected or not, since the full view
// marks each with a check or a cross.
QList<RuxConnection::Link> RuxConnectionLine::files(const std::optional<RuxConnection> &connection)
{
    QList<RuxConnection::Link> links;
    if (!connection || !connection->to)
        return links;
    for (const RuxConnection::Link &link : *connection->to) {
        if (link.kind == u"file"_s)
            links << link;
    }
    return links;
}
