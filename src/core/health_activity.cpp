/*
 * Maps workout type numbers to text keys, and keys to titles and symbols, by searching one
 * constant table from the top. A number is turned into a key once, and the title and symbol are
 * then both looked up by that key. Each of these lookups has its own fallback, so an unknown
 * number or key still gets an answer. The table can also be walked by index, without a fallback.
 */
#include "core/health_activity.h"

#include <array>

#include "core/lang.h"

namespace {

// The texts are pointers to string literals, so the table can be a compile-time constant; a
// QString is made only for the text a caller asks for.
struct Row
{
    int type;
    const char16_t *key;
    const char16_t *en;
    const char16_t *he;
    const char16_t *ru;
    const char16_t *symbol;
};

// The first match wins, so types and keys must stay unique, while titles and symbols may repeat,
// as for boxing and kickboxing. Keep the size equal to the number of rows: too small does not
// compile, and too large leaves zero-filled rows at the end that type 0 and an empty key would
// match.
constexpr std::array<Row, 32> activityRows {{
    {37, u"running", u"Running", u"ריצה", u"Бег", u"figure.run"},
    {52, u"walking", u"Walking", u"הליכה", u"Ходьба", u"figure.walk"},
    {13, u"cycling", u"Cycling", u"רכיבה", u"Велосипед", u"figure.outdoor.cycle"},
    {46, u"swimming", u"Swimming", u"שחייה", u"Плавание", u"figure.pool.swim"},
    {24, u"hiking", u"Hiking", u"טיול רגלי", u"Хайкинг", u"figure.hiking"},
    {57, u"yoga", u"Yoga", u"יוגה", u"Йога", u"figure.yoga"},
    {66, u"pilates", u"Pilates", u"פילאטיס", u"Пилатес", u"figure.pilates"},
    {77, u"cardioDance", u"Dance", u"ריקוד", u"Танцы", u"figure.dance"},
    {20, u"functionalStrengthTraining", u"Functional strength", u"כוח פונקציונלי", u"Функциональная сила",
        u"figure.strengthtraining.functional"},
    {50, u"traditionalStrengthTraining", u"Strength training", u"אימון כוח", u"Силовая",
        u"figure.strengthtraining.traditional"},
    {63, u"highIntensityIntervalTraining", u"HIIT", u"HIIT", u"HIIT",
        u"figure.highintensity.intervaltraining"},
    {59, u"coreTraining", u"Core training", u"אימון ליבה", u"Кор", u"figure.core.training"},
    {11, u"crossTraining", u"Cross training", u"קרוס טריינינג", u"Кросс-тренинг", u"figure.cross.training"},
    {16, u"elliptical", u"Elliptical", u"אליפטי", u"Эллипс", u"figure.elliptical"},
    {35, u"rowing", u"Rowing", u"חתירה", u"Гребля", u"figure.rower"},
    {44, u"stairClimbing", u"Stairs", u"מדרגות", u"Лестница", u"figure.stair.stepper"},
    {73, u"mixedCardio", u"Cardio", u"קרדיו", u"Кардио", u"figure.mixed.cardio"},
    {62, u"flexibility", u"Flexibility", u"גמישות", u"Гибкость", u"figure.yoga"},
    {80, u"cooldown", u"Cooldown", u"שחרור", u"Заминка", u"figure.cooldown"},
    {8, u"boxing", u"Boxing", u"איגרוף", u"Бокс", u"figure.boxing"},
    {65, u"kickboxing", u"Boxing", u"איגרוף", u"Бокс", u"figure.boxing"},
    {28, u"martialArts", u"Martial arts", u"אומנויות לחימה", u"Единоборства", u"figure.boxing"},
    {48, u"tennis", u"Tennis", u"טניס", u"Теннис", u"figure.tennis"},
    {41, u"soccer", u"Soccer", u"כדורגל", u"Футбол", u"figure.soccer"},
    {6, u"basketball", u"Basketball", u"כדורסל", u"Баскетбол", u"figure.basketball"},
    {64, u"jumpRope", u"Jump rope", u"קפיצה בחבל", u"Скакалка", u"figure.jumprope"},
    {29, u"mindAndBody", u"Mind and body", u"גוף ונפש", u"Тело и разум", u"figure.yoga"},
    {78, u"socialDance", u"Dance", u"ריקוד", u"Танцы", u"figure.dance"},
    {9, u"climbing", u"Climbing", u"טיפוס", u"Скалолазание", u"figure.climbing"},
    {45, u"surfingSports", u"Surfing", u"גלישה", u"Сёрфинг", u"figure.surfing"},
    {31, u"paddleSports", u"Paddling", u"חתירה בסאפ", u"Гребля", u"figure.rower"},
    {21, u"golf", u"Golf", u"גולף", u"Гольф", u"figure.golf"},
}};

// The pointer leads into the constant table, so it stays valid for the whole run and nobody frees
// it; null means the key has no row.
const Row *rowOf(const QString &key)
{
    for (const Row &row : activityRows)
        if (key == QStringView(row.key))
            return &row;
    return nullptr;
}

} // namespace

namespace HealthActivity {

QString key(int type)
{
    for (const Row &row : activityRows)
        if (row.type == type)
            return QString::fromUtf16(row.key);
    // "other" has no row of its own, so it takes the fallbacks below: "Workout" and
    // "figure.mixed.cardio".
    return QStringLiteral("other");
}

QString title(const QString &key)
{
    // L::t takes Hebrew before English, while a row holds English first, hence the changed order
    // here.
    if (const Row *row = rowOf(key))
        return L::t(QString::fromUtf16(row->he), QString::fromUtf16(row->en), QString::fromUtf16(row->ru));
    return L::t(QStringLiteral("אימון"), QStringLiteral("Workout"), QStringLiteral("Тренировка"));
}

QString symbol(const QString &key)
{
    if (const Row *row = rowOf(key))
        return QString::fromUtf16(row->symbol);
    return QStringLiteral("figure.mixed.cardio");
}

int count()
{
    return int(activityRows.size());
}

QString keyAt(int index)
{
    // `index` must be from 0 to count() - 1. at() checks the range, and a negative index becomes a
    // huge unsigned one, so it is out of range too.
    return QString::fromUtf16(activityRows.at(std::size_t(index)).key);
}

} // namespace HealthActivity
