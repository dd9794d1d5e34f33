/*
 * Builds the page where a skin is picked: the appearance picker, a hero card for the picked skin
 * and one card per available skin. Picking a card stores the scroll offset and then applies the
 * skin; skinChanged leads back to render(), which updates the selection and the hero. The offset
 * lives outside the page because the page itself is replaced, and showEvent() of the new page
 * restores it when Skins::reopenDesign() is set. Hero and selection follow the stored id, while
 * the page background follows Skins::current().
 */
#include "design_view.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance_picker.h"
#include "kit/look_store.h"
#include "kit/night_area.h"
#include "kit/skin_card.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/title_bar.h"

using namespace Qt::StringLiterals;

namespace {

const QString storedSkinKey = u"qv.skin"_s;

// The skin that `qv.skin` names (basalt for a missing or unknown id).
const Skin &picked()
{
    return Skins::named(Defaults::text(storedSkinKey));
}

} // namespace

// The card of the skin in use: its name large, its mood, on its panel lit by both accents.
class DesignHero : public QWidget
{
public:
    explicit DesignHero(QWidget *parent)
        : QWidget(parent)
        , m_name(new QLabel(this))
        , m_mood(new QLabel(this))
    {
        setObjectName(u"design.current"_s);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(18, 18, 18, 18);
        column->setSpacing(6);
        auto *caption = new QLabel(L::t(u"הסקין שלך"_s, u"Your skin"_s, u"Ваш скин"_s), this);
        caption->setFont(TextStyle::weighted(TextStyle::caption(), QFont::DemiBold));
        Tint::text(caption, &Skin::dim);
        m_name->setFont(TextStyle::system(30, QFont::Bold));
        Tint::text(m_name, &Skin::text);
        m_mood->setFont(TextStyle::subheadline());
        m_mood->setWordWrap(true);
        Tint::text(m_mood, &Skin::dim);
        for (QLabel *label : {caption, m_name, m_mood}) {
            label->setTextFormat(Qt::PlainText);
            column->addWidget(label);
        }
        // Kept so that render() can put the caption at the head of the accessible name.
        m_caption = caption->text();
        Tint::repaint(this);
        // Maximum lets the hero shrink but not grow past its size hint, so spare height goes to
        // the stretch at the end of the column.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }

    void render()
    {
        const Skin &skin = picked();
        m_name->setText(skin.name.shown());
        m_mood->setText(skin.mood.shown());
        // Read back from the labels, so they must have their new texts first. The card is then
        // announced as one item of three lines.
        setAccessibleName(m_caption + u"\n"_s + m_name->text() + u"\n"_s + m_mood->text());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = picked();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(rect(), 22, 22);
        painter.fillPath(card, NightArea::resolve(skin.panel, this));

        const QRectF box = rect();
        // The painter does not mirror coordinates for a right-to-left layout, so the corners are
        // chosen by hand: the first glow sits top right in left-to-right and top left in
        // right-to-left, the second in the corner diagonally opposite.
        const QPointF topTrailing = rtl ? box.topLeft() : box.topRight();
        const QPointF bottomLeading = rtl ? box.bottomRight() : box.bottomLeft();
        const QColor accent = NightArea::resolve(skin.accent, this);
        // The glow is strongest within 4 pixels of the corner and gone at 220. Ending on the same
        // accent at zero strength keeps the hue constant along the fade, and filling the card's
        // path keeps it inside the rounded corners.
        QRadialGradient first(topTrailing, 220, topTrailing, 4);
        first.setColorAt(0, Tone::faded(accent, 0.45));
        first.setColorAt(1, Tone::faded(accent, 0));
        painter.fillPath(card, first);
        const QColor accent2 = NightArea::resolve(skin.accent2, this);
        QRadialGradient second(bottomLeading, 200, bottomLeading, 4);
        second.setColorAt(0, Tone::faded(accent2, 0.28));
        second.setColorAt(1, Tone::faded(accent2, 0));
        painter.fillPath(card, second);

        QPainterPath edge;
        // A 1 pixel pen is centred on its path, so the path is inset by half a pixel to keep the
        // whole line inside the widget. The radius shrinks by the same half, from 22 to 21.5, to
        // stay parallel to the card's edge.
        edge.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 21.5, 21.5);
        painter.setPen(QPen(Tone::faded(accent, 0.35), 1));
        painter.drawPath(edge);
    }

private:
    QLabel *m_name;
    QLabel *m_mood;
    QString m_caption;
};

