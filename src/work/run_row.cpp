#include "work/run_row.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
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
#include "chat/chat_store.h"
#include "work/step_views.h"
#include "work/task_text.h"

using namespace Qt::StringLiterals;

namespace {

// The card's own padding and the row's parts, as laid out below; estimate() adds them up.
constexpr int cardPadding = 14;
constexpr int dotSide = 8;
constexpr int dotDrop = 6;
constexpr int rowGap = 8; // dot, column and chevron
constexpr int columnGap = 4; // title, badges, meta and steps
constexpr int badgeGap = 6;
constexpr int continueSide = 44;
constexpr int chevronSide = 12;
constexpr int titleLines = 3;
constexpr int metaLines = 2;
constexpr int listGap = 12; // between rows, as the page stacks its sections
constexpr int shadowRings = 8; // how far a row's day shadow reaches
// Rows this far past either edge of the visible part exist already, so a scroll step finds
// them laid out.
constexpr int overscan = 400;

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

// The state dot: the colour of the state word is read as it paints, so it follows the skin.
class StateDot final : public QWidget
{
public:
    explicit StateDot(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(dotSide, dotSide);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        Tint::repaint(this);
    }
    void setState(const QString &state)
    {
        m_state = state;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Ink::state(m_state).resolve());
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QString m_state;
};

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
size_t heightKey(const Run &run)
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
    , m_dot(new StateDot(this))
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
    dotColumn->addWidget(m_dot);
    dotColumn->addStretch(1);
    row->addLayout(dotColumn);

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins({});
    column->setSpacing(columnGap);
    row->addWidget(m_column, 1, Qt::AlignTop);

    m_title->setFont(TextStyle::subheadline());
    m_title->setLineLimit(titleLines);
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
        u"chevron.forward"_s, chevronSide, [] { return Skins::current().faint; }, this);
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
    static_cast<StateDot *>(m_dot)->setState(run.state);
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
    const int columnWidth = width - 2 * cardPadding - dotSide - 2 * rowGap - chevronSide;

    const qsizetype titleLength = run.title.isEmpty() ? run.label().size() : run.title.size();
    int height
        = p.titleFirst + (linesOf(titleLength, p.titleChar, columnWidth, titleLines) - 1) * p.titleNext;
    height += columnGap + (continues(run) ? std::max(p.badges, continueSide) : p.badges);
    // The meta text's length from its parts, without writing it: an age, an effort phrase, a
    // proof count and a follow-up count are each about a dozen characters.
    int metaParts = 0;
    metaParts += run.createdAt > 0 ? 1 : 0;
    metaParts += run.effort && !run.effort->isEmpty() ? 1 : 0;
    metaParts += run.proof && run.proof->total && *run.proof->total > 0 ? 1 : 0;
    metaParts += run.followups && *run.followups > 0 ? 1 : 0;
    if (metaParts > 0)
        height += columnGap + p.metaFirst
            + (linesOf(metaParts * 14, p.metaChar, columnWidth, metaLines) - 1) * p.metaNext;
    if (run.tracker && run.tracker->total && *run.tracker->total >= 1)
        height += columnGap + p.steps;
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
    : QWidget(parent)
    , m_model(model)
    , m_onContinue(std::move(onContinue))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Tint::repaint(this);
    connect(model, &QAbstractItemModel::modelReset, this, &RunList::reset);
    connect(model, &QAbstractItemModel::dataChanged, this, &RunList::changed);
    connect(model, &QAbstractItemModel::rowsInserted, this, &RunList::reset);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RunList::reset);
    connect(model, &QAbstractItemModel::rowsMoved, this, &RunList::reset);
    reset();
}

RunList::~RunList()
{
    if (m_scroller)
        m_scroller->viewport()->removeEventFilter(this);
}

RunLink *RunList::link(const QString &id) const
{
    return m_shown.value(id);
}

QList<RunLink *> RunList::links() const
{
    return m_shown.values();
}

QRect RunList::rowRect(int row) const
{
    if (row < 0 || row >= m_heights.size())
        return {};
    return {0, m_tops[row], width(), m_heights[row]};
}

QSize RunList::sizeHint() const
{
    // Room under the last row for its shadow.
    return {320, m_tops.isEmpty() || m_tops.last() == 0 ? 0 : m_tops.last() + shadowRings};
}

QSize RunList::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

int RunList::measure(int row) const
{
    const Run &run = m_model->run(row);
    const Measure found = m_measures.value(m_keys[row]);
    if (found.width == m_width && found.key == heightKey(run) && found.height > 0)
        return found.height;
    return RunRow::estimate(run, m_width);
}

void RunList::reset()
{
    const int count = m_model ? m_model->rowCount() : 0;
    // A row is known by its run's id; the service may list one id twice, and the second is a
    // row of its own.
    m_keys.resize(count);
    QHash<QString, int> seen;
    seen.reserve(count);
    for (int row = 0; row < count; ++row) {
        const QString &id = m_model->run(row).id;
        const int before = seen.value(id);
        seen.insert(id, before + 1);
        m_keys[row] = before == 0 ? id : id + u'\n' + QString::number(before);
    }
    m_heights.resize(count);
    for (int row = 0; row < count; ++row)
        m_heights[row] = measure(row);
    const QSet<QString> keys(m_keys.cbegin(), m_keys.cend());
    // Widgets of rows that are gone go back to the spares; the others are brought up to date
    // when they are placed.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (keys.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        m_spare.append(it.value());
        it = m_shown.erase(it);
    }
    if (m_measures.size() > 4 * count + 256) {
        // Measures of runs long gone make room.
        for (auto it = m_measures.begin(); it != m_measures.end();)
            it = keys.contains(it.key()) ? std::next(it) : m_measures.erase(it);
    }
    restack();
    place();
}

