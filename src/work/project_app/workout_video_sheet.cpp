/*
 * Builds a dialog from one task: a still with a play badge, the title and detail, a done button
 * and a link. The video id decides the layout; without one there is no still and no link, and the
 * sheet is shorter. The picture arrives through a callback, so the frame is painted black with its
 * badge until setImage() asks for a repaint. The done button reports to the finish callback only
 * if the task was not yet done when the sheet was built, and closes the sheet either way.
 */
#include "work/project_app/workout_video_sheet.h"

#include <QAbstractButton>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "chat/timeline/video_links.h"
#include "core/lang.h"
#include "core/markup.h"
#include "core/open_address.h"
#include "core/project_markdown.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "work/project_app/exercise_media.h"
#include "work/project_app/finish_sheet.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int sidePadding = 20;
constexpr int topPadding = 22;
constexpr int bottomPadding = 12;
constexpr int videoSheetSpacing = 14;
constexpr qreal portrait = 0.5625; // width to height, 9:16
constexpr int playerWidth = 340;
constexpr int playerHeight = 520;
constexpr qreal playerRadius = 20;
constexpr int playBadge = 64;
constexpr int playSymbol = 26;
constexpr int doneWidth = 340;
constexpr int linkHeight = 36;
constexpr int linkSymbol = 14;
constexpr int linkGap = 4;

// The video's still in a portrait frame with a play badge. Nothing plays inside the app: a press
// opens the short page in the browser.
class PlayerStill : public QAbstractButton
{
public:
    explicit PlayerStill(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // Half the full size, still 9:16: 260 high and 146 wide (146.25 rounded).
        setMinimumSize(qRound(playerHeight / 2.0 * portrait), playerHeight / 2);
        setMaximumSize(playerWidth, playerHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        Tint::repaint(this);
    }

    // A null image is fine here: painting then shows only the black frame and the badge.
    void setImage(QImage image)
    {
        m_image = std::move(image);
        update();
    }

    // The portrait frame that fits the widget, centred in it.
    QRectF frame() const
    {
        // The tightest of four heights wins: the widget's own, the one its width allows, and the
        // two caps. At 340 by 520 the result is 292.5 by 520; at 200 by 520 the width decides and
        // gives 200 by about 355.6. The 340 cap alone would allow about 604, so the 520 cap is
        // reached first.
        const qreal height = std::min<qreal>(
            {qreal(this->height()), qreal(width()) / portrait, qreal(playerHeight), playerWidth / portrait});
        QRectF shown(0, 0, height * portrait, height);
        shown.moveCenter(QRectF(rect()).center());
        return shown;
    }

    QSize sizeHint() const override { return {qRound(playerHeight * portrait), playerHeight}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF shown = frame();
        QPainterPath clip;
        clip.addRoundedRect(shown, playerRadius, playerRadius);
        // Set before any painting, so that both the black ground and the picture get the rounded
        // corners.
        painter.setClipPath(clip);
        painter.fillRect(shown, Qt::black);
        const QSizeF size = m_image.deviceIndependentSize();
        // The size test also keeps the divisions below from dividing by zero.
        if (!m_image.isNull() && !size.isEmpty()) {
            // Whole, on black: a still of a short is letterboxed already, and cropping it to the
            // frame would cut the subject away.
            const qreal scale = std::min(shown.width() / size.width(), shown.height() / size.height());
            QRectF target(QPointF(), size * scale);
            target.moveCenter(shown.center());
            painter.drawImage(target, m_image);
        }
        QRectF badge(0, 0, playBadge, playBadge);
        badge.moveCenter(shown.center());
        painter.setPen(Qt::NoPen);
        QColor ground = Skins::current().accent.resolve();
        ground.setAlphaF(isDown() ? 1.0f : 0.92f);
        painter.setBrush(ground);
        painter.drawEllipse(badge);
        // The play triangle sits a little right of its box's centre in the icon itself.
        QRectF symbol(0, 0, playSymbol, playSymbol);
        symbol.moveCenter(badge.center());
        Symbols::paint(painter, symbol, u"play.fill"_s, Qt::white);
    }

private:
    QImage m_image;
};

// A text link with a trailing arrow, in the accent.
class LinkButton : public QAbstractButton
{
public:
    explicit LinkButton(const QString &text, QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        setFont(TextStyle::footnote());
        setCursor(Qt::PointingHandCursor);
        Tint::repaint(this);
    }

