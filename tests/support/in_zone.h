#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Puts the process in a time zone for as long as it lives, then restores the one it had.
class InZone
{
public:
    explicit InZone(const char *zone)
        : m_saved(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~InZone()
    {
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    InZone(const InZone &) = delete;
    InZone &operator=(const InZone &) = delete;

private:
    QByteArray m_saved;
    bool m_had;
};
