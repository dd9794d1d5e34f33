#pragma once

#include "system/admin/admin_records.h"
#include "system/admin/row_button.h"

class UsageBars;

// One person in the usage section's list: name and kind, the accounts they work through, today's
// messages, today's and the week's share of the quota and the bars of their last days. The whole
// row is the button that opens the person's page.
class UsageUserRow : public RowButton
{
    Q_OBJECT
public:
    using User = PlanUsageFeed::User;

    explicit UsageUserRow(const User &user, QWidget *parent = nullptr);

    UsageBars *bars() const { return m_bars; }

private:
    UsageBars *m_bars;
};
