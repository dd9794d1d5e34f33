/*
 * Shows one task as a card: a picture, a column of texts with a chip, and a round mark.
 * Construction, new values and a language change all end in rebuild(), which updates the controls
 * in place and creates or retires those whose presence changed. Clicks call the functions held in
 * m_values; the card does not flip its own done state but waits for new values. Pictures come
 * through one hook shared by the cards, are asked for once the card is visible, and are matched by
 * address when the answer arrives, since the task may have changed meanwhile.
 */
#include "exercise_card.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/lang.h"
#include "core/markup.h"
#include "core/project_markdown.h"
#include "kit/ink.h"
#include "kit/motion.h"
#include "kit/night_area.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int padding = 10;
constexpr int rowSpacing = 12;
constexpr int columnSpacing = 4;
constexpr qreal cardRadius = 18;
constexpr qreal pictureRadius = 12;
// Applied on top of the scale that fills the frame; loadPicture() asks for a still larger by the
// same factor, so the enlargement does not blur it.
constexpr qreal stillZoom = 1.32;
constexpr qreal doneOpacity = 0.6;
constexpr int badgeSymbol = 13;
constexpr int badgePadding = 9;
constexpr int markSquare = 48;
constexpr qreal markCircle = 36;
constexpr qreal markBorder = 2.5;
constexpr int checkSymbol = 24; // the icon's own margins make it read as the 17-point mark
constexpr int chipPadX = 10;
constexpr int chipPadY = 6;
constexpr int chipGap = 5;
constexpr int chipTop = 2;
constexpr int markMillis = 300;

QColor faded(const Tone &tone, double opacity, const QWidget *at)
{
    return NightArea::resolve(tone.opacity(opacity), at);
}

// The picture filling a rounded frame with its aspect kept (the overflow cut off), enlarged by
// `zoom` about its centre, over a placeholder colour.
void paintPicture(
    QPainter &painter, const QRectF &frame, const QImage &image, const QColor &placeholder, qreal zoom)
{
    QPainterPath clip;
    clip.addRoundedRect(frame, pictureRadius, pictureRadius);
    // The clip stays set on the painter after this returns, so what the caller draws next is cut
    // to the frame too.
    painter.setClipPath(clip);
    painter.fillRect(frame, placeholder);
    if (image.isNull())
        return;
    const QSizeF size = image.deviceIndependentSize();
    if (size.isEmpty())
        return;
    // The larger ratio covers the frame. A 200 by 100 image in a 100 by 80 frame has ratios 0.5
    // and 0.8, so it is drawn 160 by 80 and loses 30 at either side; a zoom of 1.32 makes that
    // 211.2 by 105.6.
    const qreal scale = std::max(frame.width() / size.width(), frame.height() / size.height()) * zoom;
    QRectF target(QPointF(), size * scale);
    target.moveCenter(frame.center());
    painter.drawImage(target, image);
}

} // namespace

// The card's own widgets, in a namespace of this file's rather than an anonymous one: Parts, which
// has linkage, holds them, and g++ warns of anonymous types inside it once a unity batch includes
// this file.
namespace exercise_card {

// What the still and the photo share: the picture once it came, and whether it shows faded.
template <typename Base> class PictureHolder : public Base
{
public:
    using Base::Base;

    // A null image brings the placeholder back.
    void setImage(const QImage &image)
    {
        m_image = image;
        // Base is a template parameter, so its members are found only through this->.
        this->update();
    }
    void setDone(bool done)
    {
        if (std::exchange(m_done, done) != done)
            this->update();
    }

protected:
    QImage m_image;
    bool m_done = false;
};

// The video still: black until its picture comes, a play badge on top.
class StillButton : public PictureHolder<QAbstractButton>
{
public:
    explicit StillButton(QWidget *parent = nullptr)
        : PictureHolder(parent)
    {
        setFixedSize(ExerciseCard::pictureSize);
        setCursor(Qt::PointingHandCursor);
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // Set before anything is drawn, so the placeholder, the picture and the badge all fade
        // together.
        painter.setOpacity(m_done ? doneOpacity : 1.0);
        paintPicture(painter, rect(), m_image, Qt::black, stillZoom);
        // 13 + 2 * 9 makes the badge 31 across.
        const qreal across = badgeSymbol + 2 * badgePadding;
        QRectF badge(0, 0, across, across);
        badge.moveCenter(QRectF(rect()).center());
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(Skins::current().accent, 0.92, this));
        painter.drawEllipse(badge);
        // The play triangle sits a little right of its box's centre in the icon itself.
        QRectF symbol(0, 0, badgeSymbol + 3, badgeSymbol + 3);
        symbol.moveCenter(badge.center());
        Symbols::paint(painter, symbol, u"play.fill"_s, Qt::white);
    }
};

