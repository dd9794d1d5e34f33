/*
 * Shows the console's workspaces as a heading, a message area and a list of cards, refreshed from
 * the feed whenever it signals a change. render reads the feed and gives the list a maker for each
 * card; card in turn adds the savings block and gives a second list the makers of the member rows.
 * Makers can run long after render has returned, so they hold copies of their records, not
 * references into the feed. A click on a member row leaves the section as memberOpened. The
 * wording and number formats come from WorkspaceText.
 */
#include "system/admin/workspaces_section.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "core/plugin_text.h"
#include "kit/card.h"
#include "kit/ink.h"
#include "kit/lazy_rows.h"
#include "kit/measure_cut.h"
#include "kit/measured_label.h"
#include "kit/pill.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/written_text.h"
#include "system/admin/admin_view.h"
#include "system/admin/row_button.h"
#include "system/admin/workspace_text.h"

using namespace Qt::StringLiterals;

namespace workspaces_section {

// The tone is given as a pointer to a Skin member, not as a colour value, which symbolLabel takes
// instead. The label has no parent yet, so the caller must put it into a layout or a card.
QLabel *plain(const QString &shown, const QFont &font, Tone Skin::*tone)
{
    // A label measures all it holds: the service's text is cut to what a page can show.
    auto *label = new QLabel(MeasureCut::head(shown, MeasuredLabel::shownMost));
    label->setFont(font);
    // Left to itself a QLabel guesses the format, and a name from the service that holds HTML tags
    // would be drawn as markup instead of being shown as written.
    label->setTextFormat(Qt::PlainText);
    Tint::text(label, tone);
    return label;
}

// A label led by a symbol, both in one colour.
QWidget *symbolLabel(const QString &symbol, const QString &shown, const QFont &font, const Tone &tone)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins({});
    row->setSpacing(5);
    // The symbol gets its colour through a function that may be called after this one has
    // returned, while tone may refer to a temporary of the caller. The copy keeps the lambda from
    // reading a dead reference.
    const Tone held = tone;
    row->addWidget(
        new SymbolView(symbol, QFontMetrics(font).height(), [held] { return held; }), 0, Qt::AlignVCenter);
    auto *label = new QLabel(MeasureCut::head(shown, MeasuredLabel::shownMost));
    // Callers name the outer box, so the text inside keeps this one name wherever the helper is
    // used.
    label->setObjectName(u"admin.workspace.symbolText"_s);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    // Long texts, such as a feed's failure, go onto further lines, and the stretch of 1 below
    // gives them the width the symbol leaves.
    label->setWordWrap(true);
    Tint::text(label, tone);
    row->addWidget(label, 1, Qt::AlignVCenter);
    return box;
}

} // namespace workspaces_section

using namespace workspaces_section;

