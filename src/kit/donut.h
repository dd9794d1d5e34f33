#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

#include "kit/tone.h"

class QTextLayout;

// The app's ring chart: slices of a whole laid clockwise from 12 o'clock over a track ring, a
// bold figure in the first slice's tone with a small faint line under it in the hole, and a
// caption under the ring that wraps to the width. The ring reads clockwise in every language, so
// a right-to-left page does not mirror it. Tones are resolved as it paints.
class Donut : public QWidget
{
    Q_OBJECT
public:
    struct Slice
    {
        std::function<Tone()> tone;
        // A value below 0 or one that is not a finite number counts as 0.
        double value = 0;
    };

    struct Data
    {
        // Clockwise from 12 o'clock, in this order.
        QList<Slice> slices;
        // The value of the full ring, the slices' sum when 0 or less; what runs past the full
        // ring is cut off there.
        double whole = 0;
        // Degrees kept clear between slices, when two or more are drawn.
        double gap = 0;
        // Round ends suit a lone share; square ones let neighbouring slices meet.
        bool roundEnds = false;
        QString figure;
        QString detail;
        QString caption;
    };

    // Degrees clockwise from 12 o'clock.
    struct Arc
    {
        double start = 0;
        double span = 0;

        bool operator==(const Arc &) const = default;
    };

    // Where everything goes in a donut of a given width, in its own coordinates.
    struct Geometry
    {
        // The circle along the middle of the ring's stroke.
        QRectF ring;
        // The open disc inside the stroke.
        QRectF hole;
        // [slice]; a span of 0 where a slice draws nothing.
        QList<Arc> arcs;
        QRectF figure;
        QRectF detail;
        // The top-left corner of the caption's lines, which are as wide as the donut.
        QPointF caption;
    };

    // The ring's diameter along the middle of its stroke, and the stroke's width.
    static constexpr double ringSize = 78;
    static constexpr double thickness = 9;

    explicit Donut(QWidget *parent = nullptr);

    void setData(Data data);
    const Data &data() const { return m_data; }

    // The arc of each value against `whole` (their sum when 0 or less), end to end from 12
    // o'clock and never past the full ring. With two or more drawn, each gives up `gap` degrees,
    // half at either end, so neighbours stand apart.
    static QList<Arc> arcs(const QList<double> &values, double whole, double gap);
    // The ring is centred and shrinks only when the width leaves no room for its stroke.
    static Geometry geometry(const Data &data, double width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static void layCaption(QTextLayout &layout, const QString &caption, qreal width);

    Data m_data;
};