// The photo of a task without a video: only shown, never tapped or announced.
class PhotoView : public PictureHolder<QWidget>
{
public:
    explicit PhotoView(QWidget *parent = nullptr)
        : PictureHolder(parent)
    {
        setFixedSize(ExerciseCard::pictureSize);
        // Mouse events pass through to the card beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setOpacity(m_done ? doneOpacity : 1.0);
        paintPicture(painter, rect(), m_image, NightArea::resolve(Skins::current().raised, this), 1.0);
    }
};

// The round mark: clear with a faint ring, or green with a check that grows in and fades out.
// The whole square takes the click, not only the circle.
class MarkButton : public QAbstractButton
{
public:
    explicit MarkButton(QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_check(new QVariantAnimation(this))
    {
        setFixedSize(markSquare, markSquare);
        setCursor(Qt::PointingHandCursor);
        m_check->setDuration(markMillis);
        // The animation draws nothing itself: each step stores its value in m_shown, which
        // paintEvent() reads.
        connect(m_check, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_shown = value.toReal();
            update();
        });
        Tint::repaint(this);
    }

    void setDone(bool done, bool animate)
    {
        // rebuild() calls this on every pass. Returning before the stop below lets a running
        // animation finish when other values change but the done state does not.
        if (done == m_done)
            return;
        m_done = done;
        // Stopped before m_shown is set directly, or a running animation would overwrite it on its
        // next step.
        m_check->stop();
        if (!animate) {
            m_shown = done ? 1 : 0;
            update();
            return;
        }
        // A spring of little bounce on the way in; straight out on the way back.
        m_check->setEasingCurve(
            done ? QEasingCurve(QEasingCurve::OutBack) : QEasingCurve(QEasingCurve::OutCubic));
        // Starting from what is shown now avoids a jump when the mark is flipped midway: undone at
        // 0.4, the check shrinks from 0.4 to 0.
        m_check->setStartValue(m_shown);
        // Written as 1.0 and 0.0 so that both ends hold the same type as m_shown;
        // QVariantAnimation does not interpolate between values of different types.
        m_check->setEndValue(done ? 1.0 : 0.0);
        m_check->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        const QColor green = NightArea::resolve(Ink::green(), this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF circle(0, 0, markCircle, markCircle);
        circle.moveCenter(QRectF(rect()).center());
        // The disc and the ring's colour switch at once with m_done. Only the check follows
        // m_shown, so after an undo it is still fading when the green has gone.
        if (m_done) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(green);
            painter.drawEllipse(circle);
        }
        // Stroked inside the circle's edge.
        QPen ring(m_done ? green : NightArea::resolve(skin.faint, this), markBorder);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        // Half the border is 1.25, so the pen runs along a circle 33.5 across and its outer edge
        // lands on 36.
        const qreal inset = markBorder / 2;
        painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
        if (m_shown <= 0)
            return;
        const qreal scale = std::max<qreal>(m_shown, 0.00001);
        QRectF check(0, 0, checkSymbol * scale, checkSymbol * scale);
        check.moveCenter(circle.center());
        // OutBack overshoots its end, so m_shown can pass 1 for a moment. The check may grow past
        // its size, at 1.05 to 25.2, but its opacity has to stay within 0 to 1.
        painter.setOpacity(std::clamp<qreal>(m_shown, 0, 1));
        Symbols::paint(painter, check, u"checkmark"_s, NightArea::resolve(Ink::onAccent(), this));
    }

private:
    QVariantAnimation *m_check;
    bool m_done = false;
    qreal m_shown = 0; // the check's scale and opacity
};

// The chip with the user's target, or the names of the counters to set one.
class ChipButton : public QAbstractButton
{
public:
    explicit ChipButton(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        // Maximum keeps the chip from being stretched beyond its hint, so it stays as wide as its
        // words.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        Tint::repaint(this);
    }

