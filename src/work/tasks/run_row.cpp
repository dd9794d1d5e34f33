#include "work/tasks/run_row.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/lang.h"
#include "core/word.h"
#include "kit/directed_text.h"
#include "kit/appearance.h"
#include "kit/ink.h"
#include "kit/look_store.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_dot.h"
#include "chat/store/chat_store.h"
#include "work/tasks/step_views.h"
#include "work/tasks/task_text.h"

using namespace Qt::StringLiterals;

namespace {

// The card's own padding and the row's parts, as laid out below; estimate() adds them up.
constexpr int cardPadding = 14;
constexpr int dotSide = 8;
constexpr int dotDrop = 6;
constexpr int rowGap = 8; // dot, column and chevron
constexpr int runColumnGap = 4; // title, badges, meta and steps
constexpr int badgeGap = 6;
constexpr int continueSide = 44;
constexpr int runChevronSide = 12;
constexpr int runTitleLines = 3;
constexpr int metaLines = 2;
constexpr int runListGap = 12; // between rows, as the page stacks its sections
constexpr int shadowRings = 8; // how far a row's day shadow reaches

const QString separator = u" \u00B7 "_s;

QFont labelFont()
{
    return TextStyle::weighted(TextStyle::caption2(), QFont::Bold);
}

QLabel *badgeLabel(const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    Tint::text(label, &Skin::faint);
    return label;
}

// What the rows' estimates are made of, measured once on stand-ins of the real parts: the first
// and every further line of the title and of the meta line, and the parts whose height does not
// depend on the run. Plain numbers, so nothing font-bound outlives the application.
struct Parts
{
    int titleFirst = 0;
    int titleNext = 0;
    int titleChar = 1;
    int metaFirst = 0;
    int metaNext = 0;
    int metaChar = 1;
    int badges = 0;
    int steps = 0;
};

const Parts &parts()
{
    static const Parts measured = [] {
        Parts p;
        DirectedText title;
        title.setFont(TextStyle::subheadline());
        title.setRaw(u"x"_s);
        p.titleFirst = title.heightForWidth(1000);
        title.setRaw(u"x\nx"_s);
        p.titleNext = title.heightForWidth(1000) - p.titleFirst;
        p.titleChar = std::max(1, title.fontMetrics().averageCharWidth());
        QLabel meta;
        meta.setFont(TextStyle::caption2());
        meta.setWordWrap(true);
        meta.setText(u"x"_s);
        p.metaFirst = meta.heightForWidth(1000);
        meta.setText(u"x\nx"_s);
        p.metaNext = meta.heightForWidth(1000) - p.metaFirst;
        p.metaChar = std::max(1, meta.fontMetrics().averageCharWidth());
        QLabel label(u"#1"_s);
        label.setFont(labelFont());
        QLabel elapsed(u"1m"_s);
        elapsed.setFont(TextStyle::caption2());
        const Pill pill(u"running"_s, Ink::green());
        p.badges
            = std::max({label.sizeHint().height(), elapsed.sizeHint().height(), pill.sizeHint().height()});
        const TaskStepsLine line(1, 2, u"x"_s, false);
        p.steps = line.sizeHint().height();
        return p;
    }();
    return measured;
}

// How many lines a text of this many characters takes at `width`, at most `most`: a guess from
// the font's average character, for rows that are never laid out.
int linesOf(qsizetype characters, int averageChar, int width, int most)
{
    if (characters <= 0)
        return 1;
    const double across = double(characters) * averageChar;
    return std::clamp(int(std::ceil(across / std::max(1, width))), 1, most);
}

// The accessible side of a run link: one button standing for the whole card, with the
// continue action beside the default one.
class RunLinkAccessible final : public QAccessibleWidget
{
public:
    explicit RunLinkAccessible(RunLink *link)
        : QAccessibleWidget(link, QAccessible::Button)
    { }

