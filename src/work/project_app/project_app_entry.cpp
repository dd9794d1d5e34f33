/*
 * Paints the app glyph and lays out the card and chip row that lead from a project into its app.
 * The constructor makes the lasting widgets once, then rebuild() fills them from the stored title
 * and summary, and runs again when set() brings different values or LookStore reports a change.
 * isOpen() picks between two states: a button with counts, chevron and chips, or an explanation
 * that opens nothing. The buttons paint just a ground and an outline; the labels laid out in them
 * let the mouse through, so a click lands on the button and ends in ProjectAppView::push with a
 * tab index.
 */
#include "work/project_app/project_app_entry.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <array>
#include <cmath>

#include "core/lang.h"
#include "core/plural.h"
#include "kit/look_store.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "work/project_app/project_app_view.h"
#include "work/records/project_formats.h"

using namespace Qt::StringLiterals;

namespace project_app_entry_file {

// Types stay out of the anonymous namespaces here: classes and coroutine frames of this file
// hold them, which a unity build refuses for anonymous types (-Wsubobject-linkage).

namespace {

constexpr qreal glyphUnit = 46;
constexpr int cardGlyph = 46;
constexpr qreal entryCardRadius = 18;
constexpr int chipSymbol = 13;
constexpr int entryChevronSide = 14;

// Makes a label meant to sit on a button. It shows its text literally, aligns to the leading edge
// so that it follows the layout direction, and lets the mouse through; without that a press on the
// words would not reach the button below.
QLabel *entryTextLine(const QFont &font, Tone Skin::*colour, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    Tint::text(label, colour);
    return label;
}

// Multiplies the colour's own alpha instead of replacing it, so a tone that is already translucent
// stays in proportion: alpha 0.5 with opacity 0.18 gives 0.09.
QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

} // namespace

// A button drawn by what is laid out in it; the whole rectangle takes the click.
class LaidOutButton : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

protected:
    // The button has no text or icon of its own to measure, so its size is that of its layout.
    // Until a layout is installed the size is invalid, which Qt reads as no recommendation.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
};

// The card's ground: the accent fading into the panel from the top leading corner, in a rounded
// frame of the accent.
class CardFace : public LaidOutButton
{
public:
    using LaidOutButton::LaidOutButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A one-pixel pen is centred on its path, so the half-pixel inset puts the stroke on whole
        // pixels and keeps it inside the widget.
        const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(outline, entryCardRadius, entryCardRadius);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // A gradient knows nothing of the layout direction, so both ends are mirrored by hand:
        // right to left it runs from the top right corner to the bottom left.
        QLinearGradient ground(
            rtl ? outline.topRight() : outline.topLeft(), rtl ? outline.bottomLeft() : outline.bottomRight());
        ground.setColorAt(0, withOpacity(skin.accent.resolve(), 0.18));
        ground.setColorAt(1, skin.panel.resolve());
        painter.fillPath(path, ground);
        // Focus reached by the keyboard rings the card fully in the accent.
        const bool focused = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
        // At rest the frame is 1 px at 30 % of the accent; with keyboard focus it is 2 px at full
        // strength.
        painter.setPen(QPen(withOpacity(skin.accent.resolve(), focused ? 1.0 : 0.30), focused ? 2 : 1));
        painter.drawPath(path);
    }
};

class EntryChip : public LaidOutButton
{
public:
    using LaidOutButton::LaidOutButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Half the height makes the ends full semicircles at any text size: a chip 32 px high has
        // an outline of 31 and a radius of 15.5.
        const qreal radius = outline.height() / 2;
        QPainterPath path;
        path.addRoundedRect(outline, radius, radius);
        painter.fillPath(path, withOpacity(skin.frost.resolve(), 0.05));
        // Qt keeps this attribute on the top-level window, so it has to be asked of window() and
        // not of the chip.
        const bool focused = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
        painter.setPen(QPen(focused ? skin.accent.resolve() : skin.line.resolve(), focused ? 2 : 1));
        painter.drawPath(path);
    }
};

} // namespace project_app_entry_file

using namespace project_app_entry_file;

// ---- AppGlyph

AppGlyph::AppGlyph(qreal size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    // Rounded up so that a fractional size is not clipped: 46.5 takes a widget of 47, while
    // painting still uses 46.5.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    // Decoration: nothing to read out and nothing to click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // The accent is read at each paint, so a repaint is enough to take up a new look. qOverload
    // picks the update() without arguments from its overloads.
    connect(&LookStore::shared(), &LookStore::changed, this, qOverload<>(&QWidget::update));
}

