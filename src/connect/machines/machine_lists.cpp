#include "connect/machines/machine_lists.h"
#include "connect/machines/machine_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "connect/accounts/account_parts.h"
#include "core/bidi.h"
#include "core/lang.h"
#include "core/since.h"
#include "core/word.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_dot.h"
#include "kit/written_text.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype recentShown = 20;
constexpr qsizetype memoriesShown = 12;
constexpr qsizetype turnsShown = 8;
constexpr int titleLines = 3;
constexpr int turnLines = 6;

using MachineParts::label;

using MachineParts::toned;

QFont mono(QFont font)
{
    font.setFamilies({u"monospace"_s});
    font.setStyleHint(QFont::Monospace);
    return font;
}

// A text clamped to `lines`. Its own line breaks count: lines past the limit are dropped and
// the last one kept ends in an ellipsis, rather than running on into one wrapped line.
ClampedText *clamped(const QString &content, const QFont &font, int lines)
{
    auto *made = new ClampedText(font, &Skin::dim, lines);
    QString text = content;
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    QStringList parts = text.split(u'\n');
    if (parts.size() > lines) {
        parts = parts.first(lines);
        parts.last() += u'\u2026';
    }
    made->setText(parts.join(QChar::LineSeparator));
    return made;
}

// A text that leans the other way than the interface (an English memory in Hebrew) is isolated,
// so that its punctuation stays at its own end.
QString directed(const QString &text)
{
    const std::optional<bool> lean = Bidi::lean(text);
    if (!lean || *lean == AccountParts::hebrew())
        return text;
    return Bidi::isolated(text, *lean);
}

// A section: its header (which carries the section's name) over a card of rows.
struct Section
{
    QWidget *box;
    Card *card;
};

Section framed(const QString &name, const QString &title, qint64 count, const Tone &tone)
{
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins({});
    column->setSpacing(10);
    column->addWidget(MachineSections::section(title, count, tone));
    auto *card = new Card;
    column->addWidget(card);
    return {box, card};
}

// Two rows may share an identity (one command run twice in a second): each keeps a key of its own.
QWidget *keyed(QWidget *row, const QString &key)
{
    row->setProperty("rowKey", key);
    return row;
}

QWidget *actionSection(const QString &name, const QString &title, const QList<MachineDetail::Action> &list,
    qsizetype shown, const Tone &tone)
{
    const Section made = framed(name, title, list.size(), tone);
    const QList<MachineDetail::Action> rows = list.first(std::min(shown, list.size()));
    QStringList identities;
    for (const MachineDetail::Action &action : rows)
        identities.append(action.id());
    const QStringList keys = distinctKeys(identities);
    for (qsizetype i = 0; i < rows.size(); ++i)
        made.card->add(keyed(MachineSections::line(rows[i]), keys[i]));
    return made.box;
}

} // namespace

