#include <QJsonValue>

#include "core/numbers.h"
#include "chat/store/chat_frame.h"
#include "chat/store/chat_lane.h"
#include "fuzz_check.h"
#include "fuzz_text.h"

// A text frame of the chat socket, decoded as the live side reads it, and its progress and tool
// fields taken into a lane as a "delta" and a "tool" event are: the lane label is "#" and a
// positive number or nothing, the lane keeps the progress text it was given, and the lane, as
// stored in the activity history, reads back the same.

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const char *what)
{
    fuzzFail("chat frame", what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QJsonObject> event = chatSocketEvent(fuzzText(data, size));
    if (!event)
        return 0;

    const QString label = ChatLane::laneLabel(*event);
    if (!label.isEmpty()) {
        bool number = false;
        if (!label.startsWith(u'#') || label.mid(1).toLongLong(&number) <= 0 || !number)
            fail("a lane label that is not # and a positive number");
    }
    for (const QString &key : {u"user_seq"_s, u"seq"_s, u"attempt"_s, u"created_at"_s}) {
        const QJsonValue value = event->value(key);
        if (const std::optional<qint64> integer = Numbers::integerOf(value);
            integer && double(*integer) != value.toDouble())
            fail("an integer that is not the number sent");
    }

    ChatLane lane;
    lane.id = event->value(u"run_id"_s).toString();
    lane.label = label;
    lane.attempt = Numbers::integerOf(event->value(u"attempt"_s));
    const QString text = event->value(u"text"_s).toString();
    lane.record(text);
    if (lane.text != text)
        fail("the lane lost its progress text");
    lane.recordTool(event->value(u"name"_s).toString(), event->value(u"summary"_s).toString(),
        event->value(u"status"_s).toString());
    lane.record(text);
    if (ChatLane::decode(Json(QJsonValue(lane.encode()))) != lane)
        fail("the lane as stored reads back otherwise");
    return 0;
}
