#include "knowledge/graph/knowledge_records.h"
#include "knowledge/memory/memory_records.h"
#include "knowledge/portal/site_apis.h"
#include "knowledge/skills/skills_records.h"
#include "fuzz_records.h"

// The replies of the memory overview and its answers, the knowledge graph, the skills overview
// and the outside sites.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<Json> root = decodeAsEach<MemoryOverview, KnowledgeMap, KnowledgeEnvelope,
        SkillsOverview, SkillPattern, SiteApis>(data, size);
    if (root && root->value().isObject())
        (void)MemoryAnswer::of(root->value().toObject());
    return 0;
}
