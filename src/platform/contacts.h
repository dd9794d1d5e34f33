#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include <QCoroTask>

// The device's address book, as the phone-call pages read it: whether the app may read it, a way
// to ask, and one pass over every contact's names and numbers. The desktop has no address book
// to ask, so its source is the vCard file `contacts.vcf` in the app's data folder: readable when
// the file is there, refused when it is not. Tests install a source of their own. A pass runs on a
// worker that may outlive the page that started it, the test that installed the source and the
// app's own end, so a reader holds the source it reads rather than pointing at it.
class ContactsSource
{
public:
    enum class Status { NotDetermined, Denied, Authorized };

    struct Card
    {
        QString given;
        QString family;
        QString organisation;
        QStringList numbers; // as stored, in the card's order
        bool operator==(const Card &) const = default;
    };

    // What one pass read: every card, or those read before the pass stopped.
    struct Reading
    {
        QList<Card> cards;
        bool complete = true;
    };

    virtual ~ContactsSource() = default;

    static std::shared_ptr<ContactsSource> shared();
    // Tests: `source` answers from now on; null brings back the desktop's.
    static void setSharedForTesting(std::shared_ptr<ContactsSource> source);

    // Main thread.
    virtual Status status() const = 0;
    // Asks for access; ends once answered, whatever the answer.
    virtual QCoro::Task<> requestAccess() = 0;
    // Any thread; may take long.
    virtual Reading enumerate() const = 0;

    // The desktop's file, and its reader: vCard 3 and 4 (folded lines; N, ORG and TEL, with or
    // without a group; escapes), bytes that are not UTF-8 read with replacement characters. A card
    // the file cuts off ends the pass with what came before it.
    static QString vcardPath();
    static Reading readVcard(const QByteArray &bytes);
};
