/*
 * Shows one task as a scrolling page, keeps it fresh by polling, and lets the reader stop or
 * continue it. Replies come through m_load or through the loop in confirmStop(); both end up in
 * m_body, and render() redraws the page from that body and a few flags. Most widgets are made once
 * in the constructor and later just filled, shown or hidden. Polling follows the page's visibility
 * and the application's state, but a stop runs on through m_act after the page is left. Its
 * coroutine therefore holds a guarded pointer and checks it after each wait.
 */
#include "work/tasks/task_detail.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "core/clock.h"
#include "core/decode/lenient.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "core/open_address.h"
#include "core/word.h"
#include "kit/rounded_panel.h"
#include "kit/card.h"
#include "kit/directed_layout.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/act.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "kit/spinner.h"
#include "chat/store/chat_store.h"
#include "work/records/project_chat_link.h"
#include "work/tasks/step_views.h"
#include "work/tasks/task_facts_card.h"
#include "work/tasks/task_step.h"

using namespace Qt::StringLiterals;

namespace task_detail_file {

// Types stay out of the anonymous namespaces here: classes and coroutine frames of this file
// hold them, which a unity build refuses for anonymous types (-Wsubobject-linkage).

namespace {

// Coroutines log through qWarning(lcTask) and the like: the loop of qCWarning holds a type of
// Qt's anonymous namespace, which a coroutine frame may not hold in a unity build.
Q_LOGGING_CATEGORY(lcTask, "qv.work.task")

constexpr double timeoutSeconds = 25;
constexpr double pollSeconds = 3;
// Together with confirmPolls this bounds the wait for a stop: 20 looks with half a second after
// each make ten seconds, plus the time the requests take.
constexpr double confirmSeconds = 0.5;
constexpr int confirmPolls = 20;
constexpr int columnWidth = 720;

} // namespace

// The service took the stop but has not shown the task out of its live states in time.
class CancellationPending : public std::exception
{
public:
    // For logs and debugging. The page recognises the exception by its type and shows
    // pendingText() in its place.
    const char *what() const noexcept override { return "TaskCancellation 1"; }
};

// A key that cannot be one path segment ("..", empty): nothing is sent for it.
class Unaddressable : public std::exception
{
public:
    // As with CancellationPending, the type counts and not this text: the page turns it into
    // loadFailureText().
    const char *what() const noexcept override { return "task key is not a path segment"; }
};

namespace {

// The states a cancellation is still on its way in; the stop button itself offers only for the
// first two.
bool isLive(const QString &state)
{
    // A missing or unknown state counts as ended. On such a reply take() drops the cancellation
    // flag and confirmStop() finishes.
    return state == u"running"_s || state == u"queued"_s || state == u"stopping"_s;
}

bool isStoppable(const QString &state)
{
    // Also decides whether the steps card is drawn as live, so a task in "stopping" has neither a
    // stop button nor live steps.
    return state == u"running"_s || state == u"queued"_s;
}

// The texts of an array holding only texts; any other element makes it no list at all.
std::optional<QStringList> textsOf(const QJsonValue &value)
{
    // No list and an empty list are told apart here: ["a", 3] gives nothing, not ["a"], while []
    // gives an empty list. render() treats both as empty.
    if (!value.isArray())
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        texts.append(item.toString());
    }
    return texts;
}

QLabel *plainLabel(QFont font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFont(font);
    // The texts come from the service. As plain text, "<b>" is shown as typed and not taken for
    // markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A label places a text by the direction of its letters; these stay at the page's leading edge,
// beside their symbol, whatever the text ("waiting" in Hebrew too).
void alignLeading(QLabel *label, Qt::Alignment vertical)
{
    // Qt mirrors left and right for a right-to-left widget unless the alignment is absolute. The
    // side has already been chosen by hand here, so a second mirroring would undo it. The
    // direction is read once, which is why the label needs its parent before this call.
    label->setAlignment(
        (label->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | vertical);
}

QLabel *cardTitle(const QString &text, Tone Skin::*role, QWidget *parent)
{
    auto *label = plainLabel(TextStyle::weighted(TextStyle::caption(), QFont::Bold), parent);
    label->setText(text);
    Tint::text(label, role);
    return label;
}

DirectedText *markedText(QFont font, QWidget *parent)
{
    auto *text = new DirectedText(parent);
    text->setFont(font);
    text->setSizePolicy([] {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Wrapped text gets taller as it gets narrower. This makes the layout ask for the height
        // that fits the width it gives.
        policy.setHeightForWidth(true);
        return policy;
    }());
    return text;
}

// A text that takes no more room than it needs in a row, so that a stretch after it keeps it at
// the row's leading edge.
QSizePolicy leadingPolicy()
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    return policy;
}

void clearLayout(QLayout *layout)
{
    // takeAt() returns null once the layout is empty, which ends the loop. The item is deleted at
    // once, the widget on a later turn of the event loop. Widgets inside a nested layout would not
    // be reached; both lists cleared this way hold plain widgets.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

} // namespace

// The task's read. A key that cannot be one path segment sends nothing.
QCoro::Task<QJsonObject> readTask(std::optional<QString> path)
{
    // Thrown inside the coroutine, so it reaches the feed as a failed read like a network error
    // would.
    if (!path)
        throw Unaddressable();
    try {
        co_return co_await API::raw(*path, "GET", timeoutSeconds);
    } catch (const std::exception &error) {
        // The page shows one sentence for whatever went wrong, so the cause is written to the log
        // before the error is passed on.
        qInfo(lcTask) << "task load failed:" << error.what();
        throw;
    }
}

// A marked-up text the reader can select and copy, each run of lines in its own direction.
class SelectableText : public QWidget
{
public:
    SelectableText(QFont font, QWidget *parent)
        : QWidget(parent)
        , m_layout(QString(), font)
    {
        // The widget needs the font as well as the layout, because the size hints below measure
        // with the widget's metrics.
        setFont(font);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setCursor(Qt::IBeamCursor);
        // The copy and select-all keys reach this widget only with the focus, which a click gives
        // it.
        setFocusPolicy(Qt::ClickFocus);
        // Without tracking, move events arrive only while a button is held, and the pointer could
        // not change over a link.
        setMouseTracking(true);
        Tint::repaint(this);
    }

    const QString &raw() const { return m_layout.raw(); }
    void setRaw(const QString &raw)
    {
        // render() sets the text after each poll. Leaving early on an unchanged one keeps the
        // reader's selection alive between replies.
        if (raw == m_layout.raw())
            return;
        m_layout.setRaw(raw);
        // Positions count within the old text and mean nothing in the new one.
        m_anchor = m_cursor = 0;
        setAccessibleName(raw);
        updateGeometry();
        update();
    }
    QString selectedText() const
    {
        // The anchor is where the drag began and the cursor where it is now. Dragging backwards
        // puts the cursor first, so both are sorted here and when painting.
        return m_layout.selectedText(std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor));
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return m_layout.heightForWidth(width); }
    QSize sizeHint() const override
    {
        // Asks for the text's natural width up to about 70 average characters, which keeps long
        // paragraphs from demanding one endless line.
        const int width
            = int(std::ceil(std::min<qreal>(m_layout.idealWidth(), 70 * fontMetrics().averageCharWidth())));
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {4 * fontMetrics().horizontalAdvance(u'M'), 0}; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setClipRect(event->rect());
        // Stays empty while anchor and cursor coincide, so a plain click draws no highlight.
        std::optional<DirectedLayout::Selection> selection;
        if (m_anchor != m_cursor) {
            selection = DirectedLayout::Selection {std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor),
                palette().color(QPalette::Highlight), palette().color(QPalette::HighlightedText)};
        }
        m_layout.paint(painter, QPointF(), width(), Skins::current().text.resolve(), selection);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            QWidget::mousePressEvent(event);
            return;
        }
        // The link is merely remembered. Whether this becomes a click or a selection is known when
        // the button is released.
        m_pressed = m_layout.linkAt(event->position(), width());
        m_anchor = m_cursor = m_layout.positionAt(event->position(), width());
        update();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // While the left button is held the move extends the selection, and the pointer keeps its
        // shape even over a link.
        if (event->buttons() & Qt::LeftButton) {
            m_cursor = m_layout.positionAt(event->position(), width());
            update();
            return;
        }
        setCursor(
            m_layout.linkAt(event->position(), width()).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Taken and cleared in one step, so a later release cannot open a link from an earlier
        // press.
        const QUrl pressed = std::exchange(m_pressed, QUrl());
        // A link opens on a click, not at the end of a selection that started on it.
        if (event->button() == Qt::LeftButton && m_anchor == m_cursor && !pressed.isEmpty()
            && m_layout.linkAt(event->position(), width()) == pressed)
            openAddress(pressed);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Copy)) {
            copy();
            return;
        }
        if (event->matches(QKeySequence::SelectAll)) {
            selectAll();
            return;
        }
        // Other keys go to the base class, which lets them pass on to the parent, for scrolling
        // for instance.
        QWidget::keyPressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu menu(this);
        QAction *copyAction = menu.addAction(L::t(u"העתק"_s, u"Copy"_s, u"Копировать"_s));
        // The menu is built anew for each request, so reading the selection once is enough.
        copyAction->setEnabled(m_anchor != m_cursor);
        connect(copyAction, &QAction::triggered, this, [this] { copy(); });
        menu.exec(event->globalPos());
    }
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::FontChange) {
            // The layout measures with its own copy of the font. Without this step a new font
            // would change the widget's metrics but not the lines drawn.
            m_layout.setFont(font());
            updateGeometry();
        }
    }

