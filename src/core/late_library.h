#pragma once

#include <QLibrary>
#include <QString>

// A system library opened on first use rather than linked, so that a start that never needs it
// does not load and relocate it. Its functions are resolved by name, all or none: complete() is
// false when the library is missing or any one name is. The library is never unloaded (the
// QLibrary going out of scope leaves it in place), so the functions stay callable for the
// process's life; callers keep what they resolved in a function's static, made once.
class LateLibrary
{
public:
    // The file name (with or without a path) and major version, as QLibrary takes them; a
    // negative version opens the name as it is.
    explicit LateLibrary(const QString &file, int version = -1);

    template <typename Function> void resolve(Function &slot, const char *name)
    {
        slot = reinterpret_cast<Function>(m_library.resolve(name));
        if (!slot)
            m_complete = false;
    }

    bool complete() const { return m_complete; }
    QString errorString() const { return m_library.errorString(); }

private:
    QLibrary m_library;
    bool m_complete = true;
};
