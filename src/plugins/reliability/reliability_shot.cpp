/*
 * Loads a run's screenshot over the network while its widget is visible, and paints it scaled to
 * fit. Showing the widget or changing its key starts a load, hiding it cancels one, and each load
 * passes through start(), fetch() and settle(). A ticket taken in start() decides whether a late
 * reply may still be published. ReliabilityShot adds the run and the name from which the path is
 * built.
 */
#include "plugins/reliability/reliability_shot.h"

#include <QFuture>
#include <QHashFunctions>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtConcurrent>

#include <QCoroFuture>

#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbols.h"
#include "net/api.h"
#include "net/gallery_images.h"
#include "net/path_segment.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qreal corner = 8;
constexpr int spinnerSize = 20;
constexpr int photoSize = 28;
const QString reliabilityPlugin = u"request-reliability"_s;
// A box to decode into when the view has no size yet: enough for a sheet's width.
constexpr QSize fallbackBox {1024, 1024};

} // namespace

QString ReliabilityShotRef::id() const
{
    return plugin + u'/' + run + u'/' + name;
}

size_t qHash(const ReliabilityShotRef &ref, size_t seed) noexcept
{
    return qHashMulti(seed, ref.plugin, ref.run, ref.name);
}

// Each part is made a path segment on its own, and one refused part refuses the whole path, so no
// request goes out with a piece missing.
std::optional<QString> shotPath(const QString &plugin, const QString &run, const QString &name)
{
    const std::optional<QString> pluginPart = pathSegment(plugin);
    const std::optional<QString> runPart = pathSegment(run);
    const std::optional<QString> namePart = pathSegment(name);
    if (!pluginPart || !runPart || !namePart)
        return std::nullopt;
    return u"webapi/plugins/"_s + *pluginPart + u"/runs/"_s + *runPart + u"/shots/"_s + *namePart;
}

ShotLoader::ShotLoader(QWidget *parent)
    : QWidget(parent)
    , m_spinner(new Spinner(
          spinnerSize, [] { return Skins::current().accent; }, this))
{
    refresh();
}

ShotLoader::~ShotLoader() = default;

QImage ShotLoader::decode(const QByteArray &bytes, QSize pixels)
{
    // The reader's own allocation limit refuses a picture too large to decode whole, so a huge
    // image ends as no image rather than as gigabytes.
    return GalleryImages::decode(bytes, pixels);
}

// A hidden view just stores the target; showEvent() loads it later. A visible one cancels first,
// so the old reply cannot arrive as the new picture.
void ShotLoader::setTarget(std::optional<QString> path, const QString &key)
{
    const bool reload = key != m_key;
    m_path = std::move(path);
    m_key = key;
    if (reload && isVisible()) {
        cancel();
        start();
    }
}

// Each time the view is shown it loads again, even when it already has an image; the check
// prevents a second request beside a running one.
void ShotLoader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_inFlight)
        start();
}

void ShotLoader::hideEvent(QHideEvent *event)
{
    cancel();
    QWidget::hideEvent(event);
}

// The box is in device pixels: 92 by 190 at a ratio of 2 asks for 184 by 380. The fallback is used
// as it is, unscaled.
QSize ShotLoader::pixelBox() const
{
    const QSize points = !m_box.isEmpty() ? m_box : size();
    if (points.isEmpty())
        return fallbackBox;
    return (QSizeF(points) * devicePixelRatioF()).toSize();
}

void ShotLoader::start()
{
    ++m_loads;
    const NewestStamp::Ticket ticket = m_stamp.next();
    if (!m_path) {
        settle(std::nullopt); // a refused part: nothing is sent
        return;
    }
    // Set before fetch(), which runs at once up to its first suspension and may even settle there;
    // set afterwards, the flag could stay true with nothing running.
    m_inFlight = true;
    refresh();
    // Catches everything inside; it touches the view only while the view lives.
    fetch(*m_path, pixelBox(), ticket);
}

void ShotLoader::cancel()
{
    if (!m_inFlight)
        return;
    m_stamp.drop(); // its late reply publishes nothing
    settle(std::nullopt);
}

// The arguments are taken by value because the coroutine outlives the call. After each wait the
// view may be gone or a newer load begun, so both are checked before it is touched.
QCoro::Task<> ShotLoader::fetch(QString path, QSize pixels, NewestStamp::Ticket ticket)
{
    QPointer self(this);
    std::optional<QImage> decoded;
    try {
        const QByteArray bytes = co_await API::fetch(path);
        if (!self || !self->m_stamp.isNewest(ticket))
            co_return;
        // Decoding runs on a pool thread to keep the interface responsive; decode() gets copies
        // and does not touch the view.
        QFuture<QImage> decoding = QtConcurrent::run(&ShotLoader::decode, bytes, pixels);
        const QImage image = co_await decoding;
        if (!image.isNull())
            decoded = image;
    } catch (...) {
        // No cookie, a refusal, a lost connection, a time-out: the photo symbol says it. A 401
        // has already taken its effect at the send point.
    }
    if (!self || !self->m_stamp.isNewest(ticket))
        co_return;
    self->settle(std::move(decoded));
}

void ShotLoader::settle(std::optional<QImage> image)
{
    m_inFlight = false;
    if (image) {
        m_image = std::move(image);
        // paintEvent() compares only sizes, so a new image of the same fitted size would otherwise
        // keep showing the old pixmap.
        m_fitted = {};
        m_failed = false;
        updateGeometry();
        Q_EMIT imageChanged();
    } else {
        m_failed = true; // an image already shown stays
    }
    refresh();
}

void ShotLoader::refresh()
{
    m_spinner->setVisible(waiting());
    update();
}

void ShotLoader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_spinner->move((width() - spinnerSize) / 2, (height() - spinnerSize) / 2);
}

void ShotLoader::paintEvent(QPaintEvent *)
{
    const Skin &skin = Skins::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), corner, corner);
    painter.fillPath(panel, skin.raised.resolve());
    if (m_image) {
        const qreal ratio = devicePixelRatioF();
        // A 1000 by 2000 image in a 92 by 190 view is fitted to 92 by 184 and sits 3 points from
        // the top. At a ratio of 2 the pixmap has 184 by 368 pixels, and it is kept until that
        // size changes.
        const QSize fitted = m_image->size().scaled(size(), Qt::KeepAspectRatio);
        const QSize pixels = (QSizeF(fitted) * ratio).toSize();
        if (m_fitted.size() != pixels && !pixels.isEmpty()) {
            m_fitted = QPixmap::fromImage(
                m_image->scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            m_fitted.setDevicePixelRatio(ratio);
        }
        const QRectF target(
            QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0), QSizeF(fitted));
        painter.setClipPath(panel);
        painter.drawPixmap(target.topLeft(), m_fitted);
        return;
    }
    // Reached only without an image, so a failed reload leaves the earlier picture in place of the
    // symbol.
    if (m_failed) {
        const QRectF box((width() - photoSize) / 2.0, (height() - photoSize) / 2.0, photoSize, photoSize);
        Symbols::paint(painter, box, u"photo"_s, skin.faint.resolve());
    }
}

ReliabilityShot::ReliabilityShot(QString run, QString name, QWidget *parent)
    : ShotLoader(parent)
    , m_run(std::move(run))
    , m_name(std::move(name))
{
    retarget();
}

void ReliabilityShot::setRun(const QString &run)
{
    if (run == m_run)
        return;
    m_run = run;
    retarget();
}

void ReliabilityShot::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    retarget();
}

void ReliabilityShot::retarget()
{
    setTarget(shotPath(reliabilityPlugin, m_run, m_name), m_name);
}