private:
    void selectAll()
    {
        m_anchor = 0;
        m_cursor = std::numeric_limits<int>::max(); // the layout holds every position to its end
        update();
    }
    void copy() const
    {
        // With nothing selected the clipboard keeps what it held.
        if (const QString text = selectedText(); !text.isEmpty())
            QGuiApplication::clipboard()->setText(text);
    }

    DirectedLayout m_layout;
    int m_anchor = 0;
    int m_cursor = 0;
    QUrl m_pressed;
};

// The failure line over the page: the text in the failure colour on the skin's panel.
class Banner : public RoundedPanel
{
public:
    explicit Banner(QWidget *parent)
        : RoundedPanel([] { return Skins::current().panel; }, 12, parent)
        , text(plainLabel(TextStyle::caption(), this))
    {
        // The label is a public member, because render() writes the failure into it directly.
        text->setObjectName(u"task.failure"_s);
        text->setWordWrap(true);
        Tint::text(text, Ink::pink());
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(6);
        row->addWidget(
            new SymbolView(
                u"exclamationmark.circle"_s, text->font().pixelSize() + 1, [] { return Ink::pink(); }, this),
            0, Qt::AlignTop);
        // The stretch gives the label the rest of the row, so a long failure wraps beside the
        // symbol.
        row->addWidget(text, 1);
    }
    QLabel *text;
};

