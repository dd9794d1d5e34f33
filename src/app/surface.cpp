/*
 * Holds the constant catalogue of pages and the rules for reaching them. A Surface carries only
 * its enum value; identifier, title, icon and page key are looked up in one table by that value as
 * an index. allowed() joins the fixed access sets with the session's answer on the page key, while
 * view() builds the widget from a factory installed at run time or falls back to a placeholder.
 * SurfaceGroup is separate and only orders pages for display, with no access check.
 */
#include "surface.h"

#include <QHash>

#include "core/lang.h"
#include "app/placeholder_page.h"
#include "app/session.h"

using namespace Qt::StringLiterals;

namespace {

struct Entry
{
    QString raw;
    QString he;
    QString en;
    QString ru; // empty: the shared table has it under `en`
    QString icon;
    QString page; // empty: no key
};

// The position in this list is the link to the enum: Chat is 0 and AgentsBoard is 25. A row added,
// removed or moved without the same change in Surface::Case gives the pages after it another
// page's title, icon and key.
const QList<Entry> &entries()
{
    // In Surface::Case order.
    static const QList<Entry> table = {
        {u"chat"_s, u"שיחה"_s, u"Chat"_s, {}, u"bubble.left.and.bubble.right.fill"_s, {}},
        {u"voice"_s, u"קול"_s, u"Voice"_s, {}, u"waveform.circle.fill"_s, u"voice"_s},
        {u"tasks"_s, u"משימות"_s, u"Tasks"_s, {}, u"list.bullet.rectangle.portrait.fill"_s, u"tasks"_s},
        {u"updates"_s, u"עדכונים"_s, u"Updates"_s, {}, u"tray.full.fill"_s, {}},
        {u"overview"_s, u"מרכז"_s, u"Center"_s, {}, u"chart.line.uptrend.xyaxis"_s, u"overview"_s},
        {u"memory"_s, u"זיכרון"_s, u"Memory"_s, {}, u"brain.head.profile"_s, u"memory"_s},
        {u"skills"_s, u"כישורים"_s, u"Skills"_s, {}, u"graduationcap.fill"_s, u"skills"_s},
        {u"projects"_s, u"פרויקטים"_s, u"Projects"_s, {}, u"flag.checkered"_s, u"projects"_s},
        {u"autos"_s, u"אוטומציות"_s, u"Automations"_s, {}, u"bolt.badge.clock.fill"_s, u"autos"_s},
        {u"apps"_s, u"חיבורים"_s, u"Connections"_s, {}, u"square.grid.2x2.fill"_s, u"apps"_s},
        {u"devices"_s, u"מכונות"_s, u"Machines"_s, {}, u"laptopcomputer.and.iphone"_s, u"devices"_s},
        {u"agentic"_s, u"שיווק"_s, u"Marketing"_s, {}, u"megaphone.fill"_s, u"agentic"_s},
        {u"admin"_s, u"ניהול"_s, u"Admin"_s, {}, u"person.2.badge.gearshape.fill"_s, u"admin"_s},
        {u"claude"_s, u"חשבונות Claude"_s, u"Claude accounts"_s, {}, u"key.horizontal.fill"_s, {}},
        {u"codex"_s, u"חשבונות Codex"_s, u"Codex accounts"_s, {}, u"key.horizontal.fill"_s, {}},
        {u"learning-loops"_s, u"מערכות החלטות"_s, u"Decision Systems"_s, u"Системы решений"_s,
            u"bolt.circle"_s, u"loops"_s},
        {u"liveCoach"_s, u"סוכן אוזנייה"_s, u"Earpiece Agent"_s, u"Агент в наушнике"_s, u"earbuds"_s,
            u"admin"_s},
        {u"mobileAgent"_s, u"סוכן תמלול סלולרי"_s, u"Mobile Transcription Agent"_s,
            u"Мобильный агент расшифровки"_s, u"phone.badge.waveform"_s, u"admin"_s},
        {u"voiceAgent"_s, u"סוכן קול סלולרי"_s, u"Mobile Voice Agent"_s, u"Мобильный голосовой агент"_s,
            u"phone.bubble.fill"_s, u"admin"_s},
        {u"store"_s, u"אפליקציות Palivondra"_s, u"Palivondra Apps"_s, u"Приложения Palivondra"_s,
            u"sparkles"_s, {}},
        {u"plugins"_s, u"תוספים"_s, u"Plugins"_s, u"Плагины"_s, u"puzzlepiece.extension.fill"_s,
            u"plugins"_s},
        {u"api-portal"_s, u"פורטל API"_s, u"API Portal"_s, u"API-портал"_s,
            u"point.3.connected.trianglepath.dotted"_s, u"site-apis"_s},
        {u"alerts"_s, u"התראות"_s, u"Alerts"_s, u"Оповещения"_s, u"bell.badge.fill"_s, u"admin"_s},
        {u"vault"_s, u"כספת"_s, u"Vault"_s, u"Хранилище"_s, u"lock.shield.fill"_s, u"vault"_s},
        // The watcher's name is a brand and reads the same in every language.
        {u"cyber-watcher"_s, u"Dizuz-ER Udezaru"_s, u"Dizuz-ER Udezaru"_s, u"Dizuz-ER Udezaru"_s,
            u"shield.lefthalf.filled"_s, u"devices"_s},
        {u"agents-board"_s, u"לוח סוכנים"_s, u"Agents Board"_s, u"Доска агентов"_s,
            u"person.3.sequence.fill"_s, u"agents-board"_s},
    };
    return table;
}

// The index isn't checked here; it holds because the table has one row for each enum value.
const Entry &entry(Surface surface)
{
    return entries().at(int(surface.value()));
}

// A function-local static is created on first use, so install() works however early it is called.
QHash<Surface, Surface::Factory> &factories()
{
    static QHash<Surface, Surface::Factory> installed;
    return installed;
}

} // namespace

