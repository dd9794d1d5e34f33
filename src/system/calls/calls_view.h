#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/newest_stamp.h"
#include "kit/tone.h"
#include "net/feed.h"
#include "system/calls/calls_phrases.h"
#include "system/calls/calls_record.h"
#include "system/calls/calls_sheets.h"

class CallsRows;
class Placeholder;
class QDialog;
class QLabel;
class Screen;
class ToneButton;

// The page of the calls the service recorded for the user: a header with the caller id that
// clients see, the dial button and the softphone sign-in, then one row per call; a row opens its
// detail over the page. It polls its one reply every 10 s while shown. It takes no arguments, so
// any page stack may push it.
class CallsView final : public QWidget
{
    Q_OBJECT
public:
    using Payload = CallsPayload;
    static constexpr double pollEvery = 10;

    explicit CallsView(QWidget *parent = nullptr);
    ~CallsView() override;

    static QString title();
    static QString pretty(const QString &number) { return CallsPhrases::pretty(number); }
    static QString when(const QString &stamp) { return CallsPhrases::when(stamp); }
    static QString statusTitle(const QString &status) { return CallsPhrases::statusTitle(status); }
    static Tone statusTone(const QString &status) { return CallsPhrases::statusTone(status); }
    static QString kind(const Payload::Row &row) { return CallsPhrases::kind(row); }

    const Feed<Payload> &feed() const { return m_feed; }
    const std::optional<Payload::Row> &opened() const { return m_opened; }
    bool showingLogin() const { return m_showLogin; }
    const std::optional<DialTarget> &dialing() const { return m_dial; }

    // Pushes the call's detail over the page.
    void open(const Payload::Row &row);
    // The dial sheet for a number (empty: the user types one).
    void dial(const QString &number);
    void showLogin();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void render();
    void appeared(NewestStamp::Ticket ticket);
    void openPresetSheets();
    QString callerId() const;

    Feed<Payload> m_feed;
    std::optional<Payload::Row> m_opened;
    bool m_showLogin = false;
    std::optional<DialTarget> m_dial;
    bool m_presetsDue = true;
    NewestStamp m_shows;
    QPointer<QDialog> m_loginSheet;
    QPointer<QDialog> m_dialSheet;

    Screen *m_screen;
    QLabel *m_explain = nullptr;
    ToneButton *m_dialButton = nullptr;
    Placeholder *m_empty = nullptr;
    CallsRows *m_rows = nullptr;
};
