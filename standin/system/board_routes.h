#pragma once

#include "standin/standin.h"

namespace standin {

// The agents board and its forum, per account, in memory only:
// - GET webapi/agents-board, conditional like every page: {at, agents, notes, links, counts, kinds,
//   topics, categories, curator}. Between reads the live agents' `elapsed_s` grows with the
//   stand-in's clock (WorkState::now()), and every read moves the demo on a step: an agent
//   starts or ends its run, a status changes, sub-agents start, wait and finish.
// - POST webapi/agents-board/notes {text, to, kind}: the note from "owner", stamped by the
//   stand-in's clock, for the next read → {ok: true}; a blank text → {ok: false, error}.
// Refusals, an empty object, a 500 and a delay are scripted with Standin::answer and delay.
// The demo: four live agents and eight recent ones (one a developer without a task, one named
// after a person, one holding a resource, one with eight sub-agents, one that hit a limit),
// titles in three languages, links with reasons, notes from agents and the owner and to all,
// and forum topics in five categories and one unknown key, two of them pinned, with ties.
void boardRoutes(Standin &standin, const Standin::Demo &demo);

// Scripts of the demo: the board's next reads carry a topic without its `excerpt`.
void setBoardMalformedTopic(Standin &standin, bool malformed);

} // namespace standin
