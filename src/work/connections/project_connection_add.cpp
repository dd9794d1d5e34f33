/*
 * Runs a two-step form: a search request fills a list of matches, picking one opens the role and
 * rules fields, and a post sends the choice to the project. Edits, picks and replies are first
 * stored in members, and render() then brings the widgets in line with them. Both requests share
 * m_busy, so a search and a link cannot overlap, and the sheet cannot be rejected while either
 * runs. The query field stays editable during a wait, so a stamp decides whether a search reply
 * still belongs to the current text.
 */
#include "work/connections/project_connection_add.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "core/common_words.h"
#include "core/decode.h"
#include "core/graphemes.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "net/api.h"
#include "net/query_value.h"
#include "kit/spinner.h"
#include "work/connections/project_connections_view.h"
#include "kit/sheet_bar.h"

using namespace Qt::StringLiterals;

namespace project_connection_add_file {

// Types stay out of the anonymous namespaces here: classes and coroutine frames of this file
// hold them, which a unity build refuses for anonymous types (-Wsubobject-linkage).

namespace {

constexpr int ruleLines = 3;
constexpr int ruleMostLines = 10;

} // namespace

// The search reply: a reply without `connections` is a failed search, not an empty one.
struct SearchBody
{
    QList<ProjectRow::Connection> connections;

    static constexpr const char *decodeName = "ProjectConnectionAdd.search.Body";
    static SearchBody decode(const Json &json)
    {
        Fields<SearchBody> f(json);
        return {f.req<QList<ProjectRow::Connection>>(u"connections"_s)};
    }
};

namespace {

// Qt mirrors a plain AlignRight in a right-to-left layout, so the Hebrew case adds AlignAbsolute
// to pin the text to the physical right edge. The other case follows the layout direction.
Qt::Alignment typedAlignment()
{
    return L::current() == L::Language::He ? (Qt::AlignRight | Qt::AlignAbsolute) : Qt::AlignLeading;
}

QLabel *addSectionHeader(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    // Plain text matters because the same helper makes the chosen match's label: a name containing
    // markup must appear literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(TextStyle::footnote());
    Tint::text(label, &Skin::dim);
    return label;
}

} // namespace

// The rules field: it grows downwards with its text, from three lines up to ten, then scrolls.
class GrowingField : public QPlainTextEdit
{
public:
    GrowingField()
    {
        // Tab moves on to the next control instead of inserting a tab character into the rules.
        setTabChangesFocus(true);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { fit(); });
        connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
        fit();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // A new width rewraps the text and changes the line count, so the base class lays out
        // first and the height is measured afterwards. The resize caused by fit() itself comes
        // back here once more and ends at the height comparison.
        QPlainTextEdit::resizeEvent(event);
        fit();
    }

private:
    void fit()
    {
        // Wrapped lines count: the layout knows them only per block.
        int lines = 0;
        // A block with no layout lines yet still counts as one. Two paragraphs wrapped to 1 and 4
        // lines give 5; an empty field gives 1, which the clamp raises to 3.
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        lines = std::clamp(lines, ruleLines, ruleMostLines);
        // Margins and frame are added so that whole lines stay visible. With 3 lines, a line
        // spacing of 16, a document margin of 4, a frame of 1 and no contents margins, the height
        // is 48 + 8 + 2 = 58.
        const int height = lines * fontMetrics().lineSpacing() + int(2 * document()->documentMargin())
            + 2 * frameWidth() + contentsMargins().top() + contentsMargins().bottom();
        if (height != this->height())
            setFixedHeight(height);
    }
};

} // namespace project_connection_add_file

using namespace project_connection_add_file;

