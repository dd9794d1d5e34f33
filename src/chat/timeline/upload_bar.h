#pragma once

#include <QHash>
#include <QRect>
#include <QString>

#include "chat/store/upload_meter.h"

class QPainter;

// The progress of one upload inside a pending message: a thin bar over a status line. The chat
// list paints its rows through a delegate, so this is no widget: the delegate asks for the look
// of a transfer, reserves its height and paints it. The look turns "stopped" by time alone, so
// the caller recomputes it every second as well as on each publication of the meter.
class UploadBar
{
public:
    // What screen readers and tests know the bar by.
    static constexpr const char *identifier = "chat.upload.bar";
    // The bar never grows wider than this, whatever room the bubble has.
    static constexpr int widest = 240;

    struct Look
    {
        double fraction = 0;
        int percent = 0;
        bool waiting = true; // no reading yet, or the reading was cleared
        bool landed = false; // every byte sent; the server's confirmation is still to come
        bool stopped = false; // no report for ten seconds
        QString text; // the status line, in the interface language of the moment
        bool operator==(const Look &) const = default;
    };

    // The look of the transfer `transfer` (its identifier, not its key) among the meter's
    // `readings` at app-clock time `now`.
    static Look look(
        const QString &transfer, const QHash<QString, UploadMeter::Reading> &readings, double now);
    // The height the bar takes in a bubble whose content is `width` wide.
    static int height(const Look &look, int width);
    // Paints within `rect`, from the edge where lines begin in `direction`.
    static void paint(QPainter &painter, const QRect &rect, const Look &look, Qt::LayoutDirection direction);
    // The value a screen reader speaks after the status line, "42%".
    static QString accessibleValue(const Look &look);
};
