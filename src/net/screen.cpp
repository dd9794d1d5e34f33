/*
 * Keeps what the screen shows in plain members, and lets render() alone turn them into visible and
 * hidden boxes. The setters for loading, failure, note, content and refresh store a value and call
 * it; follow() fills the first three from feeds and action runners through followed(), so on a
 * following screen the next change overwrites what was set by hand. Refresh and jump are
 * coroutines that may wake after the screen is gone, so both check a QPointer before they touch a
 * member.
 */
#include "screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

#include "core/clock.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/look_store.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/title_bar.h"
#include "net/act.h"
#include "net/feed.h"

using namespace Qt::StringLiterals;

namespace {

constexpr std::array<double, 3> jumpWaits {2.5, 4.0, 6.0};

// The note above the content: on the skin's panel, in the signal colour of failures.
class NoteBox : public QWidget
{
public:
    // The caller makes the label and keeps its pointer to change the text; the row gives it this
    // box as parent. Its font must already be set, and in pixels: pixelSize() is -1 for a font
    // sized in points.
    NoteBox(QLabel *text, QWidget *parent)
        : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(6);
        const int iconSize = text->font().pixelSize();
        // Aligned to the top, so the icon stays beside the first line when the text wraps.
        row->addWidget(new SymbolView(
                           u"exclamationmark.circle"_s, iconSize, [] { return Ink::pink(); }, this),
            0, Qt::AlignTop);
        row->addWidget(text, 1);
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(rect(), 12, 12);
        painter.fillPath(path, Skins::current().panel.resolve());
    }
};

} // namespace

// The widgets made here without a parent get one from the layouts and the scroll area below.
// m_noteBox and m_failureLine are set only in the body, so the render() at the end must stay
// behind them.
Screen::Screen(QWidget *parent)
    : QWidget(parent)
    , m_bar(new TitleBar(QString(), this))
    , m_refreshButton(new QToolButton(this))
    , m_refreshSpinner(new Spinner(16, this))
    , m_scroll(new QScrollArea(this))
    , m_column(new QWidget)
    , m_noteText(new QLabel)
    , m_spinnerBox(new QWidget)
    , m_failureBox(new Placeholder(u"exclamationmark.triangle"_s, QString()))
    , m_failureLineText(new QLabel)
{
    Tint::repaint(this);

    m_refreshButton->setObjectName(u"screen.refresh"_s);
    m_refreshButton->setAccessibleName(L::t(u"רענון"_s, u"Refresh"_s));
    m_refreshButton->setToolTip(m_refreshButton->accessibleName());
    m_refreshButton->setAutoRaise(true);
    m_refreshButton->setIconSize(QSize(16, 16));
    auto paintRefreshIcon = [this] {
        m_refreshButton->setIcon(Symbols::icon(u"arrow.clockwise"_s, Skins::current().accent.resolve()));
    };
    paintRefreshIcon();
    // The icon is drawn in one fixed colour, so it has to be made again when the look changes;
    // with the button as context the connection ends with the button.
    connect(&LookStore::shared(), &LookStore::changed, m_refreshButton, paintRefreshIcon);
    connect(m_refreshButton, &QToolButton::clicked, this, &Screen::startRefresh);
    m_bar->addTrailing(m_refreshSpinner);
    m_bar->addTrailing(m_refreshButton);
    auto *refreshKey = new QShortcut(QKeySequence::Refresh, this);
    // The key counts only while the focus is in this screen or a child of it, so two screens in
    // one window do not make it ambiguous.
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, &Screen::startRefresh);

    m_noteText->setObjectName(u"screen.note"_s);
    m_noteText->setFont(TextStyle::caption());
    m_noteText->setWordWrap(true);
    // Plain text, so a message with tags in it is shown as written.
    m_noteText->setTextFormat(Qt::PlainText);
    Tint::text(m_noteText, Ink::pink());
    m_noteBox = new NoteBox(m_noteText, m_column);

    m_failureLineText->setFont(TextStyle::caption());
    m_failureLineText->setWordWrap(true);
    m_failureLineText->setTextFormat(Qt::PlainText);
    Tint::text(m_failureLineText, Ink::pink());
    m_failureLine = new NoteBox(m_failureLineText, m_column);

    auto *spinnerColumn = new QVBoxLayout(m_spinnerBox);
    spinnerColumn->setContentsMargins(0, 40, 0, 40);
    auto *spinner = new Spinner(24, m_spinnerBox);
    spinner->setObjectName(u"screen.loading"_s);
    spinnerColumn->addWidget(spinner, 0, Qt::AlignHCenter);

    m_failureBox->titleLabel()->setObjectName(u"screen.failure"_s);

    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(12);
    column->addWidget(m_noteBox);
    column->addWidget(m_failureLine);
    column->addWidget(m_spinnerBox);
    column->addWidget(m_failureBox);
    column->addStretch(1);

    m_scroll->setFrameShape(QFrame::NoFrame);
    // The column follows the width of the viewport, which lets the labels wrap instead of needing
    // the hidden horizontal bar.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_column->setAutoFillBackground(false);
    m_scroll->setWidget(m_column);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(m_bar);
    page->addWidget(m_scroll, 1);
    render();
}

