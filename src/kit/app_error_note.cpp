/*
 * Builds a small tinted panel from an error payload: a warning symbol beside a column with the
 * heading and, when the payload has one, the detail. The constructor does all the filling;
 * afterwards only the alignment of the detail and the resolved colours can change. The widget
 * keeps no copy of the payload, so another error needs another note.
 */
#include "app_error_note.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "kit/ink.h"
#include "kit/night_area.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qreal noteRadius = 10;
const QChar leftToRightIsolate(0x2066);
const QChar popIsolate(0x2069);

QLabel *noteLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QString AppErrorNote::heading(const AppErrorPayload &error)
{
    const QString kind = error.kindLabel();
    // A missing title and an empty one are treated alike, so no heading ends in a bare colon.
    if (!error.title || error.title->isEmpty())
        return kind;
    return kind + u": "_s + *error.title;
}

QString AppErrorNote::identifier(const AppErrorPayload &error)
{
    return u"app-error."_s + error.source.value_or(u"unknown"_s);
}

AppErrorNote::AppErrorNote(const AppErrorPayload &error, QWidget *parent)
    : QWidget(parent)
    , m_heading(noteLabel(heading(error), TextStyle::weighted(TextStyle::caption(), QFont::DemiBold), this))
{
    setObjectName(identifier(error));
    Tint::text(m_heading, Ink::pink());
    Tint::repaint(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    // pixelSize() answers -1 for a font set in points, so the caption style has to be set in
    // pixels for the symbol to get a usable size.
    const int iconSize = m_heading->font().pixelSize();
    row->addWidget(new SymbolView(
                       u"exclamationmark.triangle.fill"_s, iconSize, [] { return Ink::pink(); }, this),
        0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(m_heading);
    // The accessible name takes the raw detail, without the isolate characters, which serve only
    // the drawn order.
    QString spoken = m_heading->text();
    if (error.detail && !error.detail->isEmpty()) {
        // Details are mostly English (paths, codes): isolated, they keep their order in Hebrew.
        m_detail = noteLabel(leftToRightIsolate + *error.detail + popIsolate, TextStyle::caption2(), this);
        Tint::text(m_detail, &Skin::dim);
        column->addWidget(m_detail);
        spoken += u"\n"_s + *error.detail;
    }
    row->addLayout(column, 1);
    setAccessibleName(spoken);
    align();
}

void AppErrorNote::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The page's direction can change after construction, and an absolute alignment does not
    // follow it by itself.
    if (event->type() == QEvent::LayoutDirectionChange)
        align();
}

void AppErrorNote::align()
{
    // The isolated detail would otherwise take its own left-to-right paragraph's alignment;
    // it belongs at the page's leading edge like the heading.
    if (m_detail) {
        // AlignAbsolute stops Qt from mirroring the flag in a right-to-left page, where a plain
        // AlignRight would end up on the left.
        const Qt::Alignment leading = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        m_detail->setAlignment(leading | Qt::AlignAbsolute | Qt::AlignTop);
    }
}

void AppErrorNote::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect(), noteRadius, noteRadius);
    painter.fillPath(path, NightArea::resolve(Ink::pink().opacity(0.08), this));
}
