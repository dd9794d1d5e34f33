#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoroTask>

// The one write of the decision system cards: switching a system on or off, switching its
// automatic improvement on or off, and asking for an improvement system to be installed.
namespace RuxSystemAction {

// What one flip posts: the action word after the system's name, and the body.
struct Write
{
    QString action;
    QJsonObject body;
};

// {"on": on} to "switch".
Write switchWrite(bool on);
// To "improvement": {"action": "install"} when the page has a system record (then `on` is not
// sent), else {"on": on}.
Write improvementWrite(bool on, bool pageHasSystem);

// Posts `body` plus the interface language (a "lang" of the caller's wins) to
// webapi/learning-loops/<name>/<action>, the name as one path segment. Never throws: returns ""
// when the write went through and when the session turned out to be gone, else the user's text.
// A name that cannot be one segment ("." or "..") sends nothing and fails.
QCoro::Task<QString> send(QString name, QString action, QJsonObject body);

QString chatUnavailableText();
QString failedText();

} // namespace RuxSystemAction
