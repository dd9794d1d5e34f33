#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/session.h"
#include "app/surface.h"
#include "chat/store/chat_store.h"
#include "coach/coach_session_detail.h"
#include "connect/machines/machine_view.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/lang.h"
#include "decisions/system/learning_loop_detail.h"
#include "feature_list.h"
#include "kit/clamped_text.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "net/screen.h"
#include "platform/app_phase.h"
#include "platform/clip_player.h"
#include "platform/owner_auth.h"
#include "standin/standin.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/none_in_flight.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/slowdown.h"
#include "support/thread_clock.h"
#include "system/admin/workspace_member_view.h"
#include "system/board/forum_topic_page.h"
#include "system/calls/call_detail_view.h"
#include "system/calls/calls_record.h"
#include "system/marketing/platform_view.h"
#include "system/vault/vault_detail.h"
#include "system/vault/vault_store.h"
#include "welcome/plans_catalogue.h"
#include "welcome/plans_view.h"

using namespace Qt::StringLiterals;

// Every page of the shell, and every detail page that loads on its own, against every kind of bad
// reply the service or the road to it can give: the app lives, the main thread never computes
// for long without the event loop turning, the page says the failure in the system's words (or
// keeps what it showed, where that is its design), and a 401 ends only the session it was for.
namespace bad_reply_test {

namespace {

enum class Fault {
    Junk,
    Cut,
    Huge,
    WrongTypes,
    NaN,
    Infinite,
    Beyond64,
    Deep,
    Held,
    Dropped,
    Unauthorized,
    Status500,
    Status502,
};

const QList<Fault> allFaults {Fault::Junk, Fault::Cut, Fault::Huge, Fault::WrongTypes, Fault::NaN,
    Fault::Infinite, Fault::Beyond64, Fault::Deep, Fault::Held, Fault::Dropped, Fault::Unauthorized,
    Fault::Status500, Fault::Status502};

const char *faultName(Fault fault)
{
    switch (fault) {
    case Fault::Junk:
        return "junk";
    case Fault::Cut:
        return "cut";
    case Fault::Huge:
        return "5MB";
    case Fault::WrongTypes:
        return "types";
    case Fault::NaN:
        return "NaN";
    case Fault::Infinite:
        return "1e309";
    case Fault::Beyond64:
        return "2^64";
    case Fault::Deep:
        return "deep";
    case Fault::Held:
        return "45s";
    case Fault::Dropped:
        return "drop";
    case Fault::Unauthorized:
        return "401";
    case Fault::Status500:
        return "500";
    case Fault::Status502:
        return "502";
    }
    return "?";
}

// What a page does when its reads fail while it shows nothing yet.
enum class Design {
    SaysFailure, // the failure text in place of the content
    KeepsQuiet, // nothing about it: the page stays as it was (its design says so)
};

constexpr qint64 hugeBytes = 5 * 1024 * 1024;
constexpr int deepLevels = 10000;
// The longest the main thread may compute without a turn: 200 ms, more where the sanitizers' checks
// make every step dearer.
constexpr double stallLimitMs = 200 * buildSlowdown;
const QByteArray refusalText = "The service is resting.";

// The owner's prompt, always granted.
class GrantingAuth final : public OwnerAuth
{
public:
    Availability available() override { return {true, {}}; }
    QCoro::Task<Answer> authenticate(QString, QWidget *) override { co_return Answer {Outcome::Success, {}}; }
};

// A read a page made while it opened as usual.
struct Endpoint
{
    QString path; // as the stand-in scripts it: no query
    QByteArray method;
    QString query;
    QByteArray requestBody;
    QByteArray normal; // what the stand-in answers it
};

struct PageKind
{
    const char *name;
    std::function<QWidget *()> make;
    Design design = Design::SaysFailure;
    // The page's own words for a failed read, where its design gives them.
    QStringList ownWords = {};
    // Run once the page shows, for a page that reads only when asked (a recording's play).
    std::function<void(QWidget *)> poke = {};
    // Its reads carry no session (public pages): a 401 to them ends nothing, and is a failure
    // like any other.
    bool anonymous = false;
    // Rows not run yet, and why: a known freeze that would hold the whole table up.
    QList<Fault> heldBack = {};
    const char *heldBackWhy = "";
    // A page that asks the service nothing, and why: its rows check that it still asks nothing.
    const char *readsNothing = nullptr;
};

// The longest the main thread computed between two turns of its event loop, while it runs.
class StallWatch
{
public:
    StallWatch()
    {
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, &m_tick, [this] { sample(); });
    }
    void start()
    {
        m_last = threadCpuMs();
        m_worst = 0;
        m_tick.start();
    }
    // Work done outside the event loop (building a page) counts as one stretch.
    void sample()
    {
        const double now = threadCpuMs();
        m_worst = std::max(m_worst, now - m_last);
        m_last = now;
    }
    double stop()
    {
        sample();
        m_tick.stop();
        return m_worst;
    }

private:
    QTimer m_tick;
    double m_last = 0;
    double m_worst = 0;
};

// Every value of `value` with the wrong kind: texts become numbers, numbers and flags texts, null
// a list; objects and lists keep their kind and carry the wrong kinds inside.
QJsonValue wrongTypes(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Object: {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = wrongTypes(it.value());
        return object;
    }
    case QJsonValue::Array: {
        QJsonArray list = value.toArray();
        for (qsizetype i = 0; i < list.size(); ++i)
            list[i] = wrongTypes(list.at(i));
        return list;
    }
    case QJsonValue::String:
        return 12345;
    case QJsonValue::Double:
        return u"7"_s;
    case QJsonValue::Bool:
        return u"yes"_s;
    default:
        return QJsonArray {1};
    }
}

