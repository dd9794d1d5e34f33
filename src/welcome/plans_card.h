#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "kit/tone.h"
#include "welcome/plans_catalogue.h"

class Pill;

// One plan as a tall card of the plans carousel: title and badge, the price for the period the
// page shows, what the plan gives and the way to the usage rules. It keeps nothing; the page
// builds it anew when anything it shows changes.
class PlanCard : public QWidget
{
    Q_OBJECT
public:
    // `priceText` as the page has it ready, none for a dash.
    PlanCard(const Plan &plan, bool yearly, bool current, std::optional<QString> priceText,
        std::function<void()> explain, QWidget *parent = nullptr);

    struct Row
    {
        QString symbol;
        QString text;
        bool strong = false;
        // The line under the row (the intelligence level's description); none for other rows.
        std::optional<QString> detail;
    };
    // The feature rows, in order, each only when the plan has what it tells.
    static QList<Row> rows(const Plan &plan);
    static QString title(const Plan &plan);
    // "Your plan", "Most chosen" or nothing.
    static QString badge(const Plan &plan, bool current);
    static Tone tone(const QString &key);
    static QString price(const std::optional<QString> &priceText);
    static QString period(bool yearly);
    static QString billing(bool yearly);
    static QString explainText();

    const QString &key() const { return m_key; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_key;
};
