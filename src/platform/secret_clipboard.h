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
// it still holds our text: whatever the user copied since stays. Main thread.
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
    };

    static SecretClipboard &shared();
    // Tests: `board` takes the copies (not owned); null restores the desktop's.
    static void setBoardForTesting(Board *board);

    // Replaces the clipboard with `text`; a copy made before loses its own expiry.
    void copy(const QString &text, double seconds);
    // Empties the clipboard now when it still holds the last text copied here.
    void clearIfOurs();

private:
    SecretClipboard();
    QCoro::Task<> expire(double seconds, std::stop_token stop);

    QString m_copied;
    bool m_holding = false;
    std::stop_source m_expiry;
};
