#include "knowledge/explorer/explorer_search_bar.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "knowledge/explorer/explorer_search.h"
#include "knowledge/explorer/explorer_state.h"

using namespace Qt::StringLiterals;

namespace {

// The standard space between the explorer's edges and its bar and panel.
constexpr int sideMargin = 16;
constexpr int barSpacing = 8;
constexpr int barPadding = 12;
constexpr int barRadius = 14;
constexpr int belowBar = 8;
constexpr int resultRowPadding = 12;

// The interface's leading side, also for a text written the other way (a Latin label in the
// Hebrew interface stays on the right).
Qt::Alignment leadingEdge()
{
    return Qt::AlignAbsolute
        | (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

// The panel's scroll position as a thin thumb over its trailing edge, for looking only: the
// wheel and the keys scroll the panel itself.
class ScrollIndicator final : public QWidget
{
public:
    static constexpr int width = 6;

    ScrollIndicator(QScrollBar *bar, QWidget *parent)
        : QWidget(parent)
        , m_bar(bar)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(bar, &QScrollBar::rangeChanged, this, [this] { sync(); });
        connect(bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    }

    void sync()
    {
        setVisible(m_bar->maximum() > m_bar->minimum());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const int span = m_bar->maximum() - m_bar->minimum() + m_bar->pageStep();
        if (span <= 0)
            return;
        const double track = height() - 4;
        const double length = std::max(16.0, track * m_bar->pageStep() / span);
        const double travel = track - length;
        const int range = m_bar->maximum() - m_bar->minimum();
        const double top = 2 + (range > 0 ? travel * (m_bar->value() - m_bar->minimum()) / range : 0);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Skins::current().dim.opacity(0.7).resolve());
        const QRectF thumb(1.5, top, width - 3, length);
        painter.drawRoundedRect(thumb, thumb.width() / 2, thumb.width() / 2);
    }

private:
    QScrollBar *m_bar;
};

// A result row: its text only shows, the whole rectangle takes the press.
class ResultRow : public WholeButton
{
public:
    explicit ResultRow(const QString &text, QWidget *parent)
        : WholeButton(parent)
    {
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(resultRowPadding, resultRowPadding, resultRowPadding, resultRowPadding);
        auto *label = new QLabel(text, this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(TextStyle::subheadline());
        label->setAlignment(leadingEdge() | Qt::AlignVCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        Tint::text(label, &Skin::text);
        layout->addWidget(label, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override { paintFocusRing(this, 8); }
};

QLabel *message(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setAlignment(leadingEdge() | Qt::AlignVCenter);
    label->setMargin(resultRowPadding);
    return label;
}

} // namespace

// ---- the bar

ExplorerSearchBar::ExplorerSearchBar(ExplorerState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_field(new QLineEdit)
    , m_clear(new SymbolButton(u"xmark.circle.fill"_s, 16, [] { return Skins::current().dim; }))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(sideMargin, 0, sideMargin, belowBar);
    auto *bar = new RoundedPanel([] { return Skins::current().raised; }, barRadius, this);
    outer->addWidget(bar);

    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(barPadding, barPadding, barPadding, barPadding);
    row->setSpacing(barSpacing);
    row->addWidget(new SymbolView(
                       u"magnifyingglass"_s, 16, [] { return Skins::current().dim; }, bar),
        0, Qt::AlignVCenter);

    m_field->setParent(bar);
    m_field->setObjectName(u"graph.search"_s);
    m_field->setAccessibleName(ExplorerSearch::placeholder());
    m_field->setPlaceholderText(ExplorerSearch::placeholder());
    m_field->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
    m_field->setFrame(false);
    m_field->setFont(TextStyle::body());
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // A search text is not prose: no completion, no capitals added.
    m_field->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    QPalette clear = m_field->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(clear);
    Tint::text(m_field, &Skin::text);
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);

    m_clear->setParent(bar);
    m_clear->setObjectName(u"graph.clearSearch"_s);
    m_clear->setAccessibleName(ExplorerSearch::clearLabel());
    m_clear->setToolTip(ExplorerSearch::clearLabel());
    m_clear->setFrame(QSize(20, 20));
    // A click must not take the focus from the field first: the clear button gives it up itself,
    // after the text is gone.
    m_clear->setFocusPolicy(Qt::TabFocus);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);

    // Only the user's edits go to the state; the text set from the state never echoes back.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_state)
            m_state->setQuery(text);
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_state)
            m_state->setSearching(false);
        if (fieldFocused())
            m_field->clearFocus();
    });
    connect(m_clear, &QAbstractButton::clicked, this, &ExplorerSearchBar::clear);
    if (m_state)
        connect(m_state, &ExplorerState::changed, this, &ExplorerSearchBar::refresh);
    refresh();
}

void ExplorerSearchBar::clear()
{
    if (!m_state)
        return;
    m_state->setQuery(QString());
    m_state->setSearching(false);
}

bool ExplorerSearchBar::fieldFocused() const
{
    return m_field->window()->focusWidget() == m_field;
}

