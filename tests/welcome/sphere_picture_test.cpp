#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <gtest/gtest.h>

#include <cmath>

#include "core/lang.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "welcome/facet.h"
#include "welcome/operator_sphere.h"
#include "welcome/sphere_frame.h"

using namespace Qt::StringLiterals;

namespace sphere_picture_test {

// The frame as the sphere's own geometry says it, every dot and plate drawn afresh: what the
// reused pictures must look like.
void drawnAfresh(QPainter &painter, Facet facet, QSizeF canvas, double t)
{
    const double W = canvas.width();
    const double H = canvas.height();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c(W / 2, H / 2);
    const QColor tone = Facets::tone(facet).resolve();
    const QColor text = Skins::current().text.resolve();
    const QColor raised = Skins::current().raised.resolve();
    const SphereFrame::Turn turn = SphereFrame::turn(t, {}, false);
    QRadialGradient halo(c, H / 2);
    halo.setColorAt(0, Tone::faded(tone, 0.2));
    halo.setColorAt(0.5, Tone::faded(tone, 0.05));
    halo.setColorAt(1, Qt::transparent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(c, H / 2, H / 2);
    for (const SphereFrame::Dot &dot : SphereFrame::points(canvas, turn)) {
        painter.setBrush(Tone::faded(tone, dot.opacity));
        painter.drawEllipse(dot.at, dot.radius, dot.radius);
    }
    QFont font = TextStyle::system(11, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    const QStringList nodes = Facets::nodes(facet);
    for (const SphereFrame::Label &label : SphereFrame::labels(canvas, turn, int(nodes.size()))) {
        const QString &name = nodes.at(label.index);
        const double f = (label.depth + 1) / 2;
        const QSizeF box = metrics.size(Qt::TextSingleLine, name);
        const double x = SphereFrame::plateX(label.at.x(), box.width(), W);
        const QRectF plate(x - box.width() / 2 - 7, label.at.y() - box.height() / 2 - 3.5, box.width() + 14,
            box.height() + 7);
        QPainterPath capsule;
        capsule.addRoundedRect(plate, plate.height() / 2, plate.height() / 2);
        painter.fillPath(capsule, Tone::faded(raised, 0.55 + 0.35 * f));
        painter.setPen(QPen(Tone::faded(tone, 0.55 * label.opacity), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(capsule);
        painter.setPen(Tone::faded(text, label.opacity));
        painter.drawText(plate, Qt::AlignCenter, name);
        painter.setPen(Qt::NoPen);
    }
}

struct PictureCase
{
    const char *name;
    Facet facet;
    double t;
    double ratio;
};

class SpherePicture : public testing::TestWithParam<PictureCase>
{
};

// Reusing pictures must not change what is seen: frames at several times and pixel
// ratios match the frame drawn afresh within the antialiasing of a quarter pixel.
TEST_P(SpherePicture, LooksAsIfDrawnAfresh)
{
    L::setCurrent(L::Language::En);
    const PictureCase &row = GetParam();
    const QSizeF canvas(359.12, 268);
    OperatorSphere sphere(row.facet, 268);
    const QSize pixels = (canvas * row.ratio).toSize();
    QImage reused(pixels, QImage::Format_ARGB32_Premultiplied);
    QImage afresh(pixels, QImage::Format_ARGB32_Premultiplied);
    // Twice at other times first, so the frame compared is drawn from pictures kept earlier.
    for (const double earlier : {row.t - 3, row.t - 0.5, row.t}) {
        reused.fill(Qt::transparent);
        reused.setDevicePixelRatio(row.ratio);
        QPainter painter(&reused);
        sphere.draw(painter, canvas, earlier);
    }
    afresh.fill(Qt::transparent);
    afresh.setDevicePixelRatio(row.ratio);
    {
        QPainter painter(&afresh);
        drawnAfresh(painter, row.facet, canvas, row.t);
    }
    // Eighth-pixel placement and a glyph now and then landing a pixel over leave a few
    // edge pixels apart; a dot or plate out of place would put many far apart.
    double total = 0;
    int apart = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const QRgb *a = reinterpret_cast<const QRgb *>(reused.constScanLine(y));
        const QRgb *b = reinterpret_cast<const QRgb *>(afresh.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            int most = 0;
            for (const int shift : {0, 8, 16, 24}) {
                const int d = std::abs(int((a[x] >> shift) & 0xff) - int((b[x] >> shift) & 0xff));
                total += d;
                most = std::max(most, d);
            }
            apart += most > 32 ? 1 : 0;
        }
    }
    const double count = double(pixels.width()) * pixels.height();
    const double mean = total / (4.0 * count);
    EXPECT_LT(mean, 0.35) << apart << " pixels apart";
    EXPECT_LT(apart, 0.002 * count) << "mean " << mean;
}

INSTANTIATE_TEST_SUITE_P(Frames, SpherePicture,
    testing::Values(PictureCase {"toolsAtZero", Facet::Tools, 0, 1},
        PictureCase {"memoryLater", Facet::Memory, 7.3, 1},
        PictureCase {"routinesHiDpi", Facet::Routines, 2.1, 2},
        PictureCase {"receiptsFar", Facet::Receipts, 1e6, 1}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace sphere_picture_test
