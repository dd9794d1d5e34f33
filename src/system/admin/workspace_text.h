#pragma once

#include <QString>

#include <optional>

#include "system/admin/admin_records.h"

// The texts and number formats of the console's workspaces section and member view, in the
// interface language at the call. Amounts are rounded halves away from zero before they are
// written, and every figure is written with a point whatever the locale.
namespace WorkspaceText {

// "$9.50" below 10, "$12" from 10 up; "—" for a value that is not finite.
QString savingsMoney(double amount);
// "$12.50", always two decimals; "—" for a value that is not finite.
QString memberMoney(double amount);
// The whole percent, "34" for 33.5 and "-1" for -0.5; "—" past what a whole number holds exactly.
QString percent(double percent);
// The day and short month of a moment in the device's locale; empty for 0 or less.
QString switchDate(double since);

QString messages(qint64 count);
QString activity(double lastActive);
QString usageLine(const WorkspacesFeed::Usage &usage);
// None when nothing was judged or is pending.
std::optional<QString> focusLine(const WorkspacesFeed::Focus &focus);
// "Since the switch (<date>): saved … of … (…%), … calls".
QString sinceLine(const WorkspacesFeed::Subagents &subagents);
// "<tokens> tokens · saved <money>" of one member's all-time saving.
QString memberSaving(const WorkspacesFeed::Saving &all);
// The model pill: none without a model.
std::optional<QString> pill(const WorkspacesFeed::Space &space);
// The identifier of a member's row: by scope, else by user name.
QString memberId(const WorkspacesFeed::Member &member);

QString noWorkspaces();
QString noUsers();
QString savingsTitle();
QString figureTokens();
QString figureLead();
QString figurePaid();
QString figureSaved();

QString noMessages();
QString earlier();
QString offWork();

} // namespace WorkspaceText
