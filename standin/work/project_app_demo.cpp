/*
 * Builds the demo content of three project apps as JSON, and small generated pictures for them.
 * Page texts and JSON literals are put together per app with times written as offsets and days as
 * "@day-N" marks; projectAppDemos then passes each finished app through datedFromNow, which turns
 * these into real times and dates. Until that last step the objects hold offsets, so they must not
 * be served directly. Nothing is cached between calls except the constant word lists of the
 * pottery gallery, and a picture depends on its name alone.
 */
#include "standin/work/project_app_demo.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <algorithm>
#include <array>

#include "standin/sample_files.h"

using namespace Qt::StringLiterals;

namespace standin {

// Also the body of the roof app's overview page. The irregular parts are test cases for whatever
// renders it: a table row with one cell of three, a list that changes its marker, tasks ticked
// with both "x" and "X" and split by different dashes, dots and colons, and a last code fence that
// is never closed. Tidying the text loses those cases, and anything added after the open fence
// becomes code.
QString projectAppDemoMarkdown()
{
    return uR"md(# Spring launch plan

The plan for the *spring* launch of the **garden shop**: what ships, who owns it and when.
Prices stay as they are until ~~March~~ April; see [the price sheet](https://shop.example/prices)
and `docs/launch.md` for the details.

[price sheet]: https://shop.example/prices

## Goals

1. Reach 400 orders in the first week
   of the launch, counted from the first e-mail.
2. Keep returns under 3%
   - count exchanges as returns
   - leave out damaged parcels
3) Answer every review within a day

- Owner: Dana
- Budget: 12,000
+ Reviewed every Monday

---

## Channels

| Channel | Share | Owner |
|:--------|------:|:-----:|
| E-mail | 40% | Dana |
| Instagram | 35% | **Omer** |
| Partners | 25% | [Lior](mailto:lior@shop.example) |
| Print |

> Launch on a Tuesday: our open rate is highest then.
> Send the *second* wave two days later.

* * *

### Launch script

```bash
./publish --channel email \
    --list spring-2026   # the full list
```

~~~
Subject: Spring is here 🌱
~~~

## תוכנית השקה

ההשקה תתחיל ביום **שלישי** בבוקר, עם *מבצע* לשבוע הראשון.

- דנה: ניוזלטר ו-Instagram
- עומר: חנות ו-checkout
  כולל בדיקה בטלפון

> לא לשכוח: לעדכן את המחירים באתר לפני ההשקה.

| ערוץ | אחראי | יעד |
|---|---|---|
| ניוזלטר | דנה | 200 הזמנות |
| אינסטגרם | עומר | 150 הזמנות |

Launch day: ההשקה ביום שלישי at 9:00.

## Daily workout

- [ ] **Push-ups** — 3 sets, slow [demo](https://www.youtube.com/shorts/pUsh8upsA1b)
- [x] **Squats**: 20 reps https://youtu.be/sQu4tsDem0x ![form](https://images.example/squat.jpg)
- [ ] **Plank** · hold for a minute https://www.youtube.com/watch?v=pLank2min0s
- [X] Stretch for ten minutes
- [ ] **כפיפות בטן** — שלוש סדרות של 15 https://youtu.be/BtnCrunch01 ![תמונה](https://images.example/crunch.png)
- Rest day on Saturday
- [ ] **Lunges** - 12 per leg https://www.youtube.com/embed/LuNgeW4lk3r?start=5
1. Warm up first
- [ ] **Cool down**: five minutes of walking ![walk](http://images.example/walk.jpg)

#### Notes

##### Not a heading at this depth

```
The launch log, still being written:
- 08:00 newsletter sent
)md"_s;
}

namespace {

// A literal that is not valid JSON, or whose top level is not an object, gives an empty object
// without an error, so a typo in one of the texts below shows up only as a gallery, checklist or
// file with nothing in it. The bytes are read as UTF-8, which the Hebrew titles need.
QJsonObject parsed(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Times under keys ending in "_at" are seconds from `now` (before it when negative), and texts
// "@day-N" are the date N days before today: the demo reads the same on any day.
QJsonValue datedFromNow(const QJsonValue &value, double now, QStringView key = {})
{
    // Works on a copy and replaces values in place; no key is added or removed, so the iterator
    // stays valid.
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        // The key travels down with its value because a number can only be recognised as a time by
        // its name. The view points at a temporary string that lives just until the recursive call
        // returns, so it must not be stored.
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = datedFromNow(it.value(), now, it.key());
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        // Elements are passed without a key, so a bare number in an array is never shifted, while
        // objects inside the array still have their own "_at" fields moved.
        for (qsizetype at = 0; at < array.size(); ++at)
            array[at] = datedFromNow(array.at(at), now);
        return array;
    }
    // Zero stays zero rather than becoming `now`, so an offset meaning "right now" cannot be
    // written as 0. With `now` at 1000000, a `last_sync_at` of -3600 becomes 996400, while a
    // `duration` of 312 is untouched under its own key.
    if (value.isDouble() && key.endsWith(u"_at") && value.toDouble() != 0)
        return now + value.toDouble();
    const QString text = value.toString();
    // Only a text that begins with the mark is replaced, and then as a whole, so anything after
    // the number is lost with it. A tail that is not a number counts as 0 and gives today.
    if (value.isString() && text.startsWith(u"@day-"_s)) {
        // The day is counted in UTC, so near midnight it can differ from the local date. If `now`
        // falls on the 10th in UTC, "@day-3" gives the 7th and "@day-0" the 10th.
        const QDate today = QDateTime::fromSecsSinceEpoch(qint64(now), QTimeZone::utc()).date();
        return today.addDays(-text.mid(5).toInt()).toString(Qt::ISODate);
    }
    return value;
}

// `updatedAt` is an offset in seconds, negative for the past, that becomes a real time only in
// projectAppDemos. Fields that only some pages have, such as `file`, `checklist` and `health`, are
// inserted by the caller afterwards.
QJsonObject page(const QString &slug, const QString &title, const QString &subtitle, const QString &icon,
    double updatedAt, const QString &body)
{
    return {{u"slug"_s, slug}, {u"title"_s, title}, {u"subtitle"_s, subtitle}, {u"icon"_s, icon},
        {u"body_md"_s, body}, {u"updated_at"_s, updatedAt}};
}

// ---- Roof repair

QString quotesMarkdown()
{
    // The sentences under the table rest on its figures: 10 years of warranty against 5 for the
    // cheapest quote, and the earliest start. Change them together.
    return uR"md(## השוואת הצעות מחיר

| קבלן | מחיר | אחריות | התחלה |
|---|--:|---|---|
| North Roofs | ₪4,200 | 10 שנים | 3 במרץ |
| Levi & Sons | ₪4,700 | 7 שנים | 20 במרץ |
| Top Tile | ₪3,990 | 5 שנים | אפריל |

North Roofs is not the cheapest, but its warranty is twice as long and it can start first.
Top Tile leaves out the gutters and the scaffolding permit.

The sheet below holds every line of the three quotes.
)md"_s;
}

// Four shelves (one titled in Hebrew, one still empty), every kind, two items on no shelf, one
// whose shelf is gone and one of a kind this app does not know.
constexpr auto roofGallery = R"json({"title": "Photos",
 "groups": [
  {"key": "before", "title": "Before", "subtitle": "The leak, the stain and the cracked tiles", "cover": 1203,
   "counts": {"image": 2, "video": 1, "voice": 1}},
  {"key": "repair", "title": "During the repair", "subtitle": "What the builders found under the tiles", "cover": 1208},
  {"key": "after", "title": "אחרי העבודה", "subtitle": "הגג החדש מכל הצדדים", "cover": 1212},
  {"key": "papers", "title": "Permits and papers", "subtitle": "Nothing here yet", "cover": null}],
 "items": [
  {"id": 1201, "grp": "before", "kind": "image", "title": "Attic leak", "note": "After two days of rain", "status": "approved", "duration": 0, "thumb": true},
  {"id": 1202, "grp": "before", "kind": "image", "title": "Ceiling stain", "note": "Same spot, morning light", "status": "new", "duration": 0, "thumb": true},
  {"id": 1203, "grp": "before", "kind": "image", "title": "Drone: north side", "note": "Two cracked tiles, top left", "status": "approved", "duration": 0, "thumb": true},
  {"id": 1204, "grp": "gutters", "kind": "image", "title": "Gutter overflow", "note": "", "status": "rejected", "duration": 0, "thumb": true},
  {"id": 1205, "grp": "before", "kind": "video", "title": "Builder's walkthrough", "note": "Tom's tour of the attic", "status": "new", "duration": 312, "thumb": true},
  {"id": 1206, "grp": "before", "kind": "voice", "title": "Levi's voicemail", "note": "Why they cannot start sooner", "status": "", "duration": 48, "thumb": false},
  {"id": 1207, "grp": "repair", "kind": "scan", "title": "3D scan of the attic", "note": "Opens in the builders' app", "status": "new", "duration": 0, "thumb": false},
  {"id": 1208, "grp": "repair", "kind": "image", "title": "New membrane", "note": "", "status": "approved", "duration": 0, "thumb": true},
  {"id": 1209, "grp": "repair", "kind": "short", "title": "Tiles going up", "note": "Day three", "status": "new", "duration": 27, "thumb": true},
  {"id": 1210, "grp": "repair", "kind": "voice", "title": "תום על הארובה", "note": "מה צריך לתקן סביב הארובה", "status": "new", "duration": 95, "thumb": false},
  {"id": 1211, "grp": "repair", "kind": "doc", "title": "Scaffolding permit", "note": "Approved by the council", "status": "approved", "duration": 0, "thumb": false},
  {"id": 1212, "grp": "after", "kind": "image", "title": "Finished roof", "note": "", "status": "new", "duration": 0, "thumb": true},
  {"id": 1213, "grp": "", "kind": "doc", "title": "Warranty certificate", "note": "Ten years", "status": "", "duration": 0, "thumb": false},
  {"id": 1214, "grp": "", "kind": "image", "title": "Neighbour's roof for comparison", "note": "", "status": "new", "duration": 0, "thumb": false}]})json";

QJsonObject roofApp()
{
    // The attachment has to be inserted before `pages` is built, because the array takes a copy of
    // the page and later changes to `quotes` would not reach it.
    QJsonObject quotes = page(
        u"quotes"_s, u"Quotes"_s, u"Three builders side by side"_s, u"🧾"_s, -7200, quotesMarkdown());
    quotes.insert(u"file"_s,
        parsed(R"({"id": 306, "name": "quotes-compared.csv", "content_type": "text/csv", "size": 2048,
            "note": "Three quotes side by side"})"));
    const QJsonArray pages {
        page(u"overview"_s, u"Overview"_s, u"The plan at a glance"_s, u"🏠"_s, -86400,
            projectAppDemoMarkdown()),
        quotes,
        // Named apart from the gallery, whose chip already reads "Photos".
        page(u"photos"_s, u"Photo notes"_s, QString(), u"📷"_s, -172800,
            uR"md(Photos of the roof **before**, **during** and **after** the work are in the gallery.
New ones arrive after each visit of the builders.)md"_s),
    };
    return {{u"title"_s, u"Roof repair"_s}, {u"subtitle"_s, u"Quotes and photos"_s}, {u"pages"_s, pages},
        {u"gallery"_s, parsed(roofGallery)}};
}

// ---- Marathon training

QString planMarkdown()
{
    // The picture links are written with a placeholder that is swapped for projectPictureHost. The
    // slash belongs to the placeholder, so "@pictures/hill-1.png" becomes the host followed
    // directly by "hill-1.png", and any slash between them must come from the host. The six tasks
    // stand in the same order as the six `keys` of planChecklist; keep the two lists in step.
    return uR"md(# Week 9 of 16

An easy week before the 30 km long run. Tick each part off as you go; the targets are yours to set.

- [ ] **Warm-up jog** — 10 minutes at an easy pace https://youtu.be/wArmUpJog01
- [ ] **Leg swings**: forward and sideways [how to](https://www.youtube.com/watch?v=LegSw1ngs2x)
- [ ] **Hill repeats** · 200 m up, walk down ![hill](@pictures/hill-1.png)
- [ ] **Strides** — 100 m, fast but relaxed https://www.youtube.com/shorts/StR1desF4st
- [ ] **Stretch** — calves and hamstrings ![stretch](@pictures/stretch-1.jpg)
- [ ] **Foam roller**: five minutes on each leg https://youtu.be/F0amR0ll3r9 ![roller](@pictures/roller-1.png)

Rest on Friday. If a knee hurts, swap the hills for an easy 5 km.
)md"_s.replace(u"@pictures/"_s, projectPictureHost.toString());
}

// The figures agree with each other and should be edited together. Each `total` is the number of
// `keys`, and a `score` is the rounded percentage done: 5 of 6 gives 83, 4 of 6 gives 67. In
// `stats`, `minutes` is 52 + 41 + 58 = 151, `volume` is 52 + 40 + 64 = 156 and `avg_score` is 250
// / 3, rounded to 83. `history` runs from the oldest day to the newest, `sessions` the other way.
constexpr auto planChecklist = R"json({"day": "@day-0",
 "keys": ["warm-up", "leg-swings", "hills", "strides", "stretch", "foam-roller"],
 "done": ["warm-up", "leg-swings"],
 "history": [
  {"day": "@day-3", "done": 6, "total": 6},
  {"day": "@day-2", "done": 4, "total": 6},
  {"day": "@day-1", "done": 5, "total": 6}],
 "amounts": ["reps", "sets"],
 "targets": {
  "leg-swings": {"amount": 12, "rounds": 2},
  "hills": {"amount": 6, "rounds": 1},
  "strides": {"amount": 0, "rounds": 4}},
 "label": "Log today's run",
 "finished": null,
 "sessions": [
  {"day": "@day-1", "done": 5, "total": 6, "score": 83, "minutes": 52, "volume": 52, "note": "כאב קל בברך", "finished_at": -79200},
  {"day": "@day-2", "done": 4, "total": 6, "score": 67, "minutes": 41, "volume": 40, "note": "", "finished_at": -165600},
  {"day": "@day-3", "done": 6, "total": 6, "score": 100, "minutes": 58, "volume": 64, "note": "Felt strong on the hills", "finished_at": -252000}],
 "stats": {"count": 3, "week": 3, "streak": 3, "avg_score": 83, "best_score": 100, "minutes": 151, "volume": 156}})json";

// The start and end of a workout are both shifted by the same `now`, so their distance must match
// `minutes`: from -50400 to -42840 is 7560 seconds, or 126 minutes. `by_activity` adds up to
// `month`, with 16 + 3 = 19 workouts and 1080 + 124 = 1204 minutes. `workouts` lists fewer entries
// than `week` counts, so it cannot be used to recompute the totals.
constexpr auto runsHealth = R"json({"connected": true, "device": "Running watch", "last_sync_at": -3600,
 "total_workouts": 118, "streak": 4,
 "week": {"days": 7, "workouts": 5, "minutes": 312, "kcal": 3140, "distance_km": 48.2, "avg_hr": 148, "active_days": 5, "steps": 74210, "active_kcal": 3620},
 "month": {"days": 30, "workouts": 19, "minutes": 1204, "kcal": 12010, "distance_km": 181.5, "avg_hr": 146, "active_days": 19, "steps": 301455, "active_kcal": 14200},
 "by_activity": [
  {"activity": "running", "count": 16, "minutes": 1080, "kcal": 10900},
  {"activity": "walking", "count": 3, "minutes": 124, "kcal": 1110}],
 "workouts": [
  {"uuid": "5C1B2F0E-9A41-4D6B-8E0A-1F2D3C4B5A61", "activity": "running", "start_at": -50400, "end_at": -42840, "minutes": 126, "kcal": 1710, "distance_m": 24000, "avg_hr": 151, "max_hr": 172},
  {"uuid": "0E7D6C5B-4A39-4281-9F7E-6D5C4B3A2910", "activity": "running", "start_at": -223200, "end_at": -220200, "minutes": 50, "kcal": 640, "distance_m": 9000, "avg_hr": 145, "max_hr": 163},
  {"uuid": "A1B2C3D4-E5F6-4789-8ABC-DEF012345678", "activity": "walking", "start_at": -309600, "end_at": -306000, "minutes": 60, "kcal": 310, "distance_m": 5200, "avg_hr": 98, "max_hr": 112}]})json";

// Carries the two pages with structured data: the checklist sits on the plan page and the watch's
// figures on the runs page. Both are inserted before the pages are copied into the array.
QJsonObject marathonApp()
{
    QJsonObject plan = page(u"plan"_s, u"Plan"_s, u"This week's sessions"_s, u"📋"_s, -43200, planMarkdown());
    plan.insert(u"checklist"_s, parsed(planChecklist));
    QJsonObject runs = page(u"runs"_s, u"Runs"_s, u"From the watch"_s, u"🏃"_s, -3600,
        uR"md(Runs arrive from the watch by themselves. The long run grows by 2 km every second week,
and every fourth week is an easy one.)md"_s);
    runs.insert(u"health"_s, parsed(runsHealth));
    const QJsonArray pages {
        plan,
        runs,
        page(u"food"_s, u"Food"_s, u"מה לאכול לפני ריצה ארוכה"_s, u"🥗"_s, -259200,
            uR"md(## ארוחות לפני ריצה ארוכה

- ערב לפני: פסטה או אורז, **בלי** מאכלים חדשים
- בוקר: שתי פרוסות לחם עם דבש, שעתיים לפני היציאה
- במהלך הריצה: ג'ל אחד כל 40 דקות, ומים בכל תחנה

> לשתות 500 מ"ל מים בשעה שאחרי הריצה.)md"_s),
        page(u"gear"_s, u"Gear"_s, QString(), u"👟"_s, -604800, uR"md(| Item | State | Replace after |
|---|---|--:|
| Road shoes | 540 km | 700 km |
| Race shoes | 60 km | 400 km |
| Vest | good | — |

Lay the race kit out the night before.)md"_s),
        page(u"race"_s, u"Race"_s, u"Sixteen weeks to go"_s, u"🏁"_s, -1209600, uR"md(## Race day

1. Start at 7:30; be at the start by 6:45
2. First half at 5:45 per km, then as the legs allow
3. Meet at the finish's blue tent

Goal: **under 4 hours**.)md"_s),
    };
    // The gallery is present but empty, with the same three keys as a filled one, unlike an app
    // with no `gallery` key.
    return {{u"title"_s, u"Training log"_s}, {u"subtitle"_s, u"Sixteen weeks to race day"_s},
        {u"pages"_s, pages}, {u"gallery"_s, parsed(R"({"title": "", "groups": [], "items": []})")}};
}

// ---- Online pottery shop

// Seven glazes of six shapes, on three shelves by use; the first glaze's pieces are short clips.
QJsonObject potteryGallery()
{
    // The order matters: the position of a glaze decides its item ids, and position 0 is the one
    // shown as clips.
    static const std::array glazes {
        u"Sea blue"_s, u"Ash white"_s, u"Rust"_s, u"Moss green"_s, u"Charcoal"_s, u"Sand"_s, u"Honey"_s};
    struct Shape
    {
        QString name;
        QString shelf;
    };
    static const std::array shapes {Shape {u"mug"_s, u"drinkware"_s}, Shape {u"cup"_s, u"drinkware"_s},
        Shape {u"bowl"_s, u"tableware"_s}, Shape {u"plate"_s, u"tableware"_s}, Shape {u"vase"_s, u"decor"_s},
        Shape {u"jug"_s, u"decor"_s}};
    // Picked by id modulo 5. As there are seven glazes to a shape, the pattern moves on from shape
    // to shape: 2301 leaves 1 and is "new", while 2308, the same glaze on the next shape, leaves 3
    // and is "rejected".
    static const std::array statuses {u"approved"_s, u"new"_s, u"approved"_s, u"rejected"_s, u"new"_s};
    QJsonArray items;
    // Ids run on across the shapes, seven to each: mugs are 2301 to 2307, cups 2308 to 2314, bowls
    // start at 2315, and the last jug is 2342.
    qint64 id = 2301;
    for (const Shape &shape : shapes) {
        for (std::size_t glaze = 0; glaze < glazes.size(); ++glaze, ++id) {
            const bool clip = glaze == 0;
            items.append(QJsonObject {{u"id"_s, id}, {u"grp"_s, shape.shelf},
                {u"kind"_s, clip ? u"short"_s : u"image"_s}, {u"title"_s, glazes[glaze] + u' ' + shape.name},
                {u"note"_s, clip ? u"Turning on the wheel"_s : QString()},
                {u"status"_s, statuses[std::size_t(id) % statuses.size()]}, {u"duration"_s, clip ? 21 : 0},
                {u"thumb"_s, true}});
        }
    }
    // The covers are fixed ids that rely on that numbering: 2302 is the ash white mug and 2316 the
    // ash white bowl. With an eighth glaze the bowls would start at 2317, and 2316 would be a cup
    // on another shelf.
    const QJsonArray groups {
        parsed(R"({"key": "drinkware", "title": "Mugs and cups", "subtitle": "Hold 300 ml", "cover": 2302})"),
        parsed(R"({"key": "tableware", "title": "Bowls and plates", "subtitle": "", "cover": 2316})"),
        parsed(R"({"key": "decor", "title": "Vases and jugs", "subtitle": "One of a kind", "cover": null})"),
    };
    return {{u"title"_s, u"Products"_s}, {u"groups"_s, groups}, {u"items"_s, items}};
}

// The page texts repeat what potteryGallery generates, 42 pieces with 14 on each shelf, and have
// to be changed by hand when a glaze or shape is added.
QJsonObject potteryApp()
{
    const QJsonArray pages {
        // Named apart from the gallery, whose chip already reads "Products".
        page(u"products"_s, u"Price list"_s, u"42 pieces photographed"_s, u"🏺"_s, -7200,
            uR"md(Every piece is photographed; **11** descriptions are written.

| Shelf | Pieces | From |
|---|--:|--:|
| Mugs and cups | 14 | 18 |
| Bowls and plates | 14 | 22 |
| Vases and jugs | 14 | 35 |)md"_s),
        page(u"orders"_s, u"Orders"_s, QString(), u"📦"_s, -86400,
            uR"md(No orders yet: the shop opens in March.)md"_s),
    };
    return {{u"title"_s, u"Pottery shop"_s}, {u"subtitle"_s, QString()}, {u"pages"_s, pages},
        {u"gallery"_s, potteryGallery()}};
}

} // namespace

// `now` is in seconds since the epoch. The apps are built anew on each call, so their ages stay
// the same however late the call comes: the roof quotes are always two hours old.
QHash<qint64, QJsonObject> projectAppDemos(double now)
{
    return {{12, datedFromNow(roofApp(), now).toObject()}, {21, datedFromNow(marathonApp(), now).toObject()},
        {23, datedFromNow(potteryApp(), now).toObject()}};
}

QByteArray projectPicture(const QString &name)
{
    // FNV-1a, not qHash: the same name gives the same picture on every machine.
    quint32 seed = 2166136261u;
    // Mixes in whole UTF-16 units, and the product wraps at 32 bits as unsigned arithmetic does.
    // An empty name keeps the starting seed and still gives a picture.
    for (const QChar c : name)
        seed = (seed ^ c.unicode()) * 16777619u;
    // Gives 40 to 215, which keeps the starting colour away from both black and full brightness.
    const auto channel = [seed](int shift) { return int(40 + (seed >> shift) % 176); };
    const std::array<int, 3> from {channel(0), channel(8), channel(16)};
    // Each end channel comes from a different start channel, so the hue changes along with the
    // brightness. A start of 200, 50, 100 ends at 230, 205, 155; the range of the end values is
    // 148 to 235.
    const std::array<int, 3> to {255 - from[1] / 2, 255 - from[2] / 2, 255 - from[0] / 2};
    constexpr int width = 120;
    constexpr int height = 160;
    // The lambda holds references to local variables, so it may be called only while this function
    // is running.
    return SampleFiles::png(width, height, [&](int x, int y) {
        // Runs from 0 at pixel (0, 0) to exactly 1 at the opposite corner, which is why the sides
        // are divided by one less than their length; a side of 1 would divide by zero. The other
        // two corners get 0.5.
        const double t = (double(x) / (width - 1) + double(y) / (height - 1)) / 2;
        SampleFiles::Rgb rgb {};
        // Halfway, a channel going from 200 to 230 gives 215. Mixed values stay between 40 and 235
        // with the present ranges; the clamp matters if those are widened, since the cast to 8
        // bits would wrap.
        for (std::size_t k = 0; k < 3; ++k)
            rgb[k] = quint8(std::clamp(int(from[k] + (to[k] - from[k]) * t), 0, 255));
        return rgb;
    });
}

} // namespace standin