// Members are initialised in the header's declaration order, and m_matchRows is built on
// m_matchList, so m_matchList must stay declared before it. Most widgets start without a parent
// and gain one when the layouts and the scroll area below take them in.
ProjectConnectionAdd::ProjectConnectionAdd(qint64 id, QWidget *parent)
    : QDialog(parent)
    , m_id(id)
    , m_queryField(new QLineEdit)
    , m_search(new QPushButton(L::t(u"חיפוש"_s, u"Search"_s)))
    , m_spinner(new Spinner(18, [] { return Skins::current().accent; }))
    , m_matchList(new QWidget)
    , m_matchRows(new QVBoxLayout(m_matchList))
    , m_empty(new QLabel(L::t(u"לא נמצאו התאמות."_s, u"No matches found."_s)))
    , m_chosen(new QWidget)
    , m_chosenName(addSectionHeader(QString(), u"connection.chosen"_s))
    , m_roleField(new QLineEdit)
    , m_ruleField(new GrowingField)
    , m_failureLine(new QLabel)
    , m_cancel(sheetBarButton(u"connection.cancel"_s, CommonWords::cancel()))
    , m_link(sheetBarButton(u"connection.save"_s, L::t(u"קישור"_s, u"Link"_s)))
{
    setObjectName(u"connection.sheet"_s);
    setWindowTitle(title());
    setWindowModality(Qt::WindowModal);
    resize(480, 560);

    // Return belongs to the search field, never to Cancel or Link.
    m_cancel->setAutoDefault(false);
    m_link->setAutoDefault(false);
    m_link->setFont(TextStyle::weighted(m_link->font(), QFont::DemiBold));
    QWidget *bar = sheetBar(m_cancel, title(), m_link);

    auto *body = new QWidget;
    auto *form = new QVBoxLayout(body);
    form->setContentsMargins(16, 8, 16, 16);
    form->setSpacing(8);

    form->addWidget(addSectionHeader(
        L::t(u"חיפוש ב-WhatsApp המחובר"_s, u"Search your connected WhatsApp"_s), u"connection.heading"_s));
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    const QString queryText = L::t(u"שם איש קשר או קבוצה"_s, u"Contact or group name"_s);
    m_queryField->setObjectName(u"connection.query"_s);
    m_queryField->setAccessibleName(queryText);
    m_queryField->setPlaceholderText(queryText);
    m_queryField->setAlignment(typedAlignment());
    m_search->setObjectName(u"connection.search"_s);
    m_search->setAccessibleName(m_search->text());
    // Enter in the query field is handled by the returnPressed connection below, so the dialog
    // must not press this button by itself as well.
    m_search->setAutoDefault(false);
    m_search->setCursor(Qt::PointingHandCursor);
    searchRow->addWidget(m_queryField, 1);
    searchRow->addWidget(m_search);
    form->addLayout(searchRow);
    m_spinner->setObjectName(u"connection.busy"_s);
    form->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_matchList->setObjectName(u"connection.matches"_s);
    m_matchRows->setContentsMargins({});
    m_matchRows->setSpacing(0);
    form->addWidget(m_matchList);
    m_empty->setObjectName(u"connection.empty"_s);
    m_empty->setFont(TextStyle::footnote());
    Tint::text(m_empty, &Skin::dim);
    form->addWidget(m_empty);

    auto *chosen = new QVBoxLayout(m_chosen);
    chosen->setContentsMargins(0, 8, 0, 0);
    chosen->setSpacing(8);
    chosen->addWidget(m_chosenName);
    const QString roleText = L::t(u"תפקיד בפרויקט"_s, u"Project role"_s);
    m_roleField->setObjectName(u"connection.role"_s);
    m_roleField->setAccessibleName(roleText);
    m_roleField->setPlaceholderText(roleText);
    m_roleField->setAlignment(typedAlignment());
    chosen->addWidget(m_roleField);
    const QString ruleText = L::t(u"כללי תקשורת"_s, u"Communication rules"_s);
    m_ruleField->setObjectName(u"connection.rule"_s);
    m_ruleField->setAccessibleName(ruleText);
    m_ruleField->setPlaceholderText(ruleText);
    // QPlainTextEdit has no alignment setter, so the document's default option is copied, changed
    // and put back, which keeps its other settings.
    QTextOption option = m_ruleField->document()->defaultTextOption();
    option.setAlignment(typedAlignment());
    m_ruleField->document()->setDefaultTextOption(option);
    chosen->addWidget(m_ruleField);
    form->addWidget(m_chosen);

    m_failureLine->setObjectName(u"connection.failure"_s);
    m_failureLine->setTextFormat(Qt::PlainText);
    m_failureLine->setWordWrap(true);
    m_failureLine->setFont(TextStyle::footnote());
    Tint::text(m_failureLine, Ink::pink());
    form->addWidget(m_failureLine);
    form->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The form follows the width of the viewport, so long text wraps and only vertical scrolling
    // is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(scroll, 1);

    connect(m_queryField, &QLineEdit::textChanged, this, &ProjectConnectionAdd::setQuery);
    // Enter in the field is a press of Search, and nothing while Search cannot run.
    connect(m_queryField, &QLineEdit::returnPressed, this, [this] {
        if (m_search->isEnabled())
            m_search->click();
    });
    // The completion callback is empty because search() leaves its outcome in members and renders
    // it itself; save() works the same way.
    connect(m_search, &QPushButton::clicked, this, [this] { QCoro::connect(search(), this, [] {}); });
    connect(m_roleField, &QLineEdit::textChanged, this, &ProjectConnectionAdd::setRole);
    connect(m_ruleField, &QPlainTextEdit::textChanged, this, [this] { setRule(m_ruleField->toPlainText()); });
    connect(m_cancel, &QPushButton::clicked, this, &ProjectConnectionAdd::reject);
    connect(m_link, &QPushButton::clicked, this, [this] { QCoro::connect(save(), this, [] {}); });
    // Sets the opening state: with no query and no choice, Search and Link are disabled, and the
    // spinner, matches, chosen part and failure line are hidden.
    render();
}

