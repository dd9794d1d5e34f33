/*
 * Builds the gallery's front page: a heading with a summary line, one card per shelf, a browser
 * for items that belong to no shelf, and a failure line. GalleryHome::refresh runs once at
 * construction and again on the model's changed signal, and brings these parts up to date from the
 * model. It compares the shelves with those it last built cards for: if they differ the cards are
 * made anew, otherwise each card just refreshes its counts. A click on a card pushes that shelf's
 * view onto the page stack around this page.
 */
#include "work/gallery/gallery_home.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "core/bidi.h"
#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "work/gallery/gallery_browser.h"
#include "work/gallery/gallery_model.h"
#include "work/gallery/gallery_picture.h"
#include "work/gallery/gallery_shelf_view.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int cardHeight = 236;
constexpr int cardCorner = 22;

// How many of one kind a shelf holds, on a frosted capsule: the kind's symbol and the count.
class KindCount : public QWidget
{
public:
    KindCount(const QString &symbol, qsizetype count, QWidget *parent)
        : QWidget(parent)
        , m_symbol(symbol)
        , m_count(QString::number(count))
    {
        // The font is set on the widget because sizeHint and paintEvent both measure with
        // fontMetrics, and the capsule fits its text just as long as they use the same one.
        setFont(TextStyle::weighted(TextStyle::caption(), QFont::DemiBold));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    const QString &count() const { return m_count; }

    // The symbol is a square as high as the font's ascent. With an ascent of 11, a line height of
    // 14 and a count 14 wide, the capsule is 16 + 11 + 4 + 14 = 45 by 22. The fixed size policy
    // holds it there.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics = fontMetrics();
        return {padX * 2 + metrics.ascent() + gap + metrics.horizontalAdvance(m_count),
            metrics.height() + 2 * padY};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, QColor(255, 255, 255, 46));
        const QFontMetrics metrics = fontMetrics();
        const int side = metrics.ascent();
        const bool rtl = isRightToLeft();
        // Symbol and count swap sides in a right-to-left layout. The count gets what is left after
        // padding, symbol and gap, which at the hinted size is its own width.
        const int symbolX = rtl ? width() - padX - side : padX;
        Symbols::paint(painter, QRectF(symbolX, (height() - side) / 2.0, side, side), m_symbol, Qt::white);
        painter.setPen(Qt::white);
        const int textX = rtl ? padX : padX + side + gap;
        painter.drawText(
            QRect(textX, 0, width() - 2 * padX - side - gap, height()), Qt::AlignCenter, m_count);
    }

private:
    static constexpr int padX = 8;
    static constexpr int padY = 4;
    static constexpr int gap = 4;
    QString m_symbol;
    QString m_count;
};

// Darkens the picture towards the bottom so the white text over it reads, and outlines the card.
class CardShade : public QWidget
{
public:
    explicit CardShade(QWidget *parent)
        : QWidget(parent)
    {
        // Applies to the children too, so presses on the text block laid out in the shade go
        // through to the card underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cardCorner, cardCorner);
        // Runs from clear at the top to nearly black at the bottom, where the text stands. Alpha
        // rises slowly to 89 at half height and faster after that: three quarters down it is about
        // 160 of 255.
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(0.5, QColor(0, 0, 0, 89));
        shade.setColorAt(1, QColor(0, 0, 0, 230));
        painter.fillPath(shape, shade);
        QPainterPath edge;
        edge.addRoundedRect(
            QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardCorner - 0.5, cardCorner - 0.5);
        painter.setPen(QPen(Skins::current().line.resolve(), 1));
        painter.drawPath(edge);
    }
};