// The loop walks the enum from Chat to AgentsBoard, so its values must stay contiguous. A case
// added after AgentsBoard is left out, and fromRaw() can't find it, until the upper bound moves
// too.
const QList<Surface> &Surface::allCases()
{
    static const QList<Surface> all = [] {
        QList<Surface> list;
        for (int i = Chat; i <= AgentsBoard; ++i)
            list.append(Surface(Case(i)));
        return list;
    }();
    return all;
}

// The comparison is exact and case-sensitive: "liveCoach" is found, "livecoach" gives nullopt.
std::optional<Surface> Surface::fromRaw(const QString &raw)
{
    for (const Surface surface : allCases()) {
        if (entry(surface).raw == raw)
            return surface;
    }
    return std::nullopt;
}

const QSet<Surface> &Surface::account()
{
    static const QSet<Surface> open = {Chat, Voice, Updates, Projects, Overview, Memory, Tasks, Autos, Apps,
        Devices, LearningLoops, Skills, Vault, ApiPortal, Store, CyberWatcher};
    return open;
}

// A page listed here needs a key in the table. allowed() lets an offered page without a key
// through, which would open it to every account.
const QSet<Surface> &Surface::granted()
{
    static const QSet<Surface> byKey = {Plugins};
    return byKey;
}

QString Surface::rawValue() const
{
    return entry(*this).raw;
}

QString Surface::title() const
{
    const Entry &e = entry(*this);
    // An empty Russian text selects the two-argument lookup; passing the empty string on as the
    // third would present it as the translation.
    if (e.ru.isEmpty())
        return L::t(e.he, e.en);
    return L::t(e.he, e.en, e.ru);
}

QString Surface::icon() const
{
    return entry(*this).icon;
}

std::optional<QString> Surface::page() const
{
    // An empty key becomes nullopt, so allowed() can tell "no key needed" from a key to ask the
    // session about.
    const QString &key = entry(*this).page;
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

// Two steps, and both must pass. For an account that isn't the owner, Chat is offered and has no
// key, so it is allowed; Plugins is offered through granted() and still needs
// session.may("plugins"); Alerts is in neither set and is refused before its key is asked. The
// owner skips the first step only: Alerts still needs "admin".
bool Surface::allowed(const Session &session) const
{
    const bool offered = session.isOwner() || account().contains(*this) || granted().contains(*this);
    if (!offered)
        return false;
    const std::optional<QString> key = page();
    return !key || session.may(*key);
}

QWidget *Surface::view(QWidget *parent) const
{
    const auto found = factories().constFind(*this);
    // An empty function can be installed too, and calling it would throw, so it is treated like a
    // missing one.
    if (found != factories().cend() && *found)
        return (*found)(parent);
    return new PlaceholderPage(*this, parent);
}

// Installing again for the same page replaces the earlier factory; views already built are not
// touched.
void Surface::install(Surface surface, Factory factory)
{
    factories().insert(surface, std::move(factory));
}

void Surface::uninstall(Surface surface)
{
    factories().remove(surface);
}

// ---- groups

const QList<SurfaceGroup> &SurfaceGroup::allCases()
{
    static const QList<SurfaceGroup> all = {Decisions, Work, System};
    return all;
}

QString SurfaceGroup::rawValue() const
{
    // There is no default label, so compilers that check enum switches can point out a group added
    // later. System leaves the switch and takes the final return, which also ends the function on
    // every path.
    switch (m_case) {
    case Decisions:
        return u"decisions"_s;
    case Work:
        return u"work"_s;
    case System:
        break;
    }
    return u"system"_s;
}

QString SurfaceGroup::title() const
{
    switch (m_case) {
    case Decisions:
        return L::t(u"החלטות ותוספים"_s, u"Decisions & Plugins"_s, u"Решения и плагины"_s);
    case Work:
        return L::t(u"עבודה"_s, u"Work"_s, u"Работа"_s);
    case System:
        break;
    }
    return L::t(u"מערכת"_s, u"System"_s, u"Система"_s);
}

// The lists are static, so the returned reference stays valid. A page left out, such as Chat or
// CyberWatcher, belongs to no group, and a page listed here must still pass allowed() before it is
// offered.
const QList<Surface> &SurfaceGroup::surfaces() const
{
    static const QList<Surface> decisions
        = {Surface::Plugins, Surface::LearningLoops, Surface::ApiPortal, Surface::Apps};
    static const QList<Surface> work = {
        Surface::Store, Surface::Tasks, Surface::Overview, Surface::Memory, Surface::Skills, Surface::Autos};
    static const QList<Surface> system = {Surface::AgentsBoard, Surface::Vault, Surface::Alerts,
        Surface::Devices, Surface::Agentic, Surface::Admin};
    switch (m_case) {
    case Decisions:
        return decisions;
    case Work:
        return work;
    case System:
        break;
    }
    return system;
}