// The feed is held by reference and not owned, so it must outlive this widget.
WorkspacesSection::WorkspacesSection(const Feed<WorkspacesFeed> &spaces, QWidget *parent)
    : QWidget(parent)
    , m_spaces(spaces)
{
    setObjectName(u"admin.workspaces.section"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(10);
    // The same heading in every language.
    QLabel *heading = WrittenText::label(u"Corvane AI Workspace"_s, TextStyle::headline(), &Skin::text);
    heading->setObjectName(u"admin.workspaces"_s);
    column->addWidget(heading);
    // The body is emptied and refilled by each render, while the list under it stays the same
    // widget and is only given new rows. Keeping the two apart lets a failure card stand above
    // workspaces that are still listed.
    auto *body = new QWidget;
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins({});
    m_body->setSpacing(10);
    column->addWidget(body);
    // A workspace card is made only as it comes near the visible part: there may be thousands.
    m_list = new LazyRows;
    m_list->setObjectName(u"admin.workspaces.list"_s);
    m_list->setSpacing(10);
    column->addWidget(m_list);
    connect(&m_spaces, &FeedBase::changed, this, &WorkspacesSection::render);
    // The signal tells only of later changes; this first call shows a feed that already holds a
    // value, is loading or has failed.
    render();
}

void WorkspacesSection::render()
{
    // takeAt hands over the layout item but does not delete its widget, so both are dealt with:
    // the item goes at once, the widget when control is back in the event loop. Without this loop
    // each change would add another spinner or card under the old one.
    while (QLayoutItem *item = m_body->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const WorkspacesFeed *value = m_spaces.value();
    // Used while the feed has no value. As a named object of the same const type it lets the
    // conditional below bind a reference without copying the feed's list.
    const QList<WorkspacesFeed::Space> none;
    const QList<WorkspacesFeed::Space> &list = value ? value->workspaces : none;

    // The order of the branches matters. The spinner appears only while there is nothing to list,
    // so a reload does not put one above existing cards. A failure is tested before the empty
    // case, or a failed first load would claim that there are no workspaces. With a filled list
    // and no failure, no branch runs and the body stays empty.
    if (m_spaces.loading() && list.isEmpty()) {
        auto *box = new QWidget;
        box->setObjectName(u"admin.workspaces.loading"_s);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 12, 0, 12);
        row->addWidget(new Spinner(20, [] { return Skins::current().accent; }), 0, Qt::AlignHCenter);
        m_body->addWidget(box);
    } else if (!m_spaces.failure().isEmpty()) {
        auto *card = new Card;
        card->setObjectName(u"admin.workspaces.failure"_s);
        card->add(symbolLabel(
            u"exclamationmark.triangle"_s, m_spaces.failure(), TextStyle::caption(), Ink::pink()));
        m_body->addWidget(card);
    } else if (list.isEmpty()) {
        auto *card = new Card;
        card->setObjectName(u"admin.workspaces.empty"_s);
        QLabel *label = plain(WorkspaceText::noWorkspaces(), TextStyle::caption(), &Skin::dim);
        label->setObjectName(u"admin.workspaces.emptyText"_s);
        card->add(label);
        m_body->addWidget(card);
    }
    // The rows are set whatever the body shows: workspaces the feed still holds stay listed under
    // a failure card, and an empty list takes the old rows away.
    QList<LazyRows::Row> rows;
    rows.reserve(list.size());
    // The key comes from the id alone and the hash from the record, so new figures for a workspace
    // leave its key as it was. The lambda captures the space by copy, because the feed may hold
    // another list by the time the card is built.
    for (const WorkspacesFeed::Space &space : list)
        rows.append({u"workspace:"_s + space.id, qHash(space), [this, space] { return card(space); }});
    m_list->setRows(std::move(rows));
}

QWidget *WorkspacesSection::card(const WorkspacesFeed::Space &space)
{
    auto *card = new Card;
    card->setObjectName(u"admin.workspace."_s + space.id);
    card->setProperty("workspace", space.id);

    auto *top = new QWidget;
    // Fixed to left to right, so the names stand at the left and the pill at the right in Hebrew
    // too.
    top->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins({});
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    // A workspace without a name goes by its id, so its card can still be told from the others.
    QLabel *name = plain(space.name.isEmpty() ? space.id : space.name,
        TextStyle::semibold(TextStyle::subheadline()), &Skin::text);
    name->setObjectName(u"admin.workspace.name"_s);
    names->addWidget(name);
    if (!space.host.isEmpty()) {
        QLabel *host = plain(space.host, TextStyle::caption2(), &Skin::faint);
        host->setObjectName(u"admin.workspace.host"_s);
        names->addWidget(host);
    }
    row->addLayout(names);
    row->addStretch(1);
    if (const std::optional<QString> text = WorkspaceText::pill(space)) {
        auto *pill = new Pill(*text, Skins::current().accent2);
        pill->setObjectName(u"admin.workspace.model"_s);
        row->addWidget(pill, 0, Qt::AlignTop);
    }
    card->add(top);

    if (space.subagents)
        card->add(savings(*space.subagents));
    if (space.members.isEmpty()) {
        QLabel *label = plain(WorkspaceText::noUsers(), TextStyle::caption(), &Skin::dim);
        label->setObjectName(u"admin.workspace.noUsers"_s);
        card->add(label);
    }
    if (!space.members.isEmpty()) {
        // Each member's row is built only as it comes near the visible part.
        auto *members = new LazyRows;
        members->setSpacing(10);
        members->setFirstGuess(80);
        QList<LazyRows::Row> rows;
        rows.reserve(space.members.size());
        for (const WorkspacesFeed::Member &member : space.members) {
            // The maker builds the row and connects its click in one go: the button does not exist
            // earlier, and a row that is built again needs a connection of its own.
            rows.append({member.identity(), qHash(member), [this, member] {
                             QWidget *row = memberRow(member);
                             // The scope goes out as the record has it, even when it is empty,
                             // with the user name beside it. The fallback to the user name in
                             // WorkspaceText::memberId concerns the row's identifier only.
                             const QString scope = member.accountScope;
                             const QString who = member.username;
                             // static_cast checks nothing at run time: it holds because memberRow
                             // returns a RowButton under the declared type QWidget. If memberRow
                             // came to return a wrapper around the button, this line would still
                             // compile but its behaviour would be undefined.
                             connect(static_cast<QAbstractButton *>(row), &QAbstractButton::clicked, this,
                                 [this, scope, who] { Q_EMIT memberOpened(scope, who); });
                             return row;
                         }});
        }
        members->setRows(std::move(rows));
        members->setObjectName(u"admin.workspace.members"_s);
        card->add(members);
    }
    return card;
}

// Builds the block from parts that cover different spans: the four figures are the week's, while
// the sentence below them and the lines per member use all-time totals. The numbers of the two
// spans therefore need not add up to each other.
QWidget *WorkspacesSection::savings(const WorkspacesFeed::Subagents &subagents)
{
    auto *block = new RoundedPanel([] { return Ink::green().opacity(0.07); }, 12);
    block->setObjectName(u"admin.workspace.savings"_s);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    QWidget *title = symbolLabel(u"leaf.fill"_s, WorkspaceText::savingsTitle(),
        TextStyle::semibold(TextStyle::caption()), Ink::green());
    title->setObjectName(u"admin.workspace.savings.title"_s);
    column->addWidget(title);

    auto *figures = new QWidget;
    // Fixed to left to right, so the figures keep the order tokens, lead cost, paid, saved in
    // Hebrew too. The equal stretch of 1 shares the spare width evenly among them.
    figures->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(figures);
    row->setContentsMargins({});
    const WorkspacesFeed::Saving &week = subagents.week;
    const Skin &skin = Skins::current();
    row->addWidget(
        AdminView::figure(PluginText::tokens(week.tokens), WorkspaceText::figureTokens(), skin.accent), 1);
    row->addWidget(AdminView::figure(
                       WorkspaceText::savingsMoney(week.leadCostUsd), WorkspaceText::figureLead(), skin.dim),
        1);
    row->addWidget(AdminView::figure(
                       WorkspaceText::savingsMoney(week.costUsd), WorkspaceText::figurePaid(), skin.accent2),
        1);
    row->addWidget(AdminView::figure(WorkspaceText::savingsMoney(week.savedUsd), WorkspaceText::figureSaved(),
                       Ink::green()),
        1);
    // The console's own figures keep their names; these are the savings block's.
    for (QWidget *figure : figures->findChildren<QWidget *>(u"admin.figure"_s))
        figure->setObjectName(u"admin.workspace.savings.figure"_s);
    // The renaming must come after the figures are added to the row: addWidget is what makes them
    // children of this box, and findChildren looks only at descendants. It returns a finished
    // list, so changing names while going through it skips nothing.
    for (QLabel *value : figures->findChildren<QLabel *>(u"admin.figure.value"_s))
        value->setObjectName(u"admin.workspace.savings.value"_s);
    for (QLabel *label : figures->findChildren<QLabel *>(u"admin.figure.label"_s))
        label->setObjectName(u"admin.workspace.savings.label"_s);
    column->addWidget(figures);

    QLabel *since = plain(WorkspaceText::sinceLine(subagents), TextStyle::caption2(), &Skin::dim);
    since->setObjectName(u"admin.workspace.since"_s);
    since->setWordWrap(true);
    column->addWidget(since);

    // The savings per member are optional; without them the block ends with the sentence above.
    if (subagents.members) {
        QList<std::pair<QString, WorkspacesFeed::Saving>> lines;
        // The entries are copied into a list of pairs, since sorting needs a sequence whose items
        // can be moved. Only the all-time part of each entry is kept.
        for (auto it = subagents.members->cbegin(); it != subagents.members->cend(); ++it)
            lines.append({it.key(), it.value().all});
        // The largest saving comes first, and equal savings stay in the order the container gave
        // them: 2, 5 and 5 become 5, 5 and 2, with the two fives not swapped. The comparison has
        // to stay strict, as the standard sort requires; with >= equal items would each claim to
        // come before the other.
        std::stable_sort(lines.begin(), lines.end(),
            [](const auto &a, const auto &b) { return a.second.savedUsd > b.second.savedUsd; });
        for (const auto &[label, all] : lines) {
            auto *lineBox = new QWidget;
            lineBox->setObjectName(u"admin.workspace.memberSaving"_s);
            lineBox->setLayoutDirection(Qt::LeftToRight);
            auto *line = new QHBoxLayout(lineBox);
            line->setContentsMargins({});
            // The name shown is the key of the savings entry; it is not looked up among the
            // workspace's members.
            QLabel *who = plain(label, TextStyle::weighted(TextStyle::caption(), QFont::Medium), &Skin::text);
            who->setObjectName(u"admin.workspace.memberSaving.name"_s);
            line->addWidget(who);
            line->addStretch(1);
            QLabel *figure = plain(WorkspaceText::memberSaving(all), TextStyle::caption2(), &Skin::faint);
            figure->setObjectName(u"admin.workspace.memberSaving.figure"_s);
            line->addWidget(figure);
            column->addWidget(lineBox);
        }
    }
    return block;
}

QWidget *WorkspacesSection::memberRow(const WorkspacesFeed::Member &member)
{
    auto *button = new RowButton;
    const QString id = WorkspaceText::memberId(member);
    button->setObjectName(id);
    // The button is given no text of its own here, its words being in child labels, so this
    // supplies the name that assistive tools read out.
    button->setAccessibleName(member.username);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    QLabel *name
        = plain(member.username, TextStyle::weighted(TextStyle::subheadline(), QFont::Medium), &Skin::text);
    name->setObjectName(u"admin.workspace.member.name"_s);
    // A Latin name stands at the leading edge of a right-to-left row too.
    column->addWidget(name, 0, Qt::AlignLeading);
    QLabel *seen = plain(
        WorkspaceText::messages(member.messages) + u" · "_s + WorkspaceText::activity(member.lastActive),
        TextStyle::caption2(), &Skin::dim);
    seen->setObjectName(u"admin.workspace.member.seen"_s);
    column->addWidget(seen);
    QLabel *usage = plain(WorkspaceText::usageLine(member.usage7d), TextStyle::caption2(), &Skin::faint);
    usage->setObjectName(u"admin.workspace.member.usage"_s);
    column->addWidget(usage);
    // focusLine returns null when nothing was judged or is pending, and the row is then one line
    // shorter.
    if (QWidget *focus = focusLine(member.focus))
        column->addWidget(focus);
    // The stretch of 1 gives the texts the spare width and pushes the chevron to the trailing
    // edge. Unlike the card's top, this row sets no direction of its own.
    row->addLayout(column, 1);
    auto *chevron = new SymbolView(u"chevron.forward"_s, QFontMetrics(TextStyle::caption()).height(),
        [] { return Skins::current().faint; });
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    return button;
}

QWidget *WorkspacesSection::focusLine(const WorkspacesFeed::Focus &focus)
{
    const std::optional<QString> text = WorkspaceText::focusLine(focus);
    if (!text)
        return nullptr;
    // WorkspaceText::focusLine uses the same test to choose its wording for judged requests. The
    // two must change together, or a line about requests outside company work could stand beside
    // the green seal.
    const bool off = focus.other != 0;
    QWidget *line = symbolLabel(off ? u"exclamationmark.triangle"_s : u"checkmark.seal"_s, *text,
        TextStyle::weighted(TextStyle::caption2(), QFont::Medium), off ? Ink::pink() : Ink::green());
    line->setObjectName(u"admin.workspace.focus"_s);
    // Repeats the symbol's name on the box, so it can be read there without reaching into the
    // drawing.
    line->setProperty("symbol", off ? u"exclamationmark.triangle"_s : u"checkmark.seal"_s);
    return line;
}
