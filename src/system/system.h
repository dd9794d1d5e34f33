#pragma once

// The system pages: the vault.
namespace systems {

// Registers the vault page in the shell.
void install();

} // namespace systems
