#pragma once

class QString;
class Standin;

namespace standin {

// The demo account and pages the stand-in starts with: the owner given, a member
// "member" / "member-pass", the task list, the board and the projects page.
void seedDemo(Standin &standin, const QString &owner, const QString &password);

} // namespace standin
