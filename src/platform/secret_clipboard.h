#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <stop_token>

class QMimeData;

// Copies secrets to the desktop clipboard for a while. The copy carries the hint
// `x-kde-passwordManagerHint: secret`, so clipboard managers that honour it keep no history of it
// (one that ignores the hint may still keep a copy; the desktop has no "this device only"). After
// the given seconds of app time, and when the app quits, the clipboard is emptied, but only while
// it still holds our text: whatever the user copied since stays. The mouse selection, where the
// desktop has one, is treated the same way. Main thread.
class SecretClipboard : public QObject
{
    Q_OBJECT
public:
    // The clipboard the copies go to; tests put their own in place.
    class Board
    {
    public:
        virtual ~Board() = default;
        // Takes ownership of `data`.
        virtual void put(QMimeData *data) = 0;
        virtual bool owns() const = 0;
        virtual QString text() const = 0;
        virtual void clear() = 0;
        // The selection that a middle click pastes (X11's PRIMARY), where the desktop has one.
        virtual bool hasSelection() const { return false; }
        virtual void putSelection(QMimeData *data);
        virtual bool ownsSelection() const { return false; }
        virtual QString selectionText() const { return {}; }
        virtual void clearSelection() { }
    };

    static SecretClipboard &shared();
    // Tests: `board` takes the copies (not owned); null restores the desktop's.
    static void setBoardForTesting(Board *board);

    // Replaces the clipboard with `text`; a copy made before loses its own expiry.
    void copy(const QString &text, double seconds);
    // The same for the selection, where the desktop has one: text selected with the mouse.
    void select(const QString &text, double seconds);
    // Empties the clipboard and the selection now where they still hold the last text put there.
    void clearIfOurs();

private:
    // What one of the two holds from us.
    struct Held
    {
        QString text;
        bool holding = false;
        std::stop_source expiry;
    };
    enum class Place { Clipboard, Selection };

    SecretClipboard();
    void put(Place place, const QString &text, double seconds);
    void clearIfOurs(Place place);
    QCoro::Task<> expire(Place place, double seconds, std::stop_token stop);
    Held &held(Place place) { return place == Place::Clipboard ? m_clipboard : m_selection; }

    Held m_clipboard;
    Held m_selection;
};
