#pragma once

// The plugins the service runs on its own side, and the app's build log.
namespace plugins {

// Registers the pages of this library with the shell.
void install();

} // namespace plugins
