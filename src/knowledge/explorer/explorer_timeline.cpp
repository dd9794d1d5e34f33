/*
 * Emits a tick after each half-second wait on the shared app clock, and supplies the translated
 * texts and colour key shown with the timeline. Starting launches a coroutine that holds a guarded
 * pointer to the object and a stop token. Stopping only signals that token, so the coroutine ends
 * when its current wait is over.
 */
#include "knowledge/explorer/explorer_timeline.h"

#include "core/clock.h"
#include "core/lang.h"
#include "knowledge/graph/knowledge_geometry.h"

using namespace Qt::StringLiterals;

ExplorerTimeline::ExplorerTimeline(QObject *parent)
    : QObject(parent)
{ }

ExplorerTimeline::~ExplorerTimeline()
{
    // Destroying a stop source does not request a stop by itself, so the waiting loop is told
    // here.
    m_stop.request_stop();
}

void ExplorerTimeline::start()
{
    if (m_running)
        return;
    m_running = true;
    // A requested stop cannot be withdrawn, so each run needs a new source. The earlier loop keeps
    // its old token: stopped and restarted 0.2 s into a wait, it wakes 0.3 s later and exits
    // silently, while the new loop first ticks after its own full 0.5 s.
    m_stop = std::stop_source();
    // The loop checks the token and this object after every wait; the connection keeps it alive.
    QCoro::connect(run(this, m_stop.get_token()), this, [] {});
}

void ExplorerTimeline::stop()
{
    m_running = false;
    m_stop.request_stop();
}

QCoro::Task<> ExplorerTimeline::run(QPointer<ExplorerTimeline> self, std::stop_token stop)
{
    for (;;) {
        co_await Clock::shared().sleep(interval);
        // The object may have been destroyed during the wait, so nothing of it is touched before
        // this check.
        if (!self || stop.stop_requested())
            co_return;
        Q_EMIT self->ticked();
    }
}

QList<ExplorerTimeline::KeyEntry> ExplorerTimeline::key(KnowledgeSource source)
{
    // The colours are the ones the graph gives these cases, so the key cannot drift from it.
    if (source == KnowledgeSource::Memory)
        return {
            {L::t(u"אנשים"_s, u"People"_s, u"Люди"_s), KnowledgeGeometry::tone(u"person"_s, {})},
            {L::t(u"ארגונים"_s, u"Organizations"_s, u"Организации"_s),
                KnowledgeGeometry::tone(u"organization"_s, {})},
            {L::t(u"מושגים"_s, u"Concepts"_s, u"Понятия"_s), KnowledgeGeometry::tone(u"concept"_s, {})},
        };
    // Any source other than Memory gets this key; its last two entries share a kind and differ
    // only by status.
    return {
        {L::t(u"כישור"_s, u"Skill"_s, u"Навык"_s), KnowledgeGeometry::tone(u"skill"_s, {})},
        {L::t(u"מבוסס"_s, u"Established"_s, u"Устоявшийся"_s),
            KnowledgeGeometry::tone(u"pattern"_s, u"established"_s)},
        {L::t(u"מועמד"_s, u"Candidate"_s, u"Кандидат"_s),
            KnowledgeGeometry::tone(u"pattern"_s, u"candidate"_s)},
    };
}

QString ExplorerTimeline::playText()
{
    return L::t(u"נגן צמיחה"_s, u"Play growth"_s, u"Показать рост"_s);
}

QString ExplorerTimeline::pauseText()
{
    return L::t(u"השהה צמיחה"_s, u"Pause growth"_s, u"Приостановить рост"_s);
}

QString ExplorerTimeline::latestLabel()
{
    return L::t(u"הכי עדכני"_s, u"Latest"_s, u"Сейчас"_s);
}

QString ExplorerTimeline::latestButton()
{
    return L::t(u"היום"_s, u"Latest"_s, u"Сейчас"_s);
}

QString ExplorerTimeline::growthDate()
{
    return L::t(u"תאריך הצמיחה"_s, u"Growth date"_s, u"Дата роста"_s);
}

QString ExplorerTimeline::reduceMotionHint()
{
    return L::t(u"בחר תאריך כדי לראות את הצמיחה ללא הנפשה."_s,
        u"Choose a date to explore growth without playback."_s,
        u"Выберите дату для просмотра роста без воспроизведения."_s);
}
