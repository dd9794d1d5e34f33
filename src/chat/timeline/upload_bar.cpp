#include "chat/timeline/upload_bar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QPainter>
#include <QTextLayout>

#include "core/lang.h"
#include "core/numbers.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "chat/store/chat_background_transfer.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int trackHeight = 4;
constexpr int trackGap = 3;
// Ten seconds without a report: the network went quiet, though the transfer carries on alone.
constexpr double quietFor = 10;
constexpr double megabyte = 1048576;

// Whole percent, rounded down. Worked out on the byte counts: in floating point 29% of a body
// comes out as 28.999… and would show 28.
int percentOf(qint64 sent, qint64 total)
{
    if (sent >= total)
        return 100;
    if (sent <= 0)
        return 0;
    if (sent <= std::numeric_limits<qint64>::max() / 100)
        return int(sent * 100 / total);
    return std::min(int(std::floor(100.0 * double(sent) / double(total))), 99);
}

QString pick(L::Language language, const QString &he, const QString &en, const QString &ru)
{
    switch (language) {
    case L::Language::He:
        return he;
    case L::Language::Ru:
        return ru;
    case L::Language::En:
        break;
    }
    return en;
}

QString statusLine(const UploadBar::Look &look, qint64 sent, qint64 total)
{
    // One read of the language for the whole line, so it never comes out in two.
    const L::Language language = L::current();
    if (look.waiting)
        return pick(language, u"ממתין להתחיל העלאה"_s, u"Waiting to start the upload"_s,
            u"Ожидает начала загрузки"_s);
    if (look.landed)
        return pick(language, u"הגיע לשרת, ממתין לאישור"_s, u"Reached the server, waiting for confirmation"_s,
            u"Дошло до сервера, ждём подтверждения"_s);
    const QString sizes
        = Numbers::format("%.1f / %.1f MB", double(sent) / megabyte, double(total) / megabyte);
    const QString percent = QString::number(look.percent);
    if (look.stopped)
        return pick(language, u"ההעלאה נעצרה ב-"_s, u"Upload stopped at "_s, u"Загрузка остановилась на "_s)
            + percent
            + pick(language, u"%. ממשיך לבד."_s, u"%. Continues by itself."_s, u"%. Продолжится сама."_s)
            + u' ' + sizes;
    return pick(language, u"עולה לשרת"_s, u"Uploading"_s, u"Загрузка"_s) + u' ' + percent + u"% · "_s + sizes;
}

int frameWidth(int width)
{
    return std::clamp(width, 1, UploadBar::widest);
}

// Lays the status line out in lines of `width`, the same way for measuring and for painting;
// answers its height. A word wider than the frame breaks rather than pushing the frame wider.
int layOut(QTextLayout &layout, int width, Qt::LayoutDirection direction)
{
    // Absolute: a leading alignment follows the painter's direction, not the text's.
    QTextOption option(Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.setFont(TextStyle::caption());
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition({0, y});
        y += line.height();
    }
    layout.endLayout();
    return int(std::ceil(y));
}

} // namespace

UploadBar::Look UploadBar::look(
    const QString &transfer, const QHash<QString, UploadMeter::Reading> &readings, double now)
{
    Look look;
    const auto found = readings.constFind(ChatBackgroundTransfer::key(transfer));
    const bool present = found != readings.cend();
    const qint64 sent = present ? std::max<qint64>(found->sent, 0) : 0;
    const qint64 total = present ? std::max<qint64>(found->total, 1) : 1;
    look.fraction = std::min(double(sent) / double(total), 1.0);
    look.percent = percentOf(sent, total);
    look.waiting = !present;
    look.landed = present && sent >= total;
    look.stopped = present && !look.landed && now - found->moved >= quietFor;
    look.text = statusLine(look, sent, total);
    return look;
}

int UploadBar::height(const Look &look, int width)
{
    QTextLayout layout(look.text);
    return trackHeight + trackGap + layOut(layout, frameWidth(width), Qt::LeftToRight);
}

void UploadBar::paint(QPainter &painter, const QRect &rect, const Look &look, Qt::LayoutDirection direction)
{
    const Skin &skin = Skins::current();
    const int width = frameWidth(rect.width());
    const bool rightToLeft = direction == Qt::RightToLeft;
    const int left = rightToLeft ? rect.right() + 1 - width : rect.left();
    const QColor tint = (look.stopped ? Ink::pink() : skin.accent).resolve();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    constexpr qreal radius = trackHeight / 2.0;
    painter.setBrush(skin.faint.resolve());
    painter.drawRoundedRect(QRectF(left, rect.top(), width, trackHeight), radius, radius);
    const qreal filled = width * look.fraction;
    if (filled > 0) {
        // The bar fills from the edge where reading starts.
        const qreal start = rightToLeft ? left + width - filled : left;
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(start, rect.top(), filled, trackHeight), radius, radius);
    }

    QTextLayout layout(look.text);
    layOut(layout, width, direction);
    painter.setPen((look.stopped ? Ink::pink() : skin.dim).resolve());
    layout.draw(&painter, QPointF(left, rect.top() + trackHeight + trackGap));
    painter.restore();
}

QString UploadBar::accessibleValue(const Look &look)
{
    return QString::number(look.percent) + u'%';
}
