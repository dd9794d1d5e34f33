/*
 * Turns the composer's draft text into the menu of slash commands or options to offer. Cmd::menu()
 * splits the draft at its first space: without one, the text after "/" filters command names by
 * prefix; with one, the part before it must name a command exactly and the rest filters that
 * command's options. Both paths search the same joined list, built from tables that are created on
 * first use and never change afterwards. The result is a self-contained value, so equal menus
 * compare equal and SlashMenu can skip a rebuild.
 */
#include "chat/composer/slash_commands.h"

using namespace Qt::StringLiterals;

namespace {

// The owner's commands switch the brain; their names are the same in every language, so one
// description serves Hebrew and English alike and the Russian table has none.
Cmd ownerCommand(const QString &name, const QString &description)
{
    // The empty option list means the row gets no chevron, and typing a space after the name
    // closes the menu.
    return Cmd {name, description, description, {}};
}

// Joins the tables into a new list by value, owner commands first when `owner` is set. That order
// is both the display order and the search order of optionsMenu().
QList<Cmd::Group> allGroups(bool owner)
{
    QList<Cmd::Group> all;
    if (owner)
        all += Cmd::ownerGroups();
    all += Cmd::groups();
    return all;
}

// Keeps the groups' order and drops those left without a match. "/p" gives ponytail under Tuning
// and p, pn, pp under Parallel tasks; a bare "/" has an empty prefix, which every name starts
// with, so everything is listed.
Cmd::Menu commandsMenu(const QList<Cmd::Group> &all, const QString &typed)
{
    // Names are all lower case, so lowering the typed text is the whole of the case rule.
    const QString prefix = typed.toLower();
    Cmd::Menu menu;
    for (const Cmd::Group &group : all) {
        Cmd::Group kept {group.he, group.en, {}};
        for (const Cmd &command : group.items) {
            if (command.name.startsWith(prefix))
                kept.items.append(command);
        }
        if (!kept.items.isEmpty())
            menu.commands.append(kept);
    }
    // With no match the kind stays None, which makes SlashMenu hide itself.
    if (!menu.commands.isEmpty())
        menu.kind = Cmd::Menu::Kind::Commands;
    return menu;
}

// Expects `head` and `tail` already lowered, as menu() passes them. "/effort m" gives medium and
// max, and "/effort " gives all six options.
Cmd::Menu optionsMenu(const QList<Cmd::Group> &all, const QString &head, const QString &tail)
{
    // Points into `all`, which the caller keeps alive for the whole call; the command is copied
    // into the menu before returning.
    const Cmd *found = nullptr;
    for (const Cmd::Group &group : all) {
        for (const Cmd &command : group.items) {
            if (command.name == head) {
                found = &command;
                break;
            }
        }
        // The inner break leaves only one group's loop, so the outer one needs its own.
        if (found)
            break;
    }
    if (!found)
        return {};

    Cmd::Menu menu;
    for (const Cmd::Opt &option : found->options) {
        if (option.value.startsWith(tail))
            menu.options.append(option);
    }
    // Covers a command without options as well as a tail that matches none; otherwise SlashMenu
    // would show a title with no lines under it.
    if (menu.options.isEmpty())
        return {};
    menu.kind = Cmd::Menu::Kind::Options;
    // This copy keeps the command's full option list; only `menu.options` is filtered.
    menu.command = *found;
    return menu;
}

} // namespace