// The stop button: a destructive, bordered button across the page, its symbol and text centred.
class StopButton : public QAbstractButton
{
public:
    explicit StopButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(u"task.stop"_s);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFont(TextStyle::weighted(TextStyle::body(), QFont::DemiBold));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Tint::repaint(this);
    }
    // Symbol, text and 48 for the gap and the sides. The minimum below leaves out the text, since
    // paintEvent() can shorten it.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + iconSide + 48, 40}; }
    QSize minimumSizeHint() const override { return {iconSide + 24, 40}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Fades the whole button while a stop is running and render() has disabled it.
        painter.setOpacity(isEnabled() ? 1.0 : 0.45);
        const QColor red = Ink::red().resolve();
        QColor fill = red;
        fill.setAlphaF(red.alphaF() * (isDown() ? 0.26 : 0.14));
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(frame, 9, 9);
        if (hasFocus()) {
            painter.setPen(QPen(Skins::current().accent.resolve(), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 8, 8);
        }
        painter.setFont(font());
        const QFontMetrics metrics(painter.font());
        const int advance = metrics.horizontalAdvance(text());
        // The 30 is the gap of 6 plus 12 on each side. In a button 200 wide, a text of 180 gets
        // 200 - 16 - 30 = 154; symbol, gap and text then take 176 and start at 12.
        const int textWidth = std::min(advance, width() - iconSide - 30);
        const int whole = iconSide + 6 + textWidth;
        // Painting is not mirrored by itself, so the symbol's place is worked out for both
        // directions: before the text from left to right, after it from right to left.
        const bool rtl = isRightToLeft();
        const int start = (width() - whole) / 2;
        const QRectF icon(
            rtl ? start + textWidth + 6 : start, (height() - iconSide) / 2.0, iconSide, iconSide);
        const QRect words(rtl ? start : start + iconSide + 6, 0, textWidth, height());
        Symbols::paint(painter, icon, u"stop.circle"_s, red);
        painter.setPen(red);
        painter.drawText(words, int(Qt::AlignVCenter | Qt::AlignHCenter),
            advance <= textWidth ? text() : metrics.elidedText(text(), Qt::ElideRight, textWidth));
    }

private:
    static constexpr int iconSide = 16;
};

} // namespace task_detail_file

using namespace task_detail_file;

// Plain pointers to widgets that their Qt parents own; this struct just lets render() find them.
// The shown… members remember what a part was last built from, so that an unchanged reply does not
// build it again. steps stays null until a reply brings steps.
struct TaskDetail::Widgets
{
    QScrollArea *scroll = nullptr;
    Banner *banner = nullptr;
    QWidget *spinner = nullptr;
    QWidget *content = nullptr;
    QVBoxLayout *contentColumn = nullptr;

    Card *header = nullptr;
    DirectedText *title = nullptr;
    QLabel *number = nullptr;
    SymbolButton *continueButton = nullptr;
    Pill *state = nullptr;
    Pill *engine = nullptr;
    Pill *lane = nullptr;

    TaskFactsCard *facts = nullptr;
    TaskStepsCard *steps = nullptr;
    QList<TaskStep> shownSteps;
    bool shownLive = false;

    Card *request = nullptr;
    SelectableText *requestText = nullptr;
    Card *outcome = nullptr;
    SelectableText *outcomeText = nullptr;
    Card *error = nullptr;
    DirectedText *errorText = nullptr;

