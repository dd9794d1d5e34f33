/*
 * Draws the page of one request-reliability run from a feed: the request, the gate, the
 * requirements, the QA rows and the event log. Each change of the feed calls render(), which
 * builds the parts above and below the QA rows anew but hands the rows to one lasting
 * ReliabilityQAList. That list makes a QARow for a row it is asked to fill, and the QARow builds a
 * QACard. A click on a screenshot travels back through the Open callback, passed from page to list
 * to row to card. The gate and the requirements both judge by the latest QA row.
 */
#include "plugins/reliability/reliability_run_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/optional_hash.h"
#include "core/plugin_text.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/english_block.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "net/path_segment.h"
#include "net/screen.h"
#include "plugins/records/plugin_states.h"
#include "plugins/reliability/reliability_parts.h"
#include "plugins/reliability/reliability_shot_sheet.h"
#include "plugins/reliability/reliability_text.h"

using namespace Qt::StringLiterals;
using namespace ReliabilityParts;

namespace reliability_run_view {

using QA = ReliabilityRunPayload::QA;
using Run = ReliabilityRunPayload::Run;

const QString runPrefix = u"webapi/plugins/request-reliability/runs/"_s;
const QString plugin = u"request-reliability"_s;
// The size of a screenshot's button and of the image in it. The strip takes its height from here
// too, so the three stay in step.
constexpr QSize thumbnail {92, 190};
constexpr int commandLines = 3;
constexpr int outputLines = 6;
constexpr int outcomeSize = 14;
// A command or an output is shown in a few lines; laying out a megabyte on one line to show those
// few would freeze the page, and no width shows more than this many characters in them.
constexpr qsizetype shownCharacters = 8192;

// Wraps the text in a left-to-right isolate, so an id or a command keeps its own order inside a
// right-to-left interface and does not reorder the text around it.
QString isolated(const QString &ltr)
{
    return QChar(Bidi::leftToRightIsolate) + ltr + QChar(Bidi::popIsolate);
}

QString shortened(const QString &text)
{
    if (text.size() <= shownCharacters)
        return text;
    // With 10000 characters the cut falls after 8192. If the character at 8191 is a high
    // surrogate, its other half would be lost, so 8191 are kept instead.
    qsizetype end = shownCharacters;
    if (text.at(end - 1).isHighSurrogate())
        --end; // never split a character in two
    return text.left(end);
}

// How a requirement's latest result is shown: the symbol, its colour, and the words a screen
// reader gets, since the symbol itself carries no text.
struct Outcome
{
    QString symbol;
    Tone tone;
    QString spoken;
};

// An empty optional equals neither word, so a requirement without a QA row, a row without a result
// and a row with an unknown word all end at the dashed circle.
Outcome outcomeOf(const std::optional<QString> &result)
{
    if (result == u"pass"_s)
        return {u"checkmark.circle.fill"_s, Ink::green(), ReliabilityText::passed()};
    if (result == u"fail"_s)
        return {u"xmark.circle.fill"_s, Ink::pink(), ReliabilityText::failed()};
    return {u"circle.dashed"_s, Skins::current().faint, ReliabilityText::notChecked()};
}

// Only the two words the plugin decides with earn a verdict; anything else has not been decided.
Pill *resultPill(const std::optional<QString> &result)
{
    Pill *pill = nullptr;
    if (result == u"pass"_s)
        pill = new Pill(ReliabilityText::pass(), Ink::green());
    else if (result == u"fail"_s)
        pill = new Pill(ReliabilityText::fail(), Ink::pink());
    else
        pill = new Pill(ReliabilityText::notChecked(), Skins::current().faint);
    pill->setObjectName(u"reliability.qa.result"_s);
    return pill;
}

// The row has no parent yet. It gets its owner when the caller adds it to a layout or sets it on a
// widget, so a caller must do one of the two.
QHBoxLayout *line(int spacing)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins({});
    row->setSpacing(spacing);
    return row;
}

