#pragma once

#include <QString>

// The fixed words of the request-reliability pages and their screenshot sheets, in the interface
// language at the call.
namespace ReliabilityText {

// The plugin page.
QString howTitle();
QString howNote();
QString stepTitle(int step);
QString stepText(int step);
QString requestLog();
QString noRuns();
// "<passed> of <requirements> requirements passed QA".
QString passedCount(qint64 passed, qint64 requirements);

// The run page.
QString runTitle();
QString gateOpen();
QString gateClosed();
// "<n> requirements still need a passing QA".
QString pending(qint64 count);
QString requirements();
QString noPrd();
QString passed();
QString failed();
QString notChecked();
QString qaChecks();
QString noQa();
QString pass();
QString fail();
QString screenshot();
QString exit();
QString eventLog();

// The screenshot sheets.
QString close();

} // namespace ReliabilityText
