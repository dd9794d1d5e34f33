/*
 * Lists the notes between agents and lets the user write one, either to a chosen addressee or to a
 * fixed one. setBoard() stores notes, agents and kinds, and render() refills the rows and rebuilds
 * the menus whose content changed; renderComposer() redraws just the writing part. send() locks
 * the composer and starts NotesCardSend::run(), which posts the note, awaits the reload and
 * reports back through finish(). The functions in BoardNotes decide which notes are listed and how
 * an address is written.
 */
#include "system/board/board_notes.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/decode/lenient.h"
#include "core/graphemes.h"
#include "core/lang.h"
#include "core/relative_time.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "net/api.h"
#include "system/board/board_text.h"

using namespace Qt::StringLiterals;

#ifndef HOLLOWQUAY_OWNER_NAME_EN
// The English name is the one tested, so a build that defines it has to define the other two as
// well, or ownerName() does not compile. All three are read as UTF-8.
#define HOLLOWQUAY_OWNER_NAME_EN "Owner"
#define HOLLOWQUAY_OWNER_NAME_HE "הבעלים"
#define HOLLOWQUAY_OWNER_NAME_RU "Владелец"
#endif

namespace BoardNotes {

namespace {

// The text before the first "/", empty parts skipped; and what follows it.
std::pair<QString, QString> parts(const QString &address)
{
    // "task:7/build" gives "task:7" and "build"; "task:7" alone gives an empty second part. An
    // address that is empty or made of slashes gives two empty parts.
    const QStringList pieces = address.split(u'/', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return {};
    const qsizetype first = address.indexOf(pieces.first());
    const QString rest = address.mid(first + pieces.first().size() + 1);
    return {pieces.first(), rest.isEmpty() ? QString() : rest};
}

} // namespace

QList<BoardNote> shown(const QList<BoardNote> &notes, const std::optional<QString> &fixedTarget)
{
    QList<BoardNote> out;
    if (!fixedTarget) {
        // Keeps the end of the list. With fewer than `listed` notes the start is 0 and the whole
        // list is taken.
        out = notes.mid(std::max<qsizetype>(0, notes.size() - listed));
        return out;
    }
    // Only the first part of an address is compared, so a note from "x/y" belongs to the agent
    // "x". A note to "all" concerns each agent. The cap comes after this filter, so notes between
    // others do not use up the agent's share.
    for (const BoardNote &note : notes) {
        if (parts(note.from).first == *fixedTarget || parts(note.to).first == *fixedTarget
            || note.to == u"all")
            out.append(note);
    }
    return out.mid(std::max<qsizetype>(0, out.size() - listed));
}

QString ownerName()
{
    return L::t(QString::fromUtf8(HOLLOWQUAY_OWNER_NAME_HE), QString::fromUtf8(HOLLOWQUAY_OWNER_NAME_EN),
        QString::fromUtf8(HOLLOWQUAY_OWNER_NAME_RU));
}

QString name(const QString &address, const QList<BoardAgent> &agents)
{
    if (address == u"owner")
        return ownerName();
    if (address == u"all")
        return L::t(u"כולם"_s, u"Everyone"_s, u"Все"_s);
    // If no agent has the id "task:12", the address "task:12/build" is written "#12 · build". If
    // one has it, its handle takes the place of "#12" and " · build" stays.
    const auto [first, second] = parts(address);
    QString shown = first;
    shown.replace(u"task:"_s, u"#"_s);
    for (const BoardAgent &agent : agents) {
        if (agent.id == first) {
            shown = agent.handle();
            break;
        }
    }
    return second.isEmpty() ? shown : shown + u" · "_s + second;
}

QList<BoardAgent> addressees(const QList<BoardAgent> &agents)
{
    QList<BoardAgent> out;
    for (const BoardAgent &agent : agents) {
        // The menu of targets offers just these: agents of kind "lane" that are live. Names in the
        // rows are looked up among all agents instead.
        if (agent.kind == u"lane" && agent.live)
            out.append(agent);
    }
    return out;
}

} // namespace BoardNotes

// One note: "from → to", its kind and when, then its text, which can be selected.
class NoteRow : public QWidget
{
public:
    NoteRow()
        : m_from(line(TextStyle::weighted(TextStyle::caption(), QFont::Bold), &Skin::text))
        , m_to(line(TextStyle::semibold(TextStyle::caption()), &Skin::dim))
        , m_kind(new Pill(QString(), Skins::current().accent))
        , m_when(line(TextStyle::caption2(), &Skin::faint))
        , m_text(WrittenText::label({}, TextStyle::subheadline(), &Skin::text))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 4, 0, 4);
        column->setSpacing(3);
        auto *head = new QWidget;
        // Sender, arrow, addressee read left to right also in Hebrew.
        head->setLayoutDirection(Qt::LeftToRight);
        auto *row = new QHBoxLayout(head);
        row->setContentsMargins({});
        row->setSpacing(5);
        row->addWidget(m_from);
        row->addWidget(new SymbolView(u"arrow.right"_s, 9, [] { return Skins::current().faint; }));
        row->addWidget(m_to);
        row->addWidget(m_kind);
        row->addStretch(1);
        row->addWidget(m_when);
        column->addWidget(head);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_text->setObjectName(u"board.note.body"_s);
        column->addWidget(m_text);
    }
    // Called again for the same row when it is given a new note or new agents, so everything shown
    // is set here. The agents are needed just to turn both addresses into names and are not kept.
    void set(const BoardNote &note, const QList<BoardAgent> &agents)
    {
        m_id = note.id;
        setObjectName(u"board.note."_s + note.id);
        m_from->setText(BoardNotes::name(note.from, agents));
        m_to->setText(BoardNotes::name(note.to, agents));
        m_kind->setText(BoardText::kind(note.kind));
        m_kind->setTone(BoardText::kindTone(note.kind));
        // The phrase is worked out now and stands still until the next set().
        m_when->setText(RelativeTime::phrase(note.ts));
        m_text->setText(BoardText::shownPart(note.text));
        // The note reads in its own direction and keeps to the interface's side.
        m_text->setLayoutDirection(note.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    }
    const QString &id() const { return m_id; }
    QString headText() const { return m_from->text() + u" → "_s + m_to->text(); }

private:
    static QLabel *line(const QFont &font, Tone Skin::*tone)
    {
        QLabel *label = WrittenText::label({}, font, tone);
        label->setWordWrap(false);
        label->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    }

    QString m_id;
    QLabel *m_from;
    QLabel *m_to;
    Pill *m_kind;
    QLabel *m_when;
    QLabel *m_text;
};