const QString numberMark = u"\u0001number\u0001"_s;

QJsonValue markNumbers(const QJsonValue &value, int &marked)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = markNumbers(it.value(), marked);
        return object;
    }
    if (value.isArray()) {
        QJsonArray list = value.toArray();
        for (qsizetype i = 0; i < list.size(); ++i)
            list[i] = markNumbers(list.at(i), marked);
        return list;
    }
    if (value.isDouble()) {
        ++marked;
        return numberMark;
    }
    return value;
}

QByteArray written(const QJsonValue &value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

QJsonValue parsed(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isArray())
        return document.array();
    return document.object();
}

// The usual reply with every number spelled `literal` (which may not be JSON at all).
QByteArray withNumbers(const QByteArray &normal, const QByteArray &literal)
{
    int marked = 0;
    QByteArray bytes = written(markNumbers(parsed(normal), marked));
    bytes.replace('"' + numberMark.toUtf8().replace("\u0001", "\\u0001") + '"', literal);
    return bytes;
}

// The usual reply grown to 5 MB of valid JSON: its longest lists repeat their rows (each with
// an id of its own, where rows have ids) until the body is that large.
QJsonValue grow(const QJsonValue &value, double factor)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = grow(it.value(), factor);
        return object;
    }
    if (!value.isArray())
        return value;
    const QJsonArray rows = value.toArray();
    if (rows.isEmpty())
        return rows;
    QJsonArray out;
    const qsizetype wanted = std::max<qsizetype>(rows.size(), qsizetype(double(rows.size()) * factor));
    for (qsizetype i = 0; i < wanted; ++i) {
        QJsonValue row = rows.at(i % rows.size());
        if (i >= rows.size() && row.isObject()) {
            QJsonObject copy = row.toObject();
            const QJsonValue id = copy.value(u"id"_s);
            if (id.isString())
                copy.insert(u"id"_s, id.toString() + u"-"_s + QString::number(i));
            else if (id.isDouble())
                copy.insert(u"id"_s, id.toDouble() + double(i) * 1000);
            row = copy;
        }
        out.append(row);
    }
    return out;
}

QByteArray huge(const QByteArray &normal)
{
    const QJsonValue value = parsed(normal);
    const qsizetype size = std::max<qsizetype>(normal.size(), 2);
    QByteArray bytes = written(grow(value, double(hugeBytes) / double(size)));
    if (bytes.size() < hugeBytes / 2) {
        // Nothing to repeat: the page's own reply with a long field beside it.
        QJsonObject padded = value.isObject() ? value.toObject() : QJsonObject {{u"rows"_s, value}};
        padded.insert(u"padding"_s, QString(int(hugeBytes), u'x'));
        bytes = written(padded);
    }
    return bytes;
}

QByteArray deep()
{
    return QByteArray(deepLevels, '[') + QByteArray(deepLevels, ']');
}

// The suite's one world: a stand-in, the features installed, the owner signed in.
class World
{
public:
    static World &shared()
    {
        static World *world = new World; // lives until the process ends, with its event loop
        return *world;
    }

    Standin &standin() { return *m_standin; }
    VaultStore &vault() { return *m_vault; }
    ClipPlayer::Fake clip;
    QString machine;
    QString member;
    QString coachSession;
    CallsPayload::Row call;
    int expired = 0; // sign-outs for an expired session, as the gate showed them