namespace {

// Where the page was scrolled when a card was picked: the rebuild that follows makes a new page.
int &keptOffset()
{
    static int offset = 0;
    return offset;
}

} // namespace

DesignView::DesignView(QWidget *parent)
    : QWidget(parent)
    , m_hero(new DesignHero(this))
    , m_scroll(new QScrollArea(this))
{
    setObjectName(u"design"_s);
    setWindowTitle(title());
    Tint::repaint(this);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new TitleBar(title(), this));

    auto *scroll = m_scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the viewport's width, so the wrapped texts break to fit; with the horizontal
    // bar off, anything wider could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    page->addWidget(scroll, 1);

    // Created without a parent: setWidget() below hands it to the scroll area, which then owns it.
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(new AppearancePicker(body));
    column->addWidget(m_hero);

    auto *hint
        = new QLabel(L::t(u"בחר סקין. כל האפליקציה מתחלפת מיד, והבחירה נשמרת במכשיר."_s,
                         u"Pick a skin. The whole app changes at once, and the pick stays on this device."_s,
                         u"Выберите скин. Всё приложение сменится сразу, выбор сохранится на устройстве."_s),
            body);
    hint->setFont(TextStyle::footnote());
    hint->setWordWrap(true);
    hint->setTextFormat(Qt::PlainText);
    Tint::text(hint, &Skin::dim);
    column->addWidget(hint);

    for (const Skin &skin : Skins::all()) {
        // The callback captures this copy of the id and so needs no reference to the loop's skin
        // later.
        const QString id = skin.id;
        // Each card starts unselected; render() at the end of the constructor marks the right one.
        auto *card = new SkinCard(
            skin, false,
            [this, id] {
                // Read before the skin is applied, while this page and its scroll bar still hold
                // the position the user left.
                keptOffset() = m_scroll->verticalScrollBar()->value();
                Skins::apply(id);
            },
            body);
        m_cards.append(card);
        column->addWidget(card);
    }
    // Takes up the spare height when the viewport is taller than the content, so the cards stay
    // together at the top.
    column->addStretch(1);
    scroll->setWidget(body);

    // The root rebuilds the page after a change of skin; until it does, the page agrees with it.
    connect(&LookStore::shared(), &LookStore::skinChanged, this, &DesignView::render);
    // The hero's name and mood are empty until this first call.
    render();
}

QString DesignView::title()
{
    return L::t(u"עיצוב"_s, u"Design"_s, u"Оформление"_s);
}

void DesignView::render()
{
    // The id of the resolved skin is compared, not the stored text, so an unknown stored id still
    // selects the card of the skin it falls back to.
    const QString id = picked().id;
    for (SkinCard *card : std::as_const(m_cards))
        card->setSelected(card->skin().id == id);
    m_hero->render();
}

void DesignView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Both conditions matter: without the reopen flag the page was opened afresh and starts at the
    // top, and an offset of 0 needs no scrolling.
    if (Skins::reopenDesign() && keptOffset() > 0) {
        // The rebuilt page has its size only once the layout ran, and the offset before it.
        QTimer::singleShot(
            0, this, [this, offset = keptOffset()] { m_scroll->verticalScrollBar()->setValue(offset); });
    }
    // The timer's callback took its own copy of the offset, so clearing it here is harmless: with
    // 340 kept, the callback still scrolls to 340, while the next show finds 0.
    keptOffset() = 0;
    // Back on this page after the rebuild that a change of skin caused: a later rebuild (a
    // change of language, say) opens the settings at their root again.
    Skins::setReopenDesign(false);
}

void DesignView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), NightArea::resolve(Skins::current().shell, this));
}
