#include "standin/connect/connect_whatsapp.h"

#include <QHash>
#include <QJsonObject>

#include <array>
#include <optional>

#include "standin/sample_files.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace {

using Seen = Standin::Seen;

// Code fetches after a connect before the phone counts as having scanned it.
constexpr int scansToLink = 3;
// The code's modules, and the pixels of one module.
constexpr int modules = 25;
constexpr int modulePixels = 6;
constexpr int quietModules = 2;

struct Slot
{
    bool connected = false;
    bool hasSession = false;
    bool linking = false;
    int scans = 0;
    int code = 0; // which picture the slot shows; a reset draws a new one
    QString phone;
};

struct WhatsAppState
{
    QHash<QString, std::array<Slot, 2>> users;
};

// Slot 1 starts linked, slot 2 waits for its code to be scanned.
std::array<Slot, 2> &slotsOf(Standin &standin, const QString &user)
{
    auto &users = standin.state<WhatsAppState>().users;
    auto found = users.find(user);
    if (found == users.end()) {
        std::array<Slot, 2> start;
        start[0].connected = true;
        start[0].hasSession = true;
        start[0].phone = u"+972 50 555 0101"_s;
        start[1].linking = true;
        start[1].code = 1;
        found = users.insert(user, start);
    }
    return *found;
}

std::optional<int> slotNumber(const QString &text)
{
    if (text == u"1"_s)
        return 1;
    if (text == u"2"_s)
        return 2;
    return std::nullopt;
}

// The slot of a body: the JSON integer 1 or 2, nothing else.
std::optional<int> slotOfBody(const QJsonObject &body)
{
    const QJsonValue value = body.value(u"slot"_s);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number == 1)
        return 1;
    if (number == 2)
        return 2;
    return std::nullopt;
}

Reply badSlot()
{
    return Reply::failure(400, u"bad request"_s, u"slot is 1 or 2."_s);
}

QString wordOf(const Slot &slot)
{
    if (slot.connected)
        return u"connected"_s;
    if (slot.linking)
        return u"qr"_s;
    return u"disconnected"_s;
}

Reply status(Standin &standin, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const std::optional<int> number = slotNumber(seen.queryItem(u"slot"_s));
    if (!number)
        return badSlot();
    Slot &slot = slotsOf(standin, seen.user)[*number - 1];
    // The phone scans the code a few cycles after the page began showing it.
    if (slot.linking && slot.scans >= scansToLink) {
        slot.linking = false;
        slot.connected = true;
        slot.hasSession = true;
        slot.phone = *number == 1 ? u"+972 50 555 0101"_s : u"+972 50 555 0202"_s;
    }
    QJsonObject reply {{u"ok"_s, true}, {u"connected"_s, slot.connected}, {u"has_session"_s, slot.hasSession},
        {u"status"_s, wordOf(slot)}};
    if (slot.connected)
        reply.insert(u"phone"_s, slot.phone);
    return Reply::json(200, reply);
}

// A POST naming its slot in a JSON body: `change` alters the slot and answers.
template <typename Change> Reply changeSlot(Standin &standin, const Seen &seen, Change change)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const std::optional<QJsonObject> body = objectOf(seen.body);
    if (!body)
        return Reply::badRequest();
    const std::optional<int> number = slotOfBody(*body);
    if (!number)
        return badSlot();
    Slot &slot = slotsOf(standin, seen.user)[*number - 1];
    change(slot, *body);
    return Reply::json(200, {{u"ok"_s, true}, {u"status"_s, wordOf(slot)}});
}

Reply connectSlot(Standin &standin, const Seen &seen)
{
    return changeSlot(standin, seen, [](Slot &slot, const QJsonObject &body) {
        // Linking again over a linked phone replaces it.
        if (slot.connected || body.value(u"reset"_s).toBool() || !slot.linking) {
            slot.connected = false;
            slot.linking = true;
            slot.scans = 0;
            ++slot.code;
        }
    });
}

Reply disconnectSlot(Standin &standin, const Seen &seen)
{
    return changeSlot(standin, seen, [](Slot &slot, const QJsonObject &) { slot = Slot {}; });
}

// A code-like picture: finder squares in three corners and modules that depend on the slot and
// on the code's number, so every reset draws a different one.
QByteArray codePicture(int slotNumber, int code)
{
    const int side = (modules + 2 * quietModules) * modulePixels;
    const auto dark = [slotNumber, code](int mx, int my) {
        const auto finder = [](int x, int y) {
            if (x < 0 || y < 0 || x > 6 || y > 6)
                return std::optional<bool>();
            const bool ring = x == 0 || y == 0 || x == 6 || y == 6;
            const bool core = x >= 2 && x <= 4 && y >= 2 && y <= 4;
            return std::optional<bool>(ring || core);
        };
        for (const auto &[ox, oy] :
            {std::pair {0, 0}, std::pair {modules - 7, 0}, std::pair {0, modules - 7}}) {
            if (const std::optional<bool> inside = finder(mx - ox, my - oy))
                return *inside;
        }
        const quint32 mixed = quint32(mx * 73856093) ^ quint32(my * 19349663) ^ quint32(code * 83492791)
            ^ quint32(slotNumber * 2654435761u);
        return ((mixed * 2246822519u) >> 29) % 2 == 1;
    };
    return SampleFiles::png(side, side, [&dark](int x, int y) {
        const int mx = x / modulePixels - quietModules;
        const int my = y / modulePixels - quietModules;
        const bool inCode = mx >= 0 && my >= 0 && mx < modules && my < modules;
        const quint8 shade = inCode && dark(mx, my) ? 0 : 255;
        return SampleFiles::Rgb {shade, shade, shade};
    });
}

Reply qr(Standin &standin, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const std::optional<int> number = slotNumber(seen.queryItem(u"slot"_s));
    if (!number)
        return badSlot();
    Slot &slot = slotsOf(standin, seen.user)[*number - 1];
    if (!slot.linking)
        return Reply::failure(404, u"no_qr"_s, u"No QR code: start linking first."_s);
    ++slot.scans;
    Reply reply;
    reply.contentType = "image/png";
    reply.body = codePicture(*number, slot.code);
    return reply;
}

} // namespace

void whatsappRoutes(Standin &standin, const Standin::Demo &)
{
    standin.route(
        u"webapi/whatsapp/status"_s, [&standin](const Seen &seen) { return status(standin, seen); });
    standin.route(
        u"webapi/whatsapp/connect"_s, [&standin](const Seen &seen) { return connectSlot(standin, seen); });
    standin.route(u"webapi/whatsapp/qr"_s, [&standin](const Seen &seen) { return qr(standin, seen); });
    standin.route(u"webapi/whatsapp/disconnect"_s,
        [&standin](const Seen &seen) { return disconnectSlot(standin, seen); });
}

} // namespace standin
