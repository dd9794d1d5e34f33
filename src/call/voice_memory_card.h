#pragma once

#include <QPointer>
#include <QString>

#include "kit/card.h"

class CallCardSource;
class MeasuredLabel;
class QAbstractButton;
class QLabel;
class Spinner;

// What the service keeps in mind across this chat's voice calls, and the one action of
// organising it; the button is busy for as long as the service reports the job as running.
class VoiceMemoryCard final : public Card
{
    Q_OBJECT
public:
    explicit VoiceMemoryCard(CallCardSource *source, QWidget *parent = nullptr);

    // One tile: the count in plain digits over its title.
    static QWidget *memoryMetric(const QString &title, int value, const QString &id);

Q_SIGNALS:
    // The organise button was pressed; the call is asked to organise its memory.
    void organizeAsked();

private:
    void render();
    void organize();

    QPointer<CallCardSource> m_source;
    QWidget *m_tiles;
    MeasuredLabel *m_status;
    QAbstractButton *m_button;
    Spinner *m_spinner;
    QLabel *m_buttonText;
    int m_short = -1;
    int m_long = -1;
};