void RunList::changed(const QModelIndex &from, const QModelIndex &to)
{
    for (int row = from.row(); row <= to.row() && row < m_heights.size(); ++row)
        m_heights[row] = measure(row);
    restack();
    place();
}

void RunList::remeasureAll()
{
    for (int row = 0; row < m_heights.size(); ++row)
        m_heights[row] = measure(row);
    restack();
}

void RunList::restack()
{
    const int before = m_tops.isEmpty() ? 0 : m_tops.last();
    m_tops.resize(m_heights.size() + 1);
    int top = 0;
    for (qsizetype row = 0; row < m_heights.size(); ++row) {
        m_tops[row] = top;
        top += m_heights[row] + (row + 1 < m_heights.size() ? listGap : 0);
    }
    m_tops[m_heights.size()] = top;
    if (top != before)
        updateGeometry();
}

QRect RunList::visibleSpan() const
{
    if (m_scroller) {
        const QWidget *viewport = m_scroller->viewport();
        const QPoint origin = mapFrom(viewport, QPoint(0, 0));
        return QRect(origin, viewport->size()).intersected(rect());
    }
    const QWidget *top = window();
    return QRect(mapFrom(top, QPoint(0, 0)), top->size()).intersected(rect());
}

RunLink *RunList::take(int row)
{
    const Run &run = m_model->run(row);
    const QString &key = m_keys[row];
    if (RunLink *shown = m_shown.value(key)) {
        shown->setRun(run);
        return shown;
    }
    RunLink *link = nullptr;
    if (!m_spare.isEmpty()) {
        link = m_spare.takeLast();
        link->setRun(run);
    } else {
        link = new RunLink(run, m_onContinue, this);
        connect(link, &RunLink::opened, this, &RunList::opened);
    }
    m_shown.insert(key, link);
    return link;
}

void RunList::place()
{
    if (m_placing || !m_model)
        return;
    m_placing = true;
    m_placeDue = false;
    if (width() != m_width) {
        m_width = width();
        remeasureAll();
    }
    const int count = int(m_heights.size());
    QList<int> rows; // the rows that get a widget, in order
    if (isVisible() && count > 0 && m_width > 0) {
        // A row laid out for the first time may turn out taller or shorter than its estimate,
        // which moves the rows after it; a second pass settles what the first one moved.
        for (int pass = 0; pass < 2; ++pass) {
            const QRect span = visibleSpan().adjusted(0, -overscan, 0, overscan);
            rows.clear();
            if (span.isEmpty())
                break;
            const auto firstAfter = [&](int y) {
                return int(std::upper_bound(m_tops.cbegin(), m_tops.cbegin() + count, y) - m_tops.cbegin());
            };
            const int first = std::max(0, firstAfter(span.top()) - 1);
            const int last = std::min(count - 1, firstAfter(span.bottom()));
            bool moved = false;
            for (int row = first; row <= last; ++row) {
                if (m_tops[row] + m_heights[row] < span.top())
                    continue;
                rows.append(row);
                RunLink *link = take(row);
                const int exact = link->heightForWidth(m_width);
                m_measures.insert(m_keys[row], {heightKey(m_model->run(row)), m_width, exact});
                if (exact != m_heights[row]) {
                    m_heights[row] = exact;
                    moved = true;
                }
            }
            if (!moved)
                break;
            restack();
        }
    }
    QSet<QString> wanted;
    wanted.reserve(rows.size());
    for (const int row : std::as_const(rows))
        wanted.insert(m_keys[row]);
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        m_spare.append(it.value());
        it = m_shown.erase(it);
    }
    // A few spares cover a scroll step; more would only hold memory.
    while (m_spare.size() > 8)
        delete m_spare.takeLast();
    for (const int row : std::as_const(rows)) {
        RunLink *link = m_shown.value(m_keys[row]);
        link->setGeometry(0, m_tops[row], m_width, m_heights[row]);
        link->show();
    }
    m_placing = false;
}

void RunList::schedulePlace()
{
    if (m_placeDue)
        return;
    m_placeDue = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_placeDue)
                place();
        },
        Qt::QueuedConnection);
}

void RunList::findScroller()
{
    QAbstractScrollArea *found = nullptr;
    for (QWidget *at = parentWidget(); at; at = at->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(at);
            area && area->viewport()->isAncestorOf(this)) {
            found = area;
            break;
        }
    }
    if (found == m_scroller)
        return;
    if (m_scroller) {
        m_scroller->viewport()->removeEventFilter(this);
        disconnect(m_scroller->verticalScrollBar(), nullptr, this, nullptr);
    }
    m_scroller = found;
    if (found) {
        found->viewport()->installEventFilter(this);
        connect(found->verticalScrollBar(), &QScrollBar::valueChanged, this, &RunList::place);
    }
}

void RunList::paintEvent(QPaintEvent *event)
{
    if (Appearance::night() || m_shown.isEmpty())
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
    for (const RunLink *link : std::as_const(m_shown)) {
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

void RunList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void RunList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    findScroller();
    schedulePlace();
}

bool RunList::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        findScroller();
    else if (event->type() == QEvent::Move)
        schedulePlace();
    return QWidget::event(event);
}

bool RunList::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scroller && watched == m_scroller->viewport() && event->type() == QEvent::Resize)
        schedulePlace();
    return QWidget::eventFilter(watched, event);
}