const QList<Cmd::Group> &Cmd::groups()
{
    // Names and option values must stay lower case, because the typed text is lowered before it is
    // compared with them.
    static const QList<Group> built {
        {u"כוונון"_s, u"Tuning"_s,
            {
                {u"effort"_s, u"רמת החשיבה"_s, u"Reasoning effort"_s,
                    {
                        {u"adaptive"_s, u"נבחר לכל הודעה לפי מה שהיא"_s,
                            u"Picked per message, by what it is"_s},
                        {u"low"_s, u"מהיר, לשאלות קצרות"_s, u"Fast, for short questions"_s},
                        {u"medium"_s, u"ברירת מחדל מאוזנת"_s, u"The balanced middle"_s},
                        {u"high"_s, u"לעבודה אמיתית"_s, u"For real work"_s},
                        {u"xhigh"_s, u"לבעיה שנתקעה"_s, u"For a problem that is stuck"_s},
                        {u"max"_s, u"הכי עמוק שיש"_s, u"As deep as it goes"_s},
                    }},
                {u"ponytail"_s, u"מצב פיתוח חסכוני"_s, u"Lazy-dev mode"_s,
                    {
                        {u"lite"_s, u"רמז קל"_s, u"A light touch"_s},
                        {u"full"_s, u"ברירת המחדל"_s, u"The default"_s},
                        {u"ultra"_s, u"הכי קצר שאפשר"_s, u"As short as it gets"_s},
                    }},
                {u"fast"_s, u"מסלול מהיר ל-Codex"_s, u"Codex fast mode"_s, {}},
                {u"updates"_s, u"כמה לדווח תוך כדי"_s, u"How much to report while working"_s,
                    {
                        {u"quiet"_s, u"רק התשובה"_s, u"The answer only"_s},
                        {u"normal"_s, u"ברירת מחדל"_s, u"The default"_s},
                        {u"chatty"_s, u"כל צעד"_s, u"Every step"_s},
                    }},
            }},
        {u"משימות במקביל"_s, u"Parallel tasks"_s,
            {
                {u"p"_s, u"משימה במקביל, בלי לעצור את זו"_s, u"A side task, without stopping this one"_s, {}},
                {u"pn"_s, u"ההודעה הבאה תרוץ במקביל"_s, u"Run my next message in parallel"_s, {}},
                {u"pp"_s, u"העבר את מה שרץ עכשיו למקביל"_s, u"Push what is running now into parallel"_s, {}},
                {u"q"_s, u"שאל על ריצה בלי להפריע לה"_s, u"Ask about a run without interrupting it"_s, {}},
                {u"stop"_s, u"עצור את התשובה הפעילה"_s, u"Stop the active answer"_s, {}},
                {u"c"_s, u"בטל את המשימה הדרוכה"_s, u"Cancel the armed task"_s, {}},
            }},
        {u"זיכרון"_s, u"Memory"_s,
            {
                {u"memory"_s, u"חפש, זכור, שכח"_s, u"Search, remember, forget"_s, {}},
                {u"ks"_s, u"חיפוש בגרף הידע"_s, u"Search the knowledge graph"_s, {}},
            }},
        {u"מערכת"_s, u"System"_s,
            {
                {u"coach"_s, u"מה נגמר, מה תקוע, מה הצעד הבא"_s, u"Done, stuck, and the next step"_s, {}},
                {u"status"_s, u"בריאות הבוט"_s, u"Bot health"_s, {}},
                {u"usage"_s, u"צריכת טוקנים לפי מוח"_s, u"Token usage per brain"_s, {}},
                {u"session"_s, u"ניהול סשנים"_s, u"Manage sessions"_s, {}},
                {u"reconnect"_s, u"חבר מחדש סשן תקוע"_s, u"Resume a stuck session"_s, {}},
                {u"reset"_s, u"אפס את הסשן לגמרי"_s, u"Reset the session completely"_s, {}},
                {u"start"_s, u"שיחה חדשה"_s, u"Start fresh"_s, {}},
                {u"help"_s, u"כל הפקודות"_s, u"Every command"_s, {}},
            }},
    };
    return built;
}

const QList<Cmd::Group> &Cmd::ownerGroups()
{
    static const QList<Group> built {
        {u"מוח המנהל"_s, u"Admin brain"_s,
            {
                ownerCommand(u"gpt6"_s, u"Codex 6 · GPT-6 Astra"_s),
                ownerCommand(u"codex"_s, u"Codex"_s),
                ownerCommand(u"claude"_s, u"Claude Opus 5"_s),
            }},
    };
    return built;
}

Cmd::Menu Cmd::menu(const QString &text, bool owner)
{
    // Nothing is trimmed: a draft that starts with a space is ordinary text.
    if (!text.startsWith(QChar(u'/')))
        return {};
    const QString rest = text.mid(1);
    const QList<Group> all = allGroups(owner);
    // Only U+0020 ends a command name: a tab or a line break stays part of what was typed and
    // matches nothing.
    const qsizetype space = rest.indexOf(QChar(u' '));
    // "/effort" still lists commands; the space in "/effort " is what switches to options.
    if (space < 0)
        return commandsMenu(all, rest);
    // Everything after the first space is the option prefix, further spaces included, so
    // "/effort  high" matches no option.
    return optionsMenu(all, rest.left(space).toLower(), rest.mid(space + 1).toLower());
}
