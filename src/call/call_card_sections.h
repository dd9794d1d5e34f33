#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "call/call.h"

class CallCardSource;
class LightningSearchCard;
class Pill;
class QVBoxLayout;
class QVariantAnimation;
class VoiceFastAnswerCard;
class VoiceMemoryCard;
class VoiceTaskTerminal;

// The call page's sections around its live cards. Each follows the page's call and hides
// itself while it has nothing to show.

// The newest fast answer, while there is one.
class LightningSection final : public QWidget
{
    Q_OBJECT
public:
    explicit LightningSection(CallCardSource *source, QWidget *parent = nullptr);
    LightningSearchCard *card() const { return m_card; }

private:
    void render();

    QPointer<CallCardSource> m_source;
    LightningSearchCard *m_card;
    QVariantAnimation *m_slide;
    bool m_shown = false;
};

// "Fast responses": the earlier fast answers, newest first, from the second answer on.
class FastResponsesSection final : public QWidget
{
    Q_OBJECT
public:
    explicit FastResponsesSection(CallCardSource *source, QWidget *parent = nullptr);
    const QList<VoiceFastAnswerCard *> &cards() const { return m_cards; }
    Pill *pill() const { return m_pill; }

private:
    void render();

    QPointer<CallCardSource> m_source;
    QList<Call::FastAnswer> m_answers;
    bool m_drawn = false;
    Pill *m_pill;
    QVBoxLayout *m_column;
    QList<VoiceFastAnswerCard *> m_cards;
};

// "Your tasks": one terminal per task the call handed on, in their order.
class VoiceTasksSection final : public QWidget
{
    Q_OBJECT
public:
    explicit VoiceTasksSection(CallCardSource *source, QWidget *parent = nullptr);
    const QList<VoiceTaskTerminal *> &terminals() const { return m_terminals; }
    Pill *pill() const { return m_pill; }

private:
    void render();

    QPointer<CallCardSource> m_source;
    QList<Call::Step> m_steps;
    bool m_drawn = false;
    Pill *m_pill;
    QVBoxLayout *m_column;
    QList<VoiceTaskTerminal *> m_terminals;
};

// "Make it yours": the voice memory card, for the owner alone.
class VoiceMemorySection final : public QWidget
{
    Q_OBJECT
public:
    VoiceMemorySection(CallCardSource *source, bool owner, QWidget *parent = nullptr);
    VoiceMemoryCard *card() const { return m_card; }

private:
    VoiceMemoryCard *m_card = nullptr;
};
