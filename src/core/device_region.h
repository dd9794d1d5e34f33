#pragma once

#include <QLocale>
#include <QTimeZone>

#include <optional>

// The device's region and time zone, read here and nowhere else by the formats that follow them
// (counts, decimals, percentages, dates), so that tests can pin them. The region is not the
// interface language: a Hebrew interface on a German device writes "2,5".
namespace DeviceRegion {

QLocale locale();
QTimeZone zone();

// Tests: pretend the device is set to this region (std::nullopt goes back to the system's). The
// zone follows the process's TZ, which tests pin with InZone.
void setLocaleForTesting(std::optional<QLocale> region);

} // namespace DeviceRegion
