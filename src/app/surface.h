#pragma once

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class Session;

// One page of the signed-in shell: its identifier, title, icon, the permission key the session
// must grant for it and the view that draws it. The catalogue is constant.
class Surface
{
public:
    enum Case {
        Chat,
        Voice,
        Tasks,
        Updates,
        Overview,
        Memory,
        Skills,
        Projects,
        Autos,
        Apps,
        Devices,
        Agentic,
        Admin,
        Claude,
        Codex,
        LearningLoops,
        LiveCoach,
        MobileAgent,
        VoiceAgent,
        Store,
        Plugins,
        ApiPortal,
        Alerts,
        Vault,
        CyberWatcher,
        AgentsBoard,
    };

    constexpr Surface(Case value)
        : m_case(value)
    { }

    constexpr Case value() const { return m_case; }
    constexpr bool operator==(const Surface &) const = default;

    // The 26 pages in catalogue order.
    static const QList<Surface> &allCases();
    // Exactly one of the 26 identifiers ("learning-loops", not "learningLoops").
    static std::optional<Surface> fromRaw(const QString &raw);
    // Open to accounts other than the owner.
    static const QSet<Surface> &account();
    // Open to other accounts only through their page key.
    static const QSet<Surface> &granted();

    QString rawValue() const;
    // In the interface language of the moment it is read.
    QString title() const;
    // A symbol name (Symbols::icon resolves it).
    QString icon() const;
    // The key Session::may is asked about; several pages share one.
    std::optional<QString> page() const;

    // The access rule: the owner, or a page open to accounts or granted, and then the page key
    // (when there is one) granted by the session.
    bool allowed(const Session &session) const;

    // A fresh page view each time. Pages of the features above the shell are installed at
    // start-up; until then a page says it is not available yet.
    using Factory = std::function<QWidget *(QWidget *parent)>;
    QWidget *view(QWidget *parent = nullptr) const;
    static void install(Surface surface, Factory factory);
    static void uninstall(Surface surface);

private:
    Case m_case;
};

inline size_t qHash(Surface surface, size_t seed = 0) noexcept
{
    return qHash(int(surface.value()), seed);
}

// The three groups in which the sidebar arranges most pages.
class SurfaceGroup
{
public:
    enum Case { Decisions, Work, System };

    constexpr SurfaceGroup(Case value)
        : m_case(value)
    { }

    constexpr Case value() const { return m_case; }
    constexpr bool operator==(const SurfaceGroup &) const = default;

    static const QList<SurfaceGroup> &allCases();
    QString rawValue() const;
    QString title() const;
    // The pages listed under the group, in sidebar order.
    const QList<Surface> &surfaces() const;

private:
    Case m_case;
};

inline size_t qHash(SurfaceGroup group, size_t seed = 0) noexcept
{
    return qHash(int(group.value()), seed);
}