// Machine text in a few monospaced lines, left to right in every language.
ClampedText *machineText(const QString &text, Tone Skin::*tone, int lines, const QString &name)
{
    // The text is cut before it is isolated; the other way round, a long text would lose the
    // closing isolate character.
    auto *label = new ClampedText(TextStyle::monospaced(TextStyle::caption2()), tone, lines);
    label->setObjectName(name);
    // A text layout breaks lines only at a line separator, not at a newline.
    QString shown = isolated(shortened(text));
    // The pair goes first: replaced one by one, "\r\n" would become two separators and show an
    // empty line. A lone "\r", also one left by the cut, still becomes one break.
    shown.replace(u"\r\n"_s, QString(QChar::LineSeparator));
    shown.replace(u'\n', QChar::LineSeparator);
    shown.replace(u'\r', QChar::LineSeparator);
    label->setText(shown);
    EnglishBlock::apply(label);
    return label;
}

// Builds one row of screenshot buttons that scrolls sideways without showing a bar. The returned
// strip has no parent; the card that adds it becomes its owner.
QWidget *thumbnailStrip(
    const QString &run, const QList<ReliabilityRunPayload::Shot> &shots, const ReliabilityQAList::Open &open)
{
    auto *strip = new QScrollArea;
    strip->setObjectName(u"reliability.shots"_s);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    // The height is fixed because the vertical bar is hidden too: a strip lower than its buttons
    // would cut them off with nothing to show it.
    strip->setFixedHeight(thumbnail.height());
    strip->viewport()->setAutoFillBackground(false);
    auto *inside = new QWidget;
    auto *row = new QHBoxLayout(inside);
    row->setContentsMargins({});
    row->setSpacing(8);
    for (const ReliabilityRunPayload::Shot &shot : shots) {
        auto *button = new WholeButton;
        button->setObjectName(u"reliability.shot."_s + shot.name);
        button->setAccessibleName(ReliabilityText::screenshot());
        button->setFocusPolicy(Qt::StrongFocus);
        button->setFixedSize(thumbnail);
        auto *frame = new QVBoxLayout(button);
        frame->setContentsMargins({});
        auto *image = new ReliabilityShot(run, shot.name);
        image->setAttribute(Qt::WA_TransparentForMouseEvents); // the button takes the click
        image->setFixedSize(thumbnail);
        frame->addWidget(image);
        // The ref and the callback are copied into the connection, since both parameters are
        // references that need not live until the click.
        const ReliabilityShotRef ref {run, shot.name, plugin};
        QObject::connect(button, &QAbstractButton::clicked, button, [open, ref] { open(ref); });
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    strip->setWidget(inside);
    inside->setAutoFillBackground(false); // setWidget turns it on; the card shows through
    return strip;
}

// One QA row as its card: the requirement, the kind and the verdict; the steps; the screenshots;
// the command with its exit code and output; the note; the time.
class QACard : public Card
{
public:
    // Builds the whole card once from the row and keeps no reference to it; a changed row needs a
    // new card. Optional parts that are missing or empty add no widget, except the steps, which
    // then leave an empty label.
    QACard(const QString &run, const QA &qa, const ReliabilityQAList::Open &open)
    {
        auto *top = line(8);
        auto *req = new Pill(isolated(qa.req), Skins::current().accent);
        req->setObjectName(u"reliability.qa.req"_s);
        top->addWidget(req, 0, Qt::AlignVCenter);
        const PluginText::LabelledState kind = PluginText::kind(qa.kind);
        QWidget *kindLabel
            = symbolLabel(kind.symbol, kind.text, TextStyle::semibold(TextStyle::caption()), kind.tone);
        kindLabel->setObjectName(u"reliability.qa.kind"_s);
        top->addWidget(kindLabel, 0, Qt::AlignVCenter);
        top->addStretch(1);
        top->addSpacing(4);
        top->addWidget(resultPill(qa.result), 0, Qt::AlignVCenter);
        content()->addLayout(top);

        StyledLabel *steps = rich(qa.steps.value_or(QString()), TextStyle::caption(), skinTone(&Skin::text));
        steps->setObjectName(u"reliability.qa.steps"_s);
        add(steps);

        if (qa.screenshots && !qa.screenshots->isEmpty())
            add(thumbnailStrip(run, *qa.screenshots, open));

        // The exit code and the output belong to a command: a row that has either but no command
        // shows neither.
        if (qa.command && !qa.command->isEmpty()) {
            add(machineText(*qa.command, &Skin::dim, commandLines, u"reliability.qa.command"_s));
            auto *exitRow = new QWidget;
            exitRow->setObjectName(u"reliability.qa.exit"_s);
            auto *exitLine = line(6);
            exitRow->setLayout(exitLine);
            QLabel *word = plain(ReliabilityText::exit(), TextStyle::caption2(), &Skin::faint);
            word->setWordWrap(false);
            exitLine->addWidget(word);
            // A missing exit code is shown as -1.
            auto *code = new QLabel(QString::number(qa.exitCode.value_or(-1)));
            code->setObjectName(u"reliability.qa.exit.code"_s);
            code->setFont(TextStyle::monospaced(TextStyle::caption2()));
            // The optional itself is compared, so a missing code does not equal 0 and takes the
            // failing colour, in line with the -1 shown for it.
            Tint::text(code, qa.exitCode == 0 ? Ink::green() : Ink::pink());
            exitLine->addWidget(code);
            exitLine->addStretch(1);
            add(exitRow);
            if (qa.output && !qa.output->isEmpty())
                add(machineText(*qa.output, &Skin::faint, outputLines, u"reliability.qa.output"_s));
        }

        if (qa.note && !qa.note->isEmpty()) {
            StyledLabel *note = rich(*qa.note, TextStyle::caption2(), fixedTone(Ink::amber()));
            note->setObjectName(u"reliability.qa.note"_s);
            add(note);
        }
        // The time is added last and without a condition, so the date text gets the optional as it
        // is.
        QLabel *at = plain(PluginText::date(qa.at), TextStyle::caption2(), &Skin::faint);
        at->setObjectName(u"reliability.qa.at"_s);
        add(at);
    }
};

// The row the column places and reuses; its card is drawn afresh for each row it shows, since a
// card is cheap next to its screenshots, which load anew either way.
class QARow : public QWidget
{
public:
    explicit QARow(QWidget *parent)
        : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins({});
    }

    // Points the row at other data. The same data returns early, which keeps the present card and
    // the screenshots it has loaded; otherwise the old card goes and a new one takes its place.
    void setRow(const QString &run, const QA &qa, int index, const ReliabilityQAList::Open &open)
    {
        // The index counts as well as the content: two equal QA rows at different places still
        // need their own object names.
        if (m_card && run == m_run && qa == m_qa && index == m_index)
            return;
        m_run = run;
        m_qa = qa;
        m_index = index;
        setObjectName(u"reliability.qa."_s + QString::number(index));
        if (m_card) {
            // The old card is deleted at once, before the new one is added, so the layout never
            // holds two cards and measuring the row right after this gives the new card's height.
            layout()->removeWidget(m_card);
            delete m_card;
        }
        m_card = new QACard(run, qa, open);
        layout()->addWidget(m_card);
    }

private:
    QString m_run;
    // A copy, not a reference: it is compared with the next row after the list may have replaced
    // its rows.
    QA m_qa;
    int m_index = -1;
    QACard *m_card = nullptr;
};