namespace board_notes {

// The note's field: one to five lines high as the text grows, then it scrolls. Return breaks
// the line; the button sends.
class NoteField : public QPlainTextEdit
{
public:
    NoteField()
    {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setFont(TextStyle::subheadline());
        // The signal also comes when a change of width wraps the text differently, so the field
        // grows without a new line being typed.
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fit(); });
        fit();
    }

private:
    void fit()
    {
        const int line = fontMetrics().lineSpacing();
        // The layout of a QPlainTextEdit gives the document's height in lines, not in pixels, so
        // it can be clamped directly. With 3 lines, a line spacing of 18 and a margin of 4 the
        // field is 3 * 18 + 2 * 4 + 4 = 66 high. From the sixth line on the height stays and the
        // field scrolls.
        const int lines = std::clamp(int(document()->documentLayout()->documentSize().height()), 1, 5);
        setFixedHeight(lines * line + 2 * int(document()->documentMargin()) + 4);
    }
};

} // namespace board_notes

// A send runs on its own frame, so it ends even when the card is gone; it touches the card and
// runs the reload only through pointers that still hold.
struct NotesCardSend
{
    // The parameters are taken by value because they live in the coroutine's frame; references
    // could dangle after the first co_await. The card can be deleted during each wait, so the
    // pointer is tested again after it. While the card exists, every way out has to call finish(),
    // or the composer stays locked.
    static QCoro::Task<> run(QJsonObject body, QPointer<NotesCard> card, NotesCard::Posted posted)
    {
        try {
            QJsonObject reply;
            QString failure;
            bool failed = false;
            try {
                reply = co_await API::post(u"webapi/agents-board/notes"_s, body);
            } catch (...) {
                // The exception is turned into text inside the handler, where current_exception()
                // still has it. When there is no text for it, the failure stays empty and the
                // composer unlocks without a message.
                failed = true;
                failure = Say::failure(std::current_exception()).value_or(QString());
            }
            if (failed) {
                if (card)
                    card->finish(failure, false);
                co_return;
            }
            // A request that was answered can still have been refused, so the reply is looked at
            // before the note counts as saved.
            const std::optional<QString> refused = Lenient::refusal(
                reply, L::t(u"ההערה לא נשמרה."_s, u"The note was not saved."_s, u"Заметка не сохранена."_s));
            if (refused) {
                if (card)
                    card->finish(*refused, false);
                co_return;
            }
            // The field is emptied only once the note is saved; after a failure or a refusal the
            // text is still there to be sent again.
            if (card) {
                card->m_text->clear();
                card->m_text->clearFocus();
            }
            // The reload is awaited before finish(), so the spinner runs until it is over. It uses
            // the function held by this frame and works without the card.
            if (posted)
                co_await posted();
            if (card)
                card->finish({}, true);
        } catch (...) {
            // An exception from the reload ends here, after the note was saved: the composer is
            // unlocked and no failure is shown.
            if (card)
                card->finish({}, false);
        }
    }
};

