#include "standin/demo_data.h"

#include "standin/standin.h"

using namespace Qt::StringLiterals;

namespace standin {
namespace {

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
    standin.setPage(u"webapi/projects"_s, QByteArray(projects));
}

} // namespace standin
