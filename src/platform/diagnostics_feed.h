#pragma once

#include <QByteArray>
#include <QList>

#include <functional>
#include <mutex>
#include <vector>

// Where the operating system's diagnostic reports about the app come from. Linux has no such
// source, so in the app nothing delivers here yet; tests, and any source we add later, do.
class DiagnosticsFeed
{
public:
    // Diagnostics describe a crash, hang or similar event and are kept until reported;
    // metrics are periodic figures that the app takes and ignores.
    enum class Kind { Diagnostic, Metric };
    // Each payload is one report's JSON text, byte for byte as its source wrote it.
    using Receiver = std::function<void(Kind kind, const QList<QByteArray> &payloads)>;

    static DiagnosticsFeed &shared();

    void subscribe(Receiver receiver);
    // Hands one delivery to every subscriber, on the calling thread.
    void deliver(Kind kind, const QList<QByteArray> &payloads);

private:
    std::mutex m_lock;
    std::vector<Receiver> m_receivers;
};
