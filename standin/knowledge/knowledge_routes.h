#pragma once

#include "standin/standin.h"

namespace standin {

// What the service remembers for the account, and its skills graph:
// - webapi/memory/overview: entities, relations and days tracked, the entity types, the
//   strongest hubs, thirty days of growth and today with ten themes. The user "recall"
//   (password "recall-pass") has memory search only: graph_available false.
// - webapi/memory/map?: the whole memory graph, cut to its first 250 of 320 entities
//   ("truncated", with the whole graph's totals); some nodes and edges undated, some edges
//   written with from/to. webapi/memory/map?label=<label>: the graph around the entity with that
//   id or label (case ignored), not truncated; an unknown label gives no nodes.
// - POST webapi/memory/ask {question, stage}: an answer with chunks and entities for a question
//   naming an entity, nothing for other questions, and on demand by the whole question (case
//   and outer spaces ignored): "chunks only", "entities only", "a list" (a JSON array),
//   "nothing" (an empty answer beside a chunk), "long answer" (1 MB) and "server error" (500
//   without a body).
// - webapi/memory/search?q=<text>: {labels:[…]} over the whole memory, case ignored, beginnings
//   first, at most 30; on demand by the whole text: "empty reply" ({}), "null labels", "a number",
//   "a list", "long label" (10 KB) and "server error" (500).
// - webapi/skills/overview: sixty skills (a few with Hebrew names) in ten patterns of every
//   maturity: the totals, the maturity counts, the skills graph under "graph" (skills and the
//   patterns they belong to, with edges between them), the patterns with their members, most
//   used and recent rows, the monthly pace, themes, a four-arm benchmark, the wiki log, scored
//   proposals (scores as texts) and waiting candidates. The owner "novice" (password
//   "novice-pass") has no skills: every counter 0, every list empty.
// - webapi/skills/list?limit=&offset=&sort=&status=&q=: one page of the shelf, {total, offset,
//   items}, the offset echoed. status: used, unused, clustered, orphan, demoted (another word
//   matches nothing); q: in the title or summary, case ignored; sort: reuse (the default), new,
//   wins, title. A limit outside 1…200 or a negative offset is refused (400). Slow answers are
//   scripted with Standin::delay.
// - webapi/skills/item/<id>: one skill of the shelf with its steps, keywords and examples, its
//   pattern (null for a skill on its own), the maintainer's note for every other pattern and
//   its closest relatives. The id is one path segment, escapes undone ("a%2Fb" is the id "a/b").
//   On demand by id: "sk_sparse" answers {}, "sk_retired" 404 with a detail, "sk_error" 500
//   without a body; any other id 404 {"error":"not_found"}.
// - webapi/skills/shelf: the account skills shelf, {own, system}: three own skills in the order
//   kept (one with an empty name, one with "/" in its id, one in Hebrew), none for "recall";
//   twelve system skills in six of the seven known groups ("engineering" and "games" among
//   them), the extra groups "finance" and "Legal" and one without a group.
// - webapi/skills/shelf/own/<id>: {"skill": …} for one own skill; the id is one segment, escapes
//   undone ("a%2Fb" is the id "a/b"); an unknown id or a deeper path gives {"skill": null}.
void knowledgeRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
