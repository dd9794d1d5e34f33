#pragma once

// The phone-call pages in the shell: the calls page for the mobile agent's surface, in a page
// stack on which a call's detail is pushed, and its Go-menu item for the accounts that may open
// it (it has no sidebar row).
namespace CallsInstall {

void install();

} // namespace CallsInstall
