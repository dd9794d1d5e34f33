/*
 * Turns an optional usage record into a line of text, a thin bar and a reset line. One classifier
 * decides whether a percentage can be shown, and both the wording and the bar follow its answer,
 * so they cannot disagree. The reset line is worked out apart from that, so it can also stand
 * under a line that asks for reconnecting. The constructor and the setter both end in the same
 * render step, which rebuilds everything from the stored copy.
 */
#include "connect/accounts/weekly_allowance.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "core/dates.h"
#include "core/lang.h"
#include "core/qv_date.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/thin_bar.h"
#include "kit/tint.h"
#include "kit/written_text.h"

using namespace Qt::StringLiterals;

namespace {

// Numbers and dates follow the interface language, not the device's locale.
QLocale interfaceLocale()
{
    return QLocale(L::code());
}

QLabel *textLabel(const QString &name, const QFont &font, Tone Skin::*tone)
{
    // Made without a parent; the layout hands it to the view when it is added.
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    Tint::text(label, tone);
    return label;
}

} // namespace

AccountWeeklyUsageView::AccountWeeklyUsageView(QWidget *parent)
    : QWidget(parent)
    , m_line(textLabel(u"weekly-usage-text"_s, TextStyle::caption(), &Skin::dim))
    , m_bar(new ThinBar([] { return Skins::current().accent; }))
    , m_resets(textLabel(u"weekly-usage-resets"_s, TextStyle::caption2(), &Skin::faint))
{
    m_bar->setObjectName(u"weekly-usage-bar"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(6);
    // The bar sits under its text in the same row, closer than the next row.
    auto *first = new QVBoxLayout;
    first->setSpacing(4);
    first->addWidget(m_line);
    first->addWidget(m_bar);
    column->addLayout(first);
    column->addWidget(m_resets);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    render();
}

void AccountWeeklyUsageView::setUsage(const std::optional<AccountWeeklyUsage> &usage)
{
    m_usage = usage;
    render();
}

QString AccountWeeklyUsageView::title()
{
    return L::t(u"יתרה שבועית"_s, u"Weekly remaining"_s, u"Осталось на неделю"_s);
}

AccountWeeklyUsageView::Form AccountWeeklyUsageView::formOf(const std::optional<AccountWeeklyUsage> &usage)
{
    if (!usage)
        return Form::Unavailable;
    // Status and number must both hold: "available" with no percentage, or with 120, falls through
    // to Unavailable.
    if (usage->status == u"available"_s && usage->remainingPercent) {
        // Written so that NaN fails too; infinities fall outside the bounds.
        const double percent = *usage->remainingPercent;
        if (percent >= 0 && percent <= 100)
            return Form::Available;
    }
    if (usage->status == u"reconnect"_s)
        return Form::Reconnect;
    return Form::Unavailable;
}

QString AccountWeeklyUsageView::percentText(double percent)
{
    const QLocale locale = interfaceLocale();
    // + 0.0 turns -0 into 0, which would otherwise keep its sign.
    QString text = locale.toString(percent + 0.0, 'f', 1);
    // Taken from the same locale that wrote the number, so it matches that locale's own point and
    // zero. 99.96 is rounded to "100.0" and becomes "100"; 42.54 becomes "42.5" and stays.
    const QString zeroFraction = locale.decimalPoint() + locale.zeroDigit();
    if (text.endsWith(zeroFraction))
        text.chop(zeroFraction.size());
    return text;
}

QString AccountWeeklyUsageView::lineText(const std::optional<AccountWeeklyUsage> &usage)
{
    switch (formOf(usage)) {
    case Form::Available:
        // Available is returned only when the record and its percentage are both present, so the
        // dereferences hold.
        return title() + u": "_s + percentText(*usage->remainingPercent) + u'%';
    case Form::Reconnect:
        return L::t(u"יתרה שבועית: נדרש חיבור מחדש"_s, u"Weekly remaining: reconnect required"_s,
            u"Осталось на неделю: войдите снова"_s);
    case Form::Unavailable:
        break;
    }
    return L::t(
        u"היתרה השבועית אינה זמינה"_s, u"Weekly remaining unavailable"_s, u"Остаток на неделю недоступен"_s);
}

std::optional<QString> AccountWeeklyUsageView::resetText(
    const std::optional<AccountWeeklyUsage> &usage, const QTimeZone &zone)
{
    if (!usage || !usage->resetsAt)
        return std::nullopt;
    // A time that cannot be parsed counts as no time at all, so the row is left out.
    const std::optional<QDateTime> at = QVDate::parse(*usage->resetsAt);
    if (!at)
        return std::nullopt;
    const QLocale locale = interfaceLocale();
    const QDateTime local = at->toTimeZone(zone);
    return L::t(u"מתאפס: "_s, u"Resets: "_s, u"Сброс: "_s) + Dates::abbreviatedMoment(local, locale);
}

void AccountWeeklyUsageView::render()
{
    const Qt::Alignment edge = WrittenText::edge();
    m_line->setAlignment(edge);
    m_resets->setAlignment(edge);
    m_line->setText(lineText(m_usage));

    const bool available = formOf(m_usage) == Form::Available;
    m_bar->setVisible(available);
    if (available) {
        const double percent = *m_usage->remainingPercent;
        // The bar takes a fraction: 42.5 percent gives 0.425. formOf has already kept the value
        // within 0 to 100.
        m_bar->setFraction(percent / 100);
        m_bar->setAccessibleName(title());
        m_bar->setAccessibleDescription(percentText(percent) + u'%');
    }

    const std::optional<QString> resets = resetText(m_usage);
    m_resets->setText(resets.value_or(QString()));
    // Hidden when there is no time, so the layout keeps no empty row for it.
    m_resets->setVisible(resets.has_value());
}