    QSize sizeHint() const override
    {
        // The last 16 is room around the content, 8 on each side: a text 100 wide gives 100 + 4 +
        // 14 + 16 = 134.
        return {fontMetrics().horizontalAdvance(text()) + linkGap + linkSymbol + 16, linkHeight};
    }
    // Equal to the hint, so that a layout does not squeeze the link below the width of its text.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ink = Skins::current().accent.resolve();
        if (isDown())
            ink.setAlphaF(0.6f);
        const int textWidth = fontMetrics().horizontalAdvance(text());
        // Text, gap and arrow are centred as one group. With a width of 134 and a text of 100 it
        // starts at 8: left to right the text is at 8 and the arrow at 112, right to left the
        // arrow is at 8 and the text at 26.
        const int start = (width() - (textWidth + linkGap + linkSymbol)) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int textX = rtl ? start + linkSymbol + linkGap : start;
        const int symbolX = rtl ? start : start + textWidth + linkGap;
        painter.setPen(ink);
        painter.drawText(QRect(textX, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        Symbols::paint(painter, QRectF(symbolX, (height() - linkSymbol) / 2.0, linkSymbol, linkSymbol),
            u"arrow.up.right"_s, ink, layoutDirection());
    }
};

// Sets no layout direction itself; the column that holds the title and detail sets one for both.
StyledLabel *sheetTaskText(const QString &text, const QFont &font, Tone Skin::*tone)
{
    auto *label = new StyledLabel(ProjectMarkdown::inlineText(text), font);
    label->setTone([tone] { return (Skins::current().*tone).resolve(); });
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

} // namespace

WorkoutVideoSheet::WorkoutVideoSheet(
    ProjectTask task, bool done, std::function<void()> finish, QWidget *parent)
    : QDialog(parent)
    , m_task(std::move(task))
    , m_done(done)
    , m_finish(std::move(finish))
{
    setObjectName(u"project.app.video.sheet"_s);
    setWindowModality(Qt::WindowModal);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(sidePadding, topPadding, sidePadding, bottomPadding);
    stack->setSpacing(videoSheetSpacing);

    // A missing id and an empty one count the same from here on: no video.
    const QString id = m_task.videoId.value_or(QString());
    const QUrl shorts = id.isEmpty() ? QUrl() : VideoLinks::shortsAddress(id);
    if (!id.isEmpty()) {
        auto *player = new PlayerStill;
        player->setObjectName(u"project.app.player."_s + id);
        player->setAccessibleName(L::t(u"צפייה בתרגיל"_s, u"Watch the exercise"_s, u"Смотреть упражнение"_s));
        // An id can still yield an empty address; the still then stays visible but cannot be
        // pressed, and the link further down is left out.
        if (!shorts.isEmpty())
            connect(player, &QAbstractButton::clicked, this, [shorts] { openAddress(shorts); });
        else
            player->setEnabled(false);
        const QUrl still = VideoLinks::thumbnailAddress(id);
        if (!still.isEmpty()) {
            // The picture may arrive after the sheet and its player are gone; the QPointer is null
            // by then and the image is dropped.
            const QPointer<PlayerStill> target(player);
            loadTaskPicture(still, QSize(playerWidth, playerHeight), player, [target](QImage image) {
                if (target)
                    target->setImage(std::move(image));
            });
        }
        stack->addWidget(player, 1, Qt::AlignHCenter);
    }

    // The column follows its detail's direction, not the interface's.
    auto *column = new QWidget;
    column->setObjectName(u"project.app.video.text"_s);
    // The title takes this direction too. A detail for which lean() gives no answer falls back to
    // left to right.
    column->setLayoutDirection(
        Markup::lean(m_task.detail).value_or(false) ? Qt::RightToLeft : Qt::LeftToRight);
    auto *texts = new QVBoxLayout(column);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    texts->addWidget(
        sheetTaskText(m_task.title, TextStyle::weighted(TextStyle::title3(), QFont::Bold), &Skin::text), 0,
        Qt::AlignHCenter);
    if (!m_task.detail.isEmpty())
        texts->addWidget(
            sheetTaskText(m_task.detail, TextStyle::subheadline(), &Skin::dim), 0, Qt::AlignHCenter);
    stack->addWidget(column);

    // The label is chosen once, from the state passed in; it does not follow later changes to the
    // task.
    auto *doneButton = new SheetDoneButton(m_done
            ? L::t(u"כבר סומן · סגור"_s, u"Already done · Close"_s, u"Уже отмечено · Закрыть"_s)
            : L::t(u"סיימתי את התרגיל"_s, u"I did it"_s, u"Я сделал"_s));
    doneButton->setObjectName(u"project.app.video.done"_s);
    doneButton->setMaximumWidth(doneWidth);
    connect(doneButton, &QAbstractButton::clicked, this, [this] {
        // A copy: the screen may replace this sheet from inside the call.
        const std::function<void()> finish = m_finish;
        // For a task already done the press only closes the sheet, so it is not reported a second
        // time. The test for an empty callback matters because calling one throws.
        if (!m_done && finish)
            finish();
        accept();
    });
    stack->addWidget(doneButton, 0, Qt::AlignHCenter);

    if (!shorts.isEmpty()) {
        auto *link = new LinkButton(L::t(u"פתיחה ב־YouTube"_s, u"Open in YouTube"_s, u"Открыть в YouTube"_s));
        link->setObjectName(u"project.app.video.link"_s);
        connect(link, &QAbstractButton::clicked, this, [shorts] { openAddress(shorts); });
        stack->addWidget(link, 0, Qt::AlignHCenter);
    }
    // Without a video this stretch takes the spare height and keeps the text and buttons at the
    // top; with one its factor is 0, and the player's factor of 1 claims the space.
    stack->addStretch(id.isEmpty() ? 1 : 0);

    const QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
    const int height = id.isEmpty() ? 320 : 760;
    // The height leaves 40 below the host window's, but that bound never falls under 360. With a
    // video, a host 700 high gives 660 and one 300 high gives 360; without a video the height is
    // 320 for any host.
    resize(460, host ? std::min(height, std::max(host->height() - 40, 360)) : height);
    setSizeGripEnabled(true);
}