NotesCard::NotesCard(std::optional<QString> fixedTarget, Posted posted, QWidget *parent)
    : Card(parent)
    , m_fixedTarget(std::move(fixedTarget))
    , m_posted(std::move(posted))
    , m_title(WrittenText::label({}, TextStyle::headline(), &Skin::text))
    , m_count(new Pill(QString(), Skins::current().accent))
    , m_empty(WrittenText::label({}, TextStyle::caption(), &Skin::dim))
    , m_kindMenu(new QToolButton)
    , m_kindFace(new Pill(QString(), Skins::current().accent))
    , m_text(new board_notes::NoteField)
    , m_send(new QToolButton)
    , m_spinner(new Spinner(18, [] { return Tone(Qt::white, Qt::white); }))
    , m_failureLine(WrittenText::label({}, TextStyle::caption(), nullptr))
{
    setObjectName(u"board.notes"_s);
    m_title->setWordWrap(false);
    auto *headBox = new QWidget;
    auto *head = new QHBoxLayout(headBox);
    head->setContentsMargins({});
    head->addWidget(m_title);
    m_count->setObjectName(u"board.notes.count"_s);
    head->addWidget(m_count);
    head->addStretch(1);
    add(headBox);
    m_empty->setObjectName(u"board.notes.empty"_s);
    add(m_empty);
    // Only the notes near the visible part exist: a board may send thousands.
    m_rows = new KeyedRows<NoteRow, BoardNote>([](const BoardNote &note) { return note.id; },
        [](const BoardNote &note) { return qHashMulti(0, note.from, note.to, note.kind, note.text); },
        [] { return new NoteRow; },
        [this](NoteRow *row, const BoardNote &note) { row->set(note, m_agents); });
    m_rows->setObjectName(u"board.notes.rows"_s);
    add(m_rows);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    Tint::text(divider, &Skin::line);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, Skins::current().line.resolve());
    // autoFillBackground paints with the palette's Window colour, so the line is drawn by the
    // background alone.
    divider->setPalette(palette);
    add(divider);

    auto *addressBox = new QWidget;
    auto *address = new QHBoxLayout(addressBox);
    address->setContentsMargins({});
    address->setSpacing(8);
    // Either m_fixedName or m_targetMenu is made, never both. renderTargets() and renderComposer()
    // test these pointers to tell the two forms of the card apart.
    if (m_fixedTarget) {
        address->addWidget(new SymbolView(u"person.crop.circle"_s, 13, [] { return Skins::current().dim; }));
        m_fixedName = WrittenText::label({}, TextStyle::semibold(TextStyle::caption()), &Skin::dim);
        m_fixedName->setWordWrap(false);
        m_fixedName->setObjectName(u"board.note.fixed"_s);
        address->addWidget(m_fixedName);
    } else {
        m_targetMenu = new QToolButton;
        m_targetMenu->setObjectName(u"board.note.target"_s);
        m_targetMenu->setAccessibleName(u"board.note.target"_s);
        m_targetMenu->setPopupMode(QToolButton::InstantPopup);
        m_targetMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_targetMenu->setFont(TextStyle::semibold(TextStyle::caption()));
        m_targetMenu->setIcon(
            Symbols::icon(u"person.crop.circle.badge.plus"_s, Skins::current().accent.resolve()));
        // setMenu() does not take ownership; the menu is deleted with the button because the
        // button is its parent.
        m_targetMenu->setMenu(new QMenu(m_targetMenu));
        address->addWidget(m_targetMenu);
    }
    m_kindMenu->setObjectName(u"board.note.kind"_s);
    m_kindMenu->setAccessibleName(u"board.note.kind"_s);
    m_kindMenu->setPopupMode(QToolButton::InstantPopup);
    m_kindMenu->setAutoRaise(true);
    m_kindMenu->setStyleSheet(
        u"QToolButton { border: none; padding: 0; } QToolButton::menu-indicator { image: none; }"_s);
    m_kindMenu->setMenu(new QMenu(m_kindMenu));
    auto *face = new QHBoxLayout(m_kindMenu);
    face->setContentsMargins({});
    // The pill lies on top of the button as its face. A press has to pass through it to reach the
    // button and open the menu.
    m_kindFace->setAttribute(Qt::WA_TransparentForMouseEvents);
    face->addWidget(m_kindFace);
    address->addWidget(m_kindMenu);
    address->addStretch(1);
    add(addressBox);

    auto *writeBox = new QWidget;
    auto *write = new QHBoxLayout(writeBox);
    write->setContentsMargins({});
    write->setSpacing(8);
    m_text->setObjectName(u"board.note.text"_s);
    m_text->setAccessibleName(u"board.note.text"_s);
    write->addWidget(m_text, 1, Qt::AlignBottom);
    m_send->setObjectName(u"board.note.send"_s);
    m_send->setFixedSize(40, 40);
    m_send->setIconSize(QSize(18, 18));
    m_send->setIcon(Symbols::icon(u"arrow.up"_s, Qt::white));
    m_send->setStyleSheet(u"QToolButton { border-radius: 20px; background: %1; }"_s.arg(
        Skins::current().accent.resolve().name()));
    auto *spin = new QHBoxLayout(m_send);
    spin->setContentsMargins({});
    // The spinner sits inside the send button, in the place of the arrow that renderComposer()
    // takes away during a send.
    spin->addWidget(m_spinner, 0, Qt::AlignCenter);
    write->addWidget(m_send, 0, Qt::AlignBottom);
    add(writeBox);
    m_failureLine->setObjectName(u"board.note.failure"_s);
    Tint::text(m_failureLine, Ink::pink());
    add(m_failureLine);

    connect(m_send, &QToolButton::clicked, this, &NotesCard::send);
    // Each edit runs renderComposer(), which is how the send button is enabled by the first
    // visible character and disabled again when the text is removed.
    connect(m_text, &QPlainTextEdit::textChanged, this, &NotesCard::renderComposer);
    render();
}

