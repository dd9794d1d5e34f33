#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The files a chat received from the service, and the files the user sent once the service took
// them, kept on this device so that an attachment is downloaded at most once per chat and account
// and opens without the network after a restart. Entries live inside the account's outbox folder:
// "received/<sha256 hex of the entry key>/" holding the file itself and "name", the file's name as
// UTF-8 text. Entries go only when the session ends (forgetAll).
//
// `user` is always the account key of the chat (ChatScope::storageKey of the signed-in user), so
// the main chat, each project chat and each account keep separate entries. Main thread; every call
// is synchronous.
namespace AttachmentCache {

// The entry folder of `key`, created (0700) with its parents when missing. Throws API::Unauthorized
// for an empty `user` and ChatOutbox::WriteError when the folder cannot be made.
QString folder(const QString &key, const QString &user);

// The stored file of `key`; nothing when there is no entry, its "name" is missing or unreadable, or
// the file it names is gone. Never throws.
std::optional<QString> cached(const QString &key, const QString &user);

// The storing steps every writer follows: the file goes into the entry folder under
// FileNames::safe of `wantedName` ("attachment" when that gives nothing, or "name"; ".png" added to
// image bytes without an extension), written whole, and only then "name" is rewritten, so a reader
// never finds a half-written file. Gives the stored file, or nothing when the store failed (no user,
// or the disk refused); the reason goes to the log.
[[nodiscard]] std::optional<QString> store(
    const QByteArray &bytes, const QString &wantedName, const QString &key, const QString &user);

// Removes the entries of every chat and account ("received/" of each outbox folder), as the end of
// a session does; the queued turns beside them stay. A link is removed, never followed. Failures
// are ignored.
void forgetAll();

} // namespace AttachmentCache