ProjectConnectionAdd::~ProjectConnectionAdd() = default;

QString ProjectConnectionAdd::title()
{
    return L::t(u"קישור לפרויקט"_s, u"Link to project"_s);
}

// The two limits measure different text: two spaces followed by "a" trim to one character and are
// refused, while surrounding spaces do count towards the upper limit.
bool ProjectConnectionAdd::searchable(const QString &query)
{
    return Graphemes::count(query.trimmed()) >= 2 && Graphemes::count(query) <= queryLimit;
}

QString ProjectConnectionAdd::searchPath(const QString &query)
{
    return u"webapi/project-connections?q="_s + queryValue(query);
}

bool ProjectConnectionAdd::canSearch() const
{
    return !m_busy && searchable(m_query);
}

// An empty role or rule is allowed. Text over a limit is kept and only disables Link: a role of
// 200 characters passes, one of 201 does not.
bool ProjectConnectionAdd::canLink() const
{
    return m_selected && !m_busy && Graphemes::count(m_role) <= roleLimit
        && Graphemes::count(m_rule) <= ruleLimit;
}

void ProjectConnectionAdd::setQuery(const QString &query)
{
    // Setting the field's text below emits textChanged, which calls this method again. Because
    // m_query is already updated by then, the nested call stops here.
    if (query == m_query)
        return;
    m_query = query;
    // A reply still on its way was found for the text before this edit: it must not come back as
    // this text's matches.
    m_searchStamp.drop();
    // m_busy is left alone: if a search is running, its own tail clears the flag, and no new
    // search can start until then.
    m_selected.reset();
    m_matches.clear();
    m_searched.clear();
    if (m_queryField->text() != query)
        m_queryField->setText(query);
    render();
}

void ProjectConnectionAdd::setRole(const QString &role)
{
    if (role == m_role)
        return;
    m_role = role;
    if (m_roleField->text() != role)
        m_roleField->setText(role);
    render();
}