    // The card speaks as one element: its parts are not reached one by one.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override { return {pressAction(), RunLink::continueText()}; }
    void doAction(const QString &name) override
    {
        auto *link = static_cast<RunLink *>(widget());
        if (name == pressAction())
            link->click();
        else if (name == RunLink::continueText())
            link->continueTask();
    }
};

QAccessibleInterface *runLinkFactory(const QString &, QObject *object)
{
    if (auto *link = qobject_cast<RunLink *>(object))
        return new RunLinkAccessible(link);
    return nullptr;
}

// What decides a row's height besides the width: a row whose key is unchanged keeps the height
// measured for it.
size_t runHeightKey(const Run &run)
{
    size_t key = qHashMulti(0, run.title, run.id, run.number.value_or(-1), run.effort.value_or(QString()),
        run.followups.value_or(0), run.createdAt > 0);
    if (run.proof)
        key = qHashMulti(key, run.proof->total.value_or(0), run.proof->satisfied.value_or(0));
    if (run.tracker)
        key = qHashMulti(key, run.tracker->total.value_or(0));
    return key;
}

} // namespace

// ---- the row

RunRow::RunRow(Run run, Continue onContinue, QWidget *parent)
    : Card(parent)
    , m_run(std::move(run))
    , m_continue(std::move(onContinue))
    , m_dot(new ToneDot(dotSide, {}, 0, this))
    , m_title(new DirectedText(this))
    , m_label(badgeLabel(labelFont(), this))
    , m_continueButton(new SymbolButton(
          u"arrowshape.turn.up.right"_s, 12, [] { return Skins::current().accent; }, this))
    , m_state(Pill::status(QString(), this))
    , m_attention(new Pill(L::t(u"תשומת לב"_s, u"Attention"_s), Ink::pink(), this))
    , m_elapsed(badgeLabel(TextStyle::caption2(), this))
    , m_engine(badgeLabel(TextStyle::caption2(), this))
    , m_meta(new QLabel(this))
    , m_column(new QWidget(this))
{
    // A list of these repaints its rows at every poll; a blurred shadow per card would be made
    // again each time. The list draws the same faint shadow under its rows instead.
    disconnect(&LookStore::shared(), nullptr, this, nullptr);
    setGraphicsEffect(nullptr);
    Tint::repaint(this);
    content()->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins({});
    row->setSpacing(rowGap);
    content()->addLayout(row);

    auto *dotColumn = new QVBoxLayout;
    dotColumn->setContentsMargins(0, dotDrop, 0, 0);
    m_dot->setAttribute(Qt::WA_TransparentForMouseEvents);
    dotColumn->addWidget(m_dot);
    dotColumn->addStretch(1);
    row->addLayout(dotColumn);

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins({});
    column->setSpacing(runColumnGap);
    row->addWidget(m_column, 1, Qt::AlignTop);

    m_title->setFont(TextStyle::subheadline());
    m_title->setLineLimit(runTitleLines);
    column->addWidget(m_title);

    auto *badges = new QHBoxLayout;
    badges->setContentsMargins({});
    badges->setSpacing(badgeGap);
    m_continueButton->setFrame({continueSide, continueSide});
    m_continueButton->setAccessibleName(RunLink::continueText());
    m_continueButton->setToolTip(RunLink::continueText());
    connect(m_continueButton, &QAbstractButton::clicked, this, [this] {
        if (m_continue)
            m_continue();
    });
    m_state->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_attention->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget *badge : {static_cast<QWidget *>(m_label), static_cast<QWidget *>(m_continueButton),
             static_cast<QWidget *>(m_state), static_cast<QWidget *>(m_attention),
             static_cast<QWidget *>(m_elapsed), static_cast<QWidget *>(m_engine)})
        badges->addWidget(badge, 0, Qt::AlignVCenter);
    badges->addStretch(1);
    column->addLayout(badges);

    m_meta->setFont(TextStyle::caption2());
    m_meta->setTextFormat(Qt::PlainText);
    m_meta->setWordWrap(true);
    m_meta->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_meta->setMaximumHeight(parts().metaFirst + (metaLines - 1) * parts().metaNext);
    m_meta->setAttribute(Qt::WA_TransparentForMouseEvents);
    Tint::text(m_meta, &Skin::dim);
    column->addWidget(m_meta);

    auto *chevron = new SymbolView(
        u"chevron.forward"_s, runChevronSide, [] { return Skins::current().faint; }, this);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron, 0, Qt::AlignVCenter);

    render(false);
}

