#pragma once

#include <QString>

#include <functional>

class QWidget;

// The page of one project, as every list and sheet that leads to a project opens it. `changed` is
// told when the page changes the project, so the opener can reload its list.
namespace ProjectDetail {

using Changed = std::function<void()>;

QWidget *page(qint64 id, const QString &title, Changed changed = {});
// Pushes the page over the page stack that holds `from`; nothing when there is none.
void push(QWidget *from, qint64 id, const QString &title, Changed changed = {});

} // namespace ProjectDetail
