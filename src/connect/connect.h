#pragma once

// The Connections page: what the agent can reach outside the service.
namespace connections {

// Registers the page with the shell.
void install();

} // namespace connections
