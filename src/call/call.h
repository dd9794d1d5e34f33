#pragma once

// The live voice call: its audio engine today, its socket and screen as they come.
namespace call {

// Registers what this library brings with the shell.
void install();

} // namespace call
