#include "system/calls/contact_sync.h"

#include <QFuture>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QtConcurrent>

#include <QCoroFuture>

#include "core/clock.h"
#include "core/decode/lenient.h"
#include "core/defaults.h"
#include "net/api.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcContactSync, "qv.system.calls.contacts")

namespace contact_sync {

ContactsSource::Reading readAll(std::shared_ptr<const ContactsSource> source)
{
    return source->enumerate();
}

} // namespace contact_sync

namespace ContactSync {

QString stampKey()
{
    return u"voiceAgent.contactsSyncedAt"_s;
}

QString nameOf(const ContactsSource::Card &card)
{
    QStringList parts;
    if (!card.given.isEmpty())
        parts.append(card.given);
    if (!card.family.isEmpty())
        parts.append(card.family);
    if (!parts.isEmpty())
        return parts.join(u' ');
    return card.organisation;
}

QJsonArray records(const QList<ContactsSource::Card> &cards)
{
    QJsonArray out;
    for (const ContactsSource::Card &card : cards) {
        const QString name = nameOf(card);
        if (name.isEmpty() || card.numbers.isEmpty())
            continue;
        out.append(QJsonObject {{u"name"_s, name}, {u"numbers"_s, QJsonArray::fromStringList(card.numbers)}});
    }
    return out;
}

QCoro::Task<> run()
{
    try {
        // A stamp that is not a number counts as none.
        const double stamp = Defaults::number(stampKey()).value_or(0);
        if (!(Clock::shared().now() - stamp > every))
            co_return;
        // Held, not pointed at: the pass may outlive whoever installed the source.
        const std::shared_ptr<ContactsSource> source = ContactsSource::shared();
        ContactsSource::Status status = source->status();
        if (status == ContactsSource::Status::NotDetermined) {
            co_await source->requestAccess();
            status = source->status();
        }
        if (status != ContactsSource::Status::Authorized)
            co_return;
        QFuture<ContactsSource::Reading> reading = QtConcurrent::run(&contact_sync::readAll, source);
        const ContactsSource::Reading read = co_await reading;
        const QJsonArray contacts = records(read.cards);
        if (contacts.isEmpty())
            co_return;
        QJsonObject body;
        body.insert(u"op"_s, u"contacts"_s);
        body.insert(u"contacts"_s, contacts);
        const QJsonObject reply = co_await API::post(u"webapi/calls"_s, body);
        if (Lenient::accepted(reply))
            Defaults::set(stampKey(), Clock::shared().now());
    } catch (const std::exception &error) {
        // Names and numbers stay out of the log; the next run tries again.
        qInfo(lcContactSync, "the address book was not sent: %s", error.what());
    }
}

} // namespace ContactSync
