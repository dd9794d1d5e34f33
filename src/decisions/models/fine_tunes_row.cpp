#include "decisions/models/fine_tunes_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/lang.h"
#include "decisions/cards/loop_lines.h"
#include "decisions/cards/symbol_disc.h"
#include "decisions/records/fine_tune_text.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"

using namespace Qt::StringLiterals;

FineTunesRow::FineTunesRow(qint64 models, qint64 serving, qint64 outcome, int badge, QWidget *parent)
    : WholeButton(parent)
{
    const QString sentence = summary(models, serving, outcome);
    setAccessibleName(FineTuneText::title());
    setAccessibleDescription(sentence);
    // A button keeps to its natural width by default; on a narrow page the card wraps its lines
    // instead of pushing the whole column past the page's edge.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins({});
    auto *card = new Card;
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    // As tall as its lines at the width it is given: on a narrow page the detail wraps to more
    // lines than at its natural width.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    outer->addWidget(card);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new SymbolDisc(
                       u"dial.medium.fill"_s, QFontMetrics(TextStyle::title3()).height(),
                       [] { return Ink::green(); }, badge + 8),
        0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    // One line beside its pill: a wrapping label guesses its width short and would break the title
    // where it has room, so a title the row cannot hold is cut short (the button says it whole).
    auto *title = new ClampedText(TextStyle::headline(), &Skin::text, 1);
    title->setText(FineTuneText::title());
    title->setObjectName(u"finetunes-row.title"_s);
    head->addWidget(title, 0, Qt::AlignVCenter);
    auto *pill = new Pill(adminOnly(), Skins::current().accent2);
    pill->setObjectName(u"finetunes-row.badge"_s);
    // The badge stays whole; the title gives way.
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    head->addWidget(pill, 0, Qt::AlignVCenter);
    head->addStretch(1);
    lines->addLayout(head);
    QLabel *detail = LoopLines::text(sentence, TextStyle::subheadline(), &Skin::dim);
    detail->setObjectName(u"finetunes-row.summary"_s);
    lines->addWidget(detail);
    row->addLayout(lines, 1);
    row->addSpacing(8);
    row->addWidget(
        new SymbolView(u"chevron.forward"_s, QFontMetrics(TextStyle::semibold(TextStyle::caption())).height(),
            [] { return Skins::current().dim; }),
        0, Qt::AlignVCenter);
    card->content()->addLayout(row);
}

void FineTunesRow::paintEvent(QPaintEvent *)
{
    paintFocusRing(this, 12);
}

QString FineTunesRow::summary(qint64 models, qint64 serving, qint64 outcome)
{
    const QString m = QString::number(models);
    const QString s = QString::number(serving);
    const QString o = QString::number(outcome);
    return L::t(m + u" מודלים, "_s + s + u" עובד בפועל, "_s + o
            + u" לומדים מתוצאה אמיתית או מנתונים ציבוריים. הדיוק של כל אחד מול Rux."_s,
        m + u" models, "_s + s + u" serving, "_s + o
            + u" learning from real outcomes or public data. Each one's accuracy against Rux."_s,
        m + u" моделей, "_s + s + u" в работе, "_s + o
            + u" учатся на реальных итогах или публичных данных. Точность каждой против Rux."_s);
}

QString FineTunesRow::adminOnly()
{
    return L::t(u"מנהל בלבד"_s, u"Admin only"_s, u"Только админ"_s);
}