    // The text sets the chip's width, so a change asks for a new layout as well as a repaint.
    void setLook(const QString &text, bool target)
    {
        if (text == m_text && target == m_target)
            return;
        m_text = text;
        m_target = target;
        setAccessibleName(text);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        const qreal text = metrics.horizontalAdvance(m_text);
        const int symbol = symbolSize();
        // With metrics 16 high the symbol is 14, so words 60.2 wide need 61 + 14 + 5 + 20 = 100 by
        // 16 + 12 = 28. Rounding the text up keeps its last letter from being cut.
        return {int(std::ceil(text)) + symbol + chipGap + 2 * chipPadX,
            int(std::ceil(std::max<qreal>(metrics.height(), symbol))) + 2 * chipPadY};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor tone = m_target ? NightArea::resolve(Ink::amber(), this)
                                     : NightArea::resolve(Skins::current().dim, this);
        const QColor fill
            = m_target ? faded(Ink::amber(), 0.14, this) : faded(Skins::current().frost, 0.06, this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        QPainterPath capsule;
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(capsule, fill);

        // QPainter does not mirror its coordinates, so the symbol and the words swap sides by
        // hand.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int symbol = symbolSize();
        const QRectF inner = box.adjusted(chipPadX, 0, -chipPadX, 0);
        QRectF mark(0, 0, symbol, symbol);
        mark.moveCenter(
            QPointF(rtl ? inner.right() - symbol / 2.0 : inner.left() + symbol / 2.0, box.center().y()));
        Symbols::paint(
            painter, mark, m_target ? u"repeat"_s : u"slider.horizontal.3"_s, tone, layoutDirection());
        // The words get what the symbol and the gap leave, 14 + 5 = 19 less than the inner box in
        // the example above.
        const QRectF words
            = rtl ? inner.adjusted(0, 0, -(symbol + chipGap), 0) : inner.adjusted(symbol + chipGap, 0, 0, 0);
        painter.setPen(tone);
        // AlignAbsolute keeps left and right physical. Without it the text direction set below
        // would flip them whenever the words and the interface run opposite ways.
        QTextOption option(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        // The counters' names come from the service: the words read in their own direction, so
        // that "12 reps" stays "12 reps" in a right-to-left interface.
        const std::optional<bool> lean = Markup::lean(m_text);
        // Text with no direction of its own, such as digits alone, can leave lean empty and then
        // follows the interface.
        option.setTextDirection(lean ? (*lean ? Qt::RightToLeft : Qt::LeftToRight) : layoutDirection());
        option.setWrapMode(QTextOption::NoWrap);
        painter.drawText(words, m_text, option);
    }

private:
    int symbolSize() const { return int(std::round(QFontMetricsF(font()).height() * 0.85)); }

    QString m_text;
    bool m_target = false;
};

} // namespace exercise_card

using exercise_card::ChipButton;
using exercise_card::MarkButton;
using exercise_card::PhotoView;
using exercise_card::StillButton;

namespace {

// Empty when there is no video or no hook to name its still; loadPicture() then asks for nothing.
QUrl stillAddress(const ProjectTask &task)
{
    const ExerciseCard::Media &media = ExerciseCard::media();
    if (!task.videoId || !media.still)
        return {};
    return media.still(*task.videoId);
}

// A control taken out of the card at once (findChild no longer sees it), and deleted once any
// event it is still handling, such as the click that removed it, has returned.
void retire(QWidget *widget)
{
    // Null is accepted, so callers can pass on the result of std::exchange unchecked.
    if (!widget)
        return;
    widget->hide();
    // Leaving the parent also takes the widget out of the layout that held it.
    widget->setParent(nullptr);
    widget->deleteLater();
}

// One hook for every card, built on first use.
ExerciseCard::Media &mediaHook()
{
    static ExerciseCard::Media hook;
    return hook;
}

} // namespace

// The widgets belong to Qt's parent tree; these pointers only refer to them. still, photo and chip
// are null while absent, and rebuild() leaves at most one of still and photo set. The addresses
// tell apart what the task wants, what is being fetched and what has arrived, because the three
// can differ while an answer is on its way.
struct ExerciseCard::Parts
{
    QHBoxLayout *row = nullptr;
    QHBoxLayout *chipRow = nullptr;
    StillButton *still = nullptr;
    PhotoView *photo = nullptr;
    StyledLabel *title = nullptr;
    StyledLabel *detail = nullptr;
    ChipButton *chip = nullptr;
    MarkButton *mark = nullptr;
    QUrl wanted; // the picture the task shows
    QUrl held; // the address of `image`
    QImage image;
    QUrl pending; // asked for, no answer yet
    QUrl asked; // the last address asked for, answered or not
};

void ExerciseCard::setMedia(Media media)
{
    mediaHook() = std::move(media);
}

const ExerciseCard::Media &ExerciseCard::media()
{
    return mediaHook();
}

ExerciseCard::ExerciseCard(Values values, QWidget *parent)
    : QWidget(parent)
    , m_values(std::move(values))
    , m_parts(std::make_unique<Parts>())
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    Parts &parts = *m_parts;
    parts.row = new QHBoxLayout(this);
    parts.row->setContentsMargins(padding, padding, padding, padding);
    parts.row->setSpacing(rowSpacing);