// Folds a row's fields into one number, so that a changed text, result or time shows up as another
// hash. Equal rows give equal hashes.
size_t hashOf(const QA &qa)
{
    size_t seed = qHashMulti(0, qa.req, qa.exitCode.value_or(-1), qa.at.value_or(0));
    // The pointers avoid copying the texts, of which the output may be very long; they point into
    // the row and live as long as this loop.
    for (const std::optional<QString> *text :
        {&qa.kind, &qa.result, &qa.steps, &qa.note, &qa.command, &qa.output})
        seed = hashOptional(*text, seed);
    // A missing screenshot list counts as -1 and an empty one as 0, so the two are told apart.
    return qHashMulti(seed, qa.screenshots ? qa.screenshots->size() : -1);
}

} // namespace reliability_run_view

using namespace reliability_run_view;

ReliabilityQAList::ReliabilityQAList(Open open, QWidget *parent)
    : LazyColumn(parent)
    , m_open(std::move(open))
{
    setSpacing(12);
    setFirstGuess(220);
}

// Takes the rows in the server's order; indexOf() turns them round when they are read. The same
// run with equal rows changes nothing, so a refresh without news leaves the drawn cards alone.
void ReliabilityQAList::setRows(QString run, QList<ReliabilityRunPayload::QA> rows)
{
    if (run == m_run && rows == m_rows)
        return;
    // Both members are set before reload(), because the row methods below read them.
    m_run = std::move(run);
    m_rows = std::move(rows);
    reload();
}

// Takes the server's index, not the place on screen, and needs no conversion because rowKey()
// names rows by that same index.
QWidget *ReliabilityQAList::card(int index) const
{
    return rowWidget(QString::number(index));
}

