#pragma once

// The updates inbox: the unread count of update reports, the updates page and a report's detail.
namespace inbox {

// Registers the updates page with the shell, the sidebar's badge, the watch and the start-up page.
void install();

} // namespace inbox
