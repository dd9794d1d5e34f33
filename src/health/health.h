#pragma once

// The Health link's pages: the Health panel and screen.
namespace health {

// Installs the feature's pages and hooks.
void install();

} // namespace health