int ReliabilityQAList::rowCount() const
{
    return int(m_rows.size());
}

// With 5 rows the top row 0 has the key "4". When a sixth arrives it becomes row 0 with the key
// "5", and the former top row moves to row 1 but keeps "4". Keys made from the place on screen
// would shift for every row.
QString ReliabilityQAList::rowKey(int row) const
{
    // Rows are known by their place in the server's list.
    return QString::number(indexOf(row));
}

size_t ReliabilityQAList::rowHash(int row) const
{
    return hashOf(m_rows.at(indexOf(row)));
}

QWidget *ReliabilityQAList::fillRow(int row, QWidget *reused)
{
    // The cast is unchecked and relies on a reused widget being a QARow, the one type this method
    // creates.
    auto *widget = reused ? static_cast<QARow *>(reused) : new QARow(this);
    widget->setRow(m_run, m_rows.at(indexOf(row)), indexOf(row), m_open);
    return widget;
}

// Wrapped text makes the height depend on the width, so that is asked first. Qt answers -1 when a
// widget has no such dependence, and the size hint stands in.
int ReliabilityQAList::measureRow(const QWidget *widget, int, int width) const
{
    const int height = widget->heightForWidth(width);
    return height >= 0 ? height : widget->sizeHint().height();
}

// The id is moved into the base class, which is built first; the members after it must read it
// through this->id(), as the parameter is already emptied. An id that gives no path leaves the
// feed with an empty one.
ReliabilityRunView::ReliabilityRunView(QString id, QWidget *parent)
    : ShotRunPage(
        std::move(id), runPrefix,
        [](const ReliabilityShotRef &ref, QWidget *window) { return new ReliabilityShotSheet(ref, window); },
        parent)
    , m_feed(pathOf(this->id()).value_or(QString()), 0)
    , m_body(new QWidget)
    , m_top(new QVBoxLayout)
    , m_noQa(new Placeholder(u"checklist"_s, ReliabilityText::noQa()))
    , m_qa(new ReliabilityQAList([this](const ReliabilityShotRef &ref) { open(ref); }))
    , m_bottom(new QVBoxLayout)
{
    setObjectName(u"page.reliability.run"_s);
    follow(m_feed);

    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins({});
    column->setSpacing(12);
    // This layout stays for the page's life and holds one widget, m_topContent, which render()
    // replaces. The QA heading and list below it therefore keep their place. m_bottom does the
    // same for the event log.
    m_top->setContentsMargins({});
    column->addLayout(m_top);
    column->addWidget(heading(ReliabilityText::qaChecks(), u"reliability.qa"_s));
    m_noQa->setObjectName(u"reliability.qa.empty"_s);
    column->addWidget(m_noQa);
    m_qa->setObjectName(u"reliability.qa.list"_s);
    column->addWidget(m_qa);
    m_bottom->setContentsMargins({});
    column->addLayout(m_bottom);
    column->addStretch(1);
    setContent(ReliabilityText::runTitle(), m_body);

    // Connected before the first render(), so no change of the feed can fall between the two.
    connect(&m_feed, &FeedBase::changed, this, &ReliabilityRunView::render);
    render(); // the memo may already hold the run
}

ReliabilityRunView::~ReliabilityRunView() = default;

std::optional<QString> ReliabilityRunView::pathOf(const QString &id)
{
    return ShotRunPage::pathOf(runPrefix, id);
}

// Inserting a key again replaces its value, so the last row wins: "fail" and then "pass" for one
// id leaves "pass". A later row without a result also replaces an earlier "pass", and the
// requirement is undecided again.
QHash<QString, ReliabilityRunPayload::QA> ReliabilityRunView::latest(const ReliabilityRunPayload::Run &run)
{
    QHash<QString, QA> out;
    for (const QA &qa : run.qa.value_or(QList<QA>()))
        out.insert(qa.req, qa);
    return out;
}

// A missing result, "Pass" and "passed" are all false; nothing is trimmed or folded to lower case.
bool ReliabilityRunView::passes(const std::optional<QString> &result)
{
    return result == u"pass"_s;
}

