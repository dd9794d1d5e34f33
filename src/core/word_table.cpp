/*
 * Holds the Hebrew and Russian wording of the service's words and hands it out as a hash. The
 * wording is kept in a constant array; the first call to table() copies it into the hash, and
 * later calls return that same hash. Word::of looks a lower-cased word up here and picks a column
 * by language. English has no column, since the word itself is shown.
 */
#include "word.h"

#include <iterator>

namespace Word {

namespace {

// Plain UTF-16 literals rather than QString, so that the array is a compile-time constant and no
// string is built before the table is first asked for.
struct Entry
{
    // Must be lower-case and keep its "_": Word::of looks "AT_RISK" up as "at_risk", so a key
    // written "At risk" would not be found.
    const char16_t *word;
    const char16_t *he;
    const char16_t *ru;
};

// A word may have one row: a second with the same key would replace the first when the hash is
// filled. Different words may share their wording, as "pending" and "waiting" do, and the order
// has no meaning. A word without a row shows as English text in Hebrew and Russian too.
constexpr Entry entries[] = {
    {u"running", u"רץ", u"выполняется"},
    {u"starting", u"מתחיל", u"запускается"},
    {u"queued", u"בתור", u"в очереди"},
    {u"pending", u"ממתין", u"ожидает"},
    {u"waiting", u"ממתין", u"ожидает"},
    {u"done", u"הושלם", u"готово"},
    {u"completed", u"הושלם", u"завершено"},
    {u"failed", u"נכשל", u"ошибка"},
    {u"error", u"שגיאה", u"ошибка"},
    {u"cancelled", u"בוטל", u"отменено"},
    {u"cancelling", u"מבטל…", u"отменяется…"},
    {u"stopping", u"עוצר…", u"останавливается…"},
    {u"missed", u"לא רץ", u"не выполнено"},
    {u"paused", u"מושהה", u"приостановлено"},
    {u"archived", u"בארכיון", u"в архиве"},
    {u"exec", u"הרצה", u"выполнение"},
    {u"work", u"עבודה", u"работа"},
    {u"push", u"דחיפה", u"отправка"},
    {u"pull", u"משיכה", u"получение"},
    {u"action", u"פעולה", u"действие"},
    {u"probe", u"בדיקה", u"проверка"},
    {u"pair", u"צימוד", u"сопряжение"},
    {u"enroll", u"רישום", u"регистрация"},
    {u"ac", u"רשת", u"сеть"},
    {u"accepted", u"התקבל", u"принято"},
    {u"rejected", u"נדחה", u"отклонено"},
    {u"blocked", u"חסום", u"заблокировано"},
    {u"attention", u"דורש תשומת לב", u"требует внимания"},
    {u"expired", u"פג תוקף", u"истекло"},
    {u"critical", u"קריטי", u"критично"},
    {u"degraded", u"ירוד", u"ухудшено"},
    {u"warn", u"אזהרה", u"предупреждение"},
    {u"ok", u"תקין", u"в норме"},
    {u"healthy", u"תקין", u"в норме"},
    {u"strong", u"חזק", u"отлично"},
    {u"stable", u"יציב", u"стабильно"},
    {u"active", u"פעיל", u"активно"},
    {u"connected", u"מחובר", u"подключено"},
    {u"initiated", u"החל", u"начато"},
    {u"unknown", u"לא ידוע", u"неизвестно"},
    {u"unavailable", u"לא זמין", u"недоступно"},
    {u"disabled", u"מושבת", u"отключено"},
    {u"idle", u"במנוחה", u"в простое"},
    {u"draft", u"טיוטה", u"черновик"},
    {u"planned", u"מתוכנן", u"запланировано"},
    {u"doing", u"בביצוע", u"в работе"},
    {u"on_track", u"בקצב תקין", u"в графике"},
    {u"at_risk", u"בסיכון", u"под угрозой"},
    {u"off_track", u"מחוץ למסלול", u"сбились с курса"},
    {u"todo", u"לביצוע", u"к выполнению"},
    {u"stalled", u"תקוע", u"застряло"},
    {u"collecting", u"באיסוף", u"сбор"},
    {u"partial", u"חלקי", u"частично"},
    {u"published", u"פורסם", u"опубликовано"},
    {u"verified", u"אומת", u"проверено"},
    {u"high", u"גבוה", u"высокий"},
    {u"medium", u"בינוני", u"средний"},
    {u"low", u"נמוך", u"низкий"},
    {u"positive", u"חיובי", u"хорошо"},
    {u"up", u"עולה", u"растёт"},
    {u"down", u"יורד", u"падает"},
    {u"flat", u"ללא שינוי", u"без изменений"},
    {u"owner", u"בעלים", u"владелец"},
    {u"admin", u"מנהל", u"администратор"},
    {u"user", u"משתמש", u"пользователь"},
    {u"assistant", u"עוזר", u"ассистент"},
    {u"parallel", u"מקביל", u"параллельно"},
    {u"main", u"ראשי", u"основной"},
    {u"scheduled", u"מתוזמן", u"по расписанию"},
    {u"web", u"דפדפן", u"браузер"},
    {u"leads", u"לידים", u"лиды"},
    {u"revenue", u"הכנסות", u"выручка"},
    {u"retention", u"שימור", u"удержание"},
    {u"artifact", u"תוצר", u"артефакт"},
    {u"concept", u"מושג", u"понятие"},
    {u"data", u"נתונים", u"данные"},
    {u"method", u"שיטה", u"метод"},
    {u"content", u"תוכן", u"контент"},
    {u"organization", u"ארגון", u"организация"},
    {u"person", u"אדם", u"человек"},
    {u"event", u"אירוע", u"событие"},
    {u"location", u"מיקום", u"место"},
    {u"category", u"קטגוריה", u"категория"},
    {u"naturalobject", u"עצם טבעי", u"природный объект"},
    {u"general", u"כללי", u"общее"},
    {u"development", u"פיתוח", u"разработка"},
    {u"testing", u"בדיקות", u"тестирование"},
    {u"deployment", u"פריסה", u"развёртывание"},
    {u"messaging", u"הודעות", u"сообщения"},
    {u"visual", u"חזותי", u"визуальное"},
    {u"api", u"API", u"API"},
    {u"deterministic", u"דטרמיניסטי", u"без модели"},
    {u"local", u"מקומי", u"локально"},
    {u"prompt", u"הנחיה", u"промпт"},
    {u"parallel_task", u"משימה מקבילה", u"параллельная задача"},
    {u"ready", u"מוכן", u"готово"},
    {u"needs_review", u"דורש בדיקה", u"требует проверки"},
};

} // namespace

const QHash<QString, Row> &table()
{
    // A local static is initialised once even when several threads arrive together, and being
    // const it is only read afterwards, so callers need no lock.
    static const QHash<QString, Row> rows = [] {
        QHash<QString, Row> built;
        built.reserve(qsizetype(std::size(entries)));
        // No length is passed, so fromUtf16 reads up to the zero that ends each literal.
        for (const Entry &entry : entries)
            built.insert(QString::fromUtf16(entry.word),
                Row {QString::fromUtf16(entry.he), QString::fromUtf16(entry.ru)});
        return built;
    }();
    return rows;
}

} // namespace Word
