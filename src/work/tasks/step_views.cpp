/*
 * Draws the steps of a task in two ways: a one-line summary with counts and a bar, and a card
 * listing the steps as rows that may open to show more detail. Steps come in through the card,
 * which counts the done ones for its summary line and passes the list on; the list matches steps
 * to existing rows by id, and a row redraws itself from its step and its open flag in one render
 * method. Changes run on 0-to-1 animations that start from what is drawn now, and a widget that is
 * hidden or has motion turned off jumps straight to the end state. Colours are resolved while
 * painting, from functions or the current skin. Accessibility data travels as dynamic properties,
 * which must be on a widget before a screen reader first asks about it.
 */
#include "work/tasks/step_views.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "core/defaults.h"
#include "core/lang.h"
#include "core/markup.h"
#include "core/plural.h"
#include "kit/motion.h"
#include "kit/ink.h"
#include "kit/measure_cut.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int stepGap = 8;
constexpr int lineSymbol = 12; // beside caption2 text
constexpr int rowSymbol = 14; // beside footnote text
constexpr int chevronSide = 10;

// Written by StepSpeech::mark and read back by the accessible interface on each query, so the
// interface holds no state of its own that could go stale.
constexpr auto spokenMark = "qv.spoken";
constexpr auto spokenValue = "qv.spoken.value";
constexpr auto spokenButton = "qv.spoken.button";

// Lets mouse events pass through a part to the widget under it, so a click on a row's text, symbol
// or chevron reaches the row's own release handler.
void showOnly(QWidget *widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Runs from 0 to 1 so that each user can blend between its own two ends. The parent owns the
// animation; it is not started here.
QVariantAnimation *motion(QObject *parent)
{
    auto *animation = new QVariantAnimation(parent);
    animation->setDuration(StepMotion::tickMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    return animation;
}

// A widget that comes in fades in; the effect goes once it is fully shown, since an effect
// renders the widget through a pixmap on every paint.
void fadeIn(QWidget *widget)
{
    // Without motion the widget stays as it is, fully opaque and with no effect attached.
    if (!StepMotion::enabled())
        return;
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    // The widget takes ownership of the effect and deletes the one it had, so a second fade that
    // begins during a first one destroys the first effect.
    widget->setGraphicsEffect(effect);
    // The animation belongs to the widget: taking the effect away must not delete the animation
    // while it tells that it finished.
    auto *animation = motion(widget);
    // The effect is the context object, so this connection ends with the effect and an animation
    // that outlives it never touches a deleted one.
    QObject::connect(animation, &QVariantAnimation::valueChanged, effect,
        [effect](const QVariant &value) { effect->setOpacity(value.toDouble()); });
    // When two fades overlap, the earlier animation finds its effect gone and leaves the later
    // one's effect in place.
    QObject::connect(animation, &QVariantAnimation::finished, widget, [widget, fading = QPointer(effect)] {
        if (fading && widget->graphicsEffect() == fading)
            widget->setGraphicsEffect(nullptr);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The row's parts are drawn under one element: screen readers take its name, value and hint,
// and press it through its default action.
class SpokenWidget final : public QAccessibleWidget
{
public:
    // The role given to the base is just a starting value: role() asks the property every time, so
    // a row that gains or loses its chevron changes role under the same interface.
    explicit SpokenWidget(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::StaticText)
    { }

    QAccessible::Role role() const override
    {
        return button() ? QAccessible::Button : QAccessible::StaticText;
    }
    // These four overrides have to agree: no children by count, by index, by lookup or by
    // position. Otherwise a reader could reach the inner texts a second time.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        // Only the value is taken from the property; the name comes from the base class, which
        // uses the widget's accessible name.
        if (kind == QAccessible::Value)
            return widget()->property(spokenValue).toString();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Follows the same flag as the role, in step with the focus policy a row sets in render().
        state.focusable = button();
        return state;
    }

    QStringList actionNames() const override
    {
        // The base class's own actions are left out, so a plain text element offers none.
        return button() ? QStringList {pressAction()} : QStringList {};
    }

    void doAction(const QString &name) override
    {
        // The flag is checked again here because a row may have stopped being openable since the
        // reader fetched the action names.
        if (name != pressAction() || !button())
            return;
        // A real button is clicked, so its usual signals fire; a step row goes through toggle(),
        // as it does for mouse and keys. Any other marked widget ignores the press.
        if (auto *pressable = qobject_cast<QAbstractButton *>(widget()))
            pressable->click();
        else if (auto *row = qobject_cast<TaskStepRow *>(widget()))
            row->toggle();
    }

private:
    bool button() const { return widget()->property(spokenButton).toBool(); }
};

// Qt asks this for objects of every kind. Null for unmarked ones passes the question on to the
// other factories. Qt caches the interface it gets, so a mark set after the first query would come
// too late.
QAccessibleInterface *spokenFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->property(spokenMark).toBool())
        return new SpokenWidget(widget);
    return nullptr;
}

} // namespace

// A wrapping text drawn in a tone, optionally cut after a number of lines with an ellipsis and
// optionally struck through in a tone of its own (a label strikes in its text colour). It takes
// the direction of its widget and fades by its own opacity, without a graphics effect.
class StepText final : public QWidget
{
public:
    explicit StepText(QWidget *parent)
        : QWidget(parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        showOnly(this);
        Tint::repaint(this);
    }

    const QString &text() const { return m_text; }
    void setText(const QString &text)
    {
        // An unchanged text costs no new layout, which matters since render() sets every text each
        // time.
        if (text == m_text)
            return;
        m_text = text;
        relayout();
    }
    std::optional<int> lineLimit() const { return m_limit; }
    // No value means all lines are shown.
    void setLineLimit(std::optional<int> lines)
    {
        if (lines == m_limit)
            return;
        m_limit = lines;
        relayout();
    }
    // The tones are functions called on each paint, so a change of skin needs no new call here.
    // Leaving out `strike` clears an earlier one: that is how a step that is no longer done loses
    // its line.
    void setTone(std::function<Tone()> tone, std::function<Tone()> strike = {})
    {
        m_tone = std::move(tone);
        m_strike = std::move(strike);
        update();
    }
    // Repaints without a new layout, as opacity changes no size and is set on every animation
    // tick.
    void setOpacity(double opacity)
    {
        m_opacity = opacity;
        update();
    }
    // The lines drawn at the widget's width.
    int shownLines() const { return laid(contentsRect().width()).lines; }

    bool hasHeightForWidth() const override { return true; }
    // The text wraps in the width inside the margins, and the vertical margins are added back:
    // with a top margin of 2, a text 30 high asks for 32.
    int heightForWidth(int width) const override
    {
        const QMargins margins = contentsMargins();
        return laid(width - margins.left() - margins.right()).height + margins.top() + margins.bottom();
    }
    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        // The width wanted is that of the whole text on one line, at most 480. A text 900 wide
        // asks for 480 plus margins and the height it wraps to there; one 200 wide asks for 200.
        const int natural = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(flat())));
        const int width = std::min(natural, 480) + margins.left() + margins.right();
        return {width, heightForWidth(width)};
    }
    // One line: the height at a narrow width would make every holder as tall as that.
    QSize minimumSizeHint() const override
    {
        const QMargins margins = contentsMargins();
        // An empty text takes no line height, so only its margins remain.
        const int line = m_text.isEmpty() ? 0 : int(std::ceil(QFontMetricsF(font()).height()));
        return {40, line + margins.top() + margins.bottom()};
    }

