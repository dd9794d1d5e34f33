#pragma once

#include <QString>

#include <QCoroTask>

#include <stop_token>

// Fills the page cache with the projects page and each project's page, once the window has been
// active for 4 s, at most once per user in 600 s, one request at a time. The shell runs it as a
// step of its foreground work.
namespace ProjectWarm {

QCoro::Task<> run(QString user, bool active, std::stop_token stop);

// Tests: forget every user's last warm-up.
void resetForTesting();

} // namespace ProjectWarm
