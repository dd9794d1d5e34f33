#pragma once

#include <QObject>
#include <QString>

// Tells whoever draws when the look changed: the language, the skin, the stored appearance or
// the tone (day or night) in force. The app root rebuilds itself whole when identity() is no
// longer the one it was built with (language or skin); a change of tone only repaints.
class LookStore : public QObject
{
    Q_OBJECT
public:
    static LookStore &shared();

    // The language code, "|" and the skin id in use, for example "he|basalt".
    QString identity() const;
    // Right to left while the language is Hebrew.
    Qt::LayoutDirection direction() const;

    // Stores the language code (as L::set does) and announces it when it changed.
    void setLanguage(const QString &code);

    // Called by Skins::apply, Appearance::pick and Appearance when what they hold changed.
    void noteSkinChanged();
    void noteAppearancePicked();
    void noteToneChanged();

Q_SIGNALS:
    // After each of the finer signals below.
    void changed();
    void languageChanged();
    void skinChanged();
    // `qv.appearance` was written (AppearanceHost applies it).
    void appearancePicked();
    // Day or night tones now show instead of the other: colours must be resolved again.
    void toneChanged();

private:
    LookStore() = default;
};
