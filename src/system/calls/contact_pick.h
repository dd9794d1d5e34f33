#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "platform/contacts.h"

class QDialog;
class QListWidget;
class QWidget;

// The one way to pick a phone number from the address book: a window-modal list of the contacts
// that have numbers over the active window. A contact with one number is picked at once, one with
// several opens its numbers; the number is handed over as stored. Cancelling calls nothing. The
// callback of the latest open() is the one called. Main thread.
class ContactPick final : public QObject
{
    Q_OBJECT
public:
    static ContactPick &shared();

    // Without a window to show it over, nothing is shown and `done` is never called.
    void open(std::function<void(QString number)> done);
    // The picker on screen, if any.
    QDialog *picker() const { return m_picker; }

private:
    ContactPick() = default;
    QCoro::Task<> fill(QPointer<QDialog> picker, QPointer<QListWidget> list);
    void choose(QPointer<QDialog> picker, QPointer<QListWidget> list, int row);
    void pick(QPointer<QDialog> picker, const QString &number);

    std::function<void(QString)> m_done;
    QPointer<QDialog> m_picker;
    QList<ContactsSource::Card> m_cards; // those with numbers, while a picker shows them
};
