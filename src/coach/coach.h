#pragma once

// The live coach: its wire records, its calls to the service, its texts and its engine.
namespace coach {

// Registers the pages of this library with the shell.
void install();

} // namespace coach