void ExplorerSearchBar::refresh()
{
    if (!m_state)
        return;
    const QString &query = m_state->query();
    if (m_field->text() != query) {
        // The state's text differs only when someone else set it (clear, a chosen result):
        // the cursor goes to its end.
        m_field->setText(query);
    }
    m_clear->setVisible(!query.isEmpty());
    const bool focused = fieldFocused();
    if (!m_state->searching() && focused)
        m_field->clearFocus();
    else if (m_state->searching() && !focused)
        m_field->setFocus(Qt::OtherFocusReason);
}

bool ExplorerSearchBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && m_state) {
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason && !m_state->searching()) {
                // The window hands its first control the focus when it comes up; the search
                // starts only when the user goes to the field.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (m_state && !m_state->searching() && fieldFocused())
                            m_field->clearFocus();
                    },
                    Qt::QueuedConnection);
            } else {
                m_state->setSearching(true);
            }
        } else if (event->type() == QEvent::FocusOut) {
            // The window going to the background or a context menu leaves the field the
            // window's focus: the search goes on when the user comes back.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_state->setSearching(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the results panel

ExplorerResults::ExplorerResults(ExplorerState *state, QWidget *parent)
    : QScrollArea(parent)
    , m_state(state)
    , m_content(new QWidget)
    , m_rows(new QVBoxLayout(m_content))
{
    setObjectName(u"graph.results"_s);
    setFrameShape(QFrame::NoFrame);
    // The scroll area owns its contents margins (its frame resets them), so the space at the
    // sides is the viewport's; the scroll bar would sit outside the panel there, so the panel
    // shows a thumb of its own over its trailing edge instead.
    setViewportMargins(sideMargin, 0, sideMargin, 0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_indicator = new ScrollIndicator(verticalScrollBar(), this);
    m_indicator->hide();
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    setWidget(m_content);
    // The panel paints its own ground under the rows and the scroll bar alike.
    m_content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    Tint::repaint(this);
    if (m_state)
        connect(m_state, &ExplorerState::changed, this, &ExplorerResults::refresh);
    refresh();
}

bool ExplorerResults::event(QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        painter.fillRect(
            contentsRect().adjusted(sideMargin, 0, -sideMargin, 0), Skins::current().raised.resolve());
    }
    return QScrollArea::event(event);
}

void ExplorerResults::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    const QRect band = contentsRect().adjusted(sideMargin, 0, -sideMargin, 0);
    const QRect thumb(
        band.right() - ScrollIndicator::width, band.top(), ScrollIndicator::width, band.height());
    m_indicator->setGeometry(QStyle::visualRect(layoutDirection(), rect(), thumb));
    m_indicator->raise();
    fitHeight();
}

void ExplorerResults::refresh()
{
    if (!m_state)
        return;
    const bool failure = m_state->searchFailure();
    const QStringList &results = m_state->results();
    QStringList texts;
    if (m_state->store()) {
        texts.reserve(results.size());
        for (const QString &result : results)
            texts.append(ExplorerSearch::rowText(m_state->store()->map(), result));
    } else {
        texts = results;
    }
    if (m_built && failure == m_failure && results == m_results && texts == m_texts)
        return;
    m_built = true;
    m_failure = failure;
    m_results = results;
    m_texts = texts;
    rebuild();
}

void ExplorerResults::rebuild()
{
    // A pressed row is still in its click when its choice empties the results: it is taken out
    // at once and deleted later.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    if (m_failure) {
        QLabel *failure = message(ExplorerSearch::failureText(), TextStyle::body(), m_content);
        failure->setObjectName(u"graph.searchFailure"_s);
        Tint::text(failure, &Skin::text);
        m_rows->addWidget(failure);
        failure->show();
    } else if (m_results.isEmpty()) {
        QLabel *empty = message(ExplorerSearch::emptyText(), TextStyle::footnote(), m_content);
        empty->setObjectName(u"graph.noResults"_s);
        Tint::text(empty, &Skin::dim);
        m_rows->addWidget(empty);
        empty->show();
    }
    for (qsizetype k = 0; k < m_results.size(); ++k) {
        const QString entry = m_results.at(k);
        auto *row = new ResultRow(m_texts.at(k), m_content);
        row->setObjectName(u"graph.result."_s + entry);
        row->setAccessibleName(m_texts.at(k));
        connect(row, &QAbstractButton::clicked, this, [this, entry] {
            if (m_state)
                m_state->choose(entry);
        });
        m_rows->addWidget(row);
        // Shown now rather than on the next pass of events, so the height fits them at once.
        row->show();
    }
    m_rows->addStretch(1);
    fitHeight();
}

void ExplorerResults::fitHeight()
{
    const int width = std::max(1, contentsRect().width() - 2 * sideMargin);
    const int wanted
        = m_rows->hasHeightForWidth() ? m_rows->totalHeightForWidth(width) : m_rows->totalSizeHint().height();
    const int height = std::min(wanted, maxHeight);
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}
