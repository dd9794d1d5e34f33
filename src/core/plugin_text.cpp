/*
 * Words the plugin pages in Hebrew, English or Russian: fixed phrases, short figures, and
 * sentences with times and counts set into them. A translated text goes to L::t() as three
 * versions in the order Hebrew, English, Russian, so a changed fact or figure has to be changed in
 * all three. The helpers in the unnamed namespace turn numbers into digits and supply the date
 * patterns; the public functions add units, signs and words around them. automationStory() gets
 * its times from when(), and seat() reuses several of the title functions. Apart from a few
 * constants nothing is kept between calls, and an absent value becomes a placeholder or an empty
 * text instead of an error.
 */
#include "core/plugin_text.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <charconv>
#include <cmath>

#include "core/dates.h"
#include "core/lang.h"
#include "core/qv_date.h"

using namespace Qt::StringLiterals;

namespace {

// The right-to-left mark, an invisible character. Put before a number that opens a Hebrew text, it
// makes the line start in right-to-left order; without it the direction would be left to the
// surroundings, since digits have no strong direction of their own.
constexpr QChar rlm(0x200F);
// Stands in for a duration or a time that cannot be shown; usd() uses the longer dash below for an
// absent amount.
const QString enDash = QString(QChar(0x2013));
const QString emDash = QString(QChar(0x2014));

// "%.<digits>f" as the C library writes it, ties to even on the exact value, with "." whatever
// the locale. Qt's own printf rounds ties up (2.5 → "3"), so it cannot stand in here.
QString fixed(double value, int digits)
{
    // The largest double written out in full is 309 digits, plus sign, point and fraction.
    char text[400];
    // The callers ask for at most 5 digits, so the longest text is 309 + 5 characters plus sign
    // and point, well inside the buffer. to_chars writes no closing zero, which is why the length
    // is taken from result.ptr.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
    return QString::fromLatin1(text, result.ptr - text);
}

// Day, short month, year, hour and minute.
QString datePattern()
{
    // In these patterns H has no leading zero and HH has one: five past nine is 9:05 in Hebrew and
    // 09:05 in the other two. The quotes in the Russian pattern mark literal text, copied to the
    // output as it stands.
    return L::t(u"d בMMM yyyy, H:mm"_s, u"d MMM yyyy, HH:mm"_s, u"d MMM yyyy 'г'., HH:mm"_s);
}

// Short weekday, day, short month, hour and minute.
QString whenPattern()
{
    // Has no year, unlike datePattern(), so two moments a year apart can differ only in their
    // weekday.
    return L::t(u"ddd, d בMMM, H:mm"_s, u"ddd, d MMM, HH:mm"_s, u"ddd, d MMM, HH:mm"_s);
}

// Digits for use inside a sentence, with an absent value as 0. In tokens(), automationAlerts() and
// automationFixing() a parameter of the same name hides this helper, so they call QString::number
// themselves.
QString count(std::optional<qint64> value)
{
    return QString::number(value.value_or(0));
}

} // namespace

QString PluginText::on()
{
    return L::t(u"פעיל"_s, u"On"_s, u"Вкл"_s);
}

QString PluginText::off()
{
    return L::t(u"כבוי"_s, u"Off"_s, u"Выкл"_s);
}

// Also the title of the "reliability" seat in seat(), so a new wording here changes that seat too.
// The seat has a line of its own and does not use reliabilityLine().
QString PluginText::reliability()
{
    return L::t(u"אמינות בקשות: פיתוח תוכנה"_s, u"Request Reliability: Software"_s,
        u"Надёжность запросов: разработка"_s);
}

QString PluginText::reliabilityLine()
{
    return L::t(u"כל בקשה מורכבת מקבלת PRD מפורט ובדיקת QA לכל דרישה לפני שהיא נמסרת."_s,
        u"Every complex request gets a detailed PRD and QA of every requirement before it is delivered."_s,
        u"Каждый сложный запрос получает подробный PRD и QA каждого требования до того, как его сдадут."_s);
}

QString PluginText::reliabilityDesign()
{
    return L::t(u"אמינות בקשות: עיצוב"_s, u"Request Reliability: Design"_s, u"Надёжность запросов: дизайн"_s);
}

