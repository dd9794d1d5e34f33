/*
 * Paints the translucent night card, and the texts and action report that can stand in one.
 * Whether a widget takes the night tones is decided by walking up its parents, so the answer holds
 * only for where it stands at the moment of asking. The action report therefore builds its labels
 * first, notes the tone of each, and colours them when it is shown. Long text is cut before it is
 * laid out, and its reading direction is taken from its characters.
 */
#include "watcher/cards/cyber_glass.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "watcher/actions/cyber_actions.h"
#include "watcher/records/cyber_records.h"

using namespace Qt::StringLiterals;

namespace cyber_glass {

// A tone that shows its night colour by day too.
Tone nightOnly(const Tone &tone)
{
    // Both halves get the night colour, so whichever one a widget resolves by the appearance, the
    // result is the same.
    return {tone.night(), tone.night()};
}

void paintWith(QWidget *widget, const QColor &color)
{
    // The palette is copied and only two roles change, so the widget's other colours stay as they
    // were.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace cyber_glass

using namespace cyber_glass;

CyberGlass::CyberGlass(Tone tone, QWidget *parent)
    : QWidget(parent)
    , m_tone(std::move(tone))
    , m_content(new QVBoxLayout)
{
    // The content stands at the top of a taller card. An alignment on the layout itself would do
    // that by squeezing the content to its size hint, which counts each wrapped text as one line.
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(14, 14, 14, 14);
    frame->setSpacing(0);
    // The frame owns the inner layout from here on; content() hands it out without giving it away.
    frame->addLayout(m_content);
    frame->addStretch(1);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Plain widgets inside read the palette: give them the night text.
    const Skin &skin = Skins::current();
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, skin.text.night());
    palette.setColor(QPalette::Text, skin.text.night());
    palette.setColor(QPalette::Window, skin.panel.night());
    palette.setColor(QPalette::Base, skin.panel.night());
    setPalette(palette);
}

void CyberGlass::setTone(Tone tone)
{
    // Cards set their tone at every record they take: the same tone repaints nothing.
    if (tone == m_tone)
        return;
    m_tone = std::move(tone);
    update();
}

double CyberGlass::scrollPhase(double visibleShare)
{
    // Written as a negated comparison so that NaN also counts as visible enough and gives 0.
    if (!(visibleShare < 0.35))
        return 0;
    // The phase runs from 0 at a share of 0.35 to 1 at a share of 0: a share of 0.14 gives 0.21 /
    // 0.35 = 0.6. A negative share is held at 1.
    return std::clamp((0.35 - visibleShare) / 0.35, 0.0, 1.0);
}

CyberGlass::ScrollLook CyberGlass::scrollLook(double visibleShare)
{
    const double p = scrollPhase(visibleShare);
    // At phase 0.6 the card has opacity 0.64 and scale 0.964. At phase 1 it still has 0.4 and
    // 0.94, so it does not fade out altogether.
    return {1 - 0.6 * p, 1 - 0.06 * p};
}

bool CyberGlass::inside(const QWidget *widget)
{
    // The walk begins at the widget itself, so a glass card counts as inside one; null gives
    // false.
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        if (qobject_cast<const CyberGlass *>(at))
            return true;
    }
    return false;
}

QColor CyberGlass::resolve(const Tone &tone, const QWidget *widget)
{
    return inside(widget) ? tone.resolve(true) : tone.resolve();
}

void CyberGlass::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a point comes off each side so that the border, 1 wide and centred on its path, stays
    // within the widget instead of being clipped.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 20, 20);
    const QColor tone = m_tone.resolve(true);
    // The thin material, without the blur behind it: the night panel at 85 %, so the night text
    // reads over a page of either tone; then the tint.
    painter.fillPath(shape, Tone::faded(Skins::current().panel.night(), 0.85));
    painter.fillPath(shape, Tone::faded(tone, 0.06));
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // The strong end of the border sits at the leading top corner and the faint end at the
    // opposite bottom one, so a right-to-left layout mirrors the gradient.
    QLinearGradient border(
        rightToLeft ? box.topRight() : box.topLeft(), rightToLeft ? box.bottomLeft() : box.bottomRight());
    border.setColorAt(0, Tone::faded(tone, 0.55));
    border.setColorAt(1, Tone::faded(Qt::white, 0.06));
    painter.setPen(QPen(QBrush(border), 1));
    painter.drawPath(shape);
}