AppGlyph::Geometry AppGlyph::geometry(qreal size)
{
    const qreal u = size / glyphUnit;
    // The values stand in the order of the struct's fields: spacing, margin, tile radius,
    // background radius. The last, the tile side, is a placeholder until the next statement works
    // it out.
    Geometry shape {4 * u, 9 * u, 3.5 * u, 13 * u, 0};
    // Two margins, two tiles and one gap fill the side exactly. At 46 that is (46 - 18 - 4) / 2 =
    // 12, at 92 it is (92 - 36 - 8) / 2 = 24.
    shape.tile = (size - 2 * shape.margin - shape.spacing) / 2;
    return shape;
}

QSize AppGlyph::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void AppGlyph::paintEvent(QPaintEvent *)
{
    const Geometry shape = geometry(m_size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Skins::current().accent.resolve());
    painter.drawRoundedRect(QRectF(0, 0, m_size, m_size), shape.backgroundRadius, shape.backgroundRadius);
    // Opacities by row and by position from the leading edge: a diagonal of the brighter tiles.
    static constexpr std::array<std::array<qreal, 2>, 2> opacities {{{0.92, 0.55}, {0.55, 0.92}}};
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int row = 0; row < 2; ++row) {
        for (int place = 0; place < 2; ++place) {
            // The opacity goes by place and the position by column, so right to left mirrors the
            // picture: the brighter tiles then lie at the top right and bottom left.
            const int column = rtl ? 1 - place : place;
            // At size 46 column 0 starts at 9 and column 1 at 9 + 16 = 25, which ends at 37 and
            // leaves the same margin of 9.
            const QRectF tile(shape.margin + column * (shape.tile + shape.spacing),
                shape.margin + row * (shape.tile + shape.spacing), shape.tile, shape.tile);
            QColor white(Qt::white);
            white.setAlphaF(opacities[std::size_t(row)][std::size_t(place)]);
            painter.setBrush(white);
            painter.drawRoundedRect(tile, shape.tileRadius, shape.tileRadius);
        }
    }
}

void AppGlyph::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The tiles are placed by layout direction at paint time, so a change of direction needs a
    // repaint of its own.
    if (event->type() == QEvent::LayoutDirectionChange)
        update();
}

// ---- ProjectAppEntry

struct ProjectAppEntry::Parts
{
    // These are plain pointers: the widgets belong to their Qt parents, and destroying Parts
    // deletes none of them.
    CardFace *card = nullptr;
    QLabel *label = nullptr;
    QLabel *title = nullptr;
    QLabel *description = nullptr;
    QLabel *counts = nullptr;
    SymbolView *chevron = nullptr;
    QScrollArea *chipScroll = nullptr;
    // Replaced on each rebuild(), so a pointer to it or to one of its chips must not be kept
    // across a rebuild.
    QWidget *chipRow = nullptr;
};

