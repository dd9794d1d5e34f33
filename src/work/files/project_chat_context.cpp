/*
 * Turns the service's JSON about a project's chat context into plain value records, and puts its
 * English texts into the interface language. Decoding goes from the reply down through the context
 * to its counts, files and sources. The texts are kept as sent and translated only when asked for:
 * a summary is composed from the counts, a detail sentence is looked up in a fixed table.
 */
#include "work/files/project_chat_context.h"

#include <QHash>

#include "core/lang.h"

using namespace Qt::StringLiterals;

namespace {

// There is no English member: the table's key is the English form.
struct Forms
{
    QString he;
    QString ru;
};

// The service's English sentences that have a Hebrew and a Russian form; keyed exactly, so a
// sentence the service rewords (even by a full stop) is shown as sent.
const QHash<QString, Forms> &details()
{
    // Built on the first call and shared by later ones. Because the same table is returned each
    // time, iterators from separate calls can be compared.
    static const QHash<QString, Forms> table {
        {u"Full text extracted."_s, {u"הטקסט המלא חולץ."_s, u"Текст извлечён полностью."_s}},
        {u"All registered project fields."_s,
            {u"כל פרטי הפרויקט השמורים."_s, u"Все сохранённые данные проекта."_s}},
        {u"Complete registered record."_s, {u"הרשומה השמורה במלואה."_s, u"Полная сохранённая запись."_s}},
        {u"Image available for visual review when needed."_s,
            {u"התמונה זמינה לעיון חזותי לפי הצורך."_s,
                u"Изображение доступно для просмотра при необходимости."_s}},
        {u"Original recording available. Its spoken and visual content has not been reviewed yet."_s,
            {u"ההקלטה המקורית זמינה. תוכן הקול והתמונה טרם נבדק."_s,
                u"Оригинал записи доступен. Звук и изображение ещё не просмотрены."_s}},
        {u"Original file available. Its content could not be prepared as readable text."_s,
            {u"הקובץ המקורי זמין. לא ניתן היה להכין את תוכנו כטקסט קריא."_s,
                u"Оригинал файла доступен. Его содержимое не удалось подготовить как текст."_s}},
        {u"Registered original is missing."_s,
            {u"קובץ המקור הרשום חסר."_s, u"Сохранённый оригинал отсутствует."_s}},
        {u"All document text and spreadsheet cells extracted; embedded images are not visually interpreted."_s,
            {u"כל טקסט המסמך ותאי הגיליון חולצו. התמונות המוטמעות דורשות בדיקה חזותית."_s,
                u"Весь текст и ячейки извлечены. Встроенные изображения требуют просмотра."_s}},
        {u"Text extracted from every page; page imagery requires visual examination."_s,
            {u"הטקסט חולץ מכל עמוד. התמונות בעמודים דורשות בדיקה חזותית."_s,
                u"Текст извлечён из всех страниц. Изображения требуют просмотра."_s}},
    };
    return table;
}

} // namespace

// The values fill the struct by position, so their order must follow its declaration. Both are
// qint64: swapped, they would still compile and report ready as sources.
ProjectChatContext::Counts ProjectChatContext::Counts::decode(const Json &json)
{
    Fields<Counts> f(json);
    return {f.lax<qint64>(u"sources"_s), f.lax<qint64>(u"ready"_s)};
}

// Name, status and detail are all strings, so a member moved in the struct must be moved here too;
// the compiler would not notice.
ProjectChatContext::File ProjectChatContext::File::decode(const Json &json)
{
    Fields<File> f(json);
    return {f.lax<qint64>(u"id"_s), f.lax<QString>(u"name"_s), f.lax<QString>(u"status"_s),
        f.lax<QString>(u"detail"_s), f.lax<QStringList>(u"limitations"_s)};
}

ProjectChatContext::Source ProjectChatContext::Source::decode(const Json &json)
{
    Fields<Source> f(json);
    return {f.lax<QString>(u"id"_s), f.lax<QString>(u"name"_s), f.lax<QString>(u"kind"_s),
        f.lax<QString>(u"status"_s), f.lax<QString>(u"detail"_s)};
}

// The two `opt` fields keep "not sent" apart from a value: absent counts differ from counts of 0,
// and an absent `runtime_ready` is not false.
ProjectChatContext ProjectChatContext::decode(const Json &json)
{
    Fields<ProjectChatContext> f(json);
    return {f.opt<Counts>(u"counts"_s), f.opt<bool>(u"runtime_ready"_s), f.lax<QString>(u"status"_s),
        f.lax<QString>(u"mode"_s), f.lax<QString>(u"summary"_s), f.lax<QString>(u"revision"_s),
        f.lax<QList<File>>(u"files"_s), f.lax<QList<Source>>(u"sources"_s)};
}

// With 3 ready of 5 sources and mode "complete", English reads "Text prepared for 3 of 5 sources.
// All prepared text fits in context."
QString ProjectChatContext::localizedSummary() const
{
    if (!counts)
        return summary;
    const QString ready = QString::number(counts->ready);
    const QString sources = QString::number(counts->sources);
    const QString first = L::t(u"הוכן טקסט מ־"_s + ready + u" מתוך "_s + sources + u" מקורות."_s,
        u"Text prepared for "_s + ready + u" of "_s + sources + u" sources."_s,
        u"Подготовлен текст из "_s + ready + u" из "_s + sources + u" источников."_s);
    // Any mode other than "complete", an empty one included, gets the sentence about selected
    // sections.
    const QString second = mode == u"complete"_s
        ? L::t(u"כל הטקסט שהוכן נכנס להקשר."_s, u"All prepared text fits in context."_s,
            u"Весь подготовленный текст помещается в контекст."_s)
        : L::t(u"לכל הודעה נבחרים הקטעים הרלוונטיים. רשימת המקורות המלאה נשארת זמינה."_s,
            u"Relevant sections are selected for each turn; the full inventory stays available."_s,
            u"Для каждого сообщения выбираются нужные разделы. Полный список источников остаётся доступным."_s);
    return first + u' ' + second;
}

// Expects the sentence exactly as the service sent it, without trimming or change of case. Empty
// text is no key and comes back empty.
QString ProjectChatContext::localizedDetail(const QString &text)
{
    const auto found = details().constFind(text);
    if (found == details().constEnd())
        return text;
    return L::t(found->he, text, found->ru);
}

// Null leaves `context` empty, which differs from a context whose fields all took their fallbacks:
// an empty object still gives a context, only without files or sources.
ProjectChatContextReply ProjectChatContextReply::decode(const Json &json)
{
    if (json.isNull())
        return {};
    return {ProjectChatContext::decode(json)};
}
