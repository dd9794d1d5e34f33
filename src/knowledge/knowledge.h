#pragma once

// What the service remembers for the account: the memory page and the knowledge graph that the
// memory and skills pages show.
namespace knowledge {

// Registers the pages with the shell.
void install();

} // namespace knowledge