// Creates the widgets and connections that last as long as the entry and leaves summary texts and
// chips to rebuild(). The size policy is fixed vertically, so the entry takes the height its
// contents ask for and does not stretch.
ProjectAppEntry::ProjectAppEntry(
    qint64 projectId, QString projectTitle, std::optional<ProjectAppSummary> summary, QWidget *parent)
    : QWidget(parent)
    , m_projectId(projectId)
    , m_projectTitle(std::move(projectTitle))
    , m_summary(std::move(summary))
    , m_parts(std::make_unique<Parts>())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Parts &parts = *m_parts;
    parts.card = new CardFace(this);
    parts.card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    parts.label = entryTextLine(TextStyle::weighted(TextStyle::caption(), QFont::Bold), &Skin::accent,
        u"project.app.label"_s, parts.card);
    parts.title = entryTextLine(TextStyle::headline(), &Skin::text, u"project.app.title"_s, parts.card);
    parts.title->setWordWrap(true);
    parts.description
        = entryTextLine(TextStyle::footnote(), &Skin::dim, u"project.app.description"_s, parts.card);
    parts.description->setWordWrap(true); // never cut short: the card grows instead
    parts.counts = entryTextLine(TextStyle::caption2(), &Skin::faint, u"project.app.counts"_s, parts.card);
    parts.counts->setWordWrap(true);
    parts.chevron = new SymbolView(
        u"chevron.forward"_s, entryChevronSide, [] { return Skins::current().faint; }, parts.card);
    parts.chevron->setObjectName(u"project.app.chevron"_s);
    // Like the labels, the chevron must not catch the press, or the trailing end of the card would
    // be dead to clicks.
    parts.chevron->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins({});
    texts->setSpacing(3);
    texts->addWidget(parts.label);
    texts->addWidget(parts.title);
    texts->addWidget(parts.description);
    texts->addWidget(parts.counts);
    auto *row = new QHBoxLayout(parts.card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(new AppGlyph(cardGlyph, parts.card), 0, Qt::AlignVCenter);
    // The stretch of 1 gives spare width to the texts; glyph and chevron keep their own size at
    // the two ends.
    row->addLayout(texts, 1);
    row->addWidget(parts.chevron, 0, Qt::AlignVCenter);
    // Connected once. The slot reads the members at the moment of the click, so set() needs no new
    // connection. The check is needed because the closed card is still an enabled button that
    // emits clicked; the open one goes to tab 0.
    connect(parts.card, &QAbstractButton::clicked, this, [this] {
        if (isOpen(m_summary))
            ProjectAppView::push(this, m_projectId, 0);
    });

    parts.chipScroll = new QScrollArea(this);
    parts.chipScroll->setObjectName(u"project.app.chips"_s);
    parts.chipScroll->setFrameShape(QFrame::NoFrame);
    parts.chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    parts.chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the row grow to the viewport when the chips are narrower than it. When they are wider
    // the row keeps its minimum width and scrolls, without a visible bar.
    parts.chipScroll->setWidgetResizable(true);
    parts.chipScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    parts.chipScroll->viewport()->setAutoFillBackground(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(10);
    column->addWidget(parts.card);
    column->addWidget(parts.chipScroll);

    // The texts are in the interface language: a new one rewrites them.
    connect(&LookStore::shared(), &LookStore::changed, this, &ProjectAppEntry::rebuild);
    // Has to come after all the widgets above exist, since rebuild() writes to the labels and the
    // scroll area without checking them for null.
    rebuild();
}

// Defined here, where Parts is complete: the unique_ptr cannot delete a type that the header only
// declares.
ProjectAppEntry::~ProjectAppEntry() = default;

void ProjectAppEntry::set(qint64 projectId, QString projectTitle, std::optional<ProjectAppSummary> summary)
{
    // Equal values leave the widgets alone. A rebuild deletes the chips, and with them the
    // keyboard focus one may hold and the scroll position of the row.
    if (projectId == m_projectId && projectTitle == m_projectTitle && summary == m_summary)
        return;
    m_projectId = projectId;
    m_projectTitle = std::move(projectTitle);
    m_summary = std::move(summary);
    rebuild();
}

bool ProjectAppEntry::isOpen(const std::optional<ProjectAppSummary> &summary)
{
    // One page or one gallery item is enough. No summary, or one with tabs but zero of both
    // counts, is closed.
    return summary && (summary->pages > 0 || summary->galleryItems > 0);
}

// The position in this list is the tab index handed to ProjectAppView::push, so the order matters.
// With 5 gallery items and tabs A and B the result is Gallery, A, B, and B opens tab 2; with no
// gallery items B is 1. Without a summary the list is empty.
QStringList ProjectAppEntry::chips(const std::optional<ProjectAppSummary> &summary)
{
    if (!summary)
        return {};
    QStringList chips;
    if (summary->galleryItems >= 1)
        chips.append(summary->galleryTitle.isEmpty() ? L::t(u"גלריה"_s, u"Gallery"_s, u"Галерея"_s)
                                                     : summary->galleryTitle);
    chips.append(summary->tabs);
    return chips;
}

// Joins up to three parts with a middle dot. The page count is written even when it is zero, as
// for an app that has just gallery items; the other two parts appear only when they have something
// to say. No summary gives an empty string.
QString ProjectAppEntry::countLine(const std::optional<ProjectAppSummary> &summary)
{
    if (!summary)
        return {};
    // Hebrew spells out the single page without a number. The Russian wording puts the number
    // after a colon and so needs one form for all counts.
    QString line = Plural::text(summary->pages, {.one = u"עמוד אחד"_s, .other = u"%1 עמודים"_s},
        {.one = u"%1 page"_s, .other = u"%1 pages"_s}, {.other = u"Страниц: %1"_s});
    if (summary->galleryItems >= 1) {
        line += u" · "_s
            + Plural::text(summary->galleryItems, {.one = u"תוצר אחד"_s, .other = u"%1 תוצרים"_s},
                {.one = u"%1 deliverable"_s, .other = u"%1 deliverables"_s}, {.other = u"Материалов: %1"_s});
    }
    if (summary->updatedAt) {
        const QString day = projectDate(summary->updatedAt);
        line += u" · "_s + L::t(u"עודכן "_s + day, u"updated "_s + day, u"обновлено "_s + day);
    }
    return line;
}

// Brings all texts, the card's behaviour and the chips in line with the members. It runs from the
// constructor, from set() and on each look change, so it must set both states completely and
// assume nothing about the previous one.
void ProjectAppEntry::rebuild()
{
    Parts &parts = *m_parts;
    const bool open = isOpen(m_summary);
    // Stands in for a missing summary, so that the title and subtitle below can be read without a
    // check; an empty title falls back to the project's.
    const ProjectAppSummary shown = m_summary.value_or(ProjectAppSummary {});

    parts.label->setText(L::t(u"אפליקציית פרויקט"_s, u"Project App"_s, u"Приложение проекта"_s));
    parts.title->setText(shown.title.isEmpty() ? m_projectTitle : shown.title);
    // The closed state is tested first, so a subtitle that comes with an empty app does not
    // replace the explanation.
    if (!open)
        parts.description->setText(L::t(
            u"הפרויקט בונה את האפליקציה שלו תוך כדי שהוא מחליט דברים. אפשר לבקש ממנו להוסיף עמוד, למשל את תוכנית השיווק."_s,
            u"The project builds its app as it decides things. Ask it to add a page, for example the marketing plan."_s,
            u"Проект собирает своё приложение по мере решений. Попросите добавить страницу, например маркетинговый план."_s));
    else if (!shown.subtitle.isEmpty())
        parts.description->setText(shown.subtitle);
    else
        parts.description->setText(L::t(u"כל מה שהחלטנו בפרויקט, בטאבים שנוח לקרוא."_s,
            u"Everything this project decided, as tabs you can read."_s,
            u"Всё, что решено в проекте, во вкладках для чтения."_s));
    // Cleared as well as hidden, so no counts from an earlier open state stay in the label.
    parts.counts->setText(open ? countLine(m_summary) : QString());
    parts.counts->setVisible(open);
    parts.chevron->setVisible(open);

    // Only the open card is the way in: the empty one is no button for the keyboard or the mouse.
    parts.card->setObjectName(open ? u"project.app"_s : QString());
    parts.card->setFocusPolicy(open ? Qt::TabFocus : Qt::NoFocus);
    parts.card->setCursor(open ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The card has no text of its own for a screen reader, so its name is put together from the
    // labels. This has to follow the setText calls above, or it would speak the previous texts.
    const QString spoken = parts.label->text() + u", "_s + parts.title->text();
    parts.card->setAccessibleName(spoken);
    parts.card->setAccessibleDescription(
        open ? parts.description->text() + u", "_s + parts.counts->text() : parts.description->text());

    // The chips are made anew (setWidget drops the old row): their number and texts follow the
    // summary.
    parts.chipRow = new QWidget;
    parts.chipRow->setAutoFillBackground(false);
    auto *chipLine = new QHBoxLayout(parts.chipRow);
    chipLine->setContentsMargins({});
    chipLine->setSpacing(8);
    const QStringList entries = open ? chips(m_summary) : QStringList();
    // Uses the same condition as chips(), which puts the gallery first. The two must change
    // together, or the grid symbol lands on an ordinary tab.
    const int galleryChips = open && shown.galleryItems >= 1 ? 1 : 0;
    for (int at = 0; at < entries.size(); ++at) {
        auto *chip = new EntryChip(parts.chipRow);
        chip->setObjectName(u"project.app.chip."_s + QString::number(at));
        chip->setAccessibleName(entries.at(at));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFocusPolicy(Qt::TabFocus);
        auto *inside = new QHBoxLayout(chip);
        inside->setContentsMargins(12, 8, 12, 8);
        inside->setSpacing(5);
        if (at < galleryChips) {
            auto *grid = new SymbolView(
                u"square.grid.2x2.fill"_s, chipSymbol, [] { return Skins::current().accent; }, chip);
            grid->setObjectName(u"project.app.chip.symbol"_s);
            grid->setAttribute(Qt::WA_TransparentForMouseEvents);
            inside->addWidget(grid, 0, Qt::AlignVCenter);
        }
        QLabel *text = entryTextLine(TextStyle::weighted(TextStyle::caption(), QFont::DemiBold), &Skin::text,
            u"project.app.chip.text"_s, chip);
        text->setText(entries.at(at));
        inside->addWidget(text, 0, Qt::AlignVCenter);
        // The index is captured by value, since the loop variable is gone by the time of a click.
        connect(chip, &QAbstractButton::clicked, this, [this, at] {
            if (isOpen(m_summary))
                ProjectAppView::push(this, m_projectId, at);
        });
        chipLine->addWidget(chip);
    }
    // Takes up the width left over, so a few chips stay together at the leading edge.
    chipLine->addStretch(1);
    // The scroll area takes ownership of the new row and deletes the old one at once. The row is
    // filled first because its size is taken from its layout.
    parts.chipScroll->setWidget(parts.chipRow);
    // A scroll area does not take its height from its content this exactly, so the row's hint is
    // fixed here. It is measured anew each time because a look change can alter the chips.
    parts.chipScroll->setFixedHeight(parts.chipRow->sizeHint().height());
    parts.chipScroll->setVisible(!entries.isEmpty());
    // Tells the parent layout that the wanted height may have changed, as when the chip row
    // appears or goes.
    updateGeometry();
}