    Card *proof = nullptr;
    QLabel *fraction = nullptr;
    QLabel *proofStatus = nullptr;
    QVBoxLayout *missing = nullptr;
    QStringList shownMissing;

    Card *evidence = nullptr;
    QVBoxLayout *evidenceItems = nullptr;
    QStringList shownEvidence;

    StopButton *stop = nullptr;
};

// taskPath() reads m_id and m_scope, so the class must declare both before m_load, as members are
// initialised in that order. A key that cannot be a path gives the feed an empty path and its
// reader no path at all; the reader then throws instead of sending a request.
TaskDetail::TaskDetail(QString id, ChatScope scope, QString projectTitle, QWidget *parent)
    : QWidget(parent)
    , m_id(std::move(id))
    , m_scope(std::move(scope))
    , m_projectTitle(std::move(projectTitle))
    , m_act(new Act(
          [](const std::exception &error) {
              // A stop that is still unconfirmed comes through the same channel as a failure, but
              // gets words that say it was sent.
              if (dynamic_cast<const CancellationPending *>(&error))
                  return pendingText();
              if (dynamic_cast<const Unaddressable *>(&error))
                  return loadFailureText();
              return Act::describe(error);
          },
          this))
    , m_load(
          taskPath().value_or(QString()),
          [path = taskPath()](const std::shared_ptr<const QJsonObject> &) { return readTask(path); },
          pollSeconds)
    , m_phase(QGuiApplication::applicationState())
    , m_widgets(std::make_unique<Widgets>())
{
    setObjectName(u"task.page"_s);
    setWindowTitle(title());
    Tint::repaint(this);
    Widgets &p = *m_widgets;

    p.scroll = new QScrollArea(this);
    p.scroll->setObjectName(u"task.scroll"_s);
    p.scroll->setFrameShape(QFrame::NoFrame);
    // The sheet takes the width of the view, so texts wrap instead of running past the edge. This
    // matters because the horizontal scroll bar is turned off below.
    p.scroll->setWidgetResizable(true);
    p.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    p.scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    p.scroll->viewport()->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins({});
    outer->addWidget(p.scroll);

    auto *sheet = new QWidget(p.scroll);
    sheet->setAutoFillBackground(false);
    p.scroll->setWidget(sheet);
    // On a wide window the column keeps a readable width in the middle.
    auto *centring = new QHBoxLayout(sheet);
    centring->setContentsMargins(14, 14, 14, 14);
    auto *column = new QWidget(sheet);
    column->setMaximumWidth(columnWidth);
    centring->addStretch(0);
    centring->addWidget(column, 1);
    centring->addStretch(0);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins({});
    stack->setSpacing(12);

    p.banner = new Banner(column);
    stack->addWidget(p.banner);

    p.spinner = new QWidget(column);
    p.spinner->setObjectName(u"task.loading"_s);
    auto *spinnerColumn = new QVBoxLayout(p.spinner);
    spinnerColumn->setContentsMargins(0, 40, 0, 40);
    auto *spinner = new Spinner(
        24, [] { return Skins::current().accent; }, p.spinner);
    spinner->setAccessibleName(L::t(u"טוען…"_s, u"Loading…"_s));
    spinnerColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    stack->addWidget(p.spinner);

    p.content = new QWidget(column);
    p.contentColumn = new QVBoxLayout(p.content);
    p.contentColumn->setContentsMargins({});
    p.contentColumn->setSpacing(12);
    stack->addWidget(p.content);
    stack->addStretch(1);

    // The header: the title, then the number, the continue button, the state and the tags in one row.
    p.header = new Card(p.content);
    p.header->setObjectName(u"task.header"_s);
    // The maximum policy keeps a card at the height of its content. Spare room goes to the stretch
    // at the end of the column.
    p.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    p.title = markedText(TextStyle::headline(), p.header);
    p.title->setObjectName(u"task.title"_s);
    // As wide as its text and at the leading edge, over the row below it, even when the title
    // runs in the other direction.
    p.title->setSizePolicy(leadingPolicy());
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    titleRow->addWidget(p.title);
    titleRow->addStretch(1);
    p.header->content()->addLayout(titleRow);
    auto *tags = new QHBoxLayout;
    tags->setSpacing(6);
    p.number = plainLabel(TextStyle::weighted(TextStyle::caption2(), QFont::Bold), p.header);
    p.number->setObjectName(u"task.number"_s);
    Tint::text(p.number, &Skin::faint);
    p.continueButton = new SymbolButton(
        u"arrowshape.turn.up.right"_s, 16, [] { return Skins::current().accent; }, p.header);
    p.continueButton->setAccessibleName(continueText());
    p.continueButton->setToolTip(continueText());
    // The number is read from the current body at the moment of the click, not captured here,
    // where no reply may have arrived yet.
    connect(p.continueButton, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<qint64> number = Numbers::integerOf(task().value(u"number"_s));
            number && *number > 0)
            continueTask(*number);
    });
    // The pills start without text. render() fills them and hides those for engine and lane when
    // the task names none.
    p.state = new Pill(QString(), Ink::state(QString()), p.header);
    p.state->setObjectName(u"task.state"_s);
    p.engine = new Pill(QString(), Skins::current().accent2, p.header);
    p.engine->setObjectName(u"task.engine"_s);
    p.lane = new Pill(QString(), Skins::current().accent, p.header);
    p.lane->setObjectName(u"task.lane"_s);
    tags->addWidget(p.number, 0, Qt::AlignVCenter);
    tags->addWidget(p.continueButton, 0, Qt::AlignVCenter);
    tags->addWidget(p.state, 0, Qt::AlignVCenter);
    tags->addWidget(p.engine, 0, Qt::AlignVCenter);
    tags->addWidget(p.lane, 0, Qt::AlignVCenter);
    tags->addStretch(1);
    p.header->content()->addLayout(tags);
    p.contentColumn->addWidget(p.header);

    // The facts.
    p.facts = new TaskFactsCard(QJsonObject(), std::nullopt, p.content);
    p.contentColumn->addWidget(p.facts);

    // The steps card comes in with the first reply that has steps (see render()).

    // The request, the outcome and the error.
    const auto section = [&](const QString &id, const QString &heading, Tone Skin::*role) {
        // The cards go down the page in the order of these calls. They are not hidden here;
        // render() decides that from the task's content.
        auto *card = new Card(p.content);
        card->setObjectName(id);
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
        card->add(cardTitle(heading, role, card));
        p.contentColumn->addWidget(card);
        return card;
    };
    p.request = section(u"task.request"_s, L::t(u"הבקשה"_s, u"The request"_s, u"Запрос"_s), &Skin::dim);
    p.requestText = new SelectableText(TextStyle::footnote(), p.request);
    p.request->add(p.requestText);
    p.outcome = section(u"task.outcome"_s, L::t(u"תוצאה"_s, u"Outcome"_s), &Skin::dim);
    p.outcomeText = new SelectableText(TextStyle::footnote(), p.outcome);
    p.outcome->add(p.outcomeText);
    // Built by hand because its title is coloured with an ink, while section() accepts a role of
    // the skin.
    p.error = new Card(p.content);
    p.error->setObjectName(u"task.error"_s);
    p.error->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto *errorTitle = plainLabel(TextStyle::weighted(TextStyle::caption(), QFont::Bold), p.error);
    errorTitle->setText(L::t(u"שגיאה"_s, u"Error"_s));
    Tint::text(errorTitle, Ink::pink());
    p.error->add(errorTitle);
    p.errorText = markedText(TextStyle::footnote(), p.error);
    p.error->add(p.errorText);
    p.contentColumn->addWidget(p.error);

    // The proof.
    p.proof = section(u"task.proof"_s, L::t(u"הוכחה"_s, u"Proof"_s), &Skin::dim);
    auto *proofRow = new QHBoxLayout;
    proofRow->setSpacing(8);
    p.fraction = plainLabel(TextStyle::weighted(TextStyle::title3(), QFont::Bold), p.proof);
    p.fraction->setObjectName(u"task.proof.fraction"_s);
    p.proofStatus = plainLabel(TextStyle::caption(), p.proof);
    p.proofStatus->setObjectName(u"task.proof.status"_s);
    p.proofStatus->setWordWrap(true);
    alignLeading(p.proofStatus, Qt::AlignVCenter);
    Tint::text(p.proofStatus, &Skin::dim);
    proofRow->addWidget(p.fraction, 0, Qt::AlignVCenter);
    proofRow->addWidget(p.proofStatus, 1, Qt::AlignVCenter);
    p.proof->content()->addLayout(proofRow);
    // The rows for missing items live in a layout of their own, so render() can clear them without
    // touching the fraction above.
    p.missing = new QVBoxLayout;
    p.missing->setSpacing(4);
    p.proof->content()->addLayout(p.missing);

    // The evidence.
    p.evidence = section(u"task.evidence"_s,
        L::t(u"ראיות שהמשימה דיווחה"_s, u"Evidence the task reported"_s, u"Свидетельства задачи"_s),
        &Skin::dim);
    p.evidence->setAccessibleName(u"task.evidence"_s);
    p.evidenceItems = new QVBoxLayout;
    p.evidenceItems->setSpacing(6);
    p.evidence->content()->addLayout(p.evidenceItems);

    // The stop.
    p.stop = new StopButton(p.content);
    connect(p.stop, &QAbstractButton::clicked, this, &TaskDetail::stop);
    p.contentColumn->addWidget(p.stop);

    // The page says one thing for whatever stopped its read; a sign-out stays silent.
    m_load.setFailureWords(
        [](const std::exception &) -> std::optional<QString> { return loadFailureText(); });
    connect(&m_load, &FeedBase::settled, this, &TaskDetail::loaded);
    // A body the feed already holds is taken over before the first render(), so a page opened
    // again can start from what was last known.
    if (const QJsonObject *remembered = m_load.value())
        take(*remembered);
    connect(m_act, &Act::changed, this, &TaskDetail::render);
    // The cast yields null for an application without a GUI; the page then works without following
    // the application's state.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // A repeated signal for the same state must not restart polling, because restarting
            // cancels a read that is under way.
            if (state == m_phase)
                return;
            m_phase = state;
            restartPolling();
        });
    }
    render();
}