QString PluginText::watcher()
{
    return L::t(u"שומר תקינות המערכת"_s, u"System Health Watcher"_s, u"Монитор состояния системы"_s);
}

QString PluginText::watcherLine()
{
    return L::t(
        u"כל הודעה שאתה שולח מקבלת תשובה. כל אחת נבדקת מול זמן התגובה הרגיל, ואם משהו נתקע המערכת עונה בעצמה. בלי מודל, בלי טוקנים."_s,
        u"Every message you send gets an answer. Each one is checked against the usual reply time, and if something is stuck the system answers by itself. No model, no tokens."_s,
        u"Каждое ваше сообщение получает ответ. Каждое сверяется с обычным временем ответа, и если что-то застряло, система отвечает сама. Без модели, без токенов."_s);
}

QString PluginText::ranker()
{
    return L::t(u"דירוג קוד Rux"_s, u"Rux code context"_s, u"Контекст кода Rux"_s);
}

// The 8k limit is plain text in each of the three versions; it is not read from a setting and does
// not follow one.
QString PluginText::rankerLine()
{
    return L::t(u"לפני שסוכן בנייה מתחיל, Rux מדרג את הקוד שהמשימה צריכה ומעביר לו עד 8k טוקנים ממנו."_s,
        u"Before a build agent starts, Rux ranks the code the brief needs and hands it up to 8k tokens of it."_s,
        u"Перед запуском агента сборки Rux ранжирует код, нужный заданию, и передаёт ему до 8k токенов этого кода."_s);
}

// Also the title of the seat that seat() gives for an id it does not know.
QString PluginText::alive()
{
    return L::t(u"פרומפט עיצוב חי"_s, u"Alive design prompt"_s, u"Промпт живого дизайна"_s);
}

QString PluginText::aliveLine()
{
    return L::t(
        u"כל בריף לעיצוב ממשק מסתיים בפרומפט הזה, כדי שהעמוד ייצא חי, מונפש ויצירתי, ולא ערימת טקסט."_s,
        u"Every UI design brief ends with this prompt, so the page comes out alive, animated and creative, not a pile of text."_s,
        u"Каждое задание на дизайн интерфейса заканчивается этим промптом, чтобы страница вышла живой, анимированной и творческой, а не грудой текста."_s);
}

// Also the title of the "token-meter" seat; meterLine() is not used there, as the seat's line
// speaks of the last day and week instead.
QString PluginText::meter()
{
    return L::t(u"מונה טוקנים למשימה"_s, u"Task Token Meter"_s, u"Счётчик токенов по задачам"_s);
}

QString PluginText::meterLine()
{
    return L::t(
        u"כמה כל משימה באמת צרכה, לפי התמלילים שלה עצמה: הסוכן הראשי וכל תת־סוכן בנפרד, בתמחור של Claude Code, ולצדם ההוצאה על Rux. בלי מודל, בלי ניחושים."_s,
        u"What every task really used, read from its own transcripts: the lead and each sub-agent apart, priced the way Claude Code prices it, with Rux spend beside it. No model, no guesses."_s,
        u"Сколько на самом деле израсходовала каждая задача, по её собственным журналам: ведущий и каждый подагент отдельно, по ценам Claude Code, и рядом расход на Rux. Без модели, без догадок."_s);
}

QString PluginText::automationsHealthy()
{
    return L::t(
        u"כל האוטומציות תקינות"_s, u"Every automation is healthy"_s, u"Все автоматизации в порядке"_s);
}

// Works down the size bands and returns at the first that fits, so the order of the tests matters.
// Digits after the point grow with the unit: none for K, one for M, two for B.
QString PluginText::tokens(std::optional<qint64> count)
{
    if (!count)
        return u"0"_s;
    const qint64 n = *count;
    // Below a thousand the count is exact and needs no rounding; a negative count also ends here
    // and is written in full.
    if (n < 1000)
        return QString::number(n);
    const double value = double(n);
    // fixed() sends exact halves to the even digit: 2,500 is 2.5 and reads "2K", while 3,500 is
    // 3.5 and reads "4K".
    if (n < 1000000)
        return fixed(value / 1e3, 0) + u'K';
    // The same rule with one digit: 1,250,000 is exactly 1.25 and reads "1.2M".
    if (n < 1000000000)
        return fixed(value / 1e6, 1) + u'M';
    return fixed(value / 1e9, 2) + u'B';
}

