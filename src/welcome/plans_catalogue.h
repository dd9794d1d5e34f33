#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

#include "core/decode.h"

template <typename T> class QPromise;

// One plan of the service as the plans catalogue sends it. Texts and prices are lenient; the
// figures and the links are absent when missing or null; a wrong kind anywhere fails the reply.
struct Plan
{
    struct Links
    {
        QString month;
        QString year;

        static constexpr const char *decodeName = "Plan.Links";
        static Links decode(const Json &json);
        bool operator==(const Links &) const = default;
    };

    QString key;
    QString label;
    QString name;
    qint64 monthly = 0;
    qint64 yearly = 0;
    std::optional<qint64> tasks;
    std::optional<qint64> daily;
    std::optional<qint64> usage_multiple;
    std::optional<qint64> lanes;
    QString intelligence;
    QString description;
    std::optional<Links> links;

    const QString &id() const { return key; }
    static constexpr const char *decodeName = "Plan";
    static Plan decode(const Json &json);
    bool operator==(const Plan &) const = default;
};

size_t qHash(const Plan::Links &links, size_t seed = 0) noexcept;
size_t qHash(const Plan &plan, size_t seed = 0) noexcept;

// The service's plans, fetched without the session cookie at most until one non-empty list has
// arrived in this process, and kept in memory only (sign-out leaves it). Main thread.
class Catalogue final : public QObject
{
    Q_OBJECT
public:
    struct Feed
    {
        bool ok = false;
        QList<Plan> plans;

        static constexpr const char *decodeName = "Catalogue.Feed";
        static Feed decode(const Json &json);
    };

    static Catalogue &shared();

    const QList<Plan> &plans() const { return m_plans; }
    // What to show while `plans` is empty; empty when nothing failed.
    const QString &failure() const { return m_failure; }
    bool loading() const { return m_loading; }

    // Fetches unless plans are held; callers that overlap wait for the one request, which runs
    // to its end even when every caller has gone.
    QCoro::Task<> load();

    // Tests: forgets the plans, the failure and any running load's result.
    void resetForTesting();
    // Tests and benchmarks: holds these plans as if they had arrived.
    void setPlansForTesting(QList<Plan> plans);

Q_SIGNALS:
    void changed();

private:
    Catalogue() = default;
    QCoro::Task<> fetch(QPromise<void> done, int generation);

    QList<Plan> m_plans;
    QString m_failure;
    bool m_loading = false;
    std::optional<QFuture<void>> m_inFlight;
    int m_generation = 0;
};

// The intelligence levels a plan's `intelligence` names, lowest first; any other key (case
// matters) has empty texts.
namespace Degree {
const QStringList &ladder();
QString name(const QString &key);
QString detail(const QString &key);
} // namespace Degree
