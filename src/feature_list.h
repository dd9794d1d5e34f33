#pragma once

// Installs every feature, in the order they are built: their pages, session hooks and start-up
// work. The app's entry and the tests that walk every page share this one list.
void installFeatures();