// The number of digits is chosen from the amount before rounding, so an amount just under a limit
// keeps the finer format: 99.999 has two digits and reads "$100.00", while 100 reads "$100".
QString PluginText::usd(std::optional<double> amount)
{
    if (!amount)
        return emDash;
    const double x = *amount;
    // NaN fails every comparison and lands with the smallest amounts.
    const int digits = x >= 100 ? 0 : x >= 1 ? 2 : x >= 0.01 ? 3 : 5;
    return u'$' + fixed(x, digits);
}

// Rounds first and checks the range afterwards, because the rounded value is the one converted to
// an integer. 2.5 gives "3s" here, unlike in fixed(), where a half goes to the even digit.
QString PluginText::seconds(std::optional<double> value)
{
    // Infinite, NaN or past 64 bits once rounded: there is no whole number to show.
    if (!value || !std::isfinite(*value))
        return enDash;
    const double rounded = std::round(*value);
    // A 64-bit integer ends near 9.223e18, and converting a double beyond that is undefined
    // behaviour. The limit sits a little lower, so whatever passes can be converted.
    if (std::abs(rounded) >= 9.2e18)
        return enDash;
    const QString n = QString::number(qint64(rounded));
    return L::t(rlm + n + u" שנ׳"_s, n + u's', n + u" с"_s);
}

QString PluginText::date(std::optional<double> seconds)
{
    // Written as "not above 0" instead of "0 or less" because NaN fails every comparison: this
    // form turns it away, the other would let it through to the formatter.
    if (!seconds || !(*seconds > 0))
        return {};
    return Dates::fixed(*seconds, datePattern(), L::locale());
}

// An absent level gives "Complexity 0/4", through count(). The "/4" is fixed text in all three
// versions.
QString PluginText::complexity(std::optional<qint64> level)
{
    const QString n = count(level);
    return L::t(
        rlm + u"מורכבות "_s + n + u"/4"_s, u"Complexity "_s + n + u"/4"_s, u"Сложность "_s + n + u"/4"_s);
}

// The match is exact and case-sensitive, so "Lead" from the server would come back as an ordinary
// key and stay untranslated.
QString PluginText::agentName(const QString &key)
{
    if (key == u"lead"_s)
        return L::t(u"הסוכן הראשי"_s, u"Lead"_s, u"Ведущий"_s);
    return key;
}

