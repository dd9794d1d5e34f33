#pragma once

// The service's decision systems: their list and detail replies, the local decision models and
// the switch writes.
namespace decisions {

// Registers the pages of this library with the shell.
void install();

} // namespace decisions