void RunRow::setRun(Run run)
{
    if (run == m_run)
        return;
    const bool sameRun = run.id == m_run.id;
    m_run = std::move(run);
    render(sameRun);
}

void RunRow::render(bool sameRun)
{
    const Run &run = m_run;
    static_cast<ToneDot *>(m_dot)->setTone(Ink::state(run.state));
    m_title->setRaw(run.title.isEmpty() ? run.label() : run.title);
    m_label->setText(run.label());

    const bool continues = m_continue && RunRow::continues(run);
    m_continueButton->setVisible(continues);
    m_continueButton->setObjectName(
        continues ? u"tasks.continue."_s + QString::number(*run.number) : QString());

    m_state->setText(Word::of(run.state));
    m_state->setTone(Ink::state(run.state));
    m_attention->setVisible(run.attention);
    m_elapsed->setText(run.elapsed());
    m_elapsed->setVisible(!m_elapsed->text().isEmpty());
    const QString engine = run.engine.value_or(QString());
    m_engine->setText(engine.isEmpty() ? QString() : TaskText::engine(engine));
    m_engine->setVisible(!engine.isEmpty());

    const QString meta = RunRow::meta(run, Clock::shared().now());
    m_meta->setText(meta);
    m_meta->setVisible(!meta.isEmpty());
    m_meta->setObjectName(meta.isEmpty() ? QString() : u"run.meta."_s + run.id);

    const bool hasSteps = run.tracker && run.tracker->total && *run.tracker->total >= 1;
    if (!hasSteps || !sameRun) {
        // Another run's counts are not this run's starting point.
        delete m_steps;
        m_steps = nullptr;
    }
    if (hasSteps) {
        const qint64 done = run.tracker->done.value_or(0);
        const qint64 total = *run.tracker->total;
        QString current = run.tracker->current.value_or(QString());
        if (m_steps) {
            m_steps->set(done, total, std::move(current), live(run.state));
        } else {
            m_steps = new TaskStepsLine(done, total, std::move(current), live(run.state), m_column);
            m_steps->setAttribute(Qt::WA_TransparentForMouseEvents);
            static_cast<QVBoxLayout *>(m_column->layout())->addWidget(m_steps);
        }
        m_steps->setObjectName(u"run.steps."_s + run.id);
    }
    // The list asks for the new height at once, before the posted layout requests arrive: every
    // layout forgets the sizes it worked out for the old value now.
    for (QLayout *layout : findChildren<QLayout *>())
        layout->invalidate();
    m_column->updateGeometry();
    updateGeometry();
}

void RunRow::setRinged(bool ringed)
{
    if (m_ringed == ringed)
        return;
    m_ringed = ringed;
    update();
}

void RunRow::paintEvent(QPaintEvent *event)
{
    Card::paintEvent(event);
    if (!m_ringed)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Skins::current().accent.resolve(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 15, 15);
}

QString RunRow::meta(const Run &run, double now)
{
    QStringList pieces;
    if (run.createdAt > 0)
        pieces.append(TaskText::ago(run.createdAt, now));
    if (run.effort && !run.effort->isEmpty())
        pieces.append(TaskText::effort(*run.effort, false));
    if (run.proof && run.proof->total && *run.proof->total > 0) {
        pieces.append(L::t(u"הוכחה"_s, u"Proof"_s, u"Подтверждение"_s) + u' '
            + QString::number(run.proof->satisfied.value_or(0)) + u'/' + QString::number(*run.proof->total));
    }
    if (run.followups && *run.followups > 0) {
        if (*run.followups == 1)
            pieces.append(L::t(u"המשך אחד"_s, u"1 follow-up"_s, u"1 продолжение"_s));
        else
            pieces.append(
                QString::number(*run.followups) + L::t(u" המשכים"_s, u" follow-ups"_s, u" продолжений"_s));
    }
    pieces.removeAll(QString());
    return pieces.join(separator);
}

bool RunRow::live(const QString &state)
{
    return state == u"running"_s || state == u"queued"_s || state == u"starting"_s;
}

bool RunRow::continues(const Run &run)
{
    return run.number && *run.number >= 1;
}

