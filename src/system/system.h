#pragma once

// The pages of the sidebar's System group: the agents board with its forum, the vault, the alerts,
// the agentic marketing platforms and the owner's admin console, with the phone calls the console
// pushes over itself (also opened from the app catalogue). The group's Devices page belongs to the
// connections.
namespace systems {

// Registers the group's pages in the shell.
void install();

} // namespace systems
