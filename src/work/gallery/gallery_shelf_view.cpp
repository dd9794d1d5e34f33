/*
 * Builds one scrolling page, a tall cover over a browser, and fills it from the model by key. The
 * constructor makes the widgets and ends in `refresh()`, which then runs again on each change
 * signal of the model. Each run looks the shelf up anew, so a shelf that has gone simply empties
 * the labels and removes the picture. The cover block stacks two layers: the picture below, and a
 * shade above it that is also the parent of the labels and the bar.
 */
#include "work/gallery/gallery_shelf_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "core/bidi.h"
#include "core/lang.h"
#include "kit/centred_column.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/thin_bar.h"
#include "kit/tint.h"
#include "work/gallery/gallery_browser.h"
#include "work/gallery/gallery_home.h"
#include "work/gallery/gallery_model.h"
#include "work/gallery/gallery_picture.h"

using namespace Qt::StringLiterals;

namespace {

// Returns null for a missing model or an unknown key. The pointer reaches into the list that was
// searched, so use it at once and look it up again after a change instead of storing it.
const ProjectGallery::Shelf *shelfOf(const GalleryModel *model, const QString &key)
{
    if (!model)
        return nullptr;
    const QList<ProjectGallery::Shelf> &shelves = model->gallery().groups;
    const auto found = std::find_if(shelves.cbegin(), shelves.cend(),
        [&](const ProjectGallery::Shelf &shelf) { return shelf.key == key; });
    return found == shelves.cend() ? nullptr : &*found;
}

// Fades the cover into the page: clear at the middle, the page's colour at the bottom.
class CoverShade : public QWidget
{
public:
    explicit CoverShade(QWidget *parent)
        : QWidget(parent)
    {
        Tint::repaint(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor shell = Skins::current().shell.resolve();
        QColor clear = shell;
        clear.setAlphaF(0);
        QColor partway = shell;
        // Scaled by the page colour's own alpha, so the step stays in proportion if that colour is
        // translucent. At a height of 340 the cover is untouched down to 170, 60% covered at 255
        // and fully covered at 340.
        partway.setAlphaF(0.6 * shell.alphaF());
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0, clear);
        shade.setColorAt(0.5, clear);
        shade.setColorAt(0.75, partway);
        shade.setColorAt(1, shell);
        painter.fillRect(rect(), shade);
    }
};

// The cover block: the picture, the shade over it, and the text block on the shade; the picture
// and the shade follow the block's size.
class CoverBlock : public QWidget
{
public:
    explicit CoverBlock(QWidget *parent)
        : QWidget(parent)
        , shade(new CoverShade(this))
    {
        setObjectName(u"gallery.shelf.cover"_s);
        setFixedHeight(GalleryShelfView::coverHeight);
    }

    // A new child widget starts on top of its siblings, so the picture has to be put under the
    // shade or it would hide the text. Showing it is left to the caller.
    void setPicture(GalleryPicture *picture)
    {
        m_picture = picture;
        if (m_picture) {
            m_picture->setGeometry(rect());
            m_picture->stackUnder(shade);
        }
    }

    CoverShade *shade;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (m_picture)
            m_picture->setGeometry(rect());
        shade->setGeometry(rect());
    }

private:
    // `refresh()` deletes the picture without telling this block; the guarded pointer then turns
    // null and a later resize skips it.
    QPointer<GalleryPicture> m_picture;
};

} // namespace