    auto *column = new QWidget;
    QSizePolicy columnPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    columnPolicy.setHeightForWidth(true);
    column->setSizePolicy(columnPolicy);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(columnSpacing);
    parts.title = new StyledLabel(Markup::Styled(), TextStyle::headline());
    // Tone and strike are functions that read m_values as the label paints, so a change of done
    // needs a repaint but no new setup.
    parts.title->setTone([this] { return m_values.done ? Skins::current().dim : Skins::current().text; });
    parts.title->setStrike([this]() -> std::optional<QColor> {
        if (!m_values.done)
            return std::nullopt;
        return faded(Ink::green(), 0.8, this);
    });
    stack->addWidget(parts.title);
    parts.detail = new StyledLabel(Markup::Styled(), TextStyle::subheadline());
    parts.detail->setTone([] { return Skins::current().dim; });
    parts.detail->setLineSpacing(2);
    stack->addWidget(parts.detail);
    parts.chipRow = new QHBoxLayout;
    parts.chipRow->setContentsMargins(0, chipTop, 0, 0);
    // The stretch goes in first and the chip is later inserted before it, which holds the chip at
    // the leading edge.
    parts.chipRow->addStretch();
    stack->addLayout(parts.chipRow);
    // The stretch factor of 1 gives the column the width that the picture and the mark leave.
    parts.row->addWidget(column, 1, Qt::AlignVCenter);

    parts.mark = new MarkButton;
    // Connected once for the card's whole life; the handler looks up the toggle at the click, so
    // new values need no reconnecting.
    connect(parts.mark, &QAbstractButton::clicked, this, [this] {
        // A copy: the owner may hand this card new values, and a new toggle, from inside it.
        const std::function<void()> toggle = m_values.toggle;
        if (toggle)
            toggle();
    });
    parts.row->addWidget(parts.mark, 0, Qt::AlignVCenter);

    // The card is not visible yet, so this pass sets a done mark without animation and leaves the
    // picture to showEvent().
    rebuild();
    Tint::repaint(this);
}

ExerciseCard::~ExerciseCard() = default;

void ExerciseCard::setValues(Values values)
{
    m_values = std::move(values);
    rebuild();
}

// A target whose amount and rounds are both 0 counts as none, so the chip offers the counters'
// names instead.
bool ExerciseCard::hasTarget() const
{
    const auto &target = m_values.target;
    return target && (target->amount > 0 || target->rounds > 0);
}

// With names reps and sets, amount 12 and rounds 3 read "12 reps × 3 sets", while rounds 1 gives
// just "12 reps". A single round is spelled out only when the amount is 0, since the chip would
// otherwise be blank. Without a target it reads "+ reps · sets", and without names or an edit
// function it is empty.
QString ExerciseCard::chipText() const
{
    const QStringList &names = m_values.names;
    if (names.isEmpty() || !m_values.edit)
        return {};
    if (!hasTarget())
        return u"+ "_s + names.join(u" \u00B7 "_s);
    const ProjectChecklist::Target &target = *m_values.target;
    const QString second = names.size() >= 2 ? names.at(1) : QString();
    QStringList parts;
    if (target.amount >= 1)
        parts.append(QString::number(target.amount) + u' ' + names.at(0));
    if (target.rounds > 1 || (target.rounds == 1 && target.amount == 0))
        parts.append(QString::number(target.rounds) + u' ' + second);
    return parts.join(u" \u00D7 "_s);
}