namespace MachineSections {

QWidget *section(const QString &title, qint64 count, const Tone &tone)
{
    auto *header = new QWidget;
    header->setObjectName(u"section.header"_s);
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(0, 4, 0, 0);
    line->setSpacing(8);
    QLabel *named = toned(title, TextStyle::headline(), tone);
    named->setObjectName(u"section.title"_s);
    line->addWidget(named);
    QLabel *counted = label(QString::number(count), TextStyle::caption(), &Skin::faint);
    counted->setObjectName(u"section.count"_s);
    line->addWidget(counted);
    line->addStretch(1);
    return header;
}

Tone actionTone(const MachineDetail::Action &action)
{
    return action.ok == 1 ? Ink::green() : Ink::pink();
}

QString exitText(qint64 code)
{
    const QString number = QString::number(code);
    const QString language = L::code();
    if (language == u"he"_s)
        return u"קוד יציאה "_s + number;
    if (language == u"ru"_s)
        return u"код выхода "_s + number;
    return u"exit "_s + number;
}

QWidget *line(const MachineDetail::Action &action)
{
    const bool ok = action.ok == 1;
    const Tone tone = actionTone(action);
    auto *made = new QWidget;
    made->setObjectName(u"action"_s);
    auto *column = new QVBoxLayout(made);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(3);

    auto *top = new QHBoxLayout;
    top->setContentsMargins({});
    top->setSpacing(6);
    column->addLayout(top);
    auto *kind = new Pill(Word::of(action.kind), tone);
    kind->setObjectName(u"action.kind"_s);
    kind->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    top->addWidget(kind);
    QLabel *when = label(Since::when(action.ts), TextStyle::caption2(), &Skin::faint);
    when->setObjectName(u"action.when"_s);
    top->addWidget(when);
    top->addStretch(1);
    if (action.ms >= 1) {
        QLabel *lasted = label(Since::lasted(action.ms), TextStyle::caption2(), &Skin::faint);
        lasted->setObjectName(u"action.lasted"_s);
        top->addWidget(lasted);
    }
    if (!ok && action.exitCode) {
        QLabel *exit = toned(exitText(*action.exitCode), TextStyle::caption2(), Ink::pink());
        exit->setObjectName(u"action.exit"_s);
        top->addWidget(exit);
    }

    // Commands read left to right in every language.
    ClampedText *title = clamped(action.title, mono(TextStyle::caption2()), titleLines);
    title->setObjectName(u"action.title"_s);
    title->setLayoutDirection(Qt::LeftToRight);
    if (!ok)
        title->setFixedTone(Ink::pink());
    column->addWidget(title);
    return made;
}

QWidget *turn(const MachineDetail::Turn &turn)
{
    const bool user = turn.role == u"user"_s;
    auto *made = new QWidget;
    made->setObjectName(u"turn"_s);
    auto *column = new QVBoxLayout(made);
    column->setContentsMargins({});
    column->setSpacing(2);
    QLabel *role = toned(user ? L::t(u"ביקשנו"_s, u"asked"_s) : L::t(u"עשה"_s, u"did"_s),
        TextStyle::weighted(TextStyle::caption2(), QFont::Bold),
        user ? Skins::current().accent : Ink::green());
    role->setObjectName(u"turn.role"_s);
    column->addWidget(role);
    ClampedText *text = clamped(directed(turn.text), TextStyle::caption(), turnLines);
    text->setObjectName(u"turn.text"_s);
    column->addWidget(text);
    return made;
}

QWidget *recent(const QList<MachineDetail::Action> &actions)
{
    return actionSection(u"recent"_s, L::t(u"מה נעשה כאן לאחרונה"_s, u"What we did here"_s), actions,
        recentShown, Skins::current().text);
}

QWidget *failures(const QList<MachineDetail::Action> &actions)
{
    return actionSection(
        u"failures"_s, L::t(u"מה נכשל"_s, u"What failed"_s), actions, actions.size(), Ink::pink());
}

QWidget *knowledge(const MachineDetail &detail)
{
    auto *box = new QWidget;
    box->setObjectName(u"knowledge"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins({});
    column->setSpacing(12);
    const Tone text = Skins::current().text;

    if (detail.memoryList && !detail.memoryList->isEmpty()) {
        auto *header
            = section(L::t(u"מה שאנחנו יודעים עליה"_s, u"What we know about it"_s), detail.memories, text);
        header->setObjectName(u"knowledge.memories"_s);
        column->addWidget(header);
        auto *card = new Card;
        const QList<MachineDetail::Note> notes
            = detail.memoryList->first(std::min(memoriesShown, detail.memoryList->size()));
        QStringList identities;
        for (const MachineDetail::Note &note : notes)
            identities.append(note.id());
        const QStringList keys = distinctKeys(identities);
        for (qsizetype i = 0; i < notes.size(); ++i)
            card->add(keyed(new DotLabel(directed(notes[i].text)), keys[i]));
        column->addWidget(card);
    }

    if (detail.skillList && !detail.skillList->isEmpty()) {
        auto *header
            = section(L::t(u"כישורים למכונה הזו"_s, u"Skills for this machine"_s), detail.skills, text);
        header->setObjectName(u"knowledge.skills"_s);
        column->addWidget(header);
        auto *card = new Card;
        QStringList identities;
        for (const MachineDetail::SkillRow &skill : *detail.skillList)
            identities.append(skill.id());
        const QStringList keys = distinctKeys(identities);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            QLabel *name
                = WrittenText::label(directed((*detail.skillList)[i].name), TextStyle::caption(), &Skin::dim);
            name->setObjectName(u"skill"_s);
            card->add(keyed(name, keys[i]));
        }
        column->addWidget(card);
    }
    return box;
}

QWidget *session(const QList<MachineDetail::Turn> &turns)
{
    const Section made = framed(
        u"session"_s, L::t(u"איפה עצרנו"_s, u"Where we left off"_s), turns.size(), Skins::current().text);
    const QList<MachineDetail::Turn> rows = turns.last(std::min(turnsShown, turns.size()));
    QStringList identities;
    for (const MachineDetail::Turn &row : rows)
        identities.append(row.id());
    const QStringList keys = distinctKeys(identities);
    for (qsizetype i = 0; i < rows.size(); ++i)
        made.card->add(keyed(turn(rows[i]), keys[i]));
    return made.box;
}

} // namespace MachineSections

DotLabel::DotLabel(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_dot(new ToneDot(4, Skins::current().accent.opacity(0.7), 5)) // by a caption's first line
    , m_label(WrittenText::label(text, TextStyle::caption(), &Skin::dim))
{
    setObjectName(u"memory"_s);
    m_dot->setObjectName(u"dot"_s);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins({});
    line->setSpacing(6);
    line->addWidget(m_dot, 0, Qt::AlignTop);
    line->addWidget(m_label, 1, Qt::AlignTop);
}

QString DotLabel::text() const
{
    return m_label->text();
}
