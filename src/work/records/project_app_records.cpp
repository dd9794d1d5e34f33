/*
 * Decodes a project's app pages, its gallery and the update reports from the service's JSON,
 * hashes most of these records, and prepares reports for display. Data runs from a response record
 * down through nested decodes, each building its part by position from one Fields reader. A single
 * report is fetched by asking for a one-entry page and checking what came back. Category names,
 * verdicts and text direction are worked out from a report's strings on each call, and nothing is
 * cached here.
 */
#include "work/records/project_app_records.h"

#include <QHashFunctions>

#include "core/lang.h"
#include "core/markup.h"
#include "core/word.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "net/api.h"
#include "core/optional_hash.h"

using namespace Qt::StringLiterals;

namespace {

// In key order, as the map keeps it, so equal maps hash alike.
size_t hashCounts(const std::optional<QMap<QString, qint64>> &counts, size_t seed)
{
    // A missing map and an empty one are different values, so the presence flag goes into the seed
    // first. Without it, an empty map would leave the seed as it came, with nothing to mark that a
    // map was there.
    if (!counts)
        return qHash(false, seed);
    seed = qHash(true, seed);
    for (auto it = counts->begin(); it != counts->end(); ++it)
        seed = qHashMulti(seed, it.key(), it.value());
    return seed;
}

// The page of reports older than id + 1, whose first report is the one asked for when the service
// still has it. The largest id has no successor in 64 bits: its successor is written unsigned.
QString reportPath(qint64 id)
{
    // For id 41 this gives before=42. For 9223372036854775807 the unsigned sum gives
    // 9223372036854775808, where a signed one would overflow. Negative ids stay signed, so -5
    // gives -4 and not a huge unsigned number.
    const QString before = id >= 0 ? QString::number(quint64(id) + 1) : QString::number(id + 1);
    return u"webapi/updates?limit=1&before="_s + before;
}

} // namespace

ProjectGallery::Shelf ProjectGallery::Shelf::decode(const Json &json)
{
    Fields<Shelf> f(json);
    return {f.lax<QString>(u"key"_s), f.lax<QString>(u"title"_s), f.lax<QString>(u"subtitle"_s),
        f.opt<qint64>(u"cover"_s), f.opt<QMap<QString, qint64>>(u"counts"_s)};
}

ProjectGallery::Item ProjectGallery::Item::decode(const Json &json)
{
    Fields<Item> f(json);
    return {f.lax<qint64>(u"id"_s), f.lax<QString>(u"grp"_s), f.lax<QString>(u"kind"_s),
        f.lax<QString>(u"title"_s), f.lax<QString>(u"note"_s), f.lax<QString>(u"status"_s),
        f.lax<double>(u"duration"_s), f.lax<bool>(u"thumb"_s)};
}

// The brace order must follow the member order of the record, as in the other decodes here; titles
// and subtitles are all strings, so a swap would not be caught by the compiler.
ProjectGallery ProjectGallery::decode(const Json &json)
{
    Fields<ProjectGallery> f(json);
    return {f.lax<QString>(u"title"_s), f.lax<QList<Shelf>>(u"groups"_s), f.lax<QList<Item>>(u"items"_s)};
}

ProjectApp::Page ProjectApp::Page::decode(const Json &json)
{
    Fields<Page> f(json);
    return {f.lax<QString>(u"slug"_s), f.lax<QString>(u"title"_s), f.lax<QString>(u"subtitle"_s),
        f.lax<QString>(u"icon"_s), f.lax<QString>(u"body_md"_s), f.lax<double>(u"updated_at"_s),
        f.opt<ProjectRow::File>(u"file"_s), f.opt<Checklist>(u"checklist"_s), f.opt<HealthView>(u"health"_s)};
}

ProjectApp ProjectApp::decode(const Json &json)
{
    Fields<ProjectApp> f(json);
    return {f.lax<QString>(u"title"_s), f.lax<QString>(u"subtitle"_s), f.lax<QList<Page>>(u"pages"_s),
        f.opt<ProjectGallery>(u"gallery"_s)};
}

