#pragma once

// Installs the one way out of a test process: every connection Qt makes (each network request,
// web socket and plain socket asks the application's proxy factory first) to an address other
// than the loopback fails the test that asked for it, and is sent to a closed loopback port, so
// it never leaves the machine.
void guardLoopbackOnly();