Screen::~Screen()
{
    m_jumping.request_stop();
}

void Screen::setTitle(const QString &title)
{
    m_bar->setTitle(title);
    setWindowTitle(title);
}

void Screen::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    render();
}

void Screen::setFailure(const QString &failure)
{
    if (m_failure == failure)
        return;
    m_failure = failure;
    render();
}

void Screen::setNote(const QString &note)
{
    if (m_note == note)
        return;
    m_note = note;
    render();
}

// A refresh already running goes on with its copy of the old action. An empty one hides the button
// and makes refresh() return at once.
void Screen::setRefresh(Refresh refresh)
{
    m_refresh = std::move(refresh);
    render();
}

// The waits start in showEvent(), and only if a name is set by then. A name changed during the
// waits is used by the tries still to come.
void Screen::setJump(const std::optional<QString> &jump)
{
    m_jump = jump;
}

void Screen::setContent(QWidget *content)
{
    auto *column = static_cast<QVBoxLayout *>(m_column->layout());
    // Deleted by the event loop and not here, so a slot of the old content may itself replace it.
    // Pass a new widget, never the one already set.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content) {
        // After the note, failure line, spinner and failure, before the closing stretch.
        column->insertWidget(4, content);
    }
    render();
}

void Screen::setKeepsContentOnFailure(bool keeps)
{
    if (m_keepsContent == keeps)
        return;
    m_keepsContent = keeps;
    // "screen.failure" always names the label that shows the failure.
    m_failureBox->titleLabel()->setObjectName(keeps ? QString() : u"screen.failure"_s);
    m_failureLineText->setObjectName(keeps ? u"screen.failure"_s : QString());
    render();
}

void Screen::follow(FeedBase &feed)
{
    // A guarded pointer: a feed may be destroyed before the screen, and followed() then skips it.
    m_feeds.append(&feed);
    connect(&feed, &FeedBase::changed, this, &Screen::followed);
    followed();
}

void Screen::follow(Act &act)
{
    m_acts.append(&act);
    connect(&act, &Act::changed, this, &Screen::followed);
    followed();
}

// Reads every followed source again instead of asking which one changed. With one feed loading and
// failed with "x" and a second idle with "y", loading is true and the failure "x"; once the first
// clears its own, "y" shows. A screen without feeds keeps its loading and failure, one without
// runners its note.
void Screen::followed()
{
    if (!m_feeds.isEmpty()) {
        bool loading = false;
        QString failure;
        for (const QPointer<FeedBase> &feed : std::as_const(m_feeds)) {
            if (!feed)
                continue;
            loading = loading || feed->loading();
            if (failure.isEmpty())
                failure = feed->failure();
        }
        m_loading = loading;
        m_failure = failure;
    }
    if (!m_acts.isEmpty()) {
        QString note;
        for (const QPointer<Act> &act : std::as_const(m_acts)) {
            if (act && note.isEmpty())
                note = act->failure();
        }
        m_note = note;
    }
    render();
}