NotesCard::~NotesCard() = default;

QString NotesCard::text() const
{
    return m_text->toPlainText();
}

void NotesCard::setBoard(
    const QList<BoardNote> &notes, const QList<BoardAgent> &agents, const QStringList &kinds)
{
    // All three are stored before render(), because the rows read m_agents when they are filled
    // and the menus are built from m_agents and m_kinds.
    m_notes = notes;
    m_agents = agents;
    m_kinds = kinds;
    render();
}

void NotesCard::render()
{
    const QList<BoardNote> listed = BoardNotes::shown(m_notes, m_fixedTarget);
    m_title->setText(L::t(u"הערות בין הסוכנים"_s, u"Notes between agents"_s, u"Заметки агентов"_s));
    // Counts the notes on the list, after the filter and the cap, and not all that the board sent.
    m_count->setText(QString::number(listed.size()));
    m_empty->setText(L::t(u"אין הערות עדיין."_s, u"No notes yet."_s, u"Заметок пока нет."_s));
    m_empty->setVisible(listed.isEmpty());
    m_rows->setRows(listed);

    renderTargets();
    QMenu *kinds = m_kindMenu->menu();
    // The menu is rebuilt only for a changed list, so a reload with the same kinds does not empty
    // a menu that is open. The groups hold indexes into m_kinds, so a changed list must replace
    // them all. isEmpty() covers the first fill.
    if (m_kinds != m_menuKinds || kinds->isEmpty()) {
        m_menuKinds = m_kinds;
        kinds->clear();
        qDeleteAll(kinds->findChildren<QMenu *>(Qt::FindDirectChildrenOnly));
        addKinds(kinds, 0, m_kinds.size());
    }
    renderComposer();
}

