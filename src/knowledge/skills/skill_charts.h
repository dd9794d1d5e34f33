#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

#include "kit/tone.h"

class QTextLayout;

// A ring chart of one share of a whole: the percentage and "part/whole" in the middle, a caption
// under it. It is drawn left to right in every language, so the arc always runs clockwise.
class Donut : public QWidget
{
    Q_OBJECT
public:
    Donut(int part, int whole, Tone tone, QString caption, QWidget *parent = nullptr);

    // part ÷ whole, 0 when there is no whole; above 1 when the part outgrows it.
    static double fraction(int part, int whole);
    // The share in whole percent, halves away from zero; 0 when whole < 1. Wide enough for any
    // two ints, so a huge part never overflows into a wrong figure.
    static qint64 percent(int part, int whole);
    static QString percentText(int part, int whole);
    static QString fractionText(int part, int whole);
    // The arc's sweep in degrees from 12 o'clock, negative as QPainter counts clockwise; a
    // fraction above 1 is the full ring, none at or below 0.
    static double arcSweep(double fraction);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void layCaption(QTextLayout &layout, qreal width) const;

    int m_part;
    int m_whole;
    Tone m_tone;
    QString m_caption;
};

// A thin capsule filled to a ratio from the leading edge over a `raised` track, as wide as it is
// offered.
class Bar : public QWidget
{
    Q_OBJECT
public:
    Bar(double ratio, Tone tone, QWidget *parent = nullptr);

    // width × the ratio clamped to 0 … 1, never under 2 points; a ratio that is not a number
    // gives the 2-point stub.
    static double fillWidth(double ratio, double width);
    // The fill inside `track`, against the leading edge of `direction`.
    static QRectF fillRect(double ratio, const QRectF &track, Qt::LayoutDirection direction);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_ratio;
    Tone m_tone;
};