QAbstractButton *ExerciseCard::markControl() const
{
    return m_parts->mark;
}

// Null while the task has no video.
QAbstractButton *ExerciseCard::stillButton() const
{
    return m_parts->still;
}

// Null while there are no names or no edit function. A pointer kept across setValues() may refer
// to a retired chip.
QAbstractButton *ExerciseCard::chipButton() const
{
    return m_parts->chip;
}

bool ExerciseCard::hasHeightForWidth() const
{
    return true;
}

// The texts wrap, so the height depends on the width and has to come from the layout.
int ExerciseCard::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

QSize ExerciseCard::sizeHint() const
{
    const QSize hint = layout()->totalSizeHint();
    // The height is asked for again at the hinted width, so that the two belong together.
    return {hint.width(), heightForWidth(hint.width())};
}

// Brings the controls in line with m_values and can be run again at any time: controls that still
// apply are kept, with their connections and running animation. The media controls are settled
// before the picture, because setImage() needs its target and loadPicture() picks its zoom by
// whether a still exists.
void ExerciseCard::rebuild()
{
    Parts &parts = *m_parts;
    const ProjectTask &task = m_values.task;
    const QString ordinal = QString::number(task.ordinal);
    const bool done = m_values.done;

    // The media: the still of a video wins over a photo.
    const bool video = task.videoId.has_value();
    const bool photo = !video && task.imageUrl.has_value();
    // The other kind of picture is retired before this one takes position 0, so the row never
    // holds both.
    if (video && !parts.still) {
        retire(std::exchange(parts.photo, nullptr));
        parts.still = new StillButton;
        connect(parts.still, &QAbstractButton::clicked, this, [this] {
            // Copied for the same reason as the toggle: the call may lead to setValues(), which
            // would replace the function while it runs.
            const std::function<void()> watch = m_values.watch;
            if (watch)
                watch();
        });
        parts.row->insertWidget(0, parts.still, 0, Qt::AlignVCenter);
    } else if (photo && !parts.photo) {
        retire(std::exchange(parts.still, nullptr));
        parts.photo = new PhotoView;
        parts.row->insertWidget(0, parts.photo, 0, Qt::AlignVCenter);
    } else if (!video && !photo) {
        retire(std::exchange(parts.still, nullptr));
        retire(std::exchange(parts.photo, nullptr));
    }
    if (parts.still) {
        parts.still->setObjectName(u"project.app.video."_s + ordinal);
        parts.still->setAccessibleName(
            L::t(u"צפייה בתרגיל"_s, u"Watch the exercise"_s, u"Смотреть упражнение"_s));
        // Without a watch function the still is shown but cannot be pressed.
        parts.still->setEnabled(bool(m_values.watch));
        parts.still->setDone(done);
    }
    if (parts.photo)
        parts.photo->setDone(done);

    // The texts lay out in their own direction, whatever the interface's.
    const auto direction = [](const QString &text) {
        return Markup::lean(text).value_or(false) ? Qt::RightToLeft : Qt::LeftToRight;
    };
    parts.title->setText(ProjectMarkdown::inlineText(task.title));
    parts.title->setLayoutDirection(direction(task.title));
    // The text may be the same while done has changed, and the colour and the strike are read only
    // when painting.
    parts.title->update();
    parts.detail->setText(ProjectMarkdown::inlineText(task.detail));
    parts.detail->setLayoutDirection(direction(task.detail));
    // A hidden label takes no height or spacing in the column.
    parts.detail->setVisible(!task.detail.isEmpty());

    const bool chip = !m_values.names.isEmpty() && m_values.edit;
    if (chip && !parts.chip) {
        parts.chip = new ChipButton;
        parts.chip->setFont(TextStyle::weighted(TextStyle::caption(), QFont::DemiBold));
        connect(parts.chip, &QAbstractButton::clicked, this, [this] {
            const std::function<void()> edit = m_values.edit;
            if (edit)
                edit();
        });
        parts.chipRow->insertWidget(0, parts.chip);
    } else if (!chip) {
        retire(std::exchange(parts.chip, nullptr));
    }
    if (parts.chip) {
        parts.chip->setObjectName(u"project.app.amount."_s + ordinal);
        parts.chip->setLook(chipText(), hasTarget());
    }
    // Without a chip the row's top margin goes too, leaving no stray gap under the texts.
    parts.chipRow->setContentsMargins(0, parts.chip ? chipTop : 0, 0, 0);

    parts.mark->setObjectName(u"project.app.check."_s + ordinal);
    parts.mark->setAccessibleName(
        done ? L::t(u"בוצע"_s, u"Done"_s, u"Готово"_s) : L::t(u"סמן כבוצע"_s, u"Mark done"_s, u"Отметить"_s));
    parts.mark->setEnabled(bool(m_values.toggle));
    // Animated only on a visible card with motion allowed; otherwise the check jumps to its final
    // state.
    parts.mark->setDone(done, isVisible() && !Motion::reduced());

    // A new address drops the picture of the old one; the same address keeps what is held.
    QUrl wanted = video ? stillAddress(task) : photo ? *task.imageUrl : QUrl();
    // Clearing asked lets the new address be requested below. pending is left alone: if the task
    // returns to an address still being fetched, loadPicture() waits for that answer instead of
    // asking twice.
    if (wanted != parts.wanted) {
        parts.wanted = wanted;
        parts.asked = QUrl();
        if (parts.held != wanted) {
            parts.held = QUrl();
            parts.image = QImage();
        }
    }
    // A control made in this pass gets the held picture here; one whose address is not held goes
    // back to its placeholder.
    if (parts.still)
        parts.still->setImage(parts.held == wanted ? parts.image : QImage());
    if (parts.photo)
        parts.photo->setImage(parts.held == wanted ? parts.image : QImage());
    // Comparing with asked keeps a failed address from being requested again on every rebuild. A
    // hidden card waits for showEvent().
    if (isVisible() && parts.asked != parts.wanted)
        loadPicture();

    updateGeometry();
    update();
}

