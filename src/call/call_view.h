#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "call/call.h"
#include "call/call_settings_sheet.h"
#include "core/chat_scope.h"
#include "kit/tone.h"

class CallCommandCard;
class QVBoxLayout;

// The page of a live voice conversation with the agent for one chat scope: a top bar with the
// settings button over one scrolling column of cards. It owns the scope's Call from its first
// showing on, checks availability each time it comes on screen and hangs a live call up when it
// leaves the screen (a hide that is not the window being minimised, or its end); only the start
// button starts a call.
class CallView final : public QWidget
{
    Q_OBJECT
public:
    // No title: the shell's voice page, headed by the product's name. A title: a project's page.
    explicit CallView(
        ChatScope scope, std::optional<QString> title = std::nullopt, QWidget *parent = nullptr);
    ~CallView() override;

    // Null until the page is first shown.
    Call *call() const { return m_call; }
    CallCommandCard *commandCard() const { return m_commandCard; }
    // The sheet while it is open.
    CallSettingsSheet *settingsSheet() const { return m_settings; }
    void openSettings();

    static QString pageTitle();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void ensureCall();
    void leave();
    QWidget *topBar();
    QWidget *hero();

    ChatScope m_scope;
    std::optional<QString> m_title;
    Call *m_call = nullptr; // a child, made on the first showing
    QVBoxLayout *m_column = nullptr;
    CallCommandCard *m_commandCard = nullptr;
    QPointer<CallSettingsSheet> m_settings;

    // The column's places, top to bottom, between the hero and the end; each holds the card or
    // section of its name, and an empty place takes no room.
    QVBoxLayout *m_lightningSlot = nullptr; // the newest fast answer's card
    QVBoxLayout *m_voiceCardSlot = nullptr;
    QVBoxLayout *m_commandSlot = nullptr;
    QVBoxLayout *m_traceSlot = nullptr;
    QVBoxLayout *m_fastResponsesSlot = nullptr; // "Fast responses"
    QVBoxLayout *m_tasksSlot = nullptr; // "Your tasks"
    QVBoxLayout *m_consoleSlot = nullptr;
    QVBoxLayout *m_memorySlot = nullptr; // "Make it yours", for the owner
};