    void signIn()
    {
        if (Session::shared().gate() == Session::Gate::inside())
            return;
        run(Session::shared().signIn(Standin::defaultOwner.toString(), Standin::defaultPassword.toString()));
        L::setCurrent(L::Language::En);
        // What the shell does at each sign-in: the main chat opens.
        try {
            run(ChatStore::shared().open());
        } catch (const std::exception &) {
            // the store shows its own trouble
        }
    }

private:
    World()
    {
        AppPaths::setDataForTesting(m_data.path());
        Clock::shared().setScale(1.0);
        Clock::shared().setDeadlineScale(1.0);
        m_standin = std::make_unique<Standin>();
        m_standin->start(0);
        API::setBaseForTesting(m_standin->base());
        ProjectCache::clear();
        OwnerAuth::setForTesting(&m_auth);
        ClipPlayer::setFakeForTesting(&clip);
        AppPhase::shared().setActiveForTesting(true); // the vault stays open while the app is
        clip.decode = [](const QByteArray &bytes) { return ClipPlayer::Fake::readDuration(bytes); };
        Session::resetForTesting();
        installFeatures();
        QObject::connect(&Session::shared(), &Session::gateChanged, &Session::shared(), [this] {
            if (Session::shared().gate() == Session::Gate::out(Session::Exit::Expired))
                ++expired;
        });
        L::setCurrent(L::Language::En);
        signIn();
        m_vault = std::make_unique<VaultStore>();
        run(m_vault->unlock());
        machine = firstId(u"webapi/lodestar/fleet"_s, u"devices"_s, u"id"_s);
        coachSession = firstId(u"webapi/coach/sessions"_s, u"sessions"_s, u"id"_s);
        const QJsonObject spaces = read(u"webapi/admin/workspaces"_s);
        const QJsonArray members
            = spaces.value(u"workspaces"_s).toArray().at(0).toObject().value(u"members"_s).toArray();
        for (const QJsonValue &one : members) {
            const QString scope = one.toObject().value(u"account_scope"_s).toString();
            if (!scope.isEmpty()) {
                member = scope;
                break;
            }
        }
        const QJsonArray calls = read(u"webapi/calls"_s).value(u"calls"_s).toArray();
        for (const QJsonValue &one : calls) {
            const CallsPayload::Row row = Json(one).as<CallsPayload::Row>();
            if (!row.recording.isEmpty()) {
                call = row;
                break;
            }
        }
    }

    QJsonObject read(const QString &path)
    {
        const QByteArray bytes = run(API::fetch(path));
        return QJsonDocument::fromJson(bytes).object();
    }
    QString firstId(const QString &path, const QString &list, const QString &key)
    {
        return read(path).value(list).toArray().at(0).toObject().value(key).toString();
    }

    QTemporaryDir m_data;
    std::unique_ptr<Standin> m_standin;
    GrantingAuth m_auth;
    std::unique_ptr<VaultStore> m_vault;
};

VaultItem signatureItem()
{
    for (const VaultItem &item : World::shared().vault().items()) {
        if (item.shownKind() == VaultKind::Signature)
            return item;
    }
    return {};
}

QWidget *surface(Surface kind)
{
    return Surface(kind).view();
}

const QList<PageKind> &pageKinds()
{
    static const QList<PageKind> kinds {
        // The chat keeps its transcript: a failed refresh marks the connection and says nothing.
        {"Chat", [] { return surface(Surface::Chat); }, Design::KeepsQuiet},
        // The voice page keeps its start screen; the status it read says why a call cannot start
        // once one is asked for.
        {"Voice", [] { return surface(Surface::Voice); }, Design::KeepsQuiet},
        {"Tasks", [] { return surface(Surface::Tasks); }},
        {"Updates", [] { return surface(Surface::Updates); }, Design::SaysFailure,
            {u"Could not load updates. Please try again."_s}},
        {"Overview", [] { return surface(Surface::Overview); }},
        {"Memory", [] { return surface(Surface::Memory); }},
        {"Skills", [] { return surface(Surface::Skills); }},
        {"Projects", [] { return surface(Surface::Projects); }},
        {"Autos", [] { return surface(Surface::Autos); }},
        {"Apps", [] { return surface(Surface::Apps); }},
        {"Devices", [] { return surface(Surface::Devices); }},
        {"Agentic", [] { return surface(Surface::Agentic); }},
        {"Admin", [] { return surface(Surface::Admin); }},
        {"Claude", [] { return surface(Surface::Claude); }},
        {"Codex", [] { return surface(Surface::Codex); }},
        {"LearningLoops", [] { return surface(Surface::LearningLoops); }},
        {"LiveCoach", [] { return surface(Surface::LiveCoach); }},
        {"MobileAgent", [] { return surface(Surface::MobileAgent); }},
        {"VoiceAgent", [] { return surface(Surface::VoiceAgent); }},
        // The catalogue's entries are fixed in the app; each opens a page of the table above.
        {"Store", [] { return surface(Surface::Store); }, Design::SaysFailure, {}, {}, false, {}, "",
            "its catalogue of apps is part of the app"},
        {"Plugins", [] { return surface(Surface::Plugins); }},
        {"ApiPortal", [] { return surface(Surface::ApiPortal); }},
        {"Alerts", [] { return surface(Surface::Alerts); }},
        // The vault's list says a lost connection for every failure but a refusal, a reply that
        // does not decode included.
        {"Vault", [] { return surface(Surface::Vault); }, Design::SaysFailure,
            {u"Cannot reach the server."_s}},
        {"CyberWatcher", [] { return surface(Surface::CyberWatcher); }},
        {"AgentsBoard", [] { return surface(Surface::AgentsBoard); }},
        {"DecisionSystem", [] { return new LearningLoopDetail(u"kpi-edges"_s); }},
        // A reveal that fails leaves the value empty, and the next need asks again.
        {"VaultItem",
            [] {
                VaultStore &vault = World::shared().vault();
                if (!vault.unlocked())
                    run(vault.unlock());
                return new VaultDetail(vault, signatureItem(), [] {});
            },
            Design::KeepsQuiet},
        {"Machine", [] { return new MachineView(World::shared().machine, u"Machine"_s); }},
        {"Call", [] { return new CallDetailView(World::shared().call, {}); }, Design::SaysFailure,
            {u"Recording did not load"_s},
            [](QWidget *page) {
                if (auto *play = page->findChild<QAbstractButton *>(u"calls.play"_s))
                    play->click();
            }},
        {"ForumTopic", [] { return new TopicPage(2, []() -> QCoro::Task<> { co_return; }); }},
        {"AdminWorkspace", [] { return new WorkspaceMemberView(World::shared().member, {}); }},
        {"MarketingPlatform", [] { return new PlatformView(u"linkedin"_s); }},
        {"CoachSession", [] { return new CoachSessionDetail(World::shared().coachSession); }},
        // The catalogue is read once per process: each row reads it afresh.
        {"Plans",
            [] {
                Catalogue::shared().resetForTesting();
                return new PlansView;
            },
            Design::SaysFailure, {u"Could not load the plans."_s}, {}, true},
    };
    return kinds;
}

