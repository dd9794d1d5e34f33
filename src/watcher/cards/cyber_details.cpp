/*
 * Turns a machine's vitals into short entries and lays them out in two columns. rows does the
 * wording and the choice of colour without touching a widget; refresh compares its result with the
 * entries already shown and rebuilds the cells only when they differ. The constructor sets up the
 * grid and then goes through the same refresh, so first fill and later updates follow one path.
 */
#include "watcher/cards/cyber_details.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <cmath>

#include "core/bidi.h"
#include "core/decode/lenient.h"
#include "core/lang.h"
#include "core/plural.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "watcher/cards/cyber_glass.h"
#include "watcher/records/cyber_records.h"

using namespace Qt::StringLiterals;

namespace {

const QString separator = u" \u00b7 "_s;

// A number with its unit ("14%", "45°C", "16 GB") keeps its order inside a Hebrew line.
QString measure(const QString &text)
{
    return L::current() == L::Language::He ? Bidi::isolated(text, false) : text;
}

// Halves away from zero, as std::round does; none when the result does not fit 64 bits.
std::optional<qint64> rounded(double value)
{
    // NaN and the infinities give none; 45.5 gives 46 and -45.5 gives -46.
    if (!std::isfinite(value))
        return std::nullopt;
    return Lenient::truncatedWithin(std::round(value));
}

std::optional<CyberDetailRow> machineRow(const CyberMachine &machine, const CyberVitals &vitals)
{
    QStringList parts;
    // Absent and empty texts are both skipped, so the separator appears only between a model and a
    // system that both have text.
    if (vitals.model && !vitals.model->isEmpty())
        parts << *vitals.model;
    if (vitals.os && !vitals.os->isEmpty())
        parts << *vitals.os;
    if (parts.isEmpty())
        return std::nullopt;
    const QString icon = machine.kind == u"phone" ? u"iphone"_s : u"desktopcomputer"_s;
    return CyberDetailRow {icon, parts.join(separator), Skins::current().dim};
}

std::optional<CyberDetailRow> batteryRow(const CyberVitals &vitals)
{
    if (!vitals.batteryPct)
        return std::nullopt;
    const double pct = *vitals.batteryPct;
    const std::optional<qint64> shown = Lenient::truncatedWithin(pct);
    if (!shown)
        return std::nullopt;
    // An absent charging value counts as not charging, and so does zero.
    const bool charging = vitals.charging && *vitals.charging > 0;
    QString text = measure(QString::number(*shown) + u'%');
    if (charging)
        text += separator + L::t(u"בטעינה"_s, u"charging"_s, u"заряжается"_s);
    bool hot = false;
    if (vitals.batteryTempC) {
        // A temperature that cannot be written is left out of the text, not the whole row.
        if (const std::optional<qint64> temp = rounded(*vitals.batteryTempC))
            text += separator + measure(QString::number(*temp) + u"°C"_s);
        // Judged on the raw temperature and outside the check above, so a heat too large to be
        // written still turns the row amber.
        hot = *vitals.batteryTempC >= 45;
    }
    // Charging wins over the level: 10% on the charger shows the bolt, 10% off it the low battery,
    // and 25% off it already the fuller one.
    const QString icon = charging ? u"battery.100.bolt"_s : pct < 25 ? u"battery.25"_s : u"battery.75"_s;
    // A low level asks for care only off the charger, while heat does so either way: 14% charging
    // stays dim, 14% not charging turns amber, 80% at 46 degrees turns amber.
    const bool care = hot || (pct < 15 && !charging);
    return CyberDetailRow {icon, text, care ? Ink::amber() : Skins::current().dim};
}

} // namespace