protected:
    void changeEvent(QEvent *event) override
    {
        // Both change where lines break or how they align. Nothing is cached, so asking for a new
        // layout and a repaint is enough.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
            relayout();
        QWidget::changeEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        const QRect area = contentsRect();
        if (m_text.isEmpty() || area.width() <= 0 || m_opacity <= 0)
            return;
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        const QColor ink = m_tone ? m_tone().resolve() : palette().color(QPalette::WindowText);
        const QFontMetricsF metrics(font());
        // Uses the same text, font, option and width as laid(). The two must stay alike, or the
        // painted lines would not match the height the layout reserved.
        QTextLayout layout(lineBroken(), font());
        layout.setTextOption(option());
        layout.beginLayout();
        qreal y = 0;
        QList<QTextLine> lines;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(area.width());
            line.setPosition({0, y});
            y += line.height();
            lines.append(line);
        }
        layout.endLayout();
        const qsizetype shown = m_limit ? std::min<qsizetype>(*m_limit, lines.size()) : lines.size();
        const bool cut = shown < lines.size();
        painter.setPen(ink);
        for (qsizetype i = 0; i < shown; ++i) {
            const QTextLine &line = lines.at(i);
            const QPointF origin = area.topLeft();
            if (cut && i == shown - 1) {
                // The last line allowed takes the rest of the text, cut to fit.
                const QString rest = flat().mid(line.textStart()).trimmed();
                const QString elided = metrics.elidedText(rest, Qt::ElideRight, area.width());
                // The side is worked out from the direction here, so AlignAbsolute is needed to
                // keep the painter from mirroring it a second time.
                const Qt::Alignment leading
                    = (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
                    | Qt::AlignAbsolute;
                painter.setFont(font());
                painter.drawText(QRectF(origin.x(), origin.y() + line.y(), area.width(), line.height()),
                    leading | Qt::TextSingleLine, elided);
                // Skips the strike below, which applies to lines drawn as they were laid out.
                continue;
            }
            line.draw(&painter, origin);
            // An empty line has no natural width and gets no strike. For the others the strike
            // covers the text itself and not the full width of the widget.
            if (m_strike && line.naturalTextWidth() > 0) {
                // The strike position is measured upwards from the baseline. With the line at y
                // 17, an ascent of 12 and a strike position of 4, it lies at 17 + 12 - 4 = 25
                // below the origin.
                const qreal middle = origin.y() + line.y() + line.ascent() - metrics.strikeOutPos();
                const QRectF drawn = line.naturalTextRect().translated(origin);
                painter.setPen(QPen(m_strike().resolve(), std::max<qreal>(1.0, metrics.lineWidth())));
                painter.drawLine(QPointF(drawn.left(), middle), QPointF(drawn.right(), middle));
                // The next line is drawn with the painter's current pen, so the text colour has to
                // come back.
                painter.setPen(ink);
            }
        }
    }