// What a widget shows in words: its visible labels and clamped texts, and its screens' failures.
QStringList shownWords(const QWidget *root)
{
    QStringList found;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root))
            found.append(label->text());
    }
    for (const ClampedText *clamped : root->findChildren<ClampedText *>()) {
        if (clamped->isVisibleTo(root))
            found.append(clamped->text());
    }
    for (const Screen *screen : root->findChildren<Screen *>()) {
        if (screen->isVisibleTo(root) && !screen->failure().isEmpty())
            found.append(screen->failure());
    }
    return found;
}

// The texts the system gives each fault while nothing is shown yet.
QStringList failureWords(Fault fault)
{
    const QString shape
        = L::t(u"השרת ענה במבנה לא צפוי: "_s, u"The server answered in an unexpected shape: "_s);
    switch (fault) {
    case Fault::Junk:
    case Fault::Cut:
    case Fault::WrongTypes:
    case Fault::NaN:
    case Fault::Deep:
    case Fault::Huge:
    case Fault::Infinite:
    case Fault::Beyond64:
        return {shape};
    case Fault::Dropped:
        return {Say::cannotReach()};
    case Fault::Status500:
        return {QString::fromUtf8(refusalText)};
    case Fault::Status502:
        return {u"HTTP 502"_s, Say::cannotReach()};
    case Fault::Held:
    case Fault::Unauthorized:
        return {};
    }
    return {};
}

// A reply that may decode: the page shows it, or says it did not decode.
bool mayDecode(Fault fault)
{
    return fault == Fault::Huge || fault == Fault::Infinite || fault == Fault::Beyond64;
}

bool says(const QStringList &shown, const QStringList &words)
{
    for (const QString &text : shown) {
        for (const QString &word : words) {
            if (!word.isEmpty() && text.contains(word))
                return true;
        }
    }
    return false;
}

// The system's words for every other fault (the page's own words may say any).
QStringList otherWords(Fault fault, const PageKind &kind)
{
    const QStringList wanted = failureWords(fault);
    QStringList others;
    for (Fault other : allFaults) {
        for (const QString &word : failureWords(other)) {
            if (!wanted.contains(word) && !others.contains(word) && !kind.ownWords.contains(word))
                others.append(word);
        }
    }
    return others;
}

// Still showing what the page showed when its reads went well: most of those words are there.
bool keeps(const QStringList &shown, const QStringList &usual)
{
    qsizetype kept = 0;
    qsizetype counted = 0;
    for (const QString &word : usual) {
        if (word.trimmed().size() < 3)
            continue;
        ++counted;
        if (shown.contains(word))
            ++kept;
    }
    return counted >= 3 && kept * 2 >= counted;
}

// Every Say text a page may show, whatever the fault, and the page's own words for a failure.
bool saysAnyFailure(const QStringList &shown, const PageKind &kind)
{
    QStringList all = kind.ownWords;
    for (Fault fault : allFaults)
        all += failureWords(fault);
    return says(shown, all);
}

