#include <QByteArray>
#include <QJsonObject>

#include <initializer_list>

#include "chat/store/first_page.h"
#include "core/activity_records.h"
#include "core/decode.h"
#include "fuzz_check.h"

// The bytes as a long page of the chat's messages, scanned for its newest messages as the chat
// does before the whole page is decoded: the scan never reads past the bytes, gives exactly as
// many messages as asked or nothing, and, when the whole page decodes, gives that page's newest
// messages, its length and its conversation.

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const char *what)
{
    fuzzFail("first_page", what);
}

// What the service said of each message (a decoded message also holds an id made on this device).
bool same(const QList<ChatMessage> &a, const QList<ChatMessage> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].encode() != b[i].encode())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<MessagesFeed> whole;
    try {
        whole = decodeReply<MessagesFeed>(bytes);
    } catch (const Decode::Error &) { }
    for (const qsizetype count : {1, 3, 120}) {
        const std::optional<FirstPage::Newest> newest = FirstPage::newest(bytes, count);
        if (!newest)
            continue;
        if (newest->messages.size() != count || newest->total <= count)
            fail("a first page of another length than asked, or of a page no longer than it");
        if (!whole)
            continue; // an older message the scan never decoded may be what spoils the page
        if (newest->total != whole->messages.size())
            fail("the scan counted another number of messages than the page holds");
        if (!same(newest->messages, whole->messages.mid(whole->messages.size() - count)))
            fail("the first page is not the page's newest messages");
        if (newest->conversation != whole->conversationId.value_or(u"main"_s))
            fail("the first page names another conversation than the page");
    }
    return 0;
}