void NotesCard::renderTargets()
{
    if (!m_targetMenu)
        return;
    const QList<BoardAgent> live = BoardNotes::addressees(m_agents);
    QList<Addressee> addressees;
    addressees.reserve(live.size());
    for (const BoardAgent &agent : live)
        addressees.append({agent.id, agent.handle(), agent.title});
    const QString everyone = BoardNotes::name(u"all"_s, m_agents);
    QMenu *menu = m_targetMenu->menu();
    // Compares what the entries are built from, so a reload that changes nothing in them leaves
    // the menu alone. The word for everyone is compared as well, because it changes with the
    // language.
    if (addressees == m_addressees && everyone == m_everyone && !menu->isEmpty())
        return;
    // m_addressees may be replaced only together with the menu: its groups remember positions in
    // this list and read them when they open.
    m_addressees = std::move(addressees);
    m_everyone = everyone;
    menu->clear();
    // The groups are the menu's children, not its actions' owners: clear() leaves them.
    qDeleteAll(menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly));
    menu->addAction(m_everyone, this, [this] {
        m_target = u"all"_s;
        renderComposer();
    });
    // The first agents are one click away and the others go into groups. If perMenu were 10, 35
    // agents would give 10 direct entries and groups of 10, 10 and 5.
    const qsizetype first = std::min<qsizetype>(m_addressees.size(), BoardNotes::perMenu);
    addAddressees(menu, 0, first);
    if (first < m_addressees.size())
        addGroups(menu, first, m_addressees.size());
}

void NotesCard::addAddressees(QMenu *menu, qsizetype first, qsizetype last)
{
    // Reached when a group that holds more than one menu's worth is opened: it is divided again,
    // into groups smaller than itself, until the entries fit.
    if (last - first > BoardNotes::perMenu) {
        addGroups(menu, first, last);
        return;
    }
    for (qsizetype at = first; at < last; ++at) {
        const Addressee &addressee = m_addressees.at(at);
        // The action keeps its own copy of the id, as the entry in m_addressees goes away with the
        // next rebuild.
        const QString id = addressee.id;
        menu->addAction(addressee.handle + u" · "_s + Graphemes::left(addressee.title, 40), this, [this, id] {
            m_target = id;
            renderComposer();
        });
    }
}

void NotesCard::addGroups(QMenu *menu, qsizetype first, qsizetype last)
{
    // Groups of perMenu, perMenu², … agents: the smallest size that needs no more than perMenu
    // groups, so a menu stays short however long the list is.
    qsizetype size = BoardNotes::perMenu;
    // The division rounds up, so a last group that is not full counts too. If perMenu were 10, 250
    // agents would need 25 groups of 10, which is too many; the size becomes 100 and gives groups
    // of 100, 100 and 50.
    while ((last - first + size - 1) / size > BoardNotes::perMenu)
        size *= BoardNotes::perMenu;
    for (qsizetype from = first; from < last; from += size) {
        const qsizetype to = std::min(last, from + size);
        // Named by the first and last agent it holds.
        const QString &opening = m_addressees.at(from).handle;
        QMenu *group
            = menu->addMenu(to - from == 1 ? opening : opening + u" – "_s + m_addressees.at(to - 1).handle);
        // A group is filled when it is first opened, so a long list costs no more than the groups
        // that are looked at. isEmpty() keeps a second opening from adding the entries again.
        connect(group, &QMenu::aboutToShow, this, [this, group, from, to] {
            if (group->isEmpty())
                addAddressees(group, from, to);
        });
    }
}