private:
    struct Laid
    {
        int lines = 0;
        int height = 0;
    };

    // Lines break where the text breaks them, too.
    QString lineBroken() const
    {
        // A text layout does not break at a newline character, but it does at a line separator.
        // One character replaces one, so positions in this text are also valid in m_text and
        // flat().
        QString text = m_text;
        text.replace(u'\n', QChar::LineSeparator);
        return text;
    }
    QString flat() const
    {
        // For single-line measuring and eliding. The length stays the same, which lets the painter
        // use a laid line's start as an index into this text.
        QString text = m_text;
        text.replace(u'\n', u' ');
        return text;
    }
    QTextOption option() const
    {
        QTextOption option;
        // A word wider than the line, such as a long path, breaks inside itself instead of running
        // out of the widget.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(layoutDirection());
        // A text layout knows no leading edge: right to left aligns right.
        option.setAlignment(layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        return option;
    }

    // Lays the text out afresh on each call and gives the lines that will be drawn with their
    // total height, both zero for an empty text or no width.
    Laid laid(int width) const
    {
        Laid result;
        if (width <= 0 || m_text.isEmpty())
            return result;
        QTextLayout layout(lineBroken(), font());
        layout.setTextOption(option());
        layout.beginLayout();
        qreal height = 0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // Checked after a further line proved to exist and before it is counted: five lines
            // under a limit of 2 give 2 lines and the height of two.
            if (m_limit && result.lines == *m_limit)
                break;
            line.setLineWidth(width);
            height += line.height();
            ++result.lines;
        }
        layout.endLayout();
        // Rounded up so that a fraction of a pixel does not clip the last line.
        result.height = int(std::ceil(height));
        return result;
    }

    void relayout()
    {
        // The new geometry may come out the same size, in which case no resize would repaint the
        // text; hence the separate update().
        updateGeometry();
        update();
    }

    QString m_text;
    std::optional<int> m_limit;
    std::function<Tone()> m_tone;
    std::function<Tone()> m_strike;
    double m_opacity = 1;
};

// The row's chevron: pointing down while closed, turned half a turn while open.
class TurningChevron final : public QWidget
{
public:
    explicit TurningChevron(QWidget *parent)
        : QWidget(parent)
        , m_motion(motion(this))
    {
        setFixedSize(chevronSide, chevronSide);
        showOnly(this);
        Tint::repaint(this);
        // `m_angle` is what is drawn, `m_from` where the current turn began and `m_to` where it
        // ends.
        connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_angle = m_from + (m_to - m_from) * value.toDouble();
            update();
        });
    }

    // The angle the chevron is heading for, 0 or 180, even while a turn is still running.
    double angle() const { return m_to; }
    void turn(bool open, bool animate)
    {
        const double target = open ? 180 : 0;
        // Compares with the target and not with the drawn angle, so a render during a turn lets
        // the turn run on.
        if (target == m_to)
            return;
        m_motion->stop();
        // A turn reversed halfway starts from what is drawn: closing at 120 degrees passes 60 at
        // the middle of the motion and does not jump to 180 first.
        m_from = m_angle;
        m_to = target;
        if (animate && StepMotion::enabled() && isVisible()) {
            m_motion->start();
        } else {
            m_angle = target;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moves the origin to the centre for the rotation and back again; otherwise the chevron
        // would swing around its top left corner.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_angle);
        painter.translate(-width() / 2.0, -height() / 2.0);
        // The chevron is semibold in the design: a hair heavier than the icon set draws it.
        Symbols::paint(painter, QRectF(rect()), u"chevron.down"_s, Skins::current().faint.resolve());
    }

private:
    QVariantAnimation *m_motion;
    double m_angle = 0;
    double m_from = 0;
    double m_to = 0;
};

