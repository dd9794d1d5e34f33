#pragma once

#include <QObject>

// Work under way that a measurement of the app in use waits for before it counts a page as
// painted or reads the memory in use: a long load, a transcript's decoding. Counted on the main
// thread; a Mark held in a coroutine frame counts the work for as long as the frame lives.
class WorkUnderWay : public QObject
{
    Q_OBJECT

public:
    static WorkUnderWay &shared();

    bool busy() const { return m_count > 0; }

    class Mark
    {
    public:
        Mark() { shared().add(1); }
        ~Mark() { shared().add(-1); }
        Mark(const Mark &) = delete;
        Mark &operator=(const Mark &) = delete;
    };

Q_SIGNALS:
    // The count went up or down.
    void changed();

private:
    void add(int step);

    int m_count = 0;
};