void ProjectConnectionAdd::setRule(const QString &rule)
{
    // The same guard as in setQuery() ends the round trip through textChanged, and it also spares
    // the field a needless setPlainText(), which would reset the cursor and undo history.
    if (rule == m_rule)
        return;
    m_rule = rule;
    if (m_ruleField->toPlainText() != rule)
        m_ruleField->setPlainText(rule);
    render();
}

// The match list is not changed here, so render() only moves the checkmark and keeps the row whose
// click is still being handled.
void ProjectConnectionAdd::pick(const Connection &match)
{
    m_selected = match;
    render();
}

QCoro::Task<> ProjectConnectionAdd::search()
{
    if (!canSearch())
        co_return;
    // The sheet can be destroyed while the request is awaited, so after the wait no member may be
    // touched until this pointer has been tested.
    QPointer self(this);
    // The ticket is taken before the wait. If "team" is searched and the field is then edited to
    // "teams", setQuery() drops the stamp and the reply for "team" fails the test below.
    const NewestStamp::Ticket ticket = m_searchStamp.next();
    m_busy = true;
    m_failure.clear();
    m_selected.reset();
    m_matches.clear();
    render();
    std::optional<QList<Connection>> found;
    bool silent = false;
    try {
        const auto reply = co_await API::page<SearchBody>(searchPath(m_query));
        found = reply.value->connections;
    } catch (...) {
        // One text for every failure but a sign-out or a cancel; the error's own words are not
        // shown.
        silent = !Say::failure(std::current_exception());
    }
    if (!self)
        co_return;
    // Cleared before the stamp test, since an outdated reply must also end the busy state;
    // otherwise Search and Cancel would stay disabled.
    m_busy = false;
    if (!m_searchStamp.isNewest(ticket)) {
        // The query was edited meanwhile; the edit has already cleared what this would replace.
        render();
        co_return;
    }
    if (found) {
        m_matches = *found;
        // The stamp test has passed, so m_query is still the text that was sent.
        m_searched = m_query;
    } else if (!silent) {
        m_failure = L::t(u"החיפוש לא הושלם. בדוק ש-WhatsApp מחובר בהגדרות."_s,
            u"Search did not finish. Check that WhatsApp is connected in Settings."_s);
    }
    render();
}

QCoro::Task<> ProjectConnectionAdd::save()
{
    // Besides blocking a second request, this guarantees that m_selected holds a value when its
    // jid is read below.
    if (!canLink())
        co_return;
    QPointer self(this);
    m_busy = true;
    m_failure.clear();
    render();
    // Role and rules go as typed, empty ones too.
    QJsonObject connection;
    // Sends the text the matches were found with. The whole body is built before the wait, so
    // edits made during the request do not alter what is sent.
    connection.insert(u"query"_s, m_searched);
    connection.insert(u"jid"_s, m_selected->jid);
    connection.insert(u"role"_s, m_role);
    connection.insert(u"rule"_s, m_rule);
    QJsonObject body;
    body.insert(u"connection"_s, connection);
    bool linked = false;
    try {
        co_await API::post(u"webapi/projects/"_s + QString::number(m_id) + u"/details"_s, body);
        linked = true;
    } catch (const std::exception &) {
        // One text for every failure; the error's own words are not shown.
    }
    if (!self)
        co_return;
    m_busy = false;
    if (linked) {
        // Rendered before closing, so listeners to changed() see the sheet no longer busy.
        render();
        accept();
        co_return;
    }
    // The choice, role and rules are left untouched, so Link can be pressed again.
    m_failure = L::t(u"הקישור לא נשמר. הפרטים שלך עדיין כאן."_s,
        u"Link could not be saved. Your details are still here."_s);
    render();
}

// QDialog routes Escape and a window close through this virtual method, and Cancel is connected to
// it, so one test covers all three.
void ProjectConnectionAdd::reject()
{
    if (m_busy)
        return;
    QDialog::reject();
}

