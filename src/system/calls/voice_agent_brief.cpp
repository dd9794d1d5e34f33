/*
 * Keeps the field as tall as its wrapped text, up to mostLines lines. The measuring is done in
 * fit(), which runs on construction, on a text change and on a resize; it stores its result in
 * m_lines and m_height and fixes the widget's height. The two size hints report the same m_height
 * to the layout.
 */
#include "system/calls/voice_agent_brief.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "kit/skins.h"
#include "kit/text_style.h"

using namespace Qt::StringLiterals;

VoiceAgentBrief::VoiceAgentBrief(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setFont(TextStyle::subheadline());
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(0);
    setViewportMargins(padding, padding, padding, padding);
    setStyleSheet(u"QTextEdit { background: %1; border: none; border-radius: 12px; }"_s.arg(
        Skins::current().shell.resolve().name()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QTextEdit::textChanged, this, &VoiceAgentBrief::fit);
    fit();
}

// Hides QTextEdit::setText, which is not virtual: a call through a QTextEdit pointer skips the
// comparison and may read the text as HTML. setPlainText puts the cursor at the start, hence the
// move to the end.
void VoiceAgentBrief::setText(const QString &text)
{
    if (toPlainText() == text)
        return;
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

QSize VoiceAgentBrief::sizeHint() const
{
    return {QTextEdit::sizeHint().width(), m_height};
}

QSize VoiceAgentBrief::minimumSizeHint() const
{
    return {QTextEdit::minimumSizeHint().width(), m_height};
}

void VoiceAgentBrief::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    fit();
}

void VoiceAgentBrief::fit()
{
    // The rich text layout places every line as soon as it knows the width, so the lines and
    // their height are read from it.
    QTextDocument *text = document();
    const int width = viewport()->width();
    if (width > 0)
        text->setTextWidth(width);
    const double whole = text->size().height();
    int lines = 0;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::max(lines, 1);
    const double perLine = lines > 0 && whole > 0 ? whole / lines : QFontMetrics(font()).lineSpacing();
    // Five lines in 90 pixels give 18 a line; three are shown, so with no frame the height is 54 +
    // 20 of padding + 1 = 75.
    const int shown = std::min(lines, mostLines);
    const int height = int(std::ceil(perLine * shown)) + 2 * padding + 2 * frameWidth() + 1;
    // Past three lines the field scrolls, and says so.
    setVerticalScrollBarPolicy(lines > mostLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_lines = shown;
    // setFixedHeight can bring a resize event and so another fit(). m_height is already updated by
    // then and the height matches, so that inner pass stops here.
    if (height == m_height && this->height() == height)
        return;
    m_height = height;
    setFixedHeight(height);
    updateGeometry();
    ensureCursorVisible();
}
