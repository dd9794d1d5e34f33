#pragma once

#include <QString>

#include "decisions/cards/guide_card.h"

// The owner's summary row of the fine-tuned models on the decision systems list: a guide card with
// a round badge, the title with its "Admin only" pill and one sentence with the three counts. The
// whole row is the button that opens the fine-tunes page.
class FineTunesRow : public GuideCard
{
    Q_OBJECT
public:
    // `badge` is the icon's side, 28 at the standard text size; the round badge is 8 wider.
    FineTunesRow(qint64 models, qint64 serving, qint64 outcome, int badge, QWidget *parent = nullptr);

    // "3 models, 1 serving, 2 learning from real outcomes or public data. …"
    static QString summary(qint64 models, qint64 serving, qint64 outcome);
    static QString adminOnly();
};