QString RunRow::spoken() const
{
    QStringList said {m_title->raw(), m_label->text(), m_state->text()};
    if (m_run.attention)
        said.append(m_attention->text());
    said.append({m_elapsed->text(), m_engine->text(), m_meta->text()});
    if (m_steps)
        said.append(
            TaskStepsLine::label(m_steps->done(), m_steps->total(), m_steps->current(), m_steps->live()));
    said.removeAll(QString());
    return said.join(u", "_s);
}

int RunRow::estimate(const Run &run, int width)
{
    const Parts &p = parts();
    const int columnWidth = width - 2 * cardPadding - dotSide - 2 * rowGap - runChevronSide;

    const qsizetype titleLength = run.title.isEmpty() ? run.label().size() : run.title.size();
    int height
        = p.titleFirst + (linesOf(titleLength, p.titleChar, columnWidth, runTitleLines) - 1) * p.titleNext;
    height += runColumnGap + (continues(run) ? std::max(p.badges, continueSide) : p.badges);
    // The meta text's length from its parts, without writing it: an age, an effort phrase, a
    // proof count and a follow-up count are each about a dozen characters.
    int metaParts = 0;
    metaParts += run.createdAt > 0 ? 1 : 0;
    metaParts += run.effort && !run.effort->isEmpty() ? 1 : 0;
    metaParts += run.proof && run.proof->total && *run.proof->total > 0 ? 1 : 0;
    metaParts += run.followups && *run.followups > 0 ? 1 : 0;
    if (metaParts > 0)
        height += runColumnGap + p.metaFirst
            + (linesOf(metaParts * 14, p.metaChar, columnWidth, metaLines) - 1) * p.metaNext;
    if (run.tracker && run.tracker->total && *run.tracker->total >= 1)
        height += runColumnGap + p.steps;
    return 2 * cardPadding + std::max(height, dotDrop + dotSide);
}

// ---- the link

RunLink::RunLink(Run run, Continue onContinue, QWidget *parent)
    : QAbstractButton(parent)
    , m_onContinue(std::move(onContinue))
    , m_row(new RunRow(
          std::move(run), [this] { continueTask(); }, this))
{
    static const bool installed = [] {
        QAccessible::installFactory(&runLinkFactory);
        return true;
    }();
    Q_UNUSED(installed)
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_row);
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT opened(m_row->run().id); });
    setRun(m_row->run());
}

void RunLink::setRun(Run run)
{
    if (run == m_row->run() && !objectName().isEmpty())
        return;
    m_row->setRun(std::move(run));
    layout()->invalidate();
    setObjectName(u"run.row."_s + m_row->run().id);
    const QString spoken = m_row->spoken();
    setAccessibleName(spoken);
}

void RunLink::continueTask()
{
    const Run &run = m_row->run();
    if (m_onContinue)
        m_onContinue(run);
    else
        continueInChat(run);
}

void RunLink::continueInChat(const Run &run)
{
    if (!RunRow::continues(run))
        return;
    ChatStore::shared().continueTask(*run.number, run.title);
}

QString RunLink::continueText()
{
    return L::t(u"המשך משימה"_s, u"Continue task"_s, u"Продолжить задачу"_s);
}

int RunLink::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

QSize RunLink::sizeHint() const
{
    return layout()->sizeHint();
}

QSize RunLink::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void RunLink::paintEvent(QPaintEvent *)
{
    // The card covers the whole link and draws the focus ring itself.
}

void RunLink::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    m_row->setRinged(true);
}

void RunLink::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    m_row->setRinged(false);
}

// ---- the model

void RunListModel::setRuns(QList<Run> runs)
{
    auto owned = std::make_shared<const QList<Run>>(std::move(runs));
    QList<const Run *> rows;
    rows.reserve(owned->size());
    for (const Run &run : *owned)
        rows.append(&run);
    setRuns(std::move(owned), std::move(rows));
}