TaskDetail::~TaskDetail() = default;

QString TaskDetail::title()
{
    return L::t(u"משימה"_s, u"Task"_s);
}

QString TaskDetail::loadFailureText()
{
    return L::t(u"לא ניתן לטעון את מצב המשימה."_s, u"Could not load the task status."_s);
}

QString TaskDetail::pendingText()
{
    return L::t(u"בקשת הביטול נשלחה. אישור הביטול עדיין ממתין, אפשר לרענן את המצב."_s,
        u"Cancellation was requested. Confirmation is still pending; refresh the status."_s);
}

QString TaskDetail::stopText(bool cancellationRequested)
{
    return cancellationRequested ? L::t(u"רענן מצב ביטול"_s, u"Refresh cancellation status"_s)
                                 : L::t(u"עצור משימה"_s, u"Stop this task"_s);
}

QString TaskDetail::continueText()
{
    return L::t(u"המשך משימה"_s, u"Continue task"_s, u"Продолжить задачу"_s);
}

QJsonObject TaskDetail::task() const
{
    const QJsonValue inner = m_body.value(u"task"_s);
    // Accepts both shapes of a reply: the task wrapped in "task", or the task as the whole body.
    // Usage stands beside the wrapped task, which is why render() reads it from m_body and not
    // from here.
    return inner.isObject() ? inner.toObject() : m_body;
}

