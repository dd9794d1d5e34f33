/*
 * Draws the two route thumbs as bubble controls and turns a press on one into a vote. install
 * gives thumbs to the timeline's hook; thumbs builds both controls from the message's vote, and a
 * press runs tap, which votes through the store and, for a newly chosen thumb, opens the note
 * sheet. No vote state is kept here. The key lists and label are plain vocabulary, which the
 * router plugin page also draws on.
 */
#include "decisions/router/route_vote.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "chat/store/chat_store.h"
#include "chat/timeline/route_thumbs.h"
#include "decisions/router/route_note_sheet.h"

using namespace Qt::StringLiterals;

namespace {

// The plain vote of a thumb, sent through the store, which shows it at once and takes it back
// with its banner when the service does not confirm; the outcome is the store's to show.
void send(ChatStore &store, qint64 seq, const QString &vote)
{
    // The arguments after the vote go empty, so a bare thumb carries no details. With the store as
    // context, the callback cannot run once the store is gone.
    QCoro::connect(store.voteRoute(seq, vote, {}, {}, {}, QJsonObject {}), &store, [](bool) {});
}

} // namespace

const QStringList &RouteVote::levels()
{
    static const QStringList keys {u"low"_s, u"medium"_s, u"high"_s, u"xhigh"_s, u"max"_s};
    return keys;
}

// Each key here has its branch in label; a key added to this list alone would get no phrase there.
const QStringList &RouteVote::wants()
{
    static const QStringList keys {u"new_task"_s, u"continue_task"_s, u"fast"_s, u"split"_s, u"level"_s};
    return keys;
}

std::optional<QString> RouteVote::label(const std::optional<QString> &want)
{
    if (!want)
        return std::nullopt;
    if (*want == u"new_task")
        return L::t(u"היה צריך משימה חדשה"_s, u"Should have been a new task"_s, u"Нужна была новая задача"_s);
    if (*want == u"continue_task")
        return L::t(u"היה צריך להמשיך משימה קיימת"_s, u"Should have continued a task"_s,
            u"Нужно было продолжить задачу"_s);
    if (*want == u"fast")
        return L::t(
            u"היה צריך תשובה מהירה"_s, u"Should have been a quick answer"_s, u"Нужен был быстрый ответ"_s);
    if (*want == u"split")
        return L::t(u"היה צריך לפצל לכמה משימות"_s, u"Should have split into tasks"_s,
            u"Нужно было разделить на задачи"_s);
    if (*want == u"level")
        return L::t(u"רמת החשיבה לא נכונה"_s, u"Wrong thinking level"_s, u"Неверный уровень мышления"_s);
    return std::nullopt;
}

QList<BubbleDelegate::Control> RouteVote::thumbs(
    const ChatMessage &message, ChatStore &store, QWidget *window)
{
    struct Face
    {
        QString vote;
        QString symbol;
        QString spoken;
        Tone chosen;
    };
    const Face faces[] {
        {u"up"_s, u"hand.thumbsup"_s, L::t(u"ניתוב נכון"_s, u"Right route"_s, u"Верный маршрут"_s),
            Ink::green()},
        {u"down"_s, u"hand.thumbsdown"_s, L::t(u"ניתוב שגוי"_s, u"Wrong route"_s, u"Неверный маршрут"_s),
            Ink::pink()},
    };
    QList<BubbleDelegate::Control> out;
    QPointer<ChatStore> held(&store);
    QPointer<QWidget> over(window);
    for (const Face &face : faces) {
        // A message whose vote is neither "up" nor "down" leaves both thumbs unselected, with the
        // plain symbol and the faint tone.
        const bool selected = message.routeVote == face.vote;
        BubbleDelegate::Control thumb;
        thumb.identifier = u"chat.route."_s + face.vote + u'.' + QString::number(message.seq);
        thumb.label = face.spoken;
        thumb.role = QAccessible::Button;
        thumb.rect = QRect(0, 0, RouteThumbs::side, RouteThumbs::side);
        thumb.symbol = selected ? face.symbol + u".fill"_s : face.symbol;
        thumb.tone = selected ? face.chosen : Skins::current().faint;
        thumb.selected = selected;
        // The press holds its own copy of the message, so tap compares against the vote as it was
        // when the control was built. Store and window are held weakly because the control may
        // outlive them; without the store a press does nothing.
        thumb.press = [message, vote = face.vote, held, over] {
            if (held)
                tap(message, vote, *held, over);
        };
        out.append(thumb);
    }
    return out;
}

RouteNoteSheet *RouteVote::tap(
    const ChatMessage &message, const QString &vote, ChatStore &store, QWidget *window)
{
    // With "up" already set, a press on "up" sends a null string, the withdrawal, while "down"
    // sends "down" and goes on to the sheet.
    if (message.routeVote == vote) {
        send(store, message.seq, QString());
        return nullptr;
    }
    send(store, message.seq, vote);
    return RouteNoteSheet::open(window, message, store, vote);
}

void RouteVote::install()
{
    RouteThumbs::hooks().thumbs = &RouteVote::thumbs;
}
