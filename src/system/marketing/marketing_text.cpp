/*
 * Turns raw marketing values into what the pages show: a text in the right language, a state word,
 * a moment as clock text and a section's header line. The language and the current time are read
 * at each call and nothing is cached, so text already placed in a widget changes only when its
 * owner asks again.
 */
#include "system/marketing/marketing_text.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTimeZone>

#include <cmath>

#include "core/clock.h"
#include "core/dates.h"
#include "core/lang.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

struct ClockPatterns
{
    QLocale locale;
    QString today;
    QString otherDay;
};

// Qt has no skeleton formats: each language gets the pattern its locale writes by default.
ClockPatterns clockPatterns()
{
    // English alone gets the 12-hour clock with the month first; any other language gets 24 hours
    // with the day first.
    if (L::current() != L::Language::En)
        return {L::locale(), u"HH:mm"_s, u"d MMM HH:mm"_s};
    return {L::locale(), u"h:mm AP"_s, u"MMM d, h:mm AP"_s};
}

} // namespace

namespace Marketing {

QString he(const std::optional<QString> &hebrew, const QString &plain)
{
    if (L::code() == u"he" && hebrew && !hebrew->isEmpty())
        return *hebrew;
    return plain;
}

QString stateWord(const QString &state)
{
    // The Russian is given here: the shared table words these states for other pages.
    if (state == u"running")
        return L::t(u"רץ עכשיו"_s, u"Running now"_s, u"Сейчас выполняется"_s);
    if (state == u"scheduled")
        return L::t(u"מתוזמן"_s, u"Scheduled"_s, u"Расписание"_s);
    if (state == u"paused")
        return L::t(u"מושהה"_s, u"Paused"_s, u"На паузе"_s);
    if (state == u"stopped")
        return L::t(u"עצור"_s, u"Stopped"_s, u"Stopped"_s);
    return state;
}

QString clock(qint64 seconds)
{
    // Zero and negative values mean no moment to show, so they give an empty string instead of a
    // date around 1970.
    if (seconds <= 0)
        return {};
    const ClockPatterns patterns = clockPatterns();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate day = QDateTime::fromSecsSinceEpoch(seconds, zone).date();
    // Both dates are taken in the same zone, or the comparison could be off by a day near
    // midnight. The shared clock gives fractional seconds: 12.3456 becomes 12345 milliseconds. A
    // moment tomorrow differs from today just as one yesterday does, so it also gets the pattern
    // with the day.
    const QDate today
        = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(Clock::shared().now() * 1000)), zone).date();
    return Dates::fixed(double(seconds), day == today ? patterns.today : patterns.otherDay, patterns.locale);
}

QWidget *sectionTitle(const QString &title, std::optional<qint64> count, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(u"marketing.section"_s);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(6);
    auto *name = new QLabel(title);
    name->setObjectName(u"marketing.section.title"_s);
    name->setTextFormat(Qt::PlainText);
    name->setFont(TextStyle::headline());
    Tint::text(name, &Skin::text);
    row->addWidget(name, 0, Qt::AlignVCenter);
    // This tests whether a count was given, not whether it is above zero: a count of 0 still makes
    // the label. PlatformView finds that label by its object name to update it later.
    if (count) {
        auto *number = new QLabel(QString::number(*count));
        number->setObjectName(u"marketing.section.count"_s);
        number->setTextFormat(Qt::PlainText);
        number->setFont(TextStyle::caption());
        Tint::text(number, &Skin::faint);
        row->addWidget(number, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    return line;
}

} // namespace Marketing