QString TaskDetail::failure() const
{
    // A failure of the reader's own action goes before one of the background read.
    return m_act->failure().isEmpty() ? m_load.failure() : m_act->failure();
}

std::optional<QString> TaskDetail::taskPath() const
{
    const std::optional<QString> segment = pathSegment(m_id);
    // No value means that the key does not fit into a path. Callers must check for it, as a
    // request without the key would address something else.
    if (!segment)
        return std::nullopt;
    return m_scope.path(u"webapi/tasks/"_s + *segment);
}

std::optional<QString> TaskDetail::stopPath() const
{
    const std::optional<QString> segment = pathSegment(m_id);
    if (!segment)
        return std::nullopt;
    return m_scope.path(u"webapi/tasks/"_s + *segment + u"/stop"_s);
}

// ---- loading and polling

QCoro::Task<> TaskDetail::load()
{
    return m_load.load();
}

void TaskDetail::loaded(bool fetched)
{
    // After a failed read the old body stays in place, and render() shows the failure above it.
    if (const QJsonObject *body = m_load.value(); fetched && body)
        take(*body);
    render();
}

void TaskDetail::take(const QJsonObject &body)
{
    m_body = body;
    // Once the task has left its live states there is nothing left to confirm. While it is still
    // "running", "queued" or "stopping" the flag survives the poll, so the page goes on saying
    // that it is cancelling.
    if (!isLive(Lenient::text(task(), u"state"_s)))
        m_cancellationRequested = false;
}

void TaskDetail::restartPolling()
{
    // Stops first whatever happens next, so a call for a hidden page or an inactive application
    // ends with polling off, and a call for a visible one begins afresh.
    stopPolling();
    if (!isVisible() || m_phase != Qt::ApplicationActive)
        return;
    m_polling = true;
    m_load.start();
}

void TaskDetail::stopPolling()
{
    // A reply still on its way for a page that stopped looking shows nothing.
    m_load.cancel();
    m_polling = false;
}

void TaskDetail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Covers the return to a page that was hidden before; its old body stays on screen until the
    // new read settles.
    restartPolling();
}

void TaskDetail::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    stopPolling();
}

// ---- stop and continue

void TaskDetail::stop()
{
    // The run goes on when the page is left or the window goes to the background: the stop was
    // sent, and its confirmation is followed to the end.
    m_act->run(m_id, [self = QPointer(this)] { return confirmStop(self); });
}

