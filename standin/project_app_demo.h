#pragma once

#include <QString>

namespace standin {

// The Markdown of the demo project app's page: every kind of block, Hebrew and mixed-direction
// blocks, a checklist of workout tasks with their videos and photos, and a code fence that never
// closes at the very end (it takes the rest of the page, as the agent's pages sometimes do).
QString projectAppDemoMarkdown();

} // namespace standin
