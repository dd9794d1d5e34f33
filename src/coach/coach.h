#pragma once

// The live coach: its wire records, its calls to the service and its texts.
namespace coach {

// Registers the pages of this library with the shell.
void install();

} // namespace coach