// Works without a this pointer, because the page may be deleted during any co_await. The guarded
// pointer is passed by value and so lives in the coroutine's frame.
QCoro::Task<> TaskDetail::confirmStop(QPointer<TaskDetail> self)
{
    if (!self)
        co_return;
    // Both paths are copied into the frame before the first wait and remain usable without the
    // page.
    const std::optional<QString> path = self->taskPath();
    const std::optional<QString> stopPath = self->stopPath();
    if (!path || !stopPath)
        throw Unaddressable();
    // A cancellation the service already took is not asked for again: the button then only
    // looks whether it went through.
    if (!self->m_cancellationRequested) {
        co_await API::post(*stopPath, QJsonObject());
        if (!self)
            co_return;
        // Set after the post has come back. If the post throws, the flag stays false and the next
        // press sends the request again.
        self->m_cancellationRequested = true;
        self->render();
    }
    // Looks first and sleeps afterwards, so a task that stopped at once is confirmed without a
    // delay. These reads bypass m_load and run even while its polling is off.
    for (int polls = 0;;) {
        const QJsonObject reply = co_await API::raw(*path, "GET", timeoutSeconds);
        if (!self)
            co_return;
        // Assigned directly and not through take(); the check below handles the flag itself.
        self->m_body = reply;
        if (!isLive(Lenient::text(self->task(), u"state"_s))) {
            self->m_cancellationRequested = false;
            self->render();
            co_return;
        }
        self->render();
        co_await Clock::shared().sleep(confirmSeconds);
        if (!self)
            co_return;
        // Thrown after the twentieth look and its pause. The flag stays true, so the button
        // changes to "Refresh cancellation status" and the next press goes straight to looking,
        // without a second post.
        if (++polls >= confirmPolls)
            throw CancellationPending();
    }
}

void TaskDetail::continueTask(qint64 number)
{
    const QString text = Lenient::text(task(), u"title"_s);
    // A task of a project continues in that project's chat, opened from here with the number and
    // title. Any other goes through the shared chat store.
    if (m_scope.projectID) {
        ProjectChatLink::open(
            this, *m_scope.projectID, m_projectTitle, ProjectChatLink::Continuing {number, text});
        return;
    }
    ChatStore::shared().continueTask(number, text);
    // The page leaves only if it is the one on top; otherwise pop() would remove a different page.
    // Outside a stack nothing is popped.
    if (PageStack *stack = PageStack::of(this); stack && stack->current() == this)
        stack->pop();
}

// ---- drawing

void TaskDetail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().shell.resolve());
}