bool StepMotion::enabled()
{
    return !Motion::reduced();
}

// May be called again at any time to change the value or the button flag. It announces nothing by
// itself, so the caller tells screen readers of a change.
void StepSpeech::mark(QWidget *widget, const QString &value, bool button)
{
    // A static initialised once, so the factory is installed on the first mark and not again for
    // every row.
    static const bool installed = [] {
        QAccessible::installFactory(&spokenFactory);
        return true;
    }();
    Q_UNUSED(installed)
    widget->setProperty(spokenMark, true);
    widget->setProperty(spokenValue, value);
    widget->setProperty(spokenButton, button);
}

// ---- the line

TaskStepsLine::TaskStepsLine(qint64 done, qint64 total, QString current, bool live, QWidget *parent)
    : QWidget(parent)
    , m_motion(motion(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    Tint::repaint(this);
    // Going from 2 to 5 done steps, the halfway value is 3.5: the bar is drawn at 3.5 while the
    // text rounds to 4.
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        m_shownDone = m_fromDone + (double(m_done) - m_fromDone) * t;
        m_shownTotal = m_fromTotal + (double(m_total) - m_fromTotal) * t;
        update();
    });
    // While moving, the line may keep extra room for the older count. Once the motion has stopped,
    // fixedWidth() no longer adds it and the layout can take it back.
    connect(m_motion, &QVariantAnimation::finished, this, [this] { updateGeometry(); });
    set(done, total, std::move(current), live);
    // A new line starts at its real counts and never counts up from its initial values.
    m_motion->stop();
    m_shownDone = double(done);
    m_shownTotal = double(total);
}

void TaskStepsLine::set(qint64 done, qint64 total, QString current, bool live)
{
    // Has to be worked out before the members are overwritten. A change of the current text or of
    // `live` alone starts no motion.
    const bool counts = done != m_done || total != m_total;
    m_done = done;
    m_total = total;
    m_current = std::move(current);
    m_live = live;
    if (counts) {
        m_motion->stop();
        // Starts from the values on screen, so an update that arrives in the middle of a motion
        // carries on without a jump.
        m_fromDone = m_shownDone;
        m_fromTotal = m_shownTotal;
        if (StepMotion::enabled() && isVisible()) {
            m_motion->start();
        } else {
            m_shownDone = double(done);
            m_shownTotal = double(total);
        }
    }
    // Speaks the final counts at once; the numbers passed on the way are never read out.
    setAccessibleName(label(m_done, m_total, m_current, m_live));
    updateGeometry();
    update();
}

// Plural picks the form by the total, and %2 is filled in afterwards with the done count. In
// English, 3 of 8 with the live step "Build" reads "3 of 8 steps, Build"; when not live, the step
// is left out.
QString TaskStepsLine::label(qint64 done, qint64 total, const QString &current, bool live)
{
    // The noun follows the total: "1 of 1 step", "из 21 шага".
    QString said = Plural::text(total, {.one = u"%2 מתוך שלב אחד"_s, .other = u"%2 מתוך %1 שלבים"_s},
        {.one = u"%2 of %1 step"_s, .other = u"%2 of %1 steps"_s},
        {.one = u"%2 из %1 шага"_s, .other = u"%2 из %1 шагов"_s});
    said.replace(u"%2"_s, QString::number(done));
    if (live && !current.isEmpty())
        said += u", "_s + current;
    return said;
}

QString TaskStepsLine::symbol(qint64 done, qint64 total)
{
    // Equal counts give the filled check, 0 of 0 included, and so does a done count above the
    // total. paintEvent() picks the signal colour by the same comparison, so symbol and colour
    // change together.
    return done < total ? u"checklist"_s : u"checkmark.circle.fill"_s;
}

