#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <functional>

// Runs a screen's writes: at most one running action per key (a second tap is dropped, not
// queued), the set of running keys for the views, and the text of the last failure.
class Act : public QObject
{
    Q_OBJECT
public:
    using Say = std::function<QString(const std::exception &)>;
    using Work = std::function<QCoro::Task<>()>;

    explicit Act(Say say = {}, QObject *parent = nullptr);

    const QSet<QString> &busy() const { return m_busy; }
    bool isBusy(const QString &key) const { return m_busy.contains(key); }
    const QString &failure() const { return m_failure; }

    // Returns at once; the outcome shows in busy() and failure(). The work (and whatever its
    // lambda captured) lives until the action ends, even when the screen goes away meanwhile.
    void run(const QString &key, Work work);

    // The text an action's failure shows without a screen's own wording.
    static QString describe(const std::exception &error);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> perform(QString key, Work work);

    Say m_say;
    QSet<QString> m_busy;
    QString m_failure;
};