CyberAuthored::CyberAuthored(const QString &text, QWidget *parent, qsizetype most)
    : MeasuredLabel(parent)
{
    // The format is fixed before the text is set: a label left to detect it could render words
    // that look like markup.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setOpenExternalLinks(false);
    setWordWrap(true);
    setAuthored(text, most);
    // The words read in their own direction, but the line keeps to the interface's leading edge
    // as the page's other lines do: an English summary on the Hebrew page sits at the right.
    setAlignment(Qt::AlignAbsolute | Qt::AlignTop
        | (QGuiApplication::isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    // Full width, and as tall as the text needs at that width (a policy set whole drops the
    // height-for-width that word wrap asks for).
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CyberAuthored::setAuthored(const QString &text, qsizetype most)
{
    // The text is set first, because the direction is then read from the label's own text and not
    // from the argument.
    setShownText(text, most);
    setLayoutDirection(directionOf(this->text()));
}

QString CyberAuthored::shownOf(const QString &text, int lines)
{
    // Two lines allow 400 characters; five would allow 1000 and are held to 800; zero or fewer
    // count as one line, 200.
    return MeasureCut::head(text, std::min(cardLine * std::max(1, lines), inCard));
}

Qt::LayoutDirection CyberAuthored::directionOf(const QString &text)
{
    // One character of the block is enough, so an English sentence with a single Hebrew word is
    // laid out right to left. An empty text goes left to right.
    const bool hebrew = std::any_of(text.cbegin(), text.cend(),
        [](QChar unit) { return unit.unicode() >= 0x0590 && unit.unicode() <= 0x05FF; });
    return hebrew ? Qt::RightToLeft : Qt::LeftToRight;
}

CyberActionLine::CyberActionLine(const CyberActionRun &run, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"cyber.lastaction"_s);
    setAccessibleName(CyberActionWords::header(run));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(10, 10, 10, 10);
    rows->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    const Tone iconTone = run.ok ? Ink::green() : Ink::amber();
    // The colour is passed as a function: each call asks anew whether the line stands in a glass
    // card, which is not settled while the line is being built.
    auto *icon = new SymbolView(
        CyberActionWords::headerSymbol(run), 12,
        [this, iconTone] { return CyberGlass::inside(this) ? nightOnly(iconTone) : iconTone; }, this);
    header->addWidget(icon, 0, Qt::AlignVCenter);
    auto *headerText = new ClampedText(TextStyle::semibold(TextStyle::caption()), &Skin::dim, 1, this);
    headerText->setText(CyberActionWords::header(run));
    headerText->setObjectName(u"cyber.lastaction.header"_s);
    // The tone is only noted here; tint() applies it once the line has its place.
    m_tinted.append({headerText, Skins::current().dim});
    header->addWidget(headerText, 1);
    rows->addLayout(header);

    if (const std::optional<QString> freed = CyberActionWords::freed(run)) {
        auto *label = new ClampedText(TextStyle::semibold(TextStyle::subheadline()), &Skin::text, 2, this);
        m_tinted.append({label, Ink::green()});
        label->setText(*freed);
        label->setObjectName(u"cyber.lastaction.freed"_s);
        rows->addWidget(label);
    }

    for (const CyberActionWords::Shown &shown : CyberActionWords::shownLines(run)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        auto *symbol = new SymbolView(
            shown.symbol, 12,
            [this] {
                return CyberGlass::inside(this) ? nightOnly(Skins::current().dim) : Skins::current().dim;
            },
            this);
        row->addWidget(symbol, 0, Qt::AlignTop);
        auto *text = new ClampedText(TextStyle::caption(), &Skin::dim, 2, this);
        // The text is cut to 400 characters before the two-line label gets it, so a very long one
        // is not measured in full.
        text->setText(CyberAuthored::shownOf(shown.text, 2));
        text->setObjectName(u"cyber.lastaction.line"_s);
        m_tinted.append({text, Skins::current().dim});
        row->addWidget(text, 1);
        rows->addLayout(row);
    }

    // This one value is a marker, replaced by fixed words in amber; another non-empty answer is
    // shown as written, up to a card's length.
    if (run.answer == u"unclear") {
        auto *label = new ClampedText(TextStyle::caption(), &Skin::dim, 4, this);
        m_tinted.append({label, Ink::amber()});
        label->setText(CyberActionWords::unclear());
        label->setObjectName(u"cyber.lastaction.unclear"_s);
        rows->addWidget(label);
    } else if (!run.answer.isEmpty()) {
        auto *answer = new CyberAuthored(run.answer, this, CyberAuthored::inCard);
        answer->setFont(TextStyle::subheadline());
        answer->setObjectName(u"cyber.lastaction.answer"_s);
        rows->addWidget(answer);
    }
    // Both must be empty: an unclear run without results already has its own line above.
    if (run.results.isEmpty() && run.answer.isEmpty()) {
        auto *label = new ClampedText(TextStyle::caption(), &Skin::faint, 2, this);
        label->setText(CyberActionWords::nothingToDo());
        label->setObjectName(u"cyber.lastaction.nothing"_s);
        m_tinted.append({label, Skins::current().faint});
        rows->addWidget(label);
    }
}

void CyberActionLine::showEvent(QShowEvent *event)
{
    // Tinting waits for the show, when the line has its parents, and is repeated at each later
    // show in case it was moved.
    tint();
    QWidget::showEvent(event);
}

void CyberActionLine::tint()
{
    const bool night = CyberGlass::inside(this);
    for (const auto &[text, tone] : m_tinted)
        text->setFixedTone(night ? nightOnly(tone) : tone);
    const Skin &skin = Skins::current();
    // Answers are not in m_tinted, which holds ClampedText only, so they are found as children and
    // coloured through their palette.
    for (CyberAuthored *answer : findChildren<CyberAuthored *>())
        paintWith(answer, night ? skin.text.night() : skin.text.resolve());
}

void CyberActionLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    // A faint white wash lets the tint of the card behind it show through.
    painter.fillPath(shape, Tone::faded(Qt::white, 0.05));
}