// The system's texts only: a sign-out is silence there, while a page's own line for a read
// that did not happen (a recording that did not load) is its design.
bool saysSystemFailure(const QStringList &shown)
{
    QStringList all;
    for (Fault fault : allFaults)
        all += failureWords(fault);
    return says(shown, all);
}

struct Outcome
{
    bool pass = false;
    double worstMs = 0;
    bool readsNothing = false;
    bool heldBack = false;
};

std::map<std::string, std::map<std::string, Outcome>> &table()
{
    static std::map<std::string, std::map<std::string, Outcome>> outcomes;
    return outcomes;
}

struct Row
{
    int page;
    Fault fault;
};

class BadReply : public testing::TestWithParam<Row>
{
public:
    static void TearDownTestSuite() { printTable(); }

protected:
    World &world() { return World::shared(); }
    Standin &standin() { return world().standin(); }
    const PageKind &kind() const { return pageKinds().at(GetParam().page); }

    // What each page reads, found by opening every page as usual before any fault: a fault
    // leaves traces (a connection marked lost, a store emptied by a sign-out) that change what
    // the next page reads.
    const QList<Endpoint> &endpoints()
    {
        static std::map<int, QList<Endpoint>> known;
        if (known.empty()) {
            QStringList earlier; // what the pages opened before read: their polls may run on
            for (int page = 0; page < int(pageKinds().size()); ++page) {
                QList<Endpoint> reads = discover(page);
                // A page that says it reads nothing is held to it, but not for a read of a page
                // opened before it, whose poll or retry may still have been on its way.
                if (pageKinds().at(page).readsNothing)
                    reads.removeIf([&](const Endpoint &read) { return earlier.contains(read.path); });
                for (const Endpoint &read : std::as_const(reads))
                    earlier.append(read.path);
                known.emplace(page, reads);
            }
        }
        return known[GetParam().page];
    }

    // The paths one opening of the page asks for, with what it shows once they are answered.
    QStringList opened(const PageKind &kind, QStringList *words)
    {
        standin().clearScripts();
        ProjectCache::clear();
        QStringList paths;
        QObject context;
        QObject::connect(&standin(), &Standin::requestSeen, &context, [&](const QString &path) {
            const Standin::Seen seen = standin().last(path);
            if (seen.header("upgrade").isEmpty() && !paths.contains(path))
                paths.append(path);
        });
        std::unique_ptr<QWidget> shown(kind.make());
        shown->resize(1000, 900);
        shown->show();
        if (kind.poke)
            kind.poke(shown.get());
        // A page that reads the service asks as it shows, but on a crowded machine its first
        // request may reach the stand-in only after a quiet spell longer than the one below: the
        // first opening, whose cache was just cleared, waits for that request first.
        if (words && !kind.readsNothing)
            waitUntil([&] { return !paths.isEmpty(); });
        // Asked for, answered and handed on, and asked for again until a turn asks nothing new: a
        // reply may lead the page to its next read.
        for (int round = 0; round < 20; ++round) {
            const qsizetype before = paths.size();
            noneInFlight();
            if (paths.size() == before && pending(paths) == 0)
                break;
        }
        // A page may start a later read after a pause of its own (a section loaded after the
        // first paint), which no reply announces: what it reads is gathered here, before any
        // check, so a quiet spell only lets it gather more, and the openings are compared after.
        waitUntilSteady([&] { return qint64(paths.size()) * 1000 + pending(paths); }, 120, 3000);
        if (words)
            *words = shownWords(shown.get());
        shown.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return paths;
    }

    QList<Endpoint> discover(int page)
    {
        const PageKind &kind = pageKinds().at(page);
        // Opened twice: what only one opening asked for was someone else's poll.
        const QStringList first = opened(kind, &usualWords()[page]);
        const QStringList second = opened(kind, nullptr);
        QStringList paths;
        for (const QString &path : first) {
            if (second.contains(path))
                paths.append(path);
        }
        // A page may answer its second opening from memory alone; a page that says it reads
        // nothing does not get that benefit of the doubt, since someone else's poll in its first
        // opening would make it look as if it read.
        if (paths.isEmpty() && !kind.readsNothing)
            paths = first;
        // The page's own reads are its JSON pages; pictures and files it shows come by their own
        // loaders, and a page that reads only bytes (a recording) is faulted there.
        QList<Endpoint> json;
        QList<Endpoint> bytes;
        for (const QString &path : paths) {
            const Standin::Seen seen = standin().last(path);
            Endpoint endpoint {path, seen.method, seen.query, seen.body, {}};
            endpoint.normal = fetchNormal(endpoint);
            QJsonParseError error {};
            QJsonDocument::fromJson(endpoint.normal, &error);
            (error.error == QJsonParseError::NoError ? json : bytes).append(endpoint);
        }
        const QList<Endpoint> out = json.isEmpty() ? bytes : json;
        if (qEnvironmentVariableIsSet("QV_BAD_REPLY_READS")) {
            for (const Endpoint &endpoint : out)
                std::printf("%s reads %s %s (%lld bytes)\n", kind.name, endpoint.method.constData(),
                    qPrintable(endpoint.path), qint64(endpoint.normal.size()));
        }
        return out;
    }

