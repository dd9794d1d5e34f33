#pragma once

// The welcome chapters shown before the first sign-in. For now a single page stands in for
// them (WelcomePlaceholder).
namespace welcome {

// Installs the welcome page at the root of the window.
void install();

} // namespace welcome
