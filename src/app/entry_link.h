#pragma once

#include <QString>

#include <optional>

// Sign-in links: the service mails a link that carries a single-use sign-in token. The same
// token may arrive as a whole link (opened, forwarded, pasted) or as the bare token.
namespace EntryLink {

// Every token the service issues starts with these three characters.
inline constexpr QStringView tokenPrefix = u"pv_";

// The sign-in token in the text: the link's fragment piece "t=" (as written), else its query
// item "t" (decoded), else the whole trimmed text when it has the bare token form.
std::optional<QString> token(const QString &text);

} // namespace EntryLink