// Divides like addGroups(), with one difference: when the kinds do not fit into one menu, all of
// them go into groups and none is offered directly.
void NotesCard::addKinds(QMenu *menu, qsizetype first, qsizetype last)
{
    if (last - first <= BoardNotes::perMenu) {
        for (qsizetype at = first; at < last; ++at) {
            const QString kind = m_kinds.at(at);
            // The cuts concern the label alone; the action keeps the whole kind, which is what
            // send() posts.
            menu->addAction(Graphemes::left(BoardText::kind(kind.left(400)), 40), this, [this, kind] {
                m_kind = kind;
                renderComposer();
            });
        }
        return;
    }
    qsizetype size = BoardNotes::perMenu;
    while ((last - first + size - 1) / size > BoardNotes::perMenu)
        size *= BoardNotes::perMenu;
    for (qsizetype from = first; from < last; from += size) {
        const qsizetype to = std::min(last, from + size);
        const QString opening = Graphemes::left(BoardText::kind(m_kinds.at(from).left(400)), 24);
        QMenu *group = menu->addMenu(to - from == 1
                ? opening
                : opening + u" – "_s + Graphemes::left(BoardText::kind(m_kinds.at(to - 1).left(400)), 24));
        connect(group, &QMenu::aboutToShow, this, [this, group, from, to] {
            if (group->isEmpty())
                addKinds(group, from, to);
        });
    }
}

void NotesCard::renderComposer()
{
    if (m_fixedName)
        m_fixedName->setText(BoardNotes::name(*m_fixedTarget, m_agents));
    // When no agent on the board has the target's id, name() falls back to the address itself, so
    // the button still says where the note goes.
    if (m_targetMenu)
        m_targetMenu->setText(BoardNotes::name(m_target, m_agents));
    m_kindFace->setText(BoardText::kind(m_kind));
    m_kindFace->setTone(BoardText::kindTone(m_kind));
    // The button has no text of its own to take its size from, so it follows the pill. This must
    // come after the pill's new text is set.
    m_kindMenu->setFixedSize(m_kindFace->sizeHint());
    m_text->setPlaceholderText(
        L::t(u"כתוב הערה לסוכן…"_s, u"Write a note to the agent…"_s, u"Заметка агенту…"_s));
    m_send->setAccessibleName(L::t(u"שלח הערה"_s, u"Send note"_s, u"Отправить заметку"_s));
    // Text made of spaces and line breaks counts as empty, by the same trimming that send()
    // applies.
    m_send->setEnabled(!m_sending && !m_text->toPlainText().trimmed().isEmpty());
    m_spinner->setVisible(m_sending);
    m_send->setIcon(m_sending ? QIcon() : Symbols::icon(u"arrow.up"_s, Qt::white));
    m_failureLine->setText(m_failure);
    m_failureLine->setVisible(!m_failure.isEmpty());
}

void NotesCard::send()
{
    const QString text = m_text->toPlainText().trimmed();
    // Tested here as well as by the disabled button, so that a call from elsewhere cannot start a
    // second send or post an empty note.
    if (text.isEmpty() || m_sending)
        return;
    // Set before the send starts and lifted in finish() alone. The old failure is cleared at the
    // same time, so its line disappears while the new attempt runs.
    m_sending = true;
    m_failure.clear();
    renderComposer();
    // A fixed target wins over m_target, which only the menu of the other form changes.
    const QJsonObject body {
        {u"text"_s, text}, {u"to"_s, m_fixedTarget.value_or(m_target)}, {u"kind"_s, m_kind}};
    // The context is the application and not the card, since the send may outlive the card.
    // m_posted is copied for the same reason: the reload still runs when the card has been closed.
    QCoro::connect(NotesCardSend::run(body, QPointer<NotesCard>(this), m_posted), qApp, [] {});
}

// Called once a send is over, whatever its result. An empty failure hides the line, any other text
// is shown until the next send.
void NotesCard::finish(const QString &failure, bool)
{
    m_sending = false;
    m_failure = failure;
    renderComposer();
}
