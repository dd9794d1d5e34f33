/*
 * Chooses the noun form that fits a number and writes the number into it. text() and decimalText()
 * take the forms of the interface language, get a category from of() or ofDecimal(), let
 * Forms::pick() find a form that is filled in, and replace %1. The categories come from ICU rules
 * that are made on first use and kept per thread, so no lock is needed.
 */
#include "core/plural.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>

using namespace Qt::StringLiterals;

namespace {

// The switch has no default, so a compiler can warn when a language is added; until it has a case,
// the language would use English rules.
const char *localeName(L::Language language)
{
    switch (language) {
    case L::Language::He:
        return "he";
    case L::Language::Ru:
        return "ru";
    case L::Language::En:
        break;
    }
    return "en";
}

// Making the rules reads locale data: one set per language and thread.
const icu::PluralRules *rules(L::Language language)
{
    // The pointer handed out stays valid until the thread ends: entries are never removed, and a
    // later insertion does not move the rule. It must not be passed to another thread.
    thread_local std::map<L::Language, std::unique_ptr<icu::PluralRules>> made;
    auto found = made.find(language);
    if (found != made.end())
        return found->second.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rule(
        icu::PluralRules::forLocale(icu::Locale(localeName(language)), status));
    // A failure is stored as null and not tried again on this thread, so callers have to test the
    // pointer.
    if (U_FAILURE(status))
        rule.reset();
    return made.emplace(language, std::move(rule)).first->second.get();
}

// English's rule, for a machine whose ICU lacks its data.
Plural::Category fallback(qint64 n)
{
    return n == 1 ? Plural::Category::One : Plural::Category::Other;
}

} // namespace

namespace Plural {

namespace {

// ICU names categories by keyword; "other" and any keyword not listed here end as Other.
Category fromKeyword(const icu::UnicodeString &keyword)
{
    if (keyword == u"one")
        return Category::One;
    if (keyword == u"two")
        return Category::Two;
    if (keyword == u"few")
        return Category::Few;
    if (keyword == u"many")
        return Category::Many;
    return Category::Other;
}

} // namespace

Category of(qint64 n, L::Language language)
{
    const icu::PluralRules *rule = rules(language);
    if (!rule)
        return fallback(n);
    // Only the last digits decide in these languages; keeping six of them (and the fact that
    // there were more) reads a count past 2^53, or the lowest 64-bit one, without losing them.
    const qint64 tail = n % 1'000'000;
    // Without this mark 2,000,001 would shrink to 1 and take the English singular; with it the
    // rules see 1,000,001. The sign is dropped from the remainder, not from n, as negating the
    // lowest 64-bit value would overflow.
    const bool large = n >= 1'000'000 || n <= -1'000'000;
    return fromKeyword(rule->select(double(tail < 0 ? -tail : tail) + (large ? 1e6 : 0.0)));
}

Category ofDecimal(double n, int fractionDigits, L::Language language)
{
    // With no fraction digits the number is rounded to a whole one and treated by of(). The bound
    // keeps llround within 64 bits; NaN, infinity and larger values take Other.
    if (fractionDigits <= 0 || !std::isfinite(n))
        return std::isfinite(n) && std::fabs(n) < 9.0e18 ? of(std::llround(n), language) : Category::Other;
    const icu::PluralRules *rule = rules(language);
    if (!rule)
        return Category::Other;
    // The rules look at the digits as written ("1.0" is not "1"), so the number is formatted with
    // its fraction digits first.
    UErrorCode status = U_ZERO_ERROR;
    const icu::number::FormattedNumber written
        = icu::number::NumberFormatter::withLocale(icu::Locale(localeName(language)))
              .precision(icu::number::Precision::fixedFraction(std::min(fractionDigits, 15)))
              .formatDouble(std::fabs(n), status);
    // ICU calls do nothing once the status holds an error, so a failed formatting passes through
    // here and one check afterwards covers both steps.
    const icu::UnicodeString keyword = rule->select(written, status);
    if (U_FAILURE(status))
        return Category::Other;
    return fromKeyword(keyword);
}

// Returns a reference into this object, so the Forms must outlive it; text() and decimalText()
// copy it before replacing. If no usable form is filled in, the result is an empty string.
const QString &Forms::pick(Category category) const
{
    const QString *chosen = nullptr;
    switch (category) {
    case Category::One:
        chosen = &one;
        break;
    case Category::Two:
        chosen = &two;
        break;
    case Category::Few:
        chosen = &few;
        break;
    case Category::Many:
        chosen = &many;
        break;
    case Category::Other:
        break;
    }
    if (chosen && !chosen->isEmpty())
        return *chosen;
    if (!other.isEmpty())
        return other;
    return few.isEmpty() ? many : few;
}

QString text(qint64 n, const Forms &he, const Forms &en, const Forms &ru)
{
    return text(n, QString::number(n), he, en, ru);
}

QString text(qint64 n, const QString &shown, const Forms &he, const Forms &en, const Forms &ru)
{
    const L::Language language = L::current();
    const Forms &forms = language == L::Language::He ? he : language == L::Language::Ru ? ru : en;
    QString pattern = forms.pick(of(n, language));
    // Each %1 is replaced, and a pattern without one stays as it is, so a singular form may spell
    // the number as a word.
    return pattern.replace(u"%1"_s, shown);
}

QString decimalText(
    double n, int fractionDigits, const QString &shown, const Forms &he, const Forms &en, const Forms &ru)
{
    const L::Language language = L::current();
    const Forms &forms = language == L::Language::He ? he : language == L::Language::Ru ? ru : en;
    QString pattern = forms.pick(ofDecimal(n, fractionDigits, language));
    return pattern.replace(u"%1"_s, shown);
}

} // namespace Plural
