#include "system/alerts/alerts_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

#include "core/bidi.h"
#include "core/lang.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "system/alerts/alerts_text.h"

using namespace Qt::StringLiterals;

namespace alerts_parts {

// What a row's title or reason shows at most: a few lines at the widest the page gets. A label
// that wraps lays its text out at several trial widths to learn its size, so a reply whose every
// text is tens of kilobytes long is not handed to it whole, but only as far as a row shows it.
constexpr qsizetype rowTextMost = 2 * MeasureCut::oneLine;

} // namespace alerts_parts

void keepWithinWidth(QLabel *label)
{
    label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
    label->setMinimumWidth(0);
}

AlertsTestButton::AlertsTestButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setObjectName(u"alerts.test"_s);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(6);
    row->addStretch(1);
    m_spinner = new Spinner(
        14, [] { return Skins::current().text; }, this);
    m_spinner->setObjectName(u"alerts.test.spinner"_s);
    m_spinner->setVisible(false);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    auto *symbol = new SymbolView(
        u"phone.fill"_s, 15, [] { return Ink::onAccent(); }, this);
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    QLabel *label = WrittenText::label(text, TextStyle::semibold(TextStyle::subheadline()));
    label->setWordWrap(false);
    Tint::text(label, Ink::onAccent());
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    for (QWidget *part : std::initializer_list<QWidget *> {m_spinner, symbol, label})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    Tint::repaint(this);
}

void AlertsTestButton::present(bool callingOn, bool testing)
{
    m_spinner->setVisible(testing);
    if (m_callingOn == callingOn)
        return;
    m_callingOn = callingOn;
    update();
}

bool AlertsTestButton::isTurning() const
{
    return m_spinner->isVisible();
}

QSize AlertsTestButton::sizeHint() const
{
    return layout()->sizeHint();
}

QSize AlertsTestButton::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void AlertsTestButton::paintEvent(QPaintEvent *)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ground = Skins::current().accent.resolve();
        ground.setAlphaF(ground.alphaF() * (m_callingOn ? 0.9f : 0.3f));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    paintFocusRing(this, 12); // its own painter: one device takes one painter at a time
}

void AlertsNumberButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect().adjusted(4, 0, -4, 0),
        Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter | Qt::TextForceLeftToRight, text());
    if (hasFocus()) {
        painter.end();
        paintFocusRing(this, 6);
    }
}

AlertsMiddleCut::AlertsMiddleCut(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString AlertsMiddleCut::shown() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize AlertsMiddleCut::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()), fontMetrics().height()};
}

QSize AlertsMiddleCut::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

void AlertsMiddleCut::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter, shown());
}

AlertsRoundButton::AlertsRoundButton(const QString &id, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(id);
    setAccessibleName(id);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(36, 36);
    m_spinner = new Spinner(
        16, [] { return Skins::current().text; }, this);
    m_spinner->setGeometry(10, 10, 16, 16);
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->setVisible(false);
    Tint::repaint(this);
}

void AlertsRoundButton::present(const QString &symbol, QColor ground, QColor ink, bool turning)
{
    m_spinner->setVisible(turning);
    if (m_symbol == symbol && m_ground == ground && m_ink == ink)
        return;
    m_symbol = symbol;
    m_ground = ground;
    m_ink = ink;
    update();
}

bool AlertsRoundButton::isTurning() const
{
    return m_spinner->isVisible();
}

void AlertsRoundButton::paintEvent(QPaintEvent *)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_ground);
        painter.drawEllipse(QRectF(rect()));
        if (!m_spinner->isVisible() && !m_symbol.isEmpty())
            Symbols::paint(painter, QRectF(9, 9, 18, 18), m_symbol, m_ink);
    }
    paintFocusRing(this, 18);
}

