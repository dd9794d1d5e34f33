#pragma once

#include <QString>

#include <optional>

#include "decisions/records/rux_router_records.h"

// The texts of the router plugin page, chosen in the UI language when asked for. Scores, dates,
// model names and level words are wrapped in a left-to-right isolate so they keep their order
// inside Hebrew lines; they are shown as the server writes them.
namespace RouterText {

// U+2066 before and U+2069 after, with no test of the text.
QString wrapped(const QString &text);

// The page title: the reply's title pair whenever it has one (even an empty text), else the
// page's fixed name.
QString pageTitle(const RuxRouterPluginPayload *payload);

// ---- the hero
QString systemPlugin();
QString likes();
QString dislikes();
QString waiting();
QString nextPass(const std::optional<RuxRouterPlugin::Learning> &learning);
// Votes still needed for a quick pass, never below 1; absent when no vote count starts a pass.
std::optional<qint64> quickPassCount(const std::optional<RuxRouterPlugin::Learning> &learning);
std::optional<QString> quickPass(const std::optional<RuxRouterPlugin::Learning> &learning);
QString whatItDoes();
QString howItLearns();

// ---- the learning passes
QString passesHeading();
QString noPass();
QString noPassDetail();
bool failed(const RuxRouterPlugin::Pass &pass);
bool promoted(const RuxRouterPlugin::Pass &pass);
QString outcome(const RuxRouterPlugin::Pass &pass);
// What started the pass, with its model and effort.
QString why(const RuxRouterPlugin::Pass &pass);
// What came of the proposal.
QString verdict(const RuxRouterPlugin::Pass &pass);
// The models that were blocked before the pass moved on; absent without any.
std::optional<QString> fallback(const RuxRouterPlugin::Pass &pass);
QString probeScoreLabel();
QString probeScore(const RuxRouterPlugin::Pass &pass);
QString casesLearnedLabel();
QString casesLearned(const RuxRouterPlugin::Pass &pass);
QString votesLabel();
QString votes(const RuxRouterPlugin::Pass &pass);
// The review line; absent when the review found nothing to tell.
std::optional<QString> review(const RuxRouterPlugin::Pass &pass);

// ---- the latest votes
QString votesHeading();
QString noVotes();
QString voteMessage(const RuxRouterPlugin::Vote &vote);
// The voter's verdicts on the parts of the decision in the order task, split, level, lane, then
// the split, its note and the task to continue; absent when the vote rates nothing.
std::optional<QString> ratedParts(const RuxRouterPlugin::Vote &vote);
QString facts(const RuxRouterPlugin::Vote &vote);

// ---- machine-written texts
// Chains of task numbers such as "#12/#15" in a left-to-right isolate each; a single "#12" is
// left as it is.
QString isolateTaskChains(const QString &text);

} // namespace RouterText