void ExerciseCard::loadPicture()
{
    Parts &parts = *m_parts;
    const QUrl url = parts.wanted;
    const Media &hook = media();
    // These returns leave asked unset, so a later rebuild of a visible card tries again, for
    // instance once a hook is in place.
    if (url.isEmpty() || !url.isValid() || !hook.load)
        return;
    if ((parts.held == url && !parts.image.isNull()) || parts.pending == url)
        return;
    // Recorded before the hook runs, because an answer given from inside the call is checked
    // against pending.
    parts.pending = url;
    parts.asked = url;
    const qreal zoom = parts.still ? stillZoom : 1.0;
    // On a screen with pixel ratio 2 a still is asked for at 2.64 times pictureSize and a photo at
    // 2 times, so each stays sharp as drawn.
    const qreal scale = zoom * devicePixelRatioF();
    const QSize area(
        int(std::ceil(pictureSize.width() * scale)), int(std::ceil(pictureSize.height() * scale)));
    // The card may be deleted before the answer comes, so the callback checks this pointer before
    // touching it.
    QPointer<ExerciseCard> self(this);
    hook.load(url, area, QPointer<QObject>(this), [self, url](QImage image) {
        if (!self)
            return;
        Parts &parts = *self->m_parts;
        if (parts.pending != url)
            return; // an answer for an address the card no longer shows
        // Cleared before the null check, so a failed fetch no longer counts as under way and the
        // next show can ask again.
        parts.pending = QUrl();
        if (image.isNull())
            return; // the placeholder stays
        parts.held = url;
        // Kept here as well as in the control, so rebuild() can give it to a control made later.
        parts.image = image;
        if (parts.still)
            parts.still->setImage(image);
        if (parts.photo)
            parts.photo->setImage(image);
    });
}

void ExerciseCard::paintEvent(QPaintEvent *)
{
    const bool done = m_values.done;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, cardRadius - 0.5, cardRadius - 0.5);
    painter.fillPath(
        shape, done ? faded(Ink::green(), 0.1, this) : NightArea::resolve(Skins::current().raised, this));
    painter.setPen(
        QPen(done ? faded(Ink::green(), 0.45, this) : NightArea::resolve(Skins::current().line, this), 1));
    painter.drawPath(shape);
}

void ExerciseCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The accessible names are translated in rebuild(), so a new language needs a full pass;
    // palette and direction only affect painting here.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
}

void ExerciseCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Called without looking at asked, so each show gives a failed picture another try; one
    // already held or under way is not requested again.
    loadPicture();
}
