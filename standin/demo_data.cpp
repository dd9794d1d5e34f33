#include "standin/demo_data.h"

#include "standin/standin.h"

using namespace Qt::StringLiterals;

namespace standin {
namespace {

// Mid-November 2025, so that ages and dates in the demo look lived-in.
constexpr auto tasks = R"({
  "stats": {"total": 3, "active": 1, "running": 1, "queued": 0, "completed": 1, "attention": 1},
  "tasks": [
    {"id": "run-311", "number": 311, "kind": "task", "lane": "main", "title": "Compare three quotes for the roof repair",
     "state": "running", "attention": false, "created_at": 1763200800.0, "updated_at": 1763204400.5,
     "elapsed_sec": 3600, "outcome": "", "error": "", "engine": "steady", "run_id": "r-311-2", "effort": "medium",
     "followups": 0, "tracker": {"done": 2, "total": 5, "current": "Reading the second quote"}},
    {"id": "run-310", "number": 310, "kind": "task", "lane": "main", "title": "Book the car service for next week",
     "state": "needs_input", "attention": true, "created_at": 1763114400.0, "updated_at": 1763118000.0,
     "elapsed_sec": 240, "outcome": "", "error": "", "engine": "quick", "followups": 1},
    {"id": "run-309", "number": 309, "kind": "task", "lane": "main", "title": "Summarise the school newsletter",
     "state": "completed", "attention": false, "created_at": 1763028000.0, "updated_at": 1763028600.0,
     "elapsed_sec": 95.5, "outcome": "Three dates to note: the fair, the trip and the parents' evening.",
     "error": "", "engine": "quick", "proof": {"satisfied": 2, "total": 2}}
  ]
})";

constexpr auto board = R"({
  "running": [
    {"id": "run-311", "number": 311, "title": "Compare three quotes for the roof repair", "state": "running",
     "created_at": 1763200800.0, "elapsed_sec": 3600}
  ],
  "pending": [
    {"id": "ap-77", "what": "Send an email to the garage", "why": "To book the service slot on Tuesday",
     "action": "email.send", "risk": "low", "source": "run-310", "created_at": "2025-11-14T10:20:00Z"}
  ]
})";

constexpr auto projects = R"({
  "projects": [
    {"id": 12, "title": "Roof repair", "context": "Quotes, photos and the builder's notes.", "workspace_id": 1,
     "created_at": 1762855200.0, "updated_at": 1763204400.5},
    {"id": 9, "title": "Garden", "context": "Planting plan for spring.", "workspace_id": 1,
     "created_at": 1760000000.0, "updated_at": 1762000000.0}
  ],
  "archived": [
    {"id": 4, "title": "Moving house", "context": "", "workspace_id": 1,
     "created_at": 1740000000.0, "updated_at": 1745000000.0}
  ],
  "workspaces": [{"id": 1, "name": "Home"}],
  "invites": []
})";

} // namespace

void seedDemo(Standin &standin)
{
    standin.setPage(u"webapi/tasks"_s, QByteArray(tasks));
    standin.setPage(u"webapi/board"_s, QByteArray(board));
    standin.setPage(u"webapi/projects"_s, QByteArray(projects));
}

} // namespace standin