// One shelf: its cover picture, darkened towards the bottom, with its title, subtitle, what it
// holds by kind and how much of it is approved. A press opens the shelf's page.
class ShelfCard : public QAbstractButton
{
public:
    ShelfCard(GalleryModel *model, const ProjectGallery::Shelf &shelf, QWidget *parent)
        : QAbstractButton(parent)
        , m_model(model)
        , m_shelf(shelf)
        , m_picture(shelf.cover ? new GalleryPicture(model->path(*shelf.cover, true), false, this) : nullptr)
        , m_shade(new CardShade(this))
        , m_title(new QLabel(shelf.title, this))
        , m_subtitle(new ClampedText(TextStyle::footnote(), &Skin::text, 2, this))
        , m_kinds(new QHBoxLayout)
        , m_seal(new QLabel(this))
        , m_sealText(new QLabel(this))
    {
        setObjectName(u"gallery.shelf."_s + shelf.key);
        setAccessibleName(shelf.title);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(cardHeight);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        if (m_picture) {
            m_picture->setCornerRadius(cardCorner);
            m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        }

        m_title->setFont(TextStyle::weighted(TextStyle::title2(), QFont::Bold));
        m_title->setTextFormat(Qt::PlainText);
        m_title->setWordWrap(true);
        Tint::text(m_title, Tone(Qt::white, Qt::white));
        m_subtitle->setFixedTone(Tone(QColor(255, 255, 255, 209), QColor(255, 255, 255, 209)));
        m_subtitle->setText(shelf.subtitle);
        // A hidden subtitle takes no room in the layout, so the title moves down to the row of
        // counts instead of leaving a gap.
        m_subtitle->setVisible(!shelf.subtitle.isEmpty());
        const QFont caption = TextStyle::weighted(TextStyle::caption(), QFont::Bold);
        m_sealText->setFont(caption);
        m_sealText->setObjectName(u"gallery.shelf.approved"_s);

        // The text block over the shade, inset 16 and standing on the bottom edge.
        auto *block = new QVBoxLayout(m_shade);
        block->setContentsMargins(16, 16, 16, 16);
        block->setSpacing(6);
        // The stretch takes up the spare height and pushes the text to the bottom, over the
        // darkest part of the shade.
        block->addStretch(1);
        block->addWidget(m_title);
        block->addWidget(m_subtitle);
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        m_kinds->setSpacing(6);
        row->addLayout(m_kinds);
        row->addStretch(1);
        auto *sealRow = new QHBoxLayout;
        sealRow->setSpacing(4);
        sealRow->addWidget(m_seal);
        sealRow->addWidget(m_sealText);
        row->addLayout(sealRow);
        block->addLayout(row);
        for (QWidget *part : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_subtitle),
                 static_cast<QWidget *>(m_seal), static_cast<QWidget *>(m_sealText)})
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Written by the service: its own direction, whatever the interface language.
        contentDirection(m_shade, shelf.title + u'\n' + shelf.subtitle);
        // Comes last, as it fills m_kinds, which has to sit inside the block's layout by then.
        refresh();
    }

    const ProjectGallery::Shelf &shelf() const { return m_shelf; }

    // Brings the counts by kind and the approved total up to date, and leaves cover, title and
    // subtitle as they were built. If the model is gone the last numbers stay.
    void refresh()
    {
        if (!m_model)
            return;
        // takeAt hands over the layout item but does not delete its widget, so both are deleted
        // here, the widget first because it is reached through the item. Without this the old
        // capsules would stay on the card beside the new ones.
        while (QLayoutItem *item = m_kinds->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const GalleryKind &kind : m_model->kinds(m_shelf.key)) {
            auto *count = new KindCount(kind.symbol(), m_model->items(m_shelf.key, kind).size(), m_shade);
            count->setObjectName(u"gallery.shelf.kind."_s + kind.raw());
            count->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_kinds->addWidget(count);
        }
        const auto [approved, total] = m_model->approved(m_shelf.key);
        // The seal and its numbers turn green from the first approved item on; at 0 they are a
        // translucent white.
        const QColor tone = approved > 0 ? Ink::green().resolve() : QColor(255, 255, 255, 179);
        const int side = m_sealText->fontMetrics().ascent();
        m_seal->setPixmap(Symbols::pixmap(u"checkmark.seal.fill"_s, side, tone, devicePixelRatioF()));
        m_sealText->setText(QString::number(approved) + u'/' + QString::number(total));
        Tint::text(m_sealText, Tone(tone, tone));
    }