// Runs after each settled read, on changes of m_act and during a stop, so it must be cheap to
// repeat. Lists of rows are built again only if their content changed.
void TaskDetail::render()
{
    Widgets &p = *m_widgets;
    const QString shownFailure = failure();
    p.banner->text->setText(shownFailure);
    p.banner->setVisible(!shownFailure.isEmpty());
    p.spinner->setVisible(loading());
    p.content->setVisible(!loading());
    // The content is hidden while loading, so filling it can wait, but listeners still learn of
    // the change.
    if (loading()) {
        Q_EMIT changed();
        return;
    }

    const QJsonObject task = this->task();
    const QString state = Lenient::text(task, u"state"_s);
    const QString titleText = Lenient::text(task, u"title"_s);

    // The header.
    p.title->setRaw(titleText);
    p.title->setAccessibleName(titleText);
    const std::optional<qint64> number = Numbers::integerOf(task.value(u"number"_s));
    // A missing number, zero or a negative one hides both the label and the continue button.
    const bool numbered = number && *number > 0;
    p.number->setVisible(numbered);
    p.continueButton->setVisible(numbered);
    if (numbered) {
        p.number->setText(u"#"_s + QString::number(*number));
        // The name follows the task, for example "tasks.continue.42", so the button can be found
        // by its number.
        p.continueButton->setObjectName(u"tasks.continue."_s + QString::number(*number));
    }
    // The act is busy from the press on, and the flag takes over when the post succeeded. Together
    // they keep the state pill on "cancelling" through a confirmation that ran out of time.
    const bool cancelling = m_act->isBusy(m_id) || m_cancellationRequested;
    const QString word = cancelling ? u"cancelling"_s : state;
    p.state->setText(Word::of(word));
    p.state->setTone(Ink::state(word));
    const QString engine = Lenient::text(task, u"engine"_s);
    p.engine->setText(Word::of(engine));
    p.engine->setVisible(!engine.isEmpty());
    const QString lane = Lenient::text(task, u"lane"_s);
    p.lane->setText(Word::of(lane));
    p.lane->setVisible(!lane.isEmpty());

    // The facts.
    const QJsonValue usage = m_body.value(u"usage"_s);
    p.facts->set(task, usage.isObject() ? std::optional(usage.toObject()) : std::nullopt);

    // The steps.
    const QList<TaskStep> steps = TaskStep::list(task.value(u"tracker"_s));
    const bool live = isStoppable(state);
    // The first steps create the card, directly below the facts. Later it is updated only when the
    // steps or the live flag differ, so an identical poll leaves it untouched.
    if (!steps.isEmpty() && !p.steps) {
        p.steps = new TaskStepsCard(steps, live, p.content);
        p.steps->setObjectName(u"task.steps"_s);
        p.contentColumn->insertWidget(p.contentColumn->indexOf(p.facts) + 1, p.steps);
    } else if (p.steps && !steps.isEmpty() && (steps != p.shownSteps || live != p.shownLive)) {
        p.steps->set(steps, live);
    }
    // Stored even when the list is empty. If the same steps come back later, they differ from the
    // empty list and the card is filled again.
    p.shownSteps = steps;
    p.shownLive = live;
    if (p.steps)
        p.steps->setVisible(!steps.isEmpty());

    // The request, the outcome and the error.
    const QString request = Lenient::text(task, u"request"_s);
    p.requestText->setRaw(request);
    // A request that merely repeats the title would show the same text twice, so it is left out.
    p.request->setVisible(!request.isEmpty() && request != titleText);
    const QString outcome = Lenient::text(task, u"outcome"_s);
    p.outcomeText->setRaw(outcome);
    p.outcome->setVisible(!outcome.isEmpty());
    const QString error = Lenient::text(task, u"error"_s);
    p.errorText->setRaw(error);
    p.errorText->setAccessibleName(error);
    p.error->setVisible(!error.isEmpty());

    // The proof.
    const QJsonValue proofValue = task.value(u"proof"_s);
    p.proof->setVisible(proofValue.isObject());
    if (proofValue.isObject()) {
        const QJsonObject proof = proofValue.toObject();
        const qint64 satisfied = Numbers::integerOf(proof.value(u"satisfied"_s)).value_or(0);
        const qint64 total = Numbers::integerOf(proof.value(u"total"_s)).value_or(0);
        p.fraction->setText(QString::number(satisfied) + u'/' + QString::number(total));
        // Green needs at least one requirement and exact equality: 4/4 is green, while 3/4 and 0/0
        // are amber.
        Tint::text(p.fraction, total >= 1 && satisfied == total ? Ink::green() : Ink::amber());
        p.proofStatus->setText(Lenient::text(proof, u"status"_s));
        const QStringList missing = textsOf(proof.value(u"missing"_s)).value_or(QStringList());
        // The rows are replaced as a whole when the list differs in content or order. An unchanged
        // list keeps its widgets, which avoids needless layout work on each poll.
        if (missing != p.shownMissing) {
            p.shownMissing = missing;
            clearLayout(p.missing);
            for (const QString &item : missing) {
                auto *line = new QWidget(p.proof);
                line->setAccessibleName(item);
                auto *row = new QHBoxLayout(line);
                row->setContentsMargins({});
                row->setSpacing(6);
                auto *label = plainLabel(TextStyle::caption2(), line);
                label->setText(item);
                label->setWordWrap(true);
                alignLeading(label, Qt::AlignTop);
                Tint::text(label, &Skin::dim);
                row->addWidget(new SymbolView(
                                   u"circle"_s, 11, [] { return Skins::current().dim; }, line),
                    0, Qt::AlignTop);
                row->addWidget(label, 1);
                p.missing->addWidget(line);
                line->show(); // now, not on the next turn: the card is drawn whole
            }
        }
    }

    // The evidence.
    const QStringList evidence = textsOf(task.value(u"evidence"_s)).value_or(QStringList());
    // Also hidden when the array holds something other than texts, since textsOf() then gives no
    // list.
    p.evidence->setVisible(!evidence.isEmpty());
    if (evidence != p.shownEvidence) {
        p.shownEvidence = evidence;
        clearLayout(p.evidenceItems);
        for (qsizetype i = 0; i < evidence.size(); ++i) {
            auto *line = new QWidget(p.evidence);
            // Numbered by position from 0, so a row's name says where it stands and not which
            // evidence it holds.
            line->setObjectName(u"task.evidence."_s + QString::number(i));
            line->setAccessibleName(evidence[i]);
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins({});
            row->setSpacing(6);
            auto *text = markedText(TextStyle::caption(), line);
            text->setRaw(evidence[i]);
            row->addWidget(new SymbolView(
                               u"checkmark.circle"_s, 13, [] { return Skins::current().text; }, line),
                0, Qt::AlignTop);
            text->setSizePolicy(leadingPolicy()); // beside its symbol in either direction
            row->addWidget(text);
            row->addStretch(1);
            p.evidenceItems->addWidget(line);
            line->show();
        }
    }

    // The stop.
    p.stop->setVisible(isStoppable(state));
    p.stop->setText(stopText(m_cancellationRequested));
    p.stop->setAccessibleName(p.stop->text());
    // Disabled while a stop is running, so a second press cannot ask for another one.
    p.stop->setEnabled(!m_act->isBusy(m_id));

    // Sent last, so that listeners find the page already updated.
    Q_EMIT changed();
}
