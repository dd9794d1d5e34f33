#pragma once

#include <QList>
#include <QString>

// A slash command the composer helps to write. The app never runs one: the chosen text is sent as
// an ordinary chat message and the service interprets it.
struct Cmd
{
    struct Opt
    {
        // The option exactly as it is typed after the command and a space.
        QString value;
        QString he;
        QString en;

        bool operator==(const Opt &) const = default;
    };
    struct Group;
    struct Menu;

    // Without its "/".
    QString name;
    QString he;
    QString en;
    QList<Opt> options;

    bool operator==(const Cmd &) const = default;

    // Everybody's commands: four titled groups, built once.
    static const QList<Group> &groups();
    // The one group that only the account's owner sees, placed before the others.
    static const QList<Group> &ownerGroups();
    // What the composer lists for its draft text. It depends on the text alone, so the composer
    // computes it afresh at every change of the draft.
    static Menu menu(const QString &text, bool owner);
};

struct Cmd::Group
{
    QString he;
    QString en;
    QList<Cmd> items;

    bool operator==(const Group &) const = default;
};

struct Cmd::Menu
{
    enum class Kind { None, Commands, Options };

    Kind kind = Kind::None;
    // Kind::Commands: the groups left after matching, each with only its matching commands.
    QList<Group> commands;
    // Kind::Options: the command typed and those of its options that match.
    Cmd command;
    QList<Opt> options;

    bool operator==(const Menu &) const = default;
};
