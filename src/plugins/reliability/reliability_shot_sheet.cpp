/*
 * Lays one run image out at full width in a window-modal dialog that scrolls vertically. The
 * constructor builds the bar, the scroll area and the column that holds the loading view, and
 * place() sizes that column and the view. It runs again on each viewport resize and each
 * imageChanged, since the height depends on both the width available and the proportions of the
 * loaded image.
 */
#include "plugins/reliability/reliability_shot_sheet.h"

#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "core/bidi.h"
#include "kit/sheet_bar.h"
#include "kit/skins.h"
#include "kit/tint.h"
#include "plugins/reliability/reliability_text.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int padding = 16;
constexpr QSize startSize {720, 760};
// A sliver of an image (1 × 30,000 px) would otherwise ask for a widget and a pixmap of millions of
// rows; past this height it is drawn narrower instead.
constexpr int maximumImageHeight = 16000;

} // namespace

QString ShotSheet::title(const ReliabilityShotRef &ref)
{
    return QChar(Bidi::leftToRightIsolate) + ref.name + QChar(Bidi::popIsolate);
}

ShotSheet::ShotSheet(ReliabilityShotRef ref, ShotLoader *loader, const QString &closeName, QWidget *parent)
    : QDialog(parent)
    , m_ref(std::move(ref))
    , m_loader(loader)
    , m_column(new QWidget)
    , m_scroll(new QScrollArea)
    , m_close(sheetBarButton(closeName, ReliabilityText::close()))
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title(m_ref));
    resize(startSize);
    Tint::repaint(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    layout->addWidget(sheetBar(nullptr, title(m_ref), m_close));

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The view becomes a child of the column and the scroll area takes the column over, so both
    // are destroyed with the dialog.
    m_loader->setParent(m_column);
    m_scroll->setWidget(m_column);
    m_column->setAutoFillBackground(false); // setWidget turns it on; the shell shows through
    layout->addWidget(m_scroll, 1);

    // The viewport is watched rather than the sheet, because a vertical scroll bar that appears
    // can narrow the viewport while the sheet keeps its size.
    m_scroll->viewport()->installEventFilter(this);
    connect(m_loader, &ShotLoader::imageChanged, this, &ShotSheet::place);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    place();
}

void ShotSheet::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Skins::current().shell.resolve());
}

bool ShotSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        place();
    return QDialog::eventFilter(watched, event);
}

// As wide as the sheet allows; as tall as the image at that width, never under the minimum.
void ShotSheet::place()
{
    const int width = std::max(m_scroll->viewport()->width(), 2 * padding + 1);
    const int inner = width - 2 * padding;
    int height = minimumImageHeight;
    // At an inner width of 688, a 1376 × 3000 image gets a height of 1500, while a 1 × 30,000 one
    // would get 20,640,000 and is held at 16,000. The product is 64-bit because it can leave the
    // range of int before the division.
    if (const std::optional<QImage> &image = m_loader->image(); image && image->width() > 0)
        height = int(std::clamp<qint64>(
            qint64(inner) * image->height() / image->width(), minimumImageHeight, maximumImageHeight));
    m_column->resize(width, height + 2 * padding);
    m_loader->setGeometry(padding, padding, inner, height);
    // A height of 1 leaves the width to decide the decode scale.
    m_loader->setDecodeBox({inner, 1});
}

// The reference is copied into the base, not moved, because the next argument reads its run and
// name and the order of evaluation is unspecified.
ReliabilityShotSheet::ReliabilityShotSheet(ReliabilityShotRef ref, QWidget *parent)
    : ShotSheet(ref, new ReliabilityShot(ref.run, ref.name), u"reliability.shot.close"_s, parent)
{ }
