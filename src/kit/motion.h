#pragma once

// Linux desktops have no common reduce-motion setting to read: the app keeps its own switch,
// which every animation reads at the moment it would start.
namespace Motion {

inline constexpr auto reduceKey = "qv.reduceMotion";

bool reduced();

} // namespace Motion
