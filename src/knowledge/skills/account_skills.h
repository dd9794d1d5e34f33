#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "core/decode.h"
#include "net/feed.h"

class QVBoxLayout;
class Screen;

// The Skills page of every signed-in user who is not the owner: the account's own skills, in
// the order the service sends them, and the service's system skills in their groups. Read-only;
// the shelf is read each time the page comes on screen and on refresh, never polled. A row
// pushes that skill's page on the same page stack.
class AccountSkillsView : public QWidget
{
    Q_OBJECT
public:
    // One skill as the service sends it; everything but the id is lenient.
    struct Skill
    {
        QString id;
        QString name;
        QString description;
        QString group;
        bool locked = false;
        QString content;

        // The name shown: the name (else the id) with "-" and "_" as spaces, its first letter raised.
        QString title() const;

        static constexpr const char *decodeName = "AccountSkillsView.Skill";
        static Skill decode(const Json &json);

        bool operator==(const Skill &) const = default;
    };

    // The reply of webapi/skills/shelf.
    struct Shelf
    {
        QList<Skill> system;
        QList<Skill> own;

        static constexpr const char *decodeName = "AccountSkillsView.Shelf";
        static Shelf decode(const Json &json);

        bool operator==(const Shelf &) const = default;
    };

    // Which skill page is open.
    struct Opened
    {
        enum class Kind { Own, System };
        Kind kind = Kind::Own;
        QString id;

        bool operator==(const Opened &) const = default;
    };

    // A known group of system skills, in the current language.
    struct Group
    {
        QString key;
        QString title;
        QString icon;

        bool operator==(const Group &) const = default;
    };

    // One card of system skills: a group and its rows, sorted, never empty.
    struct ShelfGroup
    {
        QString key;
        QString title;
        QString icon;
        QList<Skill> rows;

        bool operator==(const ShelfGroup &) const = default;
    };

    explicit AccountSkillsView(QWidget *parent = nullptr);
    ~AccountSkillsView() override;

    // "Skills" in the page's two-text form (Russian from the shared table).
    static QString title();
    // The seven known groups in their fixed order, worded now.
    static QList<Group> groups();
    // The known groups that have rows, in table order, then the other group keys sorted by code
    // point of their normalised text; the rows of each sorted the same way by title, stably.
    static QList<ShelfGroup> sections(const QList<Skill> &rows);
    // The known group of that exact key, if any.
    static std::optional<Group> knownGroup(const QString &key);

    Feed<Shelf> &feed() { return m_feed; }
    Screen *screen() const { return m_screen; }
    const std::optional<Opened> &opened() const { return m_opened; }
    // Pushes the skill's page: an own skill's page loads it, a system skill's is drawn from the
    // shelf held now (empty when the shelf no longer has it).
    void open(const Opened &opened);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void stackChanged();
    QWidget *build(const Shelf &shelf);
    QWidget *row(const Skill &skill, Opened::Kind kind);

    Feed<Shelf> m_feed;
    std::optional<Opened> m_opened;
    Screen *m_screen;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_content;
};

size_t qHash(const AccountSkillsView::Opened &opened, size_t seed = 0);

// A system skill from the shelf: its name, group and description, and that its instructions are
// private. It sends nothing and never shows the skill's text.
class SystemSkillView : public QWidget
{
    Q_OBJECT
public:
    explicit SystemSkillView(AccountSkillsView::Skill skill, QWidget *parent = nullptr);

    Screen *screen() const { return m_screen; }

private:
    Screen *m_screen;
};

// One of the account's own skills, read by its id: its description and its full prompt, which
// can be selected and copied.
class OwnSkillView : public QWidget
{
    Q_OBJECT
public:
    // The reply of webapi/skills/shelf/own/<id>; no skill for an id the service does not know.
    struct Answer
    {
        std::optional<AccountSkillsView::Skill> skill;

        static constexpr const char *decodeName = "OwnSkillView.Answer";
        static Answer decode(const Json &json);

        bool operator==(const Answer &) const = default;
    };

    explicit OwnSkillView(QString id, QWidget *parent = nullptr);
    ~OwnSkillView() override;

    // "webapi/skills/shelf/own/<id>" with the id as one encoded segment; empty for an id that
    // cannot stand in a path ("", "." or ".."), which is never sent.
    static QString path(const QString &id);

    const QString &id() const { return m_id; }
    // The loaded skill's title, else the id as received.
    QString title() const;
    // Null for an id that is never sent.
    Feed<Answer> *feed() const { return m_feed.get(); }
    Screen *screen() const { return m_screen; }
    bool copied() const { return m_copied; }
    // Puts the skill's whole prompt on the clipboard.
    void copy();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    QWidget *build(const AccountSkillsView::Skill &skill);

    QString m_id;
    std::unique_ptr<Feed<Answer>> m_feed;
    bool m_copied = false;
    Screen *m_screen;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_content;
};