// Fills name, line and icon together in each branch, so a new seat needs all three. Only the name
// and line are translated; the icon is a symbol's identifier and stays the same in every language.
// The last branch has no test of its own and takes whatever id is left, an empty one included.
PluginText::Seat PluginText::seat(const QString &id)
{
    Seat seat;
    if (id == u"reliability"_s) {
        seat.name = reliability();
        seat.line = L::t(
            u"כל הרצה מפרטת מה ביקשת, בודקת כל סעיף על התוצאה האמיתית ומדווחת עבר או נכשל לכל סעיף לפני שהיא אומרת שסיימה."_s,
            u"Every run lists what you asked for, checks each point on the real result and reports pass or fail per point before it says done."_s,
            u"Каждый запуск перечисляет, о чём вы просили, проверяет каждый пункт на настоящем результате и сообщает по каждому, пройден он или нет, прежде чем сказать «готово»."_s);
        seat.icon = u"checkmark.shield.fill"_s;
    } else if (id == u"health"_s) {
        // The Hebrew and English titles equal those of watcher(), but the Russian one differs, so
        // calling watcher() here would change the text of the Russian page.
        seat.name = L::t(u"שומר תקינות המערכת"_s, u"System Health Watcher"_s, u"Страж здоровья системы"_s);
        seat.line = L::t(u"מתעד כל הרצה שנכשלה ואת הסיבה, כך שבעיה נראית כאן ולא הולכת לאיבוד."_s,
            u"Records every failed run and why, so a problem is visible here instead of lost."_s,
            u"Записывает каждый неудачный запуск и его причину, чтобы проблема была видна здесь, а не терялась."_s);
        seat.icon = u"waveform.path.ecg"_s;
    } else if (id == u"token-meter"_s) {
        seat.name = meter();
        seat.line = L::t(u"מציג כמה טוקנים והרצות צרכו המשימות שלך ביום ובשבוע האחרונים."_s,
            u"Shows how many tokens and runs your own tasks used in the last day and week."_s,
            u"Показывает, сколько токенов и запусков израсходовали ваши задачи за последние сутки и неделю."_s);
        seat.icon = u"gauge.with.dots.needle.50percent"_s;
    } else if (id == u"restart-after-fix"_s) {
        seat.name = L::t(
            u"הפעלה מחדש אחרי תיקון"_s, u"Restart after system fix"_s, u"Перезапуск после исправления"_s);
        seat.line = L::t(
            u"כשהרצה מתקנת או משנה משהו שלך שכבר רץ, היא מפעילה מחדש את השירות ובודקת שהשינוי חי לפני שהיא אומרת שסיימה."_s,
            u"When a run fixes or changes something of yours that is already running, it restarts that service and checks the change is live before it says done."_s,
            u"Когда запуск исправляет или меняет что-то ваше, что уже работает, он перезапускает этот сервис и проверяет, что изменение вступило в силу, прежде чем сказать «готово»."_s);
        seat.icon = u"arrow.clockwise.circle.fill"_s;
    } else {
        seat.name = alive();
        seat.line = L::t(u"עבודת עיצוב של ממשקים ואתרים מתבקשת להיות חיה ויצירתית לעין, לא עמוד של טקסט."_s,
            u"UI and web design work is asked to be visually alive and creative, not a page of text."_s,
            u"От дизайна интерфейсов и сайтов требуется визуальная живость и творчество, а не страница текста."_s);
        seat.icon = u"wand.and.stars"_s;
    }
    return seat;
}

// Folds the server's status words into the few states a reader needs. Words are compared exactly,
// so a status in another case counts as unknown to the table and is shown as it came.
QString PluginText::taskState(const std::optional<QString> &status)
{
    // An absent status becomes an empty string here, so one test covers both.
    const QString word = status.value_or(QString());
    if (word.isEmpty())
        return L::t(u"לא ידוע"_s, u"unknown"_s, u"неизвестно"_s);
    // A task whose delivery is still pending counts as running, not as completed.
    if (word == u"running"_s || word == u"delivery_pending"_s)
        return L::t(u"רצה"_s, u"running"_s, u"выполнялась"_s);
    // A task waiting to be retried for capacity is shown as queued, not as failed or blocked.
    if (word == u"queued"_s || word == u"pending"_s || word == u"waiting_capacity_retry"_s)
        return L::t(u"בתור"_s, u"queued"_s, u"в очереди"_s);
    if (word == u"completed"_s)
        return L::t(u"הושלמה"_s, u"completed"_s, u"завершена"_s);
    if (word == u"failed"_s)
        return L::t(u"נכשלה"_s, u"failed"_s, u"не удалась"_s);
    if (word == u"blocked"_s)
        return L::t(u"חסומה"_s, u"blocked"_s, u"заблокирована"_s);
    // Both spellings of cancelled are accepted, and an interrupted task gets the same word.
    if (word == u"interrupted"_s || word == u"cancelled"_s || word == u"canceled"_s)
        return L::t(u"נעצרה"_s, u"stopped"_s, u"остановлена"_s);
    // A status added on the server later shows up untranslated instead of vanishing from the
    // sentence.
    return word;
}