void RunListModel::setRuns(std::shared_ptr<const void> owner, QList<const Run *> runs)
{
    const bool sameIds = runs.size() == m_rows.size()
        && std::equal(runs.cbegin(), runs.cend(), m_rows.cbegin(),
            [](const Run *a, const Run *b) { return a->id == b->id; });
    if (!sameIds) {
        beginResetModel();
        m_owner = std::move(owner);
        m_rows = std::move(runs);
        endResetModel();
        return;
    }
    // Changed rows are announced in spans, so a poll that changes one run repaints one row.
    QList<std::pair<int, int>> spans;
    int first = -1;
    for (int i = 0; i <= int(runs.size()); ++i) {
        const bool differs = i < runs.size() && !(*runs[i] == *m_rows[i]);
        if (differs && first < 0) {
            first = i;
        } else if (!differs && first >= 0) {
            spans.append({first, i - 1});
            first = -1;
        }
    }
    // The rows now point into the new page, also where nothing changed: the old one may go.
    m_owner = std::move(owner);
    m_rows = std::move(runs);
    for (const auto &[from, to] : std::as_const(spans))
        Q_EMIT dataChanged(index(from), index(to));
}

int RunListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RunListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Run &run = *m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return run.title.isEmpty() ? run.label() : run.title;
    case IdRole:
        return run.id;
    case StateRole:
        return run.state;
    case NumberRole:
        return run.number ? QVariant(*run.number) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> RunListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(StateRole, "state");
    names.insert(NumberRole, "number");
    return names;
}

// ---- the list

RunList::RunList(RunListModel *model, RunLink::Continue onContinue, QWidget *parent)
    : LazyColumn(parent)
    , m_model(model)
    , m_onContinue(std::move(onContinue))
{
    setSpacing(runListGap);
    setPadding(0, shadowRings); // room under the last row for its shadow
    Tint::repaint(this);
    connect(model, &QAbstractItemModel::modelReset, this, &RunList::reload);
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &from, const QModelIndex &to) { refresh(from.row(), to.row()); });
    connect(model, &QAbstractItemModel::rowsInserted, this, &RunList::reload);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RunList::reload);
    connect(model, &QAbstractItemModel::rowsMoved, this, &RunList::reload);
    // The rows point into the model: once it is gone there are none.
    connect(model, &QObject::destroyed, this, &RunList::reload);
    reload();
}

RunLink *RunList::link(const QString &id) const
{
    return static_cast<RunLink *>(rowWidget(id));
}

QList<RunLink *> RunList::links() const
{
    QList<RunLink *> links;
    for (QWidget *widget : rowWidgets())
        links.append(static_cast<RunLink *>(widget));
    return links;
}

int RunList::rowCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

QString RunList::rowKey(int row) const
{
    return m_model->run(row).id;
}

size_t RunList::rowHash(int row) const
{
    return runHeightKey(m_model->run(row));
}

int RunList::estimateRow(int row, int width) const
{
    return RunRow::estimate(m_model->run(row), width);
}

QWidget *RunList::fillRow(int row, QWidget *reused)
{
    const Run &run = m_model->run(row);
    if (auto *link = static_cast<RunLink *>(reused)) {
        link->setRun(run);
        return link;
    }
    auto *link = new RunLink(run, m_onContinue, this);
    connect(link, &RunLink::opened, this, &RunList::opened);
    return link;
}

void RunList::paintEvent(QPaintEvent *event)
{
    const QList<QWidget *> rows = rowWidgets();
    if (Appearance::night() || rows.isEmpty())
        return; // cards cast no shadow by night
    // The kit card's faint day shadow, 3 px down and soft at its edges: a few widening, fading
    // outlines around each row. Only the rim outside the card is drawn, so a row that repaints
    // itself costs the list nothing.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor lift = Ink::lift().resolve(false);
    constexpr int rings = shadowRings;
    QColor tone = lift;
    tone.setAlphaF(lift.alphaF() / float(rings)); // the rings add up to the full lift at the card
    painter.setBrush(tone);
    for (const QWidget *link : rows) {
        const QRect card = link->geometry();
        const QRectF dropped = QRectF(card.translated(0, 3));
        const QRect shadow = card.translated(0, 3).adjusted(-rings, -rings, rings, rings);
        const QRegion rim = (QRegion(shadow) - QRegion(card)).intersected(event->region());
        if (rim.isEmpty())
            continue;
        painter.setClipRegion(rim);
        for (int ring = 1; ring <= rings; ++ring)
            painter.drawRoundedRect(dropped.adjusted(-ring, -ring, ring, ring), 16 + ring, 16 + ring);
    }
}
