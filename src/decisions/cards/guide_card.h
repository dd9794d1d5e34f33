#pragma once

#include <QString>

#include <functional>

#include "decisions/records/loop_records.h"
#include "kit/tone.h"
#include "kit/whole_button.h"

// A card that leads to another page of the decision systems (the manual, the store, the
// fine-tuned models): a round icon, a title line, a detail under it and a chevron, the whole card
// one button.
class GuideCard : public WholeButton
{
    Q_OBJECT
public:
    struct Look
    {
        QString symbol;
        std::function<Tone()> iconTone;
        QString title;
        QString badge; // a pill after the title; none when empty
        QString detail;
        int discMargin = 16; // how much wider than the icon its round disc is
        QString id
            = QStringLiteral("guide"); // the parts are "<id>.title", "<id>.badge" and "<id>.<detailId>"
        QString detailId = QStringLiteral("detail");
    };
    // `badgeSide` is the icon's side, 28 at the standard text size.
    GuideCard(const Look &look, int badgeSide, QWidget *parent = nullptr);

    // "12 rules every new Rux system is built by. Updated 2026-12-01".
    static QString manualDetail(const LearningLoopsPayload::Manual &manual);
    // "24 systems in 6 topics. Pick one, say what it is for, and Palivondra installs it for you."
    static QString storeDetail(const LearningLoopsPayload::Store &store);
    static QString manualTitle();
    static QString manualBadge();
    static QString storeTitle();

protected:
    void paintEvent(QPaintEvent *event) override;
};