// Compares the reason with one code after another and returns the finished sentence at the first
// match. The codes exclude each other, so the order of the tests does not affect the result. A new
// code needs a branch here; until then its alert shows the fallback text.
QString PluginText::automationStory(const std::optional<QString> &reason, const std::optional<QString> &due,
    const std::optional<QString> &next, const std::optional<QString> &done, std::optional<qint64> waited,
    const std::optional<QString> & /*outward*/, const std::optional<QString> &fallback)
{
    const QString code = reason.value_or(QString());
    // Worded once up front because many of the sentences name the due run. An absent or unreadable
    // due time leaves a dash in its place, as in "The – run never started.", so the sentence still
    // holds together. The other times are worded only in the branches that use them.
    const QString d = when(due);
    if (code == u"missed"_s) {
        const QString n = when(next);
        return L::t(u"ההרצה של "_s + d + u" לא התחילה. ההרצה הבאה נקבעה ל־"_s + n + u'.',
            u"The "_s + d + u" run never started. The next run is set for "_s + n + u'.',
            u"Запуск "_s + d + u" так и не начался. Следующий запуск назначен на "_s + n + u'.');
    }
    if (code == u"queue_busy"_s) {
        // The waited time is printed as it comes, with "min" after it, so the caller must pass
        // minutes. An absent value reads as 0 min.
        const QString w = count(waited);
        return L::t(u"התור היה עמוס "_s + w + u" דק׳, אז ההרצה של "_s + d + u" הופעלה לבד."_s,
            u"The queue was busy for "_s + w + u" min, so the "_s + d + u" run started on its own."_s,
            u"Очередь была занята "_s + w + u" мин, поэтому запуск "_s + d + u" стартовал сам."_s);
    }
    if (code == u"rerun"_s)
        return L::t(u"ההרצה של "_s + d + u" נפלה בתקלה פנימית ורצה שוב, בלי לחזור על מה שכבר נשלח."_s,
            u"The "_s + d
                + u" run died of an internal fault and runs again, without repeating anything already sent."_s,
            u"Запуск "_s + d
                + u" упал из-за внутреннего сбоя и выполняется снова, не повторяя уже отправленного."_s);
    // Differs from "missed" in that the run did start and failed; both sentences name the due run
    // and the next one.
    if (code == u"too_late"_s) {
        const QString n = when(next);
        return L::t(
            u"ההרצה של "_s + d + u" נכשלה וכבר מאוחר מדי להריץ אותה שוב. ההרצה הבאה נקבעה ל־"_s + n + u'.',
            u"The "_s + d + u" run failed and it is too late to run it again. The next run is set for "_s + n
                + u'.',
            u"Запуск "_s + d + u" не удался, и повторять его уже поздно. Следующий запуск назначен на "_s + n
                + u'.');
    }
    if (code == u"provider"_s)
        return L::t(u"ספק או חשבון סירבו, ולכן אין ניסיון חוזר. זה ייפתר כשהחיבור או המכסה יחזרו."_s,
            u"A provider or an account refused, so it is not retried. It clears once the connection or the quota is back."_s,
            u"Провайдер или аккаунт отказал, поэтому повтора не будет. Это пройдёт, когда вернётся подключение или квота."_s);
    if (code == u"blocked"_s)
        return L::t(u"ההרצה חסומה בגלל תלות חסרה, ולכן אין ניסיון חוזר."_s,
            u"The run is blocked on a missing dependency, so it is not retried."_s,
            u"Запуск заблокирован из-за недостающей зависимости, поэтому не повторяется."_s);
    // This is a value of the reason code. The parameter whose name is commented out has no part in
    // the choice.
    if (code == u"outward"_s)
        return L::t(u"ההרצה שנכשלה כבר פעלה כלפי חוץ, ולכן היא לא רצה שוב ושום דבר לא יוצא פעמיים."_s,
            u"The failed run had already acted outside, so it is not run again and nothing goes out twice."_s,
            u"Неудачный запуск уже успел что-то сделать снаружи, поэтому он не повторяется и ничего не уйдёт дважды."_s);
    if (code == u"failed_again"_s)
        return L::t(u"גם הניסיון החוזר של ההרצה של "_s + d + u" נכשל. אין ניסיון שלישי."_s,
            u"The retry of the "_s + d + u" run failed too. There is no third try."_s,
            u"Повтор запуска "_s + d + u" тоже не удался. Третьей попытки не будет."_s);
    if (code == u"too_close"_s)
        return L::t(u"ההרצה של "_s + d + u" נכשלה וההרצה הבאה קרובה, אז הכול ממשיך ממנה."_s,
            u"The "_s + d + u" run failed and the next run is close, so it carries on from there."_s,
            u"Запуск "_s + d + u" не удался, а следующий уже близко, поэтому всё продолжится с него."_s);
    // The one branch that uses the clean-run time; the due and next times are left out of its
    // sentence.
    if (code == u"recovered"_s) {
        const QString c = when(done);
        return L::t(u"ההרצה עברה בלי תקלה: "_s + c + u'.', u"It ran clean at "_s + c + u'.',
            u"Запуск прошёл без сбоев: "_s + c + u'.');
    }
    if (code == u"settled"_s)
        return L::t(u"ההרצה של "_s + d + u" נעצרה רק כי הפוסט שלה כבר פורסם. שום דבר לא אבד."_s,
            u"The "_s + d + u" run stopped only because its post was already published. Nothing was lost."_s,
            u"Запуск "_s + d
                + u" остановился только потому, что его публикация уже вышла. Ничего не потеряно."_s);
    if (code == u"limit_reset"_s) {
        const QString n = when(next);
        return L::t(u"מגבלת הספק הוסרה והאוטומציה רצה שוב. ההרצה הבאה: "_s + n + u'.',
            u"The provider limit lifted and the automation is running again. The next run: "_s + n + u'.',
            u"Лимит провайдера снят, автоматизация снова работает. Следующий запуск: "_s + n + u'.');
    }
    if (code == u"repair"_s)
        return L::t(
            u"אף כלל קבוע לא מכסה את זה, ולכן Claude Opus 5.5 מתקן עכשיו את הסיבה. הדוח שלו יגיע לעדכונים."_s,
            u"No fixed rule covers this, so Claude Opus 5.5 is fixing the cause now. Its report lands in Updates."_s,
            u"Ни одно готовое правило этого не покрывает, поэтому Claude Opus 5.5 сейчас исправляет причину. Его отчёт появится в «Обновлениях»."_s);
    if (code == u"repaired"_s)
        return L::t(u"התיקון האוטומטי הסתיים. הדוח המלא נמצא בעדכונים."_s,
            u"The automatic repair finished. The full report is in Updates."_s,
            u"Автоматическое исправление завершено. Полный отчёт — в «Обновлениях»."_s);
    // Reached for an absent or empty reason as well as for an unknown code. The fallback is shown
    // as it was passed, without translation.
    return fallback.value_or(QString());
}

