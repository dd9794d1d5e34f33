#pragma once

#include <QJsonObject>
#include <QString>

// The note about the running process that the next launch reads when this one ends without
// saying goodbye: where the user was, whether the app was in front, how stuck the main thread
// was, and the facts of the machine.
struct RunNote
{
    QString surface;
    bool foreground = true;
    double mainStall = 0; // seconds the main thread has been stuck right now
    double worstStall = 0; // the longest stall of the run, the current one included
    double uptime = 0; // seconds since the process started
    qint64 memory = 0; // resident bytes; 0 when unknown
    QString os;
    QString device;
    QString build;

    // The note as "run.json" holds it.
    QJsonObject encode() const;

    // Resident memory of this process in bytes, 0 when it cannot be read.
    static qint64 memoryFootprint();
    // "<major>.<minor>.<patch>" of the running kernel.
    static QString systemVersion();
    // The hardware identifier ("x86_64").
    static QString machine();
};
