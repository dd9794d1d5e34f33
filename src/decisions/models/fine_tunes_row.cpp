/*
 * Fills a guide card with the symbol, title, pill and summary sentence for the fine-tuned models.
 * The three counts are used only to compose that sentence, once, in the constructor; the row keeps
 * no record of them, so new counts need a new row.
 */
#include "decisions/models/fine_tunes_row.h"

#include "core/lang.h"
#include "core/plural.h"
#include "decisions/records/fine_tune_text.h"
#include "kit/ink.h"

using namespace Qt::StringLiterals;

FineTunesRow::FineTunesRow(qint64 models, qint64 serving, qint64 outcome, int badge, QWidget *parent)
    : GuideCard({.symbol = u"dial.medium.fill"_s,
                    .iconTone = [] { return Ink::green(); },
                    .title = FineTuneText::title(),
                    .badge = adminOnly(),
                    .detail = summary(models, serving, outcome),
                    .discMargin = 8,
                    .id = u"finetunes-row"_s,
                    .detailId = u"summary"_s},
        badge, parent)
{ }

// Joins three pieces, each ending so that the next can follow. Counts of 1, 0 and 1 begin "1
// model, 0 serving, 1 learning from real outcomes or public data."
QString FineTunesRow::summary(qint64 models, qint64 serving, qint64 outcome)
{
    // The serving count has one wording per language whatever the number, so it needs no plural
    // forms.
    const QString s = QString::number(serving);
    // Russian needs three forms here: 1 модель, 2 модели, 5 моделей. The Hebrew singular writes
    // the number as a word and has no %1.
    return Plural::text(models, {.one = u"מודל אחד, "_s, .other = u"%1 מודלים, "_s},
               {.one = u"%1 model, "_s, .other = u"%1 models, "_s},
               {.one = u"%1 модель, "_s, .few = u"%1 модели, "_s, .many = u"%1 моделей, "_s})
        + L::t(s + u" עובד בפועל, "_s, s + u" serving, "_s, s + u" в работе, "_s)
        + Plural::text(outcome,
            {.one = u"אחד לומד מתוצאה אמיתית או מנתונים ציבוריים. הדיוק של כל אחד מול Rux."_s,
                .other = u"%1 לומדים מתוצאה אמיתית או מנתונים ציבוריים. הדיוק של כל אחד מול Rux."_s},
            {.other = u"%1 learning from real outcomes or public data. Each one's accuracy against Rux."_s},
            {.one = u"%1 учится на реальных итогах или публичных данных. Точность каждой против Rux."_s,
                .other
                = u"%1 учатся на реальных итогах или публичных данных. Точность каждой против Rux."_s});
}

QString FineTunesRow::adminOnly()
{
    return L::t(u"מנהל בלבד"_s, u"Admin only"_s, u"Только админ"_s);
}