// One has a sentence of its own; every other count, 0 included, takes the plural. The Russian
// version puts the number after a colon at the end, so the noun keeps one form whether the count
// is 2, 5 or 21.
QString PluginText::automationAlerts(qint64 count)
{
    if (count == 1)
        return L::t(u"אוטומציה אחת צריכה תשומת לב"_s, u"1 automation needs attention"_s,
            u"1 автоматизация требует внимания"_s);
    const QString n = QString::number(count);
    return L::t(rlm + n + u" אוטומציות צריכות תשומת לב"_s, n + u" automations need attention"_s,
        u"Автоматизаций требуют внимания: "_s + n);
}

// Built like automationAlerts(), with the same split between one and the rest, and the number last
// in Russian.
QString PluginText::automationFixing(qint64 count)
{
    if (count == 1)
        return L::t(u"אוטומציה אחת בתיקון עכשיו"_s, u"1 automation is being fixed"_s,
            u"1 автоматизация исправляется"_s);
    const QString n = QString::number(count);
    return L::t(rlm + n + u" אוטומציות בתיקון עכשיו"_s, n + u" automations are being fixed"_s,
        u"Исправляются автоматизации: "_s + n);
}

// Gives a dash, never an empty text, so callers can set the result into a sentence without testing
// it.
QString PluginText::when(const std::optional<QString> &stamp)
{
    if (!stamp || stamp->isEmpty())
        return enDash;
    const std::optional<QDateTime> instant = QVDate::parse(*stamp);
    if (!instant)
        return enDash;
    // The zone is looked up at each call and the moment is converted before formatting, so the
    // weekday and day are local too: 23:30 UTC on a Thursday reads as Friday in a zone two hours
    // ahead.
    return L::locale().toString(instant->toTimeZone(QTimeZone::systemTimeZone()), whenPattern());
}