// Brings the page in line with the feed's present value. It may run any number of times, with or
// without a reply.
void ReliabilityRunView::render()
{
    const ReliabilityRunPayload *payload = m_feed.value();
    // Until a reply is there the screen shows its own spinner or failure.
    m_body->setVisible(payload != nullptr);
    if (!payload) {
        // Without a payload the cards of an earlier reply are dropped, while the other sections
        // stay built but hidden with the body.
        m_qa->setRows(id(), {});
        return;
    }
    const Run &run = payload->run;
    if (m_topContent) {
        // Deletion waits for the event loop, so the old content is hidden now; otherwise it would
        // stand above the new one until then.
        m_topContent->hide();
        m_topContent->deleteLater();
    }
    m_topContent = new QWidget;
    auto *top = new QVBoxLayout(m_topContent);
    top->setContentsMargins({});
    top->setSpacing(12);
    top->addWidget(header(run));
    top->addWidget(gate(run));
    top->addWidget(prd(run));
    m_top->addWidget(m_topContent);

    const QList<QA> rows = run.qa.value_or(QList<QA>());
    m_noQa->setVisible(rows.isEmpty());
    // The list is updated in place, not rebuilt like the sections around it, so cards whose rows
    // are unchanged can keep their thumbnails.
    m_qa->setRows(id(), rows);

    if (m_eventsContent) {
        m_eventsContent->hide();
        m_eventsContent->deleteLater();
    }
    m_eventsContent = events(run);
    m_bottom->addWidget(m_eventsContent);
}

QWidget *ReliabilityRunView::header(const ReliabilityRunPayload::Run &run) const
{
    auto *card = new Card;
    card->setObjectName(u"reliability.header"_s);
    StyledLabel *request
        = rich(run.request.value_or(QString()), TextStyle::subheadline(), skinTone(&Skin::text));
    request->setObjectName(u"reliability.header.request"_s);
    card->add(request);
    card->add(statusLine(run.status, run.complexity, run.taskId));
    return card;
}

// Shows the gate as the server states it and does not work it out from the results. The count of
// waiting requirements is computed here and only explains a closed gate.
QWidget *ReliabilityRunView::gate(const ReliabilityRunPayload::Run &run) const
{
    auto *card = new Card;
    card->setObjectName(u"reliability.gate"_s);
    // Without a gate state, or with anything but true in it, the gate counts as closed.
    const bool open = run.gateNow && run.gateNow->ok == true;
    QWidget *state = open ? symbolLabel(u"lock.open.fill"_s, ReliabilityText::gateOpen(),
                         TextStyle::semibold(TextStyle::subheadline()), Ink::green())
                          : symbolLabel(u"lock.fill"_s, ReliabilityText::gateClosed(),
                              TextStyle::semibold(TextStyle::subheadline()), Ink::amber());
    state->setObjectName(u"reliability.gate.state"_s);
    card->add(state);
    if (!open) {
        const QHash<QString, QA> last = latest(run);
        qint64 pending = 0;
        const auto requirements = run.prd
            ? run.prd->requirements.value_or(QList<ReliabilityRunPayload::Requirement>())
            : QList<ReliabilityRunPayload::Requirement>();
        // Of three requirements, one with a latest "pass", one with "fail" and one without a QA
        // row, two are pending. QA rows for ids that are not in the list do not count.
        for (const ReliabilityRunPayload::Requirement &requirement : requirements) {
            const auto found = last.constFind(requirement.id);
            if (found == last.constEnd() || !passes(found->result))
                ++pending;
        }
        // A gate can be closed with nothing pending; then this line is left out rather than saying
        // 0.
        if (pending > 0) {
            QLabel *line = plain(ReliabilityText::pending(pending), TextStyle::subheadline(), &Skin::text);
            line->setObjectName(u"reliability.gate.pending"_s);
            card->add(line);
        }
    }
    // The reason is shown for an open gate as well as for a closed one.
    if (run.gateNow && run.gateNow->reason && !run.gateNow->reason->isEmpty()) {
        StyledLabel *reason = rich(*run.gateNow->reason, TextStyle::caption(), skinTone(&Skin::dim));
        reason->setObjectName(u"reliability.gate.reason"_s);
        card->add(reason);
    }
    return card;
}

