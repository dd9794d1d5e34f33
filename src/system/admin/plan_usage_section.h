#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

#include "kit/lazy_column.h"
#include "net/feed.h"
#include "system/admin/admin_records.h"

class LazyRows;
class QVBoxLayout;

// The console's plan usage: a card per outside account, then the people with the test accounts
// folded away, then the date from which use is counted per person. It only draws the console's
// usage loader; a person's row opens that person's page on the same loader.
class PlanUsageSection : public QWidget
{
    Q_OBJECT
public:
    explicit PlanUsageSection(Feed<PlanUsageFeed> &feed, QWidget *parent = nullptr);

    // "Per-person attribution counts from Claude 1 Nov · Codex 15 Nov"; none without a readable date.
    static std::optional<QString> metered(const std::optional<PlanUsageFeed::Metered> &metered);
    static QString title();

    const std::optional<QString> &openUser() const { return m_openUser; }
    bool showTests() const { return m_showTests; }
    void setShowTests(bool show);
    // Pushes the person's page over the console.
    void open(const QString &key);

    void render();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void content(const PlanUsageFeed &page);
    // The people given, each row built only as it comes near the visible part of the console;
    // `first` is the position of the first of them on the page.
    LazyRows *peopleColumn(const QList<const PlanUsageFeed::User *> &users, int first);
    QWidget *link(const PlanUsageFeed::User &user, int position);
    // Draws a gauge that stood here before at once; one new here grows in when first shown.
    void remember(QWidget *gauge, const QString &key);

    Feed<PlanUsageFeed> &m_feed;
    std::optional<QString> m_openUser;
    bool m_userPushed = false;
    bool m_showTests = false;
    QSet<QString> m_grown;
    // One card per outside account, made only as it comes near sight: a reply may list
    // thousands. An account that comes back unchanged keeps its card, so a reload builds only
    // what changed.
    LazyRows *m_accounts;
    RowVersions<PlanUsageFeed::Account> m_accountVersions;
    QVBoxLayout *m_body;
};