protected:
    // Picture and shade are in no layout: both are stretched over the whole card by hand whenever
    // its size changes.
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractButton::resizeEvent(event);
        if (m_picture)
            m_picture->setGeometry(rect());
        m_shade->setGeometry(rect());
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Skins::current().accent.resolve(), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cardCorner - 1, cardCorner - 1);
    }

private:
    QPointer<GalleryModel> m_model;
    ProjectGallery::Shelf m_shelf;
    GalleryPicture *m_picture;
    CardShade *m_shade;
    QLabel *m_title;
    ClampedText *m_subtitle;
    QHBoxLayout *m_kinds;
    QLabel *m_seal;
    QLabel *m_sealText;
};

} // namespace

GalleryHome::GalleryHome(GalleryModel *model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_title(new QLabel(this))
    , m_summary(new QLabel(this))
    , m_cardColumn(new QWidget(this))
    , m_cards(new QVBoxLayout(m_cardColumn))
    , m_more(new QLabel(this))
    , m_column(new QVBoxLayout(this))
    , m_failure(new QLabel(this))
{
    setObjectName(u"gallery.home"_s);
    m_title->setObjectName(u"gallery.title"_s);
    m_title->setFont(TextStyle::weighted(TextStyle::largeTitle(), QFont::Bold));
    Tint::text(m_title, &Skin::text);
    m_summary->setObjectName(u"gallery.summary"_s);
    m_summary->setFont(TextStyle::weighted(TextStyle::footnote(), QFont::Medium));
    Tint::text(m_summary, &Skin::dim);
    m_more->setObjectName(u"gallery.more"_s);
    m_more->setFont(TextStyle::weighted(TextStyle::title3(), QFont::Bold));
    m_more->setContentsMargins(0, 6, 0, 0);
    Tint::text(m_more, &Skin::text);
    m_failure->setObjectName(u"gallery.failure"_s);
    m_failure->setFont(TextStyle::caption());
    Tint::text(m_failure, Ink::pink());
    for (QLabel *label : {m_title, m_summary, m_more, m_failure}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    m_cards->setContentsMargins({});
    m_cards->setSpacing(16);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(m_title);
    heading->addWidget(m_summary);
    m_column->setContentsMargins({});
    m_column->setSpacing(16);
    m_column->addLayout(heading);
    m_column->addWidget(m_cardColumn);
    m_column->addWidget(m_more);
    m_column->addWidget(m_failure);
    // Keeps the content at the top when the page is taller than what it holds.
    m_column->addStretch(1);

    if (m_model)
        connect(m_model, &GalleryModel::changed, this, &GalleryHome::refresh);
    // Runs after the layouts are complete, because it looks up the failure line's place in
    // m_column to insert the browser before it.
    refresh();
}

QString GalleryHome::fallbackTitle()
{
    return L::t(u"גלריה"_s, u"Gallery"_s, u"Галерея"_s);
}

// Counts over the whole gallery, whether on a shelf or not. With 3 of 8 items approved the line
// starts with 3/8, followed by a count for each kind that occurs, in the order of
// GalleryKind::all(). An item whose kind matches none of those still counts in the 8.
QString GalleryHome::summary(const ProjectGallery &gallery)
{
    int approved = 0;
    for (const ProjectGallery::Item &item : gallery.items) {
        if (item.status == u"approved"_s)
            ++approved;
    }
    QStringList phrases {QString::number(approved) + u'/' + QString::number(gallery.items.size()) + u' '
        + L::t(u"אושרו"_s, u"approved"_s, u"одобрено"_s)};
    for (const GalleryKind &kind : GalleryKind::all()) {
        const auto count = std::count_if(gallery.items.cbegin(), gallery.items.cend(),
            [&](const ProjectGallery::Item &item) { return item.kind == kind.raw(); });
        if (count > 0)
            phrases.append(QString::number(count) + u' ' + kind.label());
    }
    return phrases.join(u" · "_s);
}

QWidget *GalleryHome::card(const QString &key) const
{
    // Looks at direct children alone, since labels inside the cards carry names with the same
    // prefix, such as gallery.shelf.approved. Gives null when no card has this key.
    return m_cardColumn->findChild<QWidget *>(u"gallery.shelf."_s + key, Qt::FindDirectChildrenOnly);
}

// Walks the layout and not the child list, so the cards come in the order in which the shelves
// were added.
QList<QWidget *> GalleryHome::cards() const
{
    QList<QWidget *> out;
    for (int at = 0; at < m_cards->count(); ++at) {
        if (QWidget *widget = m_cards->itemAt(at)->widget())
            out.append(widget);
    }
    return out;
}

void GalleryHome::refresh()
{
    if (!m_model)
        return;
    const ProjectGallery &gallery = m_model->gallery();
    m_title->setText(gallery.title.isEmpty() ? fallbackTitle() : gallery.title);
    // The gallery's own title sets the direction; the built-in heading stays left to right.
    m_title->setLayoutDirection(Bidi::direction(gallery.title));
    // The leading edge follows the layout direction just set, so a right-to-left title starts at
    // the right.
    m_title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_summary->setText(summary(gallery));

    // Rebuilding throws away the cards with their cover pictures and any keyboard focus on them,
    // so it is done just when the shelves themselves changed. A change in the items alone, such as
    // a new approval, takes the cheaper branch below.
    if (gallery.groups != m_shelves) {
        while (QLayoutItem *item = m_cards->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const ProjectGallery::Shelf &shelf : gallery.groups) {
            auto *card = new ShelfCard(m_model, shelf, m_cardColumn);
            // The card is the sender, so the connection ends with it and the captured pointer is
            // not used after a rebuild. Outside a page stack, or once the model is gone, a click
            // does nothing.
            connect(card, &QAbstractButton::clicked, this, [this, card] {
                PageStack *stack = PageStack::of(this);
                if (!stack || !m_model)
                    return;
                const ProjectGallery::Shelf &shelf = card->shelf();
                stack->push(
                    new GalleryShelfView(m_model, shelf.key), shelf.title, u"gallery-shelf."_s + shelf.key);
            });
            m_cards->addWidget(card);
        }
        // Remembered for the comparison at the next refresh; without it the cards would be rebuilt
        // each time.
        m_shelves = gallery.groups;
    } else {
        for (QWidget *card : cards())
            static_cast<ShelfCard *>(card)->refresh();
    }
    m_cardColumn->setVisible(!gallery.groups.isEmpty());

    // An item with an empty grp stands on no shelf and would not be reachable through the cards.
    // The browser exists just while there is such an item; an empty gallery has none.
    const bool unshelved = std::any_of(gallery.items.cbegin(), gallery.items.cend(),
        [](const ProjectGallery::Item &item) { return item.grp.isEmpty(); });
    if (unshelved && !m_browser) {
        m_browser = new GalleryBrowser(m_model, QString(), this);
        // Goes in right before the failure line, which puts it under the More heading.
        m_column->insertWidget(m_column->indexOf(m_failure), m_browser);
    } else if (!unshelved && m_browser) {
        delete m_browser;
        // Cleared by hand so that a later refresh sees no browser and can create one again.
        m_browser = nullptr;
    }
    m_more->setText(L::t(u"עוד"_s, u"More"_s, u"Ещё"_s));
    // The heading separates loose items from the cards above, so it is hidden when there are no
    // shelves and the browser stands alone.
    m_more->setVisible(unshelved && !gallery.groups.isEmpty());

    m_failure->setText(m_model->failure());
    m_failure->setVisible(!m_model->failure().isEmpty());
}
