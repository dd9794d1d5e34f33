#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

#include "kit/card.h"

class CallCardSource;
class QLabel;
class QMenu;
class QToolButton;
class SegmentedPicker;
class ThinBar;

// How the call sounds and how much voice time is left: the provider, the voice where the
// provider offers a choice, and the month's remaining time, redrawn every second while shown.
class VoiceCard final : public Card
{
    Q_OBJECT
public:
    explicit VoiceCard(CallCardSource *source, QWidget *parent = nullptr);

    // "<clock> remaining this month" for the whole seconds left; negative counts as none.
    static QString quotaLine(double remainingSeconds);
    // The bar's share: the whole seconds left of the total, which counts as 1 below 1.
    static double quotaShare(double remainingSeconds, double includedSeconds);

    bool ticking() const { return m_tick.isActive(); }

Q_SIGNALS:
    // The user chose; the call is asked to save the choice.
    void chose(std::optional<QString> voice, std::optional<QString> provider);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void renderQuota();
    void choose(std::optional<QString> voice, std::optional<QString> provider);

    QPointer<CallCardSource> m_source;
    SegmentedPicker *m_providers;
    QToolButton *m_voices;
    QMenu *m_menu;
    QLabel *m_voiceName;
    QWidget *m_stone;
    QLabel *m_stoneName;
    QLabel *m_balance;
    ThinBar *m_bar;
    QTimer m_tick;
    bool m_drawn = false;
    bool m_live = false;
    QString m_provider;
    QString m_voice;
    QStringList m_voiceNames;
};
