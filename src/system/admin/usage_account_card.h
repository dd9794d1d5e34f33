#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "kit/card.h"
#include "kit/tone.h"
#include "system/admin/admin_records.h"

class UsageMeter;

// One outside AI account of the plan: service and name, plan, what is left of the week with its
// gauge and reset time, the week's cost and tokens, and each person's share.
class UsageAccountCard : public Card
{
    Q_OBJECT
public:
    using Account = PlanUsageFeed::Account;

    explicit UsageAccountCard(const Account &account, QWidget *parent = nullptr);

    // The colour of what is left of a week.
    enum class Left { Faint, Green, Amber, Pink };
    static Left leftColour(std::optional<double> left);
    static std::function<Tone()> leftTone(std::optional<double> left);
    // "pro max" and "PRO MAX" read "Pro Max".
    static QString plan(const QString &plan);
    // "7 days: $84.20 · 4.2M tokens"; none without cost and tokens.
    static std::optional<QString> weekLine(const Account &account);
    // Who a share is: use outside the app, else the user name, else the scope, else "—".
    static QString shareName(const PlanUsageFeed::Share &share);
    // The token count of a figure cut toward zero; "—" for what 64 bits cannot hold.
    static QString tokens(double count);

    UsageMeter *meter() const { return m_meter; }

private:
    UsageMeter *m_meter;
};
