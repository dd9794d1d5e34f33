#pragma once

#include <QList>
#include <QString>

#include <optional>

// The system of a computer that can be enrolled as a machine, with the texts the enrolment sheet
// shows for it. Every text is chosen in the interface language when it is read.
class MachineKind
{
public:
    enum Case { Mac, Windows, Linux };

    constexpr MachineKind(Case value = Mac)
        : m_case(value)
    { }

    // Exactly "mac", "windows" or "linux"; any other text (capitals included) names no kind.
    static std::optional<MachineKind> fromRaw(const QString &raw);
    // In picker order.
    static QList<MachineKind> all();

    constexpr Case value() const { return m_case; }
    // What the create request sends as `platform`; also the kind's id.
    QString raw() const;
    QString pickerSymbol() const;
    QString pickerName() const;

    QString namePlaceholder() const;
    QString pasteHeading() const;
    QString whereToPaste() const;
    QString carryHint() const;
    QString whatItInstalls() const;

    constexpr bool operator==(const MachineKind &) const = default;

private:
    Case m_case;
};

size_t qHash(MachineKind kind, size_t seed = 0);