// The filled part in pixels, from 0 to barWidth. 3 of 8 gives three eighths of the bar, 9 of 8 a
// full bar, a negative done count nothing, and a total below 1 returns before the division.
qreal TaskStepsLine::fill(qint64 done, qint64 total)
{
    if (total < 1)
        return 0;
    return std::clamp(qreal(std::min(done, total)) * barWidth / qreal(total), qreal(0), qreal(barWidth));
}

QString TaskStepsLine::count(qint64 done, qint64 total)
{
    return QString::number(done) + u'/' + QString::number(total);
}

namespace {

// Measuring and painting both take the font from here, so the reserved width fits the drawn count.
QFont countFont()
{
    return TextStyle::weighted(TextStyle::caption2(), QFont::Bold);
}

// Digits of one width, so the count does not shake while it moves.
qreal digitCell(const QFontMetricsF &metrics)
{
    qreal widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

// Each digit takes the widest digit's cell and the slash its own width, so "12/34" measures four
// cells and a slash whatever its digits are.
qreal countWidth(const QString &text)
{
    const QFontMetricsF metrics(countFont());
    const qreal cell = digitCell(metrics);
    qreal width = 0;
    for (const QChar character : text)
        width += character.isDigit() ? cell : metrics.horizontalAdvance(character);
    return width;
}

} // namespace

int TaskStepsLine::fixedWidth() const
{
    qreal counted = countWidth(count(m_done, m_total));
    // While the count moves, the numbers it passes may be wider than where it stops.
    if (m_motion->state() == QAbstractAnimation::Running)
        counted = std::max(counted, countWidth(count(qRound64(m_fromDone), qRound64(m_fromTotal))));
    // Everything but the current text. With a count 30.2 wide this is 12 + 8 + 31 + 8, or 59, plus
    // the bar.
    return lineSymbol + stepGap + int(std::ceil(counted)) + stepGap + barWidth;
}

QSize TaskStepsLine::sizeHint() const
{
    int width = fixedWidth();
    // Measures the same cut of the text that paintEvent() elides. The minimum size leaves the text
    // out, so in a narrow place it gives way before the count and the bar do.
    if (showsCurrent())
        width += stepGap
            + int(std::ceil(
                QFontMetricsF(TextStyle::caption2()).horizontalAdvance(MeasureCut::head(m_current))));
    return {width, minimumSizeHint().height()};
}

QSize TaskStepsLine::minimumSizeHint() const
{
    const int text = int(std::ceil(QFontMetricsF(countFont()).height()));
    return {fixedWidth(), std::max(lineSymbol, text)};
}

void TaskStepsLine::paintEvent(QPaintEvent *)
{
    const Skin &skin = Skins::current();
    const bool remaining = m_done < m_total;
    const QColor signal = remaining ? skin.accent.resolve() : Ink::green().resolve();
    const Qt::LayoutDirection direction = layoutDirection();
    const QRect whole = rect();
    const auto placed = [&](const QRectF &box) {
        return direction == Qt::RightToLeft
            ? QRectF(whole.width() - box.right(), box.top(), box.width(), box.height())
            : box;
    };
    const qreal middle = height() / 2.0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    qreal x = 0;
    Symbols::paint(painter, placed(QRectF(x, middle - lineSymbol / 2.0, lineSymbol, lineSymbol)),
        symbol(m_done, m_total), signal);
    x += lineSymbol + stepGap;

    const QString shown = count(qRound64(m_shownDone), qRound64(m_shownTotal));
    const QFont font = countFont();
    const QFontMetricsF metrics(font);
    const qreal cell = digitCell(metrics);
    const qreal counted = countWidth(shown);
    // The room comes from fixedWidth() and not from the count being drawn, so the bar stays put
    // while the numbers move.
    const qreal room = fixedWidth() - lineSymbol - 2 * stepGap - barWidth;
    const QRectF countBox = placed(QRectF(x, 0, room, height()));
    // The numbers read left to right in either direction, from the box's leading edge.
    qreal at = direction == Qt::RightToLeft ? countBox.right() - counted : countBox.left();
    painter.setFont(font);
    painter.setPen(skin.text.resolve());
    // Centres the font's ascent and descent on the middle: in a height of 16 with ascent 11 and
    // descent 3, the baseline lies at 8 + 4 = 12.
    const qreal baseline = middle + (metrics.ascent() - metrics.descent()) / 2.0;
    for (const QChar character : shown) {
        const qreal advance = character.isDigit() ? cell : metrics.horizontalAdvance(character);
        // A digit narrower than its cell sits in the middle of it: 5 wide in a cell of 7 leaves 1
        // on either side.
        const qreal inset = character.isDigit() ? (cell - metrics.horizontalAdvance(character)) / 2.0 : 0;
        painter.drawText(QPointF(at + inset, baseline), QString(character));
        at += advance;
    }
    x += room + stepGap;

    const QRectF track = placed(QRectF(x, middle - barHeight / 2.0, barWidth, barHeight));
    painter.setPen(Qt::NoPen);
    painter.setBrush(skin.line.resolve());
    painter.drawRoundedRect(track, barHeight / 2.0, barHeight / 2.0);
    // The same rule as fill(), but on the moving fractional values, so the bar glides instead of
    // stepping from count to count.
    const double filled = m_shownTotal >= 1
        ? std::clamp(std::min(m_shownDone, m_shownTotal) * barWidth / m_shownTotal, 0.0, double(barWidth))
        : 0.0;
    if (filled > 0) {
        // Mirrored as a box of its own, so the bar grows from the leading edge in both directions.
        const QRectF bar = placed(QRectF(x, track.top(), filled, barHeight));
        painter.setBrush(signal);
        painter.drawRoundedRect(bar, barHeight / 2.0, barHeight / 2.0);
    }
    x += barWidth;

    // The text needs more than 8 pixels after the gap. With a width of 200 and x at 150, 42 remain
    // and it is drawn; with x at 185, 7 remain and it is left out.
    if (showsCurrent() && whole.width() - x - stepGap > 8) {
        const qreal left = x + stepGap;
        const QFont textFont = TextStyle::caption2();
        const QString text = QFontMetricsF(textFont).elidedText(
            MeasureCut::head(m_current), Qt::ElideRight, whole.width() - left);
        painter.setFont(textFont);
        painter.setPen(skin.dim.resolve());
        const QRectF box = placed(QRectF(left, 0, whole.width() - left, height()));
        const Qt::Alignment leading
            = (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        painter.drawText(box, leading | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
}

// ---- a row

TaskStepRow::TaskStepRow(TaskStep step, QWidget *parent)
    : QWidget(parent)
    , m_step(std::move(step))
    , m_symbol(new SymbolView(u"circle"_s, rowSymbol,
          [this] {
              // Looks at m_step when called, so a step that changes state needs no new tone.
              if (m_step.done())
                  return Ink::green();
              return m_step.active() ? Skins::current().accent : Skins::current().faint;
          }))
    , m_text(new StepText(this))
    , m_result(new StepText(this))
    , m_detail(new StepText(this))
    , m_chevron(new TurningChevron(this))
    , m_fade(motion(this))
{
    // Before anything that may make screen readers look at the row (a name set announces itself).
    StepSpeech::mark(this, QString(), false);
    setAttribute(Qt::WA_TranslucentBackground);
    // The texts and the chevron do this in their own constructors.
    showOnly(m_symbol);
    const qreal firstLine = QFontMetricsF(TextStyle::footnote()).height();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(stepGap);
    // Symbol and chevron sit on the middle of the text's first line.
    auto *symbolColumn = new QVBoxLayout;
    symbolColumn->setContentsMargins(0, std::max(0, qRound((firstLine - rowSymbol) / 2)), 0, 0);
    symbolColumn->addWidget(m_symbol);
    symbolColumn->addStretch(1);
    row->addLayout(symbolColumn);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    texts->addWidget(m_text);
    texts->addWidget(m_result);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);

    auto *chevronColumn = new QVBoxLayout;
    chevronColumn->setContentsMargins(0, std::max(0, qRound((firstLine - chevronSide) / 2)), 0, 0);
    chevronColumn->addWidget(m_chevron);
    chevronColumn->addStretch(1);
    row->addLayout(chevronColumn);

    m_text->setFont(TextStyle::footnote());
    m_result->setFont(TextStyle::caption());
    m_result->setTone([] { return Skins::current().text.opacity(0.75); });
    m_detail->setFont(TextStyle::caption());
    m_detail->setTone([] { return Skins::current().dim; });
    // Comes on top of the spacing of 3, so the detail stands 5 below the result. Being a margin of
    // the text itself, it vanishes when the detail is hidden.
    m_detail->setContentsMargins(0, 2, 0, 0);
    // render() tells from this hidden flag whether the detail still has to be brought in.
    m_detail->hide();

    // One animation serves both ways: it runs from 0 to 1 each time, and m_open decides whether
    // that means appearing or fading out.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_detail->setOpacity(m_open ? value.toDouble() : 1.0 - value.toDouble());
    });
    // A closing detail keeps its place until it has faded out; hiding it earlier would cut the
    // fade off.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        if (!m_open)
            m_detail->hide();
    });
    // The first picture is set without motion.
    render(false);
}

