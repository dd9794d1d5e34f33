#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

#include "core/chat_records.h"
#include "core/chat_scope.h"
#include "kit/tone.h"
#include "chat/store/voice_player.h"

class ChatStore;
class QAbstractButton;
class QLabel;
class QPainter;
class QSlider;

// The control under every message that can be heard, while the shared player is not busy with
// that message: a bordered button, "Listen" for a message the service has not voiced yet (the
// player has the spoken version made) and "Voice message" for one with its voice file. Rows paint
// it and hit-test it themselves, so it is a look and an action rather than a widget; while the
// player serves the message the row shows a VoiceBar in its place.
namespace VoiceControl {

// "chat.voice." and the message's identity.
QString identifier(const ChatMessage &message);
// The message already has a recorded or synthesised voice file.
bool voiced(const ChatMessage &message);
QString label(const ChatMessage &message);
QString symbol(const ChatMessage &message);
Tone tone(const ChatMessage &message);
// The button's size; the row places it.
QSize size(const ChatMessage &message);
void paint(QPainter &painter, const QRect &rect, const ChatMessage &message);

// Whether the bar stands in the button's place: the shared player serves this message of this chat.
bool showsBar(const ChatMessage &message, const ChatScope &scope);
// The play action of the button and of the bar's toggle: pause, resume or start over as the
// player's phase says, nothing while the audio is being fetched. A spoken reply's new voice file
// is recorded on the message in `store`.
void play(const ChatMessage &message, ChatStore &store);

} // namespace VoiceControl

// The player of the active message, in the place of its compact control: a round play toggle,
// jumps of ten seconds, a position slider, the elapsed and total time, one status line, the speed
// and a close button. It only draws the shared player's state and forwards taps to it; the list
// makes it while the player serves its message and removes it when the player lets go. Always
// laid out left to right.
class VoiceBar final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int minimumWidth = 236;
    // The width the bar asks for where there is room: the status lines then fit on one line.
    static constexpr int preferredWidth = 380;

    enum class Status { None, Waiting, Preparing, Failed };

    VoiceBar(ChatMessage message, ChatStore &store, QWidget *parent = nullptr);
    ~VoiceBar() override;

    const ChatMessage &message() const { return m_message; }

    // "%d:%02d" of the whole seconds not above `seconds`, the minutes not limited to an hour; a
    // negative time, NaN and infinities read 0:00.
    static QString stamp(double seconds);
    // "0:07 / 1:32".
    static QString clock(double time, double duration);
    // Which line shows: the waiting line wins over the preparing line, the failed line over both.
    static Status status(VoicePlayer::Phase phase, bool waiting, std::optional<std::pair<int, int>> stage);
    // The line's text; the preparing line counts the parts once the service knows their number.
    static QString statusText(Status status, std::optional<std::pair<int, int>> stage);
    // "1×", "1.5×" and "2×" for any other speed.
    static QString rateLabel(float rate);
    // What a screen reader calls the toggle in this phase.
    static QString toggleLabel(VoicePlayer::Phase phase);
    // The bar's height at `width` for what the shared player shows now (a long status line wraps).
    static int heightFor(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return heightFor(width); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A status line came, went or wrapped: the row measures itself again.
    void heightChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Geometry;
    static Geometry geometryFor(int width, const QString &clock, const QString &status);
    void render();
    void place();
    void scrub(int value);

    ChatMessage m_message;
    QPointer<ChatStore> m_store;
    QAbstractButton *m_toggle;
    QAbstractButton *m_back;
    QSlider *m_slider;
    QAbstractButton *m_forward;
    QLabel *m_time;
    QLabel *m_waiting;
    QLabel *m_preparing;
    QLabel *m_failed;
    QAbstractButton *m_rate;
    QAbstractButton *m_close;
    int m_height = 0;
    // The slider is being set from the player, not by the user.
    bool m_rendering = false;
};