// Depends on the members alone, so it can be called after any change. With a failure and no
// loading, a screen that keeps its content shows the line and the content, another only the
// failure box; loading hides the content on both.
void Screen::render()
{
    m_noteText->setText(m_note);
    m_noteBox->setVisible(!m_note.isEmpty());
    // The first load wins over an older failure; a failure takes the place of the content, or
    // stands above it on a screen that keeps its content.
    const bool failed = !m_loading && !m_failure.isEmpty();
    m_spinnerBox->setVisible(m_loading);
    // The text goes to one of the two labels and the other is emptied, in step with the object
    // name that setKeepsContentOnFailure() moves.
    m_failureBox->setTitle(m_keepsContent ? QString() : m_failure);
    m_failureBox->setVisible(failed && !m_keepsContent);
    m_failureLineText->setText(m_keepsContent ? m_failure : QString());
    m_failureLine->setVisible(failed && m_keepsContent);
    if (m_content)
        m_content->setVisible(!m_loading && (m_failure.isEmpty() || m_keepsContent));
    m_refreshButton->setVisible(m_refresh && !m_refreshing);
    m_refreshSpinner->setVisible(m_refreshing);
}

// One refresh at a time: a call made during another returns at once and does not wait for it.
QCoro::Task<> Screen::refresh()
{
    if (!m_refresh || m_refreshing)
        co_return;
    QPointer self(this);
    // A copy: the action runs to its end even when the screen goes away meanwhile.
    const Refresh action = m_refresh;
    // Set before the first suspension, so a second click already finds it.
    m_refreshing = true;
    render();
    // An exception leaving here would skip the lines below, and m_refreshing would then refuse
    // each later refresh.
    try {
        co_await action();
    } catch (const std::exception &) {
        // A refresh reports through the feed or the runner it drives; nothing to add here.
    }
    if (!self)
        co_return;
    m_refreshing = false;
    render();
}

// For the button and the key, which cannot await: the task starts running in the call and goes on
// by itself.
void Screen::startRefresh()
{
    QCoro::connect(refresh(), this, [] {});
}

void Screen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A stopped source stays stopped, so each show needs a new one. The old one is stopped first,
    // or its remaining tries would scroll beside the new ones.
    m_jumping.request_stop();
    m_jumping = std::stop_source();
    if (m_jump)
        QCoro::connect(jumpLater(m_jumping.get_token()), this, [] {});
}

void Screen::hideEvent(QHideEvent *event)
{
    m_jumping.request_stop();
    QWidget::hideEvent(event);
}

// The token is held by value in the coroutine and can still be read after the screen is gone.
QCoro::Task<> Screen::jumpLater(std::stop_token stop)
{
    QPointer self(this);
    for (const double wait : jumpWaits) {
        co_await Clock::shared().sleep(wait);
        if (!self || stop.stop_requested())
            co_return;
        scrollToJump();
    }
}

void Screen::scrollToJump()
{
    if (!m_jump || !m_content)
        return;
    // findChild() looks only below the content, so the content's own name is compared first.
    QWidget *row
        = m_content->objectName() == *m_jump ? m_content.data() : m_content->findChild<QWidget *>(*m_jump);
    // Asked relative to the column: a row inside hidden content, as during a load, is left for the
    // next try.
    if (!row || !row->isVisibleTo(m_column))
        return;
    // Puts the row's top at the top of the view. The bar limits the value to its range: a row at
    // 900 with a maximum of 700 scrolls to 700.
    m_scroll->verticalScrollBar()->setValue(row->mapTo(m_column, QPoint(0, 0)).y());
}

void Screen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Skins::current().shell.resolve());
}