// The app is read with opt, so a response can stand for a project that has none, which differs
// from an app with blank titles and no pages.
ProjectAppResponse ProjectAppResponse::decode(const Json &json)
{
    Fields<ProjectAppResponse> f(json);
    return {f.opt<ProjectApp>(u"app"_s)};
}

ProjectChecklistReply ProjectChecklistReply::decode(const Json &json)
{
    Fields<ProjectChecklistReply> f(json);
    return {f.opt<ProjectApp::Checklist>(u"checklist"_s)};
}

UpdateReport::Source UpdateReport::Source::decode(const Json &json)
{
    Fields<Source> f(json);
    return {f.req<QString>(u"id"_s), f.req<QString>(u"name"_s), f.req<QString>(u"schedule"_s)};
}

UpdateReport::Action UpdateReport::Action::decode(const Json &json)
{
    Fields<Action> f(json);
    return {f.req<QString>(u"kind"_s), f.req<QString>(u"id"_s), f.req<QString>(u"state"_s),
        f.opt<double>(u"decided_at"_s), f.opt<QString>(u"member"_s)};
}

// The project and the action are the optional parts of a report; the remaining fields are read
// with req, unlike the lax reads of the gallery and app records above.
UpdateReport UpdateReport::decode(const Json &json)
{
    Fields<UpdateReport> f(json);
    return {f.req<qint64>(u"id"_s), f.req<QString>(u"section"_s), f.req<QString>(u"category"_s),
        f.req<QString>(u"title"_s), f.req<QString>(u"body"_s), f.req<Source>(u"source"_s),
        f.opt<qint64>(u"project_id"_s), f.req<QString>(u"status"_s), f.req<double>(u"created_at"_s),
        f.opt<Action>(u"action"_s)};
}

// The id is taken by value because it is needed again after the coroutine resumes. Exceptions from
// the request are not caught here, so they reach whoever awaits the task, while an empty result
// means that the page arrived without this report.
QCoro::Task<std::optional<UpdateReport>> UpdateReport::fetch(qint64 id)
{
    const API::Typed<UpdatesResponse> page = co_await API::page<UpdatesResponse>(reportPath(id));
    for (const UpdateReport &report : page.value->updates) {
        // The page may begin with an older report when the wanted one is gone: asking for 41 with
        // before=42 can bring 40. Without this comparison that other report would be returned as
        // the one asked for.
        if (report.id == id)
            co_return report;
    }
    co_return std::nullopt;
}

QString UpdateReport::categoryName(const QString &category)
{
    if (category == u"marketing")
        return L::t(u"שיווק"_s, u"Marketing"_s);
    if (category == u"sales")
        return L::t(u"מכירות"_s, u"Sales"_s);
    if (category == u"content")
        return L::t(u"תוכן"_s, u"Content"_s);
    if (category == u"health")
        return L::t(u"בריאות"_s, u"Health"_s);
    if (category == u"finance")
        return L::t(u"כספים"_s, u"Finance"_s);
    if (category == u"reminders")
        return L::t(u"תזכורות"_s, u"Reminders"_s);
    if (category == u"briefings")
        return L::t(u"סיכומים"_s, u"Briefings"_s);
    if (category == u"system")
        return L::t(u"מערכת"_s, u"System"_s);
    if (category == u"project_progress")
        return L::t(u"התקדמות"_s, u"Progress"_s);
    // Unknown categories and an empty string end up here, so a new category from the service still
    // gets a name.
    return L::t(u"כללי"_s, u"General"_s);
}

