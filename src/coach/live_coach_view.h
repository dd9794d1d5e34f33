#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "coach/coach_engine.h"
#include "coach/coach_session_records.h"
#include "net/feed.h"

class CapsuleChip;
class ClampedText;
class CoachPrepCard;
class OnOffSwitch;
class Placeholder;
class QLabel;
class QTextEdit;
class QToolButton;
class Screen;
class Spinner;
class SymbolButton;
class SymbolView;
class ToneButton;
class Pill;

namespace live_coach_view {
class SessionRows;
}

// The live coach page, "Earpiece Agent", for the owner only. It follows the one engine and shows
// one of three arrangements: with no session the introduction, the start form and the recent
// sessions; while the service prepares the session the preparation card and the session card;
// while it runs the cue panel, the session card with its audio rows and, while the microphone does
// not listen, the typed-input card. The recent list is read when the page comes on screen, when the
// window comes back from the background, on refresh with no session open, after a session ends
// and after a session left open was ended from its row.
class LiveCoachView : public QWidget
{
    Q_OBJECT
public:
    using Owner = std::function<bool()>;
    enum class Arrangement { NotOwner, NoSession, Preparing, Running };

    // `owner` answers whether the signed-in account is the owner (the session's, by default).
    explicit LiveCoachView(CoachEngine &engine, Owner owner = {}, QWidget *parent = nullptr);
    ~LiveCoachView() override;

    static QString title();
    static Arrangement arrangement(const CoachEngine &engine, bool owner);
    // What the microphone button and the state line call the microphone's state.
    static QString micLabel(const CoachEngine &engine);
    // Why transcription cannot run, with the invitation to type instead; none when it can.
    static std::optional<QString> micTrouble(const CoachEngine &engine);
    // The cue's size: large below 91 user-perceived characters.
    static bool largeCue(const QString &text);

    // The refresh of the page: the list with no session open, else the engine.
    QCoro::Task<> reload();
    // Ends a session left open from an earlier run, once at a time per id, then reloads the list.
    void endStale(const QString &id);
    const QSet<QString> &closing() const { return m_closing; }
    Feed<CoachSessionsPayload> &feed() { return m_feed; }
    const Owner &owner() const { return m_owner; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    friend class live_coach_view::SessionRows;

    QWidget *makeIntroduction();
    QWidget *makeCompose();
    QWidget *makeResponse();
    QWidget *makeRecent();
    QWidget *makeHeader();
    QWidget *makeAudioRows();
    QWidget *makeManualInput();

    void render();
    void renderCompose();
    void renderResponse();
    void renderHeader();
    void renderRecent();
    void followScreen();
    void loadList();
    void release(const QString &id);
    QCoro::Task<> endStaleTask(QPointer<CoachEngine> engine, QString id);
    void fitEditor(QTextEdit *editor, int least, int most);

    CoachEngine &m_engine;
    Owner m_owner;
    Feed<CoachSessionsPayload> m_feed;
    QString m_goal;
    QString m_language;
    bool m_microphone = true;
    QSet<QString> m_closing;
    bool m_onScreen = false;
    bool m_hadSession = false;
    qint64 m_shownStamp = -1;

    Screen *m_screen;
    QWidget *m_introduction;
    QWidget *m_compose;
    QTextEdit *m_goalField;
    QList<CapsuleChip *> m_languageChips;
    OnOffSwitch *m_micSwitch;
    QLabel *m_noMicrophone; // why the switch cannot be turned on
    ToneButton *m_start;
    Spinner *m_startSpinner;
    QWidget *m_recent;
    Spinner *m_listSpinner;
    QWidget *m_listFailure;
    QLabel *m_listFailureText;
    Placeholder *m_listEmpty;
    live_coach_view::SessionRows *m_rows;
    QWidget *m_prepHolder;
    CoachPrepCard *m_prep = nullptr;
    QWidget *m_response;
    QLabel *m_cue;
    QLabel *m_waiting;
    QWidget *m_hearingRow;
    ClampedText *m_hearing;
    QWidget *m_header;
    Pill *m_headerLanguage;
    ToneButton *m_end;
    ClampedText *m_goalLine;
    QWidget *m_audioRows;
    SymbolView *m_routeIcon;
    QLabel *m_route;
    QToolButton *m_mic;
    SymbolView *m_stateIcon;
    QLabel *m_state;
    QLabel *m_ears;
    CapsuleChip *m_phoneChip;
    CapsuleChip *m_earbudChip;
    QLabel *m_lockNote;
    QWidget *m_troubleRow;
    QLabel *m_trouble;
    QLabel *m_generalList;
    QWidget *m_manual;
    QTextEdit *m_typed;
    SymbolButton *m_send;
};