// All three are needed: a done step with a detail but no result does not open.
bool TaskStepRow::opens(const TaskStep &step)
{
    return step.done() && !step.result.isEmpty() && !step.detail.isEmpty();
}

// An open row reads as text, result and detail, each after a full stop and a space. A result on a
// step that is not done is not spoken, just as render() does not show it.
QString TaskStepRow::label(const TaskStep &step, bool open)
{
    QString said = step.text;
    if (step.done() && !step.result.isEmpty())
        said += u". "_s + step.result;
    if (open)
        said += u". "_s + step.detail;
    return said;
}

QString TaskStepRow::value(const TaskStep &step)
{
    if (step.done())
        return L::t(u"הושלם"_s, u"Done"_s, u"Готово"_s);
    if (step.active())
        return L::t(u"בעבודה"_s, u"In progress"_s, u"В работе"_s);
    return L::t(u"ממתין"_s, u"To do"_s, u"Ожидает"_s);
}

QString TaskStepRow::symbol(const TaskStep &step)
{
    if (step.done())
        return u"checkmark.circle.fill"_s;
    return step.active() ? u"circle.inset.filled"_s : u"circle"_s;
}

void TaskStepRow::setStep(TaskStep step)
{
    // An equal step leaves a running fade and the open state untouched.
    if (step == m_step)
        return;
    m_step = std::move(step);
    // A row that no longer opens has no chevron left to close it with.
    if (!opens())
        m_open = false;
    // Closing a row because of its new step emits no toggled(); that signal comes from toggle()
    // alone.
    render(true);
}