UpdateReport::Verdict UpdateReport::verdict(const QString &state)
{
    if (state == u"approved")
        return {L::t(u"אושר"_s, u"Approved"_s, u"Одобрено"_s), Ink::green(), u"checkmark.circle.fill"_s};
    if (state == u"declined")
        return {L::t(u"נדחה"_s, u"Declined"_s, u"Отклонено"_s), Ink::pink(), u"xmark.circle.fill"_s};
    // Any state other than the two decided ones is shown as open, with a clock and its wording
    // from Word::of. The dim colour is read from the current skin at the time of the call, so a
    // verdict kept across a change of skin can hold the old one.
    return {Word::of(state), Skins::current().dim, u"clock"_s};
}

Qt::LayoutDirection UpdateReport::layout() const
{
    // Only the first 480 UTF-16 units of the body are parsed, which bounds the work for long
    // reports; a shorter body is used whole. The title stands in only for an empty body, not for
    // one made of spaces.
    constexpr qsizetype sampled = 480;
    const QString sample = body.isEmpty() ? title : body.left(sampled);
    // Markup syntax and link targets are no part of what the reader sees.
    const std::optional<bool> rtl = Markup::lean(Markup::attributed(sample).text);
    // Text that leans neither way, for which lean gives no value, is laid out left to right.
    return rtl.value_or(false) ? Qt::RightToLeft : Qt::LeftToRight;
}

UpdatesResponse UpdatesResponse::decode(const Json &json)
{
    Fields<UpdatesResponse> f(json);
    return {f.req<QList<UpdateReport>>(u"updates"_s), f.req<QStringList>(u"categories"_s),
        f.opt<qint64>(u"next_before"_s)};
}

UpdateDecided UpdateDecided::decode(const Json &json)
{
    Fields<UpdateDecided> f(json);
    return {f.req<UpdateReport::Action>(u"action"_s)};
}

// The counts need hashCounts because their presence and their entries both matter; the cover has a
// plain value and goes through hashOptional.
size_t qHash(const ProjectGallery::Shelf &shelf, size_t seed) noexcept
{
    seed = qHashMulti(seed, shelf.key, shelf.title, shelf.subtitle);
    seed = hashOptional(shelf.cover, seed);
    return hashCounts(shelf.counts, seed);
}

size_t qHash(const ProjectGallery::Item &item, size_t seed) noexcept
{
    return qHashMulti(
        seed, item.id, item.grp, item.kind, item.title, item.note, item.status, item.duration, item.thumb);
}

size_t qHash(const ProjectGallery &gallery, size_t seed) noexcept
{
    return qHashMulti(seed, gallery.title, gallery.groups, gallery.items);
}

// The file, checklist and health view are hashed by overloads that belong to their own types, so a
// change inside one of them reaches the page's hash, and through the page list the app's.
size_t qHash(const ProjectApp::Page &page, size_t seed) noexcept
{
    seed = qHashMulti(seed, page.slug, page.title, page.subtitle, page.icon, page.bodyMd, page.updatedAt);
    seed = hashOptional(page.file, seed);
    seed = hashOptional(page.checklist, seed);
    return hashOptional(page.health, seed);
}

size_t qHash(const ProjectApp &app, size_t seed) noexcept
{
    seed = qHashMulti(seed, app.title, app.subtitle, app.pages);
    return hashOptional(app.gallery, seed);
}

size_t qHash(const UpdateReport::Source &source, size_t seed) noexcept
{
    return qHashMulti(seed, source.id, source.name, source.schedule);
}

size_t qHash(const UpdateReport::Action &action, size_t seed) noexcept
{
    seed = qHashMulti(seed, action.kind, action.id, action.state);
    seed = hashOptional(action.decidedAt, seed);
    return hashOptional(action.member, seed);
}

// The source is always present and is hashed as a plain field through its own overload, while the
// project and action are folded in as optionals. Each step must take the seed left by the one
// before.
size_t qHash(const UpdateReport &report, size_t seed) noexcept
{
    seed = qHashMulti(
        seed, report.id, report.section, report.category, report.title, report.body, report.source);
    seed = hashOptional(report.projectId, seed);
    seed = qHashMulti(seed, report.status, report.createdAt);
    return hashOptional(report.action, seed);
}