GalleryShelfView::GalleryShelfView(GalleryModel *model, QString key, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_key(std::move(key))
    , m_scroll(nullptr)
    , m_coverBlock(nullptr)
    , m_title(new QLabel)
    , m_subtitle(new QLabel)
    , m_bar(nullptr)
    , m_progress(new QLabel)
    , m_browser(nullptr)
    , m_failure(new QLabel)
{
    setObjectName(u"gallery.shelf.page"_s);
    Tint::repaint(this);

    auto *column = new QWidget;
    auto *cover = new CoverBlock(column);
    m_coverBlock = cover;
    auto *block = new QVBoxLayout(cover->shade);
    block->setContentsMargins(18, 0, 18, 4);
    block->setSpacing(8);
    // The stretch takes the spare height, pushing the text down to where the shade is densest.
    block->addStretch(1);
    m_title->setObjectName(u"gallery.shelf.title"_s);
    m_title->setFont(TextStyle::weighted(TextStyle::largeTitle(), QFont::Bold));
    Tint::text(m_title, &Skin::text);
    m_subtitle->setObjectName(u"gallery.shelf.subtitle"_s);
    m_subtitle->setFont(TextStyle::subheadline());
    Tint::text(m_subtitle, &Skin::dim);
    m_progress->setObjectName(u"gallery.shelf.progress"_s);
    m_progress->setFont(TextStyle::weighted(TextStyle::caption(), QFont::DemiBold));
    Tint::text(m_progress, &Skin::dim);
    m_failure->setObjectName(u"gallery.shelf.failure"_s);
    m_failure->setFont(TextStyle::caption());
    Tint::text(m_failure, Ink::pink());
    m_failure->setContentsMargins(18, 0, 18, 0);
    // Plain text because QLabel otherwise guesses the format, and a title that looks like markup
    // would be rendered as such.
    for (QLabel *label : {m_title, m_subtitle, m_failure}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    m_progress->setTextFormat(Qt::PlainText);
    block->addWidget(m_title);
    block->addWidget(m_subtitle);
    auto *progressRow = new QHBoxLayout;
    progressRow->setSpacing(10);
    m_bar = new ThinBar([] { return Ink::green(); }, cover->shade);
    m_bar->setObjectName(u"gallery.shelf.bar"_s);
    progressRow->addWidget(m_bar, 1, Qt::AlignVCenter);
    progressRow->addWidget(m_progress, 0, Qt::AlignVCenter);
    // The progress label has no parent until here: adding the row to a layout already installed on
    // the shade hands its widgets to the shade.
    block->addLayout(progressRow);

    m_browser = new GalleryBrowser(model, m_key, column);
    auto *browserFrame = new QVBoxLayout;
    browserFrame->setContentsMargins(14, 0, 14, 0);
    browserFrame->addWidget(m_browser);

    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 30);
    stack->setSpacing(18);
    stack->addWidget(cover);
    stack->addLayout(browserFrame);
    stack->addWidget(m_failure);
    stack->addStretch(1);

    m_scroll = verticalScroller(new CentredColumn(column, GalleryHome::widest, QMargins()));
    m_scroll->setObjectName(u"gallery.shelf.scroll"_s);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->addWidget(m_scroll);

    if (m_model)
        connect(m_model, &GalleryModel::changed, this, &GalleryShelfView::refresh);
    // The connection reports later changes alone, so the first fill is done by hand.
    refresh();
}

QString GalleryShelfView::progress(int approved, int total)
{
    // Both numbers go into one `arg` call, which fills the two places in a single pass, so a
    // translation may put them in either order.
    const QString a = QString::number(approved);
    const QString t = QString::number(total);
    return L::t(
        u"%1 מתוך %2 אושרו"_s.arg(a, t), u"%1 of %2 approved"_s.arg(a, t), u"Одобрено %1 из %2"_s.arg(a, t));
}

// Converted before dividing, as whole numbers would give 0 for 2 of 5 instead of 0.4. A total of 0
// is divided by 1, so 0 of 0 gives 0.
double GalleryShelfView::fraction(int approved, int total)
{
    return double(approved) / double(total > 0 ? total : 1);
}

void GalleryShelfView::refresh()
{
    // The guarded pointer is null once the model is destroyed; the page then keeps what it showed
    // last.
    if (!m_model)
        return;
    const ProjectGallery::Shelf *shelf = shelfOf(m_model, m_key);
    const QString title = shelf ? shelf->title : QString();
    const QString subtitle = shelf ? shelf->subtitle : QString();
    m_title->setText(title);
    // An empty label is hidden, not just blank, so the layout spends neither a line nor its
    // spacing on it.
    m_title->setVisible(!title.isEmpty());
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    // Written by the service: its own direction, whatever the interface language.
    contentDirection(static_cast<CoverBlock *>(m_coverBlock)->shade, title + u'\n' + subtitle);

    auto *cover = static_cast<CoverBlock *>(m_coverBlock);
    if (shelf && shelf->cover) {
        const QString path = m_model->path(*shelf->cover, true);
        // One picture widget is kept across refreshes and told the new path; it is made on the
        // first cover and removed when the shelf has none. `false` makes it cover the block
        // instead of being letterboxed.
        if (!m_cover) {
            m_cover = new GalleryPicture(path, false, m_coverBlock);
            cover->setPicture(m_cover);
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            m_cover->show();
        } else {
            m_cover->setPath(path);
        }
    } else if (m_cover) {
        delete m_cover;
        m_cover = nullptr;
    }

    // Counted by key and not through `shelf`, so the bar and its line are filled even when the
    // lookup found nothing.
    const auto [approved, total] = m_model->approved(m_key);
    m_bar->setFraction(fraction(approved, total));
    m_progress->setText(progress(approved, total));

    m_failure->setText(m_model->failure());
    m_failure->setVisible(!m_model->failure().isEmpty());

    if (PageStack *stack = PageStack::of(this))
        stack->setTitle(this, title);
}

void GalleryShelfView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The same colour the shade ends in, so the cover runs into the page without an edge.
    painter.fillRect(rect(), Skins::current().shell.resolve());
}
