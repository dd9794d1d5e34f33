#pragma once

#include <QHashFunctions>
#include <QString>

#include <functional>

#include "app/surface.h"

class QWidget;

// Which page the signed-in window shows: one of the catalogue's surfaces, the settings page or
// the build log. Used as the sidebar's selection and as the identity of the shown page.
class MacPage
{
public:
    enum class Kind { Surface, Settings, Builds };

    static MacPage surface(Surface surface) { return MacPage(Kind::Surface, surface); }
    static MacPage settings() { return MacPage(Kind::Settings, Surface::Chat); }
    static MacPage builds() { return MacPage(Kind::Builds, Surface::Chat); }

    Kind kind() const { return m_kind; }
    // Meaningful only for Kind::Surface.
    Surface page() const { return m_surface; }
    bool isSurface(Surface surface) const { return m_kind == Kind::Surface && m_surface == surface; }

    bool operator==(const MacPage &other) const
    {
        return m_kind == other.m_kind && (m_kind != Kind::Surface || m_surface == other.m_surface);
    }

    // The build log belongs to the plugins hub, which installs its page at start-up.
    using Factory = std::function<QWidget *(QWidget *parent)>;
    static QWidget *buildsView(QWidget *parent = nullptr);
    static QString buildsTitle();
    static void installBuilds(Factory factory);

private:
    MacPage(Kind kind, Surface surface)
        : m_kind(kind)
        , m_surface(surface)
    { }

    Kind m_kind;
    Surface m_surface;
};

// The discriminator first (0 surface, 1 settings, 2 builds), then a surface's identifier.
size_t qHash(const MacPage &page, size_t seed = 0) noexcept;
