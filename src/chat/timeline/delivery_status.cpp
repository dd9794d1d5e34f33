#include "chat/timeline/delivery_status.h"

#include "core/lang.h"

using namespace Qt::StringLiterals;

namespace DeliveryStatus {

namespace {

// A turn that has neither moved nor been answered for this long looks stuck.
constexpr double sendAgainAfter = 45;
// The server may take its time once it has the turn, so asking it again waits longer.
constexpr double processAgainAfter = 90;

struct Label
{
    QString text;
    QString symbol;
};

Label label(Case status)
{
    switch (status) {
    case Case::Failed:
        return {L::t(u"השליחה לא הצליחה. ההודעה שמורה במכשיר."_s,
                    u"Could not send. Your message is saved on this device."_s,
                    u"Не удалось отправить. Сообщение сохранено на устройстве."_s),
            u"exclamationmark.circle"_s};
    case Case::Processing:
        return {L::t(u"התקבלה בשרת, מעבד את ההודעה…"_s, u"Received, processing your message…"_s,
                    u"Получено, обрабатываю сообщение…"_s),
            u"waveform"_s};
    case Case::NotAnswering:
        return {L::t(u"השרת לא עונה כרגע. ההודעה שמורה ונשלחת שוב לבד."_s,
                    u"The server is not answering. Saved on device, sending again by itself."_s,
                    u"Сервер не отвечает. Сохранено, отправится само."_s),
            u"icloud.slash"_s};
    case Case::Sending:
        return {L::t(u"שולח… נשמר במכשיר"_s, u"Sending… Saved on device"_s,
                    u"Отправка… Сохранено на устройстве"_s),
            u"clock"_s};
    case Case::Waiting:
        break;
    }
    return {L::t(u"נשמר במכשיר, ממתין לשליחה"_s, u"Saved on device, waiting to send"_s,
                u"Сохранено, ожидает отправки"_s),
        u"clock"_s};
}

QString actionText(Action action)
{
    switch (action) {
    case Action::Retry:
        return L::t(u"ניסיון נוסף"_s, u"Retry"_s, u"Повторить"_s);
    case Action::SendAgain:
        return L::t(u"שלח שוב"_s, u"Send again"_s, u"Отправить снова"_s);
    case Action::ProcessAgain:
        return L::t(u"עבד שוב"_s, u"Process again"_s, u"Обработать снова"_s);
    case Action::None:
        break;
    }
    return {};
}

} // namespace

std::optional<Line> line(const ChatStore::PendingTurn &turn, const ChatMessage &message, double now)
{
    if (message.role != u"user"_s || message.seq != 0)
        return std::nullopt;
    // Asked once: it reads the upload meter, which may change between two calls.
    const bool moving = turn.moving();
    const bool failed = !turn.error.isEmpty();
    const bool stale = !moving && now - turn.created >= sendAgainAfter;

    Line line;
    if (failed)
        line.status = Case::Failed;
    else if (turn.processing)
        line.status = Case::Processing;
    else if (turn.online && stale)
        line.status = Case::NotAnswering;
    else if (turn.online)
        line.status = Case::Sending;
    else
        line.status = Case::Waiting;

    if (failed)
        line.action = Action::Retry;
    else if (turn.processing)
        line.action = now - turn.processingSince >= processAgainAfter ? Action::ProcessAgain : Action::None;
    else
        line.action = stale ? Action::SendAgain : Action::None; // offline too: a push may still help

    const Label shown = label(line.status);
    line.text = shown.text;
    line.symbol = shown.symbol;
    line.actionText = actionText(line.action);
    line.turnId = message.clientRequestId;
    line.subject = message.clientRequestId.value_or(message.id());
    line.identifier = u"chat.pending."_s + line.subject;
    if (line.action == Action::SendAgain || line.action == Action::ProcessAgain)
        line.actionIdentifier = u"chat.pending.resend."_s + line.subject;
    // A failed turn stays as it is until its pending state changes, which redraws it anyway.
    if (!failed)
        line.redrawAt = now + redrawEvery;
    return line;
}

} // namespace DeliveryStatus