// Mouse, keyboard and screen readers all come through here, so the check for rows that do not open
// holds for each of them.
void TaskStepRow::toggle()
{
    if (!opens())
        return;
    m_open = !m_open;
    render(true);
    // Sent after render(), so a receiver finds the row already in its new state.
    Q_EMIT toggled(m_open);
}

// Brings every part in line with m_step and m_open, which must be set before the call. It can run
// repeatedly: parts that already match are left without a new motion.
void TaskStepRow::render(bool animate)
{
    const bool moving = animate && StepMotion::enabled() && isVisible();
    // The direction follows the step's own text and not the interface language, with left to right
    // when the text decides nothing. The children inherit it, so the symbol and the chevron change
    // sides too.
    const bool rightToLeft = Markup::lean(m_step.text).value_or(false);
    setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);

    const QString name = symbol(m_step);
    // Fades the symbol in on a change of state, not on every new text or result.
    if (name != m_symbol->name()) {
        m_symbol->setName(name);
        if (moving)
            fadeIn(m_symbol);
    }
    m_symbol->update();

    m_text->setText(m_step.text);
    m_text->setFont(
        TextStyle::weighted(TextStyle::footnote(), m_step.active() ? QFont::DemiBold : QFont::Normal));
    if (m_step.done())
        m_text->setTone([] { return Skins::current().dim; }, [] { return Skins::current().faint; });
    else
        m_text->setTone([] { return Skins::current().text; });

    m_result->setText(m_step.result);
    m_result->setVisible(m_step.done() && !m_step.result.isEmpty());
    // A closed row shows up to two lines of the result; opening it reveals the rest along with the
    // detail.
    m_result->setLineLimit(m_open ? std::nullopt : std::optional<int>(2));

    m_detail->setText(m_step.detail);
    m_fade->stop();
    // isHidden() is the detail's own flag. isVisible() would also be false while the whole window
    // is hidden, and an open detail would then be taken for a closed one.
    if (m_open && m_detail->isHidden()) {
        m_detail->setOpacity(moving ? 0.0 : 1.0);
        m_detail->show();
        if (moving)
            m_fade->start();
    } else if (!m_open && !m_detail->isHidden()) {
        if (moving)
            m_fade->start();
        else
            m_detail->hide();
    } else if (m_open) {
        // The detail was already showing and its fade has just been stopped, perhaps halfway, as
        // when a row is reopened while it closes. Without this it would stay half transparent.
        m_detail->setOpacity(1.0);
    }

    // Comes before turn(), which jumps instead of moving while the chevron is not visible.
    m_chevron->setVisible(opens());
    m_chevron->turn(m_open, moving);

    const QString id = m_step.id;
    setObjectName(u"task.step."_s + id);
    m_result->setObjectName(u"task.step.result."_s + id);
    m_detail->setObjectName(u"task.step.detail."_s + id);
    setAccessibleName(label(m_step, m_open));
    StepSpeech::mark(this, value(m_step), opens());
    // The name was set before the new value and button flag were stored. This event comes after
    // both, so a reader that asks again gets the current ones.
    if (QAccessible::isActive()) {
        QAccessibleEvent named(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
    }
    setCursor(opens() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Rows that do not open are skipped by the Tab key, in agreement with what the interface
    // reports as focusable.
    setFocusPolicy(opens() ? Qt::TabFocus : Qt::NoFocus);
}

void TaskStepRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Acts on release inside the row, so dragging out before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        toggle();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TaskStepRow::keyPressEvent(QKeyEvent *event)
{
    // A row that does not open passes Space and Enter on to the base class, as with all other
    // keys.
    if (opens()
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
            || event->key() == Qt::Key_Enter)) {
        toggle();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- the list

TaskStepsList::TaskStepsList(QList<TaskStep> steps, QWidget *parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(stepGap);
    // Spare height collects below the rows and does not spread them apart.
    m_column->setAlignment(Qt::AlignTop);
    setSteps(std::move(steps));
}

void TaskStepsList::setSteps(QList<TaskStep> steps)
{
    if (steps == m_steps && m_rows.size() == steps.size())
        return;
    m_steps = std::move(steps);
    // A row follows its step by id, so an opened row stays open while its step stays listed.
    QHash<QString, QList<TaskStepRow *>> kept;
    // Every row leaves the layout first, since adding them again one by one is what gives them the
    // new order.
    for (TaskStepRow *row : std::as_const(m_rows)) {
        m_column->removeWidget(row);
        // A list per id, so steps that share an id each get a row of their own, handed out in the
        // old order.
        kept[row->step().id].append(row);
    }
    // The first fill, before the list is on screen, appears at once; later additions fade in.
    const bool entering = isVisible();
    QList<TaskStepRow *> rows;
    for (const TaskStep &step : std::as_const(m_steps)) {
        QList<TaskStepRow *> &same = kept[step.id];
        TaskStepRow *row = nullptr;
        if (!same.isEmpty()) {
            // From steps A, B, C to C, A, D: the rows of C and A are reused in their new places, D
            // gets a new row, and B's stays in `kept` to be removed below.
            row = same.takeFirst();
            row->setStep(step);
        } else {
            row = new TaskStepRow(step, this);
            if (entering)
                fadeIn(row);
        }
        rows.append(row);
        m_column->addWidget(row);
        row->show();
    }
    for (const QList<TaskStepRow *> &gone : std::as_const(kept)) {
        for (TaskStepRow *row : gone) {
            // Hidden at once, as deletion waits for the event loop. The delay also lets a row
            // finish if its own signal led to this change.
            row->hide();
            row->deleteLater();
        }
    }
    m_rows = std::move(rows);
}

// The first row in list order when an id occurs twice, null when none has it. The pointer is good
// while the step stays listed.
TaskStepRow *TaskStepsList::row(const QString &id) const
{
    for (TaskStepRow *row : m_rows) {
        if (row->step().id == id)
            return row;
    }
    return nullptr;
}

// ---- the card

TaskStepsCard::TaskStepsCard(QList<TaskStep> steps, bool live, QWidget *parent)
    : Card(parent)
    , m_header(new QLabel)
    , m_line(new TaskStepsLine(0, 0, QString(), false))
    , m_list(new TaskStepsList({}))
{
    setObjectName(u"task.steps"_s);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(stepGap);
    m_header->setFont(TextStyle::weighted(TextStyle::caption(), QFont::Bold));
    m_header->setTextFormat(Qt::PlainText);
    Tint::text(m_header, &Skin::dim);
    m_header->setText(L::t(u"שלבים"_s, u"Steps"_s, u"Шаги"_s));
    // Replaces the policy the line gives itself, so it keeps to its hint at the trailing edge and
    // the stretch takes the rest.
    m_line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addWidget(m_header);
    header->addStretch(1);
    header->addWidget(m_line);
    content()->addLayout(header);
    add(m_list);
    set(std::move(steps), live);
}

void TaskStepsCard::set(QList<TaskStep> steps, bool live)
{
    m_live = live;
    // Counted here because the steps are moved into the list at the end.
    const qint64 done
        = std::count_if(steps.cbegin(), steps.cend(), [](const TaskStep &step) { return step.done(); });
    // No current text and not live: the header shows counts alone, and the active step is marked
    // in its own row.
    m_line->set(done, steps.size(), QString(), false);
    m_list->setSteps(std::move(steps));
}