    static std::map<int, QStringList> &usualWords()
    {
        static std::map<int, QStringList> words;
        return words;
    }
    const QStringList &normalWords() { return usualWords()[GetParam().page]; }

    int pending(const QStringList &paths)
    {
        int waiting = 0;
        for (const QString &path : paths)
            waiting += standin().count(path) - standin().answered(path);
        return waiting;
    }

    QByteArray fetchNormal(const Endpoint &endpoint)
    {
        API::Outgoing request
            = API::build(endpoint.query.isEmpty() ? endpoint.path : endpoint.path + u'?' + endpoint.query,
                endpoint.method, Session::shared().cookie().value_or(QString()));
        if (!endpoint.requestBody.isEmpty()) {
            request.body = endpoint.requestBody;
            request.hasBody = true;
            request.setHeader("Content-Type", "application/json");
        }
        try {
            return run(API::exchange(request)).data;
        } catch (const std::exception &) {
            return {};
        }
    }

    static QByteArray hugeOf(const Endpoint &endpoint)
    {
        static QHash<QString, QByteArray> made; // each page's 5 MB, made once
        const QString key = endpoint.path + u' ' + QString::fromLatin1(endpoint.method);
        if (!made.contains(key))
            made.insert(key, huge(endpoint.normal));
        return made.value(key);
    }

    void script(const Endpoint &endpoint, Fault fault)
    {
        const QString &path = endpoint.path;
        switch (fault) {
        case Fault::Junk:
            standin().answer(path, 200, R"({"rows": [1, 2,, ]] nonsense)");
            break;
        case Fault::Cut:
            standin().answer(
                path, 200, endpoint.normal.left(std::max<qsizetype>(endpoint.normal.size() / 2, 1)));
            break;
        case Fault::Huge:
            standin().answer(path, 200, hugeOf(endpoint));
            break;
        case Fault::WrongTypes:
            standin().answer(path, 200, written(wrongTypes(parsed(endpoint.normal))));
            break;
        case Fault::NaN:
            standin().answer(path, 200, withNumbers(endpoint.normal, "NaN"));
            break;
        case Fault::Infinite:
            standin().answer(path, 200, withNumbers(endpoint.normal, "1e309"));
            break;
        case Fault::Beyond64:
            standin().answer(path, 200, withNumbers(endpoint.normal, "18446744073709551616"));
            break;
        case Fault::Deep:
            standin().answer(path, 200, deep());
            break;
        case Fault::Held:
            standin().delay(path, 45000);
            break;
        case Fault::Dropped:
            standin().drop(path);
            break;
        case Fault::Unauthorized:
            standin().answer(path, 401, R"({"detail":"Not signed in"})");
            break;
        case Fault::Status500:
            standin().answer(path, 500, R"({"detail":")" + refusalText + R"("})");
            break;
        case Fault::Status502:
            standin().answer(path, 502, "<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");
            break;
        }
    }

    // Every faulted read the page made has been answered, and the page has had its turns.
    bool answered(const QList<Endpoint> &reads)
    {
        return waitUntil([&] {
            int asked = 0;
            for (const Endpoint &endpoint : reads) {
                asked += standin().count(endpoint.path);
                if (standin().answered(endpoint.path) < standin().count(endpoint.path))
                    return false;
            }
            return asked > 0;
        });
    }
    bool asked(const QList<Endpoint> &reads)
    {
        return waitUntil([&] {
            for (const Endpoint &endpoint : reads) {
                if (standin().count(endpoint.path) > 0)
                    return true;
            }
            return false;
        });
    }

    std::unique_ptr<QWidget> open()
    {
        std::unique_ptr<QWidget> page(kind().make());
        page->resize(1000, 900);
        page->show();
        if (kind().poke)
            kind().poke(page.get());
        return page;
    }

    static void printTable()
    {
        if (table().empty())
            return;
        std::string header = "page                ";
        for (Fault fault : allFaults) {
            std::string name = faultName(fault);
            name.resize(7, ' ');
            header += name;
        }
        std::printf("\n%s\n", header.c_str());
        for (const auto &[page, row] : table()) {
            std::string line = page;
            line.resize(20, ' ');
            for (Fault fault : allFaults) {
                const auto found = row.find(faultName(fault));
                std::string cell = found == row.end() ? "-"
                    : found->second.readsNothing      ? "n/a"
                    : found->second.heldBack          ? "HELD"
                    : found->second.pass              ? "pass"
                                                      : "FAIL";
                cell.resize(7, ' ');
                line += cell;
            }
            std::printf("%s\n", line.c_str());
        }
        std::fflush(stdout);
    }
};