// Derives every enabled and visible state from the members, so a method that changes them calls
// this last. Each call emits changed(), even when nothing looks different.
void ProjectConnectionAdd::render()
{
    m_search->setEnabled(canSearch());
    m_cancel->setEnabled(!m_busy);
    m_link->setEnabled(canLink());
    m_spinner->setVisible(m_busy);
    renderMatches();
    // m_searched is filled only by an accepted reply, so this line stays hidden before the first
    // search. A search for "zz" with no results shows it, and the next edit hides it by clearing
    // m_searched.
    m_empty->setVisible(!m_searched.isEmpty() && m_matches.isEmpty() && !m_busy);
    m_chosen->setVisible(m_selected.has_value());
    if (m_selected)
        m_chosenName->setText(m_selected->name);
    m_failureLine->setText(m_failure);
    m_failureLine->setVisible(!m_failure.isEmpty());
    Q_EMIT changed();
}

void ProjectConnectionAdd::renderMatches()
{
    // Rows are rebuilt only when the list differs from the one shown. A pick renders from inside a
    // row's clicked signal, and rebuilding then would delete the button that is still emitting.
    if (m_shownMatches != m_matches) {
        m_shownMatches = m_matches;
        while (QLayoutItem *item = m_matchRows->takeAt(0)) {
            // An item taken from the layout belongs to the caller, and deleting it does not delete
            // its widget, so both are deleted.
            delete item->widget();
            delete item;
        }
        for (const Connection &match : std::as_const(m_matches)) {
            auto *row = new WholeButton(m_matchList);
            row->setObjectName(u"connection.match."_s + match.jid);
            row->setAccessibleName(match.name);
            row->setText(match.name);
            row->setMinimumHeight(36);
            row->setFocusPolicy(Qt::StrongFocus);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(4, 4, 4, 4);
            line->setSpacing(8);
            auto *kind = new SymbolView(
                ProjectConnectionsView::symbolOf(match.kind), 18, [] { return Skins::current().accent; },
                row);
            kind->setObjectName(u"connection.kind"_s);
            auto *name = new QLabel(match.name, row);
            name->setTextFormat(Qt::PlainText);
            name->setFont(TextStyle::body());
            Tint::text(name, &Skin::text);
            auto *check = new SymbolView(
                u"checkmark"_s, 16, [] { return Skins::current().accent; }, row);
            check->setObjectName(u"connection.checkmark"_s);
            QSizePolicy keep = check->sizePolicy();
            // The hidden checkmark keeps its space, so names do not shift or change width when the
            // choice moves to another row.
            keep.setRetainSizeWhenHidden(true);
            check->setSizePolicy(keep);
            for (QWidget *part :
                {static_cast<QWidget *>(kind), static_cast<QWidget *>(name), static_cast<QWidget *>(check)})
                part->setAttribute(Qt::WA_TransparentForMouseEvents);
            line->addWidget(kind);
            line->addWidget(name, 1);
            line->addWidget(check);
            // The match is captured by value, because m_matches can be cleared or replaced while
            // the row exists.
            connect(row, &QAbstractButton::clicked, this, [this, match] { pick(match); });
            m_matchRows->addWidget(row);
        }
    }
    // Rows were added in list order, so row i stands for match i. This pass also runs without a
    // rebuild, which is how a pick moves the checkmark; matches are compared by jid, so two with
    // the same name stay distinct.
    for (int i = 0; i < m_matchRows->count(); ++i) {
        QWidget *row = m_matchRows->itemAt(i)->widget();
        if (!row || i >= m_matches.size())
            continue;
        if (auto *check = row->findChild<SymbolView *>(u"connection.checkmark"_s))
            check->setVisible(m_selected && m_selected->jid == m_matches.at(i).jid);
    }
    m_matchList->setVisible(!m_matches.isEmpty());
}
