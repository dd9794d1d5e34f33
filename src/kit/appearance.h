#pragma once

#include <QList>
#include <QString>

#include <optional>

// The appearance: automatic, day or night, stored under `qv.appearance`. It decides which
// tone of every colour shows; "auto" follows the lightness of the system's own palette (the
// platform offers no colour-scheme query).
class Appearance
{
public:
    enum Mode { Auto, Day, Night };
    enum class Style { Unspecified, Light, Dark };

    static QList<Mode> all() { return {Auto, Day, Night}; }
    // Exactly "auto", "day" or "night".
    static std::optional<Mode> fromRaw(const QString &raw);
    static QString raw(Mode mode);
    static QString title(Mode mode);

    // The stored mode; a missing or unknown value counts as auto.
    static Mode picked();
    // Stores the mode; AppearanceHost sees it and applies it.
    static void pick(Mode mode);

    // Sets the style in force: "day" light, "night" dark, any other text follows the system.
    static void apply(const QString &raw);
    static Style style();
    // Whether night tones show now.
    static bool night();
    // Whether the system's own palette is dark, whatever palette the app has installed.
    static bool systemDark();
    // Reads the system's palette again, after the platform's theme changed.
    static void probeSystem();

    // Night tones in force for as long as one lives, whatever the mode: a view that covers the
    // whole window and is always drawn dark holds one while it is open.
    class NightCover
    {
    public:
        NightCover();
        ~NightCover();
        NightCover(const NightCover &) = delete;
        NightCover &operator=(const NightCover &) = delete;
    };

    // Tests: pretend the system is dark or light (std::nullopt reads the real one again).
    static void setSystemDarkForTesting(std::optional<bool> dark);
    // Tests: back to the style a fresh process starts with.
    static void resetForTesting();
};
