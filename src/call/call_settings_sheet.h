#pragma once

#include <QDialog>
#include <QString>

class Call;
class QLabel;
class QMenu;
class QSlider;
class QToolButton;
class VoiceInterruptionControls;

// The call's settings for the next conversation: its language, the voice, the interruption
// threshold and the speaker volume. A window-modal sheet opened with open(); it keeps no state,
// so it follows the call live, and it deletes itself when closed.
class CallSettingsSheet final : public QDialog
{
    Q_OBJECT
public:
    explicit CallSettingsSheet(Call &call, QWidget *parent = nullptr);

    // The slider's step: a value between steps goes to the nearest.
    static int snappedVolume(int value);
    static QString volumeText(int percent);
    // "auto" first, then the call's languages in their order: (code, name shown).
    static QList<std::pair<QString, QString>> languageItems();

    QMenu *languageMenu() const { return m_languages; }
    QSlider *volumeSlider() const { return m_volume; }
    VoiceInterruptionControls *interruption() const { return m_interruption; }
    // Picks a language as its menu item does.
    void chooseLanguage(const QString &code);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render();

    Call &m_call;
    QToolButton *m_language;
    QLabel *m_languageLabel;
    QMenu *m_languages;
    QLabel *m_voice;
    VoiceInterruptionControls *m_interruption;
    QLabel *m_volumeText;
    QSlider *m_volume;
};