AlertsCaseField::AlertsCaseField(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(u"alerts.case.text"_s);
    setAccessibleName(u"alerts.case.text"_s);
    setFrameShape(QFrame::NoFrame);
    setFont(TextStyle::subheadline());
    setTabChangesFocus(true);
    // No side scrolling: a word longer than the field (a pasted address) breaks where it must.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    connect(this, &QPlainTextEdit::textChanged, this, &AlertsCaseField::fit);
    // The lines are counted when the layout gets to them, which may be after the text changed.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        &AlertsCaseField::fit);
    fit();
}

int AlertsCaseField::shownLines() const
{
    return std::clamp(wrappedLines(), 1, 5);
}

int AlertsCaseField::wrappedLines() const
{
    // The plain-text layout lays blocks out lazily; count only as far as the field can grow.
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(document()->documentLayout());
    if (!layout)
        return int(std::ceil(document()->size().height()));
    int lines = 0;
    for (QTextBlock block = document()->firstBlock(); block.isValid() && lines <= 5; block = block.next()) {
        layout->ensureBlockLayout(block);
        lines += std::max(1, block.layout()->lineCount());
    }
    return lines;
}

void AlertsCaseField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    fit();
}

void AlertsCaseField::fit()
{
    const int margins
        = int(2 * document()->documentMargin()) + contentsMargins().top() + contentsMargins().bottom();
    const int wanted = shownLines() * fontMetrics().lineSpacing() + margins + 2;
    if (height() != wanted)
        setFixedHeight(wanted);
    // Beyond five lines the text scrolls, and only then is there a bar to scroll it with.
    setVerticalScrollBarPolicy(wrappedLines() > 5 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

AlertsRecentRow::AlertsRecentRow(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(5);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_title
        = WrittenText::label({}, TextStyle::weighted(TextStyle::subheadline(), QFont::Medium), &Skin::text);
    m_title->setObjectName(u"alerts.recent.title"_s);
    keepWithinWidth(m_title);
    header->addWidget(m_title, 1, Qt::AlignTop);
    header->addSpacing(6);
    m_status = new Pill({}, Ink::pink());
    m_status->setObjectName(u"alerts.recent.status"_s);
    header->addWidget(m_status, 0, Qt::AlignTop);
    column->addLayout(header);
    m_source = WrittenText::label({}, TextStyle::caption(), &Skin::faint);
    m_source->setObjectName(u"alerts.recent.source"_s);
    column->addWidget(m_source);
    m_situation = WrittenText::label({}, TextStyle::caption(), &Skin::dim);
    m_situation->setObjectName(u"alerts.recent.situation"_s);
    keepWithinWidth(m_situation);
    m_situation->setVisible(false);
    column->addWidget(m_situation);
    m_reason = WrittenText::label({}, TextStyle::caption());
    m_reason->setObjectName(u"alerts.recent.reason"_s);
    keepWithinWidth(m_reason);
    Tint::text(m_reason, Ink::amber());
    m_reason->setVisible(false);
    column->addWidget(m_reason);
    m_divider = Divider::make();
    m_divider->setObjectName(u"alerts.recent.divider"_s);
    column->addWidget(m_divider);
    for (QWidget *part :
        std::initializer_list<QWidget *> {m_title, m_status, m_source, m_situation, m_reason, m_divider})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AlertsRecentRow::give(const AlertsPayload::Alert &alert, bool opened, bool divided)
{
    // A row set aside by the list lost its name; it gets it back even when nothing else changed.
    const QString id = u"alerts.row."_s + QString::number(alert.id);
    if (objectName() != id)
        setObjectName(id);
    // A poll sends every row again; a row that did not change costs nothing.
    if (m_given && alert == m_alert && opened == m_opened && divided == isDivided())
        return;
    m_given = true;
    m_hfwWidth = -1;
    m_alert = alert;
    m_opened = opened;
    setAccessibleName(alert.title);
    m_title->setText(MeasureCut::head(alert.title, alerts_parts::rowTextMost));
    m_status->setText(AlertsText::statusTitle(alert));
    m_status->setTone(AlertsText::tone(alert.status));
    // In Hebrew the line starts from the right whatever script the source is named in, and a
    // source of two Latin words ("Webhook · grafana") keeps its own order inside it.
    const bool hebrew = L::current() == L::Language::He;
    const QString source = AlertsText::sourceTitle(alert.source);
    m_source->setText((hebrew ? Bidi::mark(true) + Bidi::isolated(source) : source) + u" · "_s
        + AlertsText::stamp(alert.created));
    m_situation->setText(alert.situation);
    m_situation->setVisible(opened);
    m_reason->setText(MeasureCut::head(alert.reason, alerts_parts::rowTextMost));
    m_reason->setVisible(!alert.reason.isEmpty());
    m_divider->setVisible(divided);
}

bool AlertsRecentRow::isDivided() const
{
    return !m_divider->isHidden();
}

QSize AlertsRecentRow::sizeHint() const
{
    return layout()->sizeHint();
}

QSize AlertsRecentRow::minimumSizeHint() const
{
    return layout()->minimumSize();
}

int AlertsRecentRow::heightForWidth(int width) const
{
    // A poll that changes one row relays the whole column: the others answer from memory.
    if (width != m_hfwWidth) {
        m_hfwWidth = width;
        m_hfwHeight = layout()->heightForWidth(width);
    }
    return m_hfwHeight;
}

void AlertsRecentRow::paintEvent(QPaintEvent *)
{
    paintFocusRing(this, 6);
}

AlertsRecentList::AlertsRecentList(QWidget *parent)
    : LazyColumn(parent)
{
    setObjectName(u"alerts.recent.rows"_s);
    setFirstGuess(52);
}

void AlertsRecentList::setAlerts(const QList<AlertsPayload::Alert> &alerts, const QSet<qint64> &opened)
{
    m_alerts = alerts;
    m_opened = opened;
    m_lastId = alerts.isEmpty() ? 0 : alerts.constLast().id;
    reload();
}

QRect AlertsRecentList::rowRectOf(qint64 id) const
{
    for (qsizetype row = 0; row < m_alerts.size(); ++row) {
        if (m_alerts.at(row).id == id)
            return rowRect(int(row));
    }
    return {};
}

int AlertsRecentList::rowCount() const
{
    return int(m_alerts.size());
}

QString AlertsRecentList::rowKey(int row) const
{
    return QString::number(m_alerts.at(row).id);
}

size_t AlertsRecentList::rowHash(int row) const
{
    // What the row's height depends on; the situation only while it shows.
    const AlertsPayload::Alert &alert = m_alerts.at(row);
    const bool opened = m_opened.contains(alert.id);
    return qHashMulti(0, alert.title, alert.status, alert.statusText, alert.source, alert.created,
        alert.reason, opened, opened ? alert.situation : QString(), alert.id != m_lastId, int(L::current()));
}

QWidget *AlertsRecentList::fillRow(int row, QWidget *reused)
{
    auto *widget = static_cast<AlertsRecentRow *>(reused);
    if (!widget) {
        widget = new AlertsRecentRow(this);
        connect(widget, &QAbstractButton::clicked, this, [this, widget] { Q_EMIT toggled(widget->id()); });
    }
    const AlertsPayload::Alert &alert = m_alerts.at(row);
    widget->give(alert, m_opened.contains(alert.id), alert.id != m_lastId);
    return widget;
}

int AlertsRecentList::estimateRow(int row, int) const
{
    // A row not yet measured counts as one of one-line texts of its shape. The guess never
    // changes as other rows are measured, so a reload does not move the rows in view.
    const AlertsPayload::Alert &alert = m_alerts.at(row);
    const bool reason = !alert.reason.isEmpty();
    const bool divided = alert.id != m_lastId;
    int &plain = m_plain[size_t(reason) * 2 + size_t(divided)];
    if (plain == 0) {
        AlertsRecentRow sample;
        AlertsPayload::Alert shape;
        shape.title = u"A"_s;
        shape.reason = reason ? u"A"_s : QString();
        sample.give(shape, false, divided);
        plain = sample.heightForWidth(2000);
    }
    return plain;
}
