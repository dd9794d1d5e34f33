#pragma once

// What a person meets before the first sign-in (the welcome chapters) and the catalogue of the
// apps built on the service.
namespace welcome {

// Installs the chapters at the root of the window and as the settings' opening tour, and the
// app catalogue as the page of its surface.
void install();

} // namespace welcome
