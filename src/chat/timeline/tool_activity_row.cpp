/*
 * Shows one tool call as a rounded row: a clickable header with icon, title and chevron, and a
 * detail text below it. Every change, whether a new tool value or a toggle, goes through refresh,
 * which sets all parts from m_tool and m_expanded. Clicks are reported through toggled, so the
 * owner can restore the open state when it makes the row again.
 */
#include "chat/timeline/tool_activity_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/lang.h"
#include "core/markup.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"

using namespace Qt::StringLiterals;

DirectedText *activityText(const QString &text, QWidget *parent)
{
    auto *view = new DirectedText(text, parent);
    view->setFont(TextStyle::footnote());
    Tint::text(view, &Skin::dim);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return view;
}

QString ToolActivityRow::expandedWord(bool expanded)
{
    return expanded ? L::t(u"מורחב"_s, u"Expanded"_s, u"Развёрнуто"_s)
                    : L::t(u"מכווץ"_s, u"Collapsed"_s, u"Свёрнуто"_s);
}

// Any status other than these two, including one not known here, gets the wrench.
QString ToolActivityRow::symbolOf(const QString &status)
{
    if (status == u"completed"_s)
        return u"checkmark.circle"_s;
    if (status == u"failed"_s)
        return u"exclamationmark.circle"_s;
    return u"wrench.and.screwdriver"_s;
}

ToolActivityRow::ToolActivityRow(const ChatActivity &tool, bool opened, QWidget *parent)
    : QWidget(parent)
    , m_tool(tool)
    , m_expanded(opened)
    , m_header(new WholeButton(this))
    , m_icon(new SymbolView(symbolOf(tool.status), 14,
          [this] { return m_tool.status == u"failed"_s ? Ink::pink() : Skins::current().accent; }))
    , m_title(new QLabel)
    , m_chevron(new SymbolView(u"chevron.right"_s, 11, [] { return Skins::current().dim; }))
    , m_detail(activityText(QString()))
{
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    header->addWidget(m_icon);
    header->addWidget(m_title, 1);
    header->addWidget(m_chevron);
    for (QWidget *part :
        {static_cast<QWidget *>(m_icon), static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_chevron)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents); // shown only: the header takes the clicks
    m_title->setFont(TextStyle::weighted(TextStyle::footnote(), QFont::Medium));
    m_title->setTextFormat(Qt::PlainText);
    // The title's own width is ignored, so a long one cannot widen the bubble; it takes what the
    // icon and chevron leave.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Tint::text(m_title, &Skin::dim);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(6);
    column->addWidget(m_header);
    m_detail->setParent(this);
    column->addWidget(m_detail);

    // Only a click emits toggled; setExpanded called from code changes the row silently.
    connect(m_header, &QAbstractButton::clicked, this, [this] {
        if (!hasDetail())
            return;
        setExpanded(!m_expanded);
        Q_EMIT toggled(m_expanded);
    });
    refresh();
}

// Leaves m_expanded as it was, so an open row stays open while its tool's status or detail
// changes.
void ToolActivityRow::setTool(const ChatActivity &tool)
{
    if (tool == m_tool)
        return;
    m_tool = tool;
    refresh();
}

void ToolActivityRow::setExpanded(bool expanded)
{
    m_expanded = expanded;
    refresh();
}

void ToolActivityRow::refresh()
{
    const bool detail = hasDetail();
    // Being open and showing a detail are separate: a row opened before its tool has any detail
    // shows it as soon as one arrives.
    const bool shown = m_expanded && detail;
    m_icon->setName(symbolOf(m_tool.status));
    m_title->setText(m_tool.title);
    // A title without a clear direction counts as left to right. AlignLeading below then follows
    // the direction set here.
    m_title->setLayoutDirection(
        Markup::lean(m_tool.title).value_or(false) ? Qt::RightToLeft : Qt::LeftToRight);
    m_title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_chevron->setVisible(detail);
    m_chevron->setName(m_expanded ? u"chevron.down"_s : u"chevron.right"_s);
    m_header->setEnabled(detail);
    m_header->setMinimumHeight(32);
    m_header->setObjectName(u"chat.tool."_s + m_tool.title);
    m_header->setAccessibleName(m_tool.title);
    m_header->setAccessibleDescription(
        detail ? expandedWord(m_expanded) : L::t(u"אין פרטים"_s, u"No details"_s, u"Нет подробностей"_s));
    // A closed row skips this work; opening it runs refresh again, so the text is current when
    // shown.
    if (shown)
        m_detail->setRaw(m_tool.usefulDetail());
    m_detail->setVisible(shown);
    // The bottom margin is there only under an open detail; closed, the row is just its header.
    layout()->setContentsMargins(10, 0, 10, shown ? 10 : 0);
}

void ToolActivityRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Skins::current().line.opacity(0.35).resolve());
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}