TEST_P(BadReply, LivesSaysTheFailureAndEndsOnlyItsSession)
{
    World &w = world();
    w.signIn();
    const PageKind &page = kind();
    const Fault fault = GetParam().fault;
    const QList<Endpoint> reads = endpoints();
    if (reads.isEmpty()) {
        // A page whose reads were not found would pass every row unfaulted.
        ASSERT_NE(page.readsNothing, nullptr) << page.name << " asked the service nothing when opened";
        table()[page.name][faultName(fault)] = {true, 0, true};
        GTEST_SKIP() << page.name << " reads nothing of the service: " << page.readsNothing;
    }
    ASSERT_EQ(page.readsNothing, nullptr)
        << page.name << " reads the service now: fault its reads (" << qPrintable(reads.first().path)
        << " and " << reads.size() - 1 << " more)";
    if (page.heldBack.contains(fault)) {
        table()[page.name][faultName(fault)] = {false, 0, false, true};
        GTEST_SKIP() << page.name << " " << faultName(fault) << ": " << page.heldBackWhy;
    }

    standin().clearScripts();
    standin().clearSeen();
    ProjectCache::clear();
    for (const Endpoint &endpoint : reads)
        script(endpoint, fault);
    const int expiredBefore = w.expired;
    const std::optional<QString> cookieBefore = Session::shared().cookie();

    // The edge proxy's failure is tried again after 1.5 s of the app's clock: here 15 ms.
    Clock::shared().setScale(fault == Fault::Status502 ? 0.01 : 1.0);
    StallWatch watch;
    watch.start();
    std::unique_ptr<QWidget> shown = open();
    watch.sample();
    bool ok = true;
    QStringList words;
    if (fault == Fault::Held) {
        // Held: the page waits without freezing and without a failure, and survives leaving
        // before the reply comes.
        ok = asked(reads);
        // The page is read once it has done all it does before a held reply comes: every other
        // request it sent has been answered and taken in, and each of its held reads has reached
        // the stand-in, which holds as many of them as the client waits on.
        QStringList heldPaths;
        for (const Endpoint &endpoint : reads)
            heldPaths.append(endpoint.path);
        ok = noneInFlight(heldPaths) && ok;
        const bool allHeld = waitUntil([&] {
            QHash<QString, int> waiting;
            for (const QNetworkReply *reply : API::network().findChildren<QNetworkReply *>()) {
                if (!reply->isFinished())
                    ++waiting[reply->url().path().mid(1)];
            }
            return std::all_of(heldPaths.cbegin(), heldPaths.cend(), [&](const QString &path) {
                return waiting.value(path) <= standin().count(path) - standin().answered(path);
            });
        });
        EXPECT_TRUE(allHeld) << "a held read never reached the stand-in";
        ok = ok && allHeld;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        words = shownWords(shown.get());
        EXPECT_FALSE(saysAnyFailure(words, page)) << words.join(u" | ").toStdString();
        ok = ok && !saysAnyFailure(words, page);
        shown.reset();
        // What is asked from now on (a page's next read, someone else's poll) is answered at once.
        standin().clearScripts();
        standin().releaseHeld();
        EXPECT_TRUE(answered(reads));
        // The fetches the page left behind end before the next row: a page opened meanwhile
        // would take their answer instead of asking.
        EXPECT_TRUE(noneInFlight());
    } else if (fault == Fault::Unauthorized && page.anonymous) {
        ok = answered(reads);
        const bool said = waitUntil([&] { return saysAnyFailure(shownWords(shown.get()), page); });
        words = shownWords(shown.get());
        EXPECT_TRUE(said) << words.join(u" | ").toStdString();
        EXPECT_EQ(w.expired, expiredBefore) << "a 401 to a request without a session ended the session";
        ok = ok && said && w.expired == expiredBefore;
    } else if (fault == Fault::Unauthorized) {
        ok = answered(reads);
        waitUntil([&] { return Session::shared().gate().isOut(); });
        // Requests still in flight when the session ends are cut: the lost connection they may
        // report on the page that is going away is theirs, not the 401's.
        words = shownWords(shown.get());
        words.removeIf([](const QString &word) { return word == Say::cannotReach(); });
        EXPECT_EQ(w.expired, expiredBefore + 1) << "a 401 to the session's own request signs it out once";
        EXPECT_FALSE(saysSystemFailure(words)) << words.join(u" | ").toStdString();
        ok = ok && w.expired == expiredBefore + 1 && !saysSystemFailure(words);
        shown.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A 401 that answers a request of the session before ends nothing of the session now.
        w.signIn();
        standin().clearScripts();
        for (const Endpoint &endpoint : reads) {
            standin().answer(endpoint.path, 401, R"({"detail":"Not signed in"})", "application/json", 1);
            standin().delay(endpoint.path, 45000, 1);
        }
        standin().clearSeen();
        // Replies that reached the client, by path: the held 401s are looked at only once there.
        const RepliesReceived received;
        shown = open();
        // A page whose store read at the sign-in itself (the chat) asks nothing to hold here.
        if (asked(reads)) {
            run(Session::shared().signOut());
            // What the new session asks gets its usual answers; the held 401s are the old one's.
            standin().clearScripts();
            w.signIn();
            EXPECT_NE(Session::shared().cookie(), cookieBefore);
            const int expiredNow = w.expired;
            standin().releaseHeld();
            ok = answered(reads) && ok;
            const bool returned = waitUntil([&] {
                return std::all_of(reads.begin(), reads.end(), [&](const Endpoint &endpoint) {
                    return received.count(endpoint.path) >= standin().answered(endpoint.path);
                });
            });
            QCoreApplication::processEvents();
            EXPECT_TRUE(returned) << "the held replies never reached the client";
            ok = ok && returned;
            EXPECT_EQ(w.expired, expiredNow) << "a 401 for the session before signed out the new one";
            EXPECT_EQ(Session::shared().gate(), Session::Gate::inside());
            ok = ok && w.expired == expiredNow && Session::shared().gate() == Session::Gate::inside();
        }
    } else {
        ok = answered(reads);
        const QStringList wanted = failureWords(fault) + page.ownWords;
        const QStringList &usual = normalWords();
        // Numbers spelled badly change nothing in replies that have no numbers.
        const bool numberFault = fault == Fault::NaN || fault == Fault::Infinite || fault == Fault::Beyond64;
        const bool unchanged
            = numberFault && std::none_of(reads.begin(), reads.end(), [](const Endpoint &endpoint) {
                  int marked = 0;
                  markNumbers(parsed(endpoint.normal), marked);
                  return marked > 0;
              });
        if (page.design == Design::SaysFailure && !mayDecode(fault) && !unchanged) {
            // The failure in the system's words, or the page still shows what it had (a store or
            // the session's start-up read kept it).
            const bool said = waitUntil(
                [&] {
                    const QStringList now = shownWords(shown.get());
                    return says(now, wanted) || keeps(now, usual);
                },
                patientMs);
            words = shownWords(shown.get());
            EXPECT_TRUE(said) << "wanted one of: " << wanted.join(u" / ").toStdString()
                              << "\nshown: " << words.join(u" | ").toStdString();
            ok = ok && said;
        } else {
            // The replies have reached the page and been handed on, the edge proxy's retry 1.5 s
            // of the app's clock later too.
            EXPECT_TRUE(noneInFlight());
            if (fault == Fault::Status502) {
                quietAfter(standin(), 1.5);
                EXPECT_TRUE(noneInFlight());
            }
            words = shownWords(shown.get());
        }
        // Never another fault's words: a reply that does not decode is no lost connection.
        const bool wrong = says(words, otherWords(fault, page));
        EXPECT_FALSE(wrong) << "wanted one of: " << wanted.join(u" / ").toStdString()
                            << "\nshown: " << words.join(u" | ").toStdString();
        EXPECT_EQ(w.expired, expiredBefore);
        ok = ok && !wrong && w.expired == expiredBefore;
    }
    shown.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const double worst = watch.stop();
    EXPECT_LE(worst, stallLimitMs) << "the main thread computed " << worst << " ms without a turn";
    EXPECT_TRUE(ok) << "the page asked for nothing, or its reads were never answered";
    table()[page.name][faultName(fault)] = {ok && worst <= stallLimitMs && !HasFailure(), worst};
    standin().clearScripts();
    standin().releaseHeld();
    if (fault == Fault::Dropped) {
        // A connection the row dropped can report its loss after the row, and Qt's network then
        // fails the next request waiting for a connection with it, unsent: a request of the
        // test's own is that one, not the next row's page.
        try {
            sendAMark(standin());
        } catch (const std::exception &) { }
    }
    Clock::shared().setScale(1.0);
}

std::vector<Row> rows()
{
    std::vector<Row> out;
    for (int page = 0; page < int(pageKinds().size()); ++page) {
        for (Fault fault : allFaults)
            out.push_back({page, fault});
    }
    return out;
}

std::string rowName(const testing::TestParamInfo<Row> &info)
{
    std::string name = std::string(pageKinds().at(info.param.page).name) + "_" + faultName(info.param.fault);
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryPage, BadReply, testing::ValuesIn(rows()), rowName);

} // namespace

} // namespace bad_reply_test
