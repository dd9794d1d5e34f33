#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "core/decode.h"
#include "kit/tone.h"
#include "net/feed.h"
#include "knowledge/skills/skills_records.h"

class Card;
class QVBoxLayout;
class Screen;

// The reply of webapi/skills/item/<id>: one learned skill, the cluster it belongs to, what the
// wiki maintainer wrote about it and its closest relatives. Decoded whole or not at all.
struct SkillDetailPayload
{
    // The skill itself; every field is lenient.
    struct Full
    {
        QString id;
        QString title;
        QString summary;
        qint64 reuse = 0; // times it was retrieved
        qint64 reflections = 0;
        qint64 wins = 0;
        qint64 strikes = 0;
        bool demoted = false;
        QString created; // shown as sent
        QString updated; // shown as sent
        QString pattern; // the cluster's id; the record comes in the reply's own `pattern`
        bool injectable = false; // may take a slot past the read gate
        QString whenToUse; // when_to_use
        QString fullSummary; // full_summary
        QStringList workflow;
        QStringList keywords;
        QStringList examples;

        static constexpr const char *decodeName = "SkillDetailPayload.Full";
        static Full decode(const Json &json);

        bool operator==(const Full &) const = default;
    };

    // The wiki maintainer's note; every field is lenient.
    struct Maintainer
    {
        QString trap;
        QStringList workaround; // ordered steps
        QString check;
        QString writtenAt; // written_at, shown as sent

        static constexpr const char *decodeName = "SkillDetailPayload.Maintainer";
        static Maintainer decode(const Json &json);

        bool operator==(const Maintainer &) const = default;
    };

    // One of the closest relatives; only the id is required.
    struct Neighbour
    {
        QString id;
        double score = 0; // cosine between the two skills' vectors
        QString title;

        static constexpr const char *decodeName = "SkillDetailPayload.Neighbour";
        static Neighbour decode(const Json &json);

        bool operator==(const Neighbour &) const = default;
    };

    Full skill;
    std::optional<SkillPattern> pattern;
    std::optional<Maintainer> maintainer;
    QList<Neighbour> neighbours; // in the server's order, never sorted or cut

    static constexpr const char *decodeName = "SkillDetailPayload";
    static SkillDetailPayload decode(const Json &json);

    bool operator==(const SkillDetailPayload &) const = default;
};

size_t qHash(const SkillDetailPayload::Neighbour &neighbour, size_t seed = 0);

// The page of one learned skill: its head, when it applies, the observed steps, its cluster, the
// maintainer's note, the closest relatives, keywords and the messages that taught it. It reads
// the skill each time it comes on screen and on refresh; only the newest of overlapping loads
// publishes, and a failure takes the place of the sections until a load succeeds. A relative's
// row pushes that skill's page on the same page stack.
class SkillDetailView : public QWidget
{
    Q_OBJECT
public:
    explicit SkillDetailView(QString id, QWidget *parent = nullptr);
    ~SkillDetailView() override;

    // "webapi/skills/item/<id>" with the id as one encoded segment; empty for an id that cannot
    // stand in a path ("", "." or ".."), which is never sent.
    static QString itemPath(const QString &id);

    // A pill as the page draws it.
    struct Tag
    {
        QString text;
        Tone tone;
        bool operator==(const Tag &) const = default;
    };
    // The head's pills: pulls, wins, strikes, the read gate and, when demoted, "Demoted".
    static QList<Tag> headPills(const SkillDetailPayload::Full &skill);
    // The cluster's pills: maturity, members and the mint gate.
    static QList<Tag> patternPills(const SkillPattern &pattern);
    // "Minted <created> · updated <updated> · <n> reflections", in the language's order.
    static QString datesLine(const SkillDetailPayload::Full &skill);
    // A relative's score with exactly two decimals, whatever the locale.
    static QString scoreText(double score);
    // The page's title before the first reply.
    static QString untitled();

    // One fetch of the skill; never throws.
    QCoro::Task<> load();

    const QString &id() const { return m_id; }
    // The held skill's title (empty when it has none), else "Skill".
    QString title() const;
    const std::optional<SkillDetailPayload> &payload() const { return m_payload; }
    bool loading() const { return m_loading; }
    const QString &failure() const { return m_failure; }
    Screen *screen() const { return m_screen; }
    // The objectNames of the sections in order, as last built ("skill.head", …).
    QStringList sections() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void published();
    void render();
    void renderState();
    void openRelative(const QString &id);
    QWidget *build(const SkillDetailPayload &payload);
    Card *head(const SkillDetailPayload::Full &skill);
    Card *patternCard(const SkillPattern &pattern);
    Card *maintainerCard(const SkillDetailPayload::Maintainer &maintainer);
    Card *relatives(const QList<SkillDetailPayload::Neighbour> &neighbours);

    QString m_id;
    std::optional<SkillDetailPayload> m_payload;
    bool m_loading = true;
    QString m_failure;
    Feed<SkillDetailPayload> m_feed;
    const SkillDetailPayload *m_shownPayload = nullptr;

    Screen *m_screen;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_sections;
};