// Lists the requirements in the server's order, each with the outcome of its latest QA row. A run
// without a PRD and one whose list is empty look the same: the heading and the placeholder.
QWidget *ReliabilityRunView::prd(const ReliabilityRunPayload::Run &run) const
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins({});
    column->setSpacing(12);
    QString title = ReliabilityText::requirements();
    // Version 3 adds " · v3" to the heading; without a version the title stands alone.
    if (run.prd && run.prd->version)
        title += u" \u00B7 v"_s + QString::number(*run.prd->version);
    column->addWidget(heading(title, u"reliability.prd"_s));
    const auto requirements = run.prd
        ? run.prd->requirements.value_or(QList<ReliabilityRunPayload::Requirement>())
        : QList<ReliabilityRunPayload::Requirement>();
    if (requirements.isEmpty()) {
        auto *empty = new Placeholder(u"doc.text"_s, ReliabilityText::noPrd());
        empty->setObjectName(u"reliability.prd.empty"_s);
        column->addWidget(empty);
    }
    const QHash<QString, QA> last = latest(run);
    for (const ReliabilityRunPayload::Requirement &requirement : requirements) {
        auto *card = new Card;
        card->setObjectName(u"reliability.req."_s + requirement.id);
        auto *top = line(8);
        auto *id = new Pill(isolated(requirement.id), Skins::current().accent);
        id->setObjectName(u"reliability.req.id"_s);
        top->addWidget(id, 0, Qt::AlignVCenter);
        StyledLabel *name = rich(requirement.title.value_or(QString()),
            TextStyle::semibold(TextStyle::subheadline()), skinTone(&Skin::text));
        name->setObjectName(u"reliability.req.title"_s);
        top->addWidget(name, 1, Qt::AlignVCenter);
        top->addSpacing(4);
        const auto found = last.constFind(requirement.id);
        // An id without a QA row passes an empty result on, so it reads as not checked, not as
        // failed.
        const Outcome outcome = outcomeOf(found == last.constEnd() ? std::nullopt : found->result);
        auto *symbol = new SymbolView(outcome.symbol, outcomeSize, fixedTone(outcome.tone));
        symbol->setObjectName(u"reliability.req.outcome"_s);
        symbol->setAccessibleName(outcome.spoken);
        top->addWidget(symbol, 0, Qt::AlignVCenter);
        card->content()->addLayout(top);
        StyledLabel *detail
            = rich(requirement.detail.value_or(QString()), TextStyle::caption(), skinTone(&Skin::dim));
        detail->setObjectName(u"reliability.req.detail"_s);
        card->add(detail);
        // This is the kind of check the requirement asks for, not the kind of a QA row that was
        // run for it.
        const PluginText::LabelledState kind = PluginText::kind(requirement.qa);
        QWidget *kindLabel
            = symbolLabel(kind.symbol, kind.text, TextStyle::semibold(TextStyle::caption2()), kind.tone);
        kindLabel->setObjectName(u"reliability.req.kind"_s);
        card->add(kindLabel);
        if (requirement.check && !requirement.check->isEmpty()) {
            StyledLabel *check = rich(*requirement.check, TextStyle::caption2(), skinTone(&Skin::faint));
            check->setObjectName(u"reliability.req.check"_s);
            card->add(check);
        }
        column->addWidget(card);
    }
    return section;
}

QWidget *ReliabilityRunView::events(const ReliabilityRunPayload::Run &run) const
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins({});
    column->setSpacing(12);
    column->addWidget(heading(ReliabilityText::eventLog(), u"reliability.events"_s));
    auto *card = new Card;
    card->setObjectName(u"reliability.events.card"_s);
    const QList<ReliabilityRunPayload::Event> list
        = run.events.value_or(QList<ReliabilityRunPayload::Event>());
    // Runs from the last event to the first, so the server's last one is on top. The index is
    // signed: an empty list starts at -1 and is skipped, leaving an empty card.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const ReliabilityRunPayload::Event &event = list.at(i);
        auto *row = new QWidget;
        // Named by the server's index, not the place on screen: with three events the top row ends
        // in 2 and the bottom one in 0.
        row->setObjectName(u"reliability.event."_s + QString::number(i));
        auto *layout = line(8);
        row->setLayout(layout);
        QLabel *at = plain(PluginText::date(event.at), TextStyle::caption2(), &Skin::faint);
        at->setWordWrap(false);
        at->setObjectName(u"reliability.event.at"_s);
        layout->addWidget(at, 0, Qt::AlignTop);
        StyledLabel *message
            = rich(event.message.value_or(QString()), TextStyle::caption(), skinTone(&Skin::dim));
        message->setObjectName(u"reliability.event.message"_s);
        layout->addWidget(message, 1, Qt::AlignTop);
        card->add(row);
    }
    column->addWidget(card);
    return section;
}