QList<CyberDetailRow> CyberDetails::rows(const CyberMachine &machine, const CyberVitals &vitals)
{
    QList<CyberDetailRow> out;
    const Tone dim = Skins::current().dim;
    if (std::optional<CyberDetailRow> row = machineRow(machine, vitals))
        out << *row;
    if (std::optional<CyberDetailRow> row = batteryRow(vitals))
        out << *row;
    if (vitals.cores) {
        if (const std::optional<qint64> n = Lenient::truncatedWithin(*vitals.cores)) {
            out << CyberDetailRow {u"cpu"_s,
                Plural::text(*n, {.one = u"ליבה אחת"_s, .other = u"%1 ליבות"_s},
                    {.one = u"%1 core"_s, .other = u"%1 cores"_s},
                    {.one = u"%1 ядро"_s, .few = u"%1 ядра"_s, .many = u"%1 ядер"_s}),
                dim};
        }
    }
    if (vitals.memTotalMb && *vitals.memTotalMb > 0) {
        // Megabytes to gigabytes by 1024: 16384 gives "16 GB".
        if (const std::optional<qint64> g = rounded(*vitals.memTotalMb / 1024)) {
            const QString size = QString::number(*g);
            out << CyberDetailRow {u"memorychip"_s,
                L::t(measure(size + u" GB"_s) + u" זיכרון"_s, size + u" GB memory"_s, size + u" ГБ памяти"_s),
                dim};
        }
    }
    // Zero is let through here, unlike for memory and uptime: a full disk is a reading worth
    // showing as "0 GB free".
    if (vitals.diskFreeGb) {
        if (const std::optional<qint64> g = Lenient::truncatedWithin(*vitals.diskFreeGb)) {
            const QString size = QString::number(*g);
            out << CyberDetailRow {u"internaldrive"_s,
                L::t(measure(size + u" GB"_s) + u" פנויים"_s, size + u" GB free"_s, size + u" ГБ свободно"_s),
                dim};
        }
    }
    if (vitals.uptimeS && *vitals.uptimeS > 0) {
        const std::optional<qint64> seconds = Lenient::truncatedWithin(*vitals.uptimeS);
        if (seconds) {
            // Whole days only: 90000 seconds give 1 day and the remaining hour is dropped. 86399
            // seconds are still under a day and give 23 hours below.
            const qint64 days = *seconds / 86400;
            QString text;
            if (days >= 1) {
                // The Russian text uses an abbreviation that is the same for every count, so it
                // needs just one form.
                text = Plural::text(days, {.one = u"פועל יום אחד"_s, .other = u"פועל %1 ימים"_s},
                    {.one = u"Up %1 day"_s, .other = u"Up %1 days"_s}, {.other = u"Работает %1 дн."_s});
            } else {
                // Less than an hour reads as 0 hours: 1800 / 3600 is 0.
                const QString h = QString::number(*seconds / 3600);
                text = L::t(u"פועל "_s + h + u" שע׳"_s, u"Up "_s + h + u" h"_s, u"Работает "_s + h + u" ч"_s);
            }
            out << CyberDetailRow {u"clock.arrow.circlepath"_s, text, dim};
        }
    }
    return out;
}

CyberDetails::CyberDetails(const CyberMachine &machine, const CyberVitals &vitals, QWidget *parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(10, 10, 10, 10);
    m_grid->setVerticalSpacing(6);
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnMinimumWidth(0, 10);
    m_grid->setColumnMinimumWidth(1, 10);
    refresh(machine, vitals);
}

void CyberDetails::refresh(const CyberMachine &machine, const CyberVitals &vitals)
{
    setObjectName(u"cyber.details."_s + machine.deviceId);
    QList<CyberDetailRow> next = rows(machine, vitals);
    // Must come before the early return: a new block starts with an empty m_shown, so an empty
    // result equals it and would return without hiding the block.
    setVisible(!next.isEmpty());
    if (next == m_shown)
        return;
    m_shown = std::move(next);
    // takeAt hands each item over to the caller. The cells are nested layouts, and deleting a
    // layout leaves its widgets alive as children of this block, so the widgets are deleted first,
    // one by one.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        if (QLayout *cell = item->layout()) {
            while (QLayoutItem *part = cell->takeAt(0)) {
                delete part->widget();
                delete part;
            }
        }
        delete item->widget();
        delete item;
    }
    QStringList spoken;
    for (qsizetype i = 0; i < m_shown.size(); ++i) {
        const CyberDetailRow &row = m_shown.at(i);
        // The cell needs no parent here, since addLayout below gives it to the grid; the icon and
        // the text get this block as their parent.
        auto *cell = new QHBoxLayout;
        cell->setSpacing(6);
        auto *icon = new SymbolView(
            row.icon, 11, [] { return Skins::current().faint; }, this);
        icon->setFixedWidth(16);
        cell->addWidget(icon, 0, Qt::AlignVCenter);
        auto *text = new ClampedText(TextStyle::caption(), &Skin::dim, 2, this);
        text->setFixedTone(row.tone);
        text->setText(CyberAuthored::shownOf(row.text, 2));
        cell->addWidget(text, 1, Qt::AlignVCenter);
        // Entries fill the grid row by row: entry 3 goes to row 1, column 1. An odd count leaves
        // the last right-hand cell empty.
        m_grid->addLayout(cell, int(i / 2), int(i % 2), Qt::AlignLeading);
        // The accessible name takes the entry's full text, not the form prepared for two lines
        // above.
        spoken << row.text;
    }
    setAccessibleName(spoken.join(u", "_s));
}

void CyberDetails::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    // White at 10 of 255, about 4%, so the panel only lightens what lies behind it.
    painter.fillPath(shape, QColor(255, 255, 255, 10));
}
