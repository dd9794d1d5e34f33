#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "net/feed.h"
#include "system/admin/admin_records.h"

class Screen;
class QVBoxLayout;

// One person's use of the plan: who they are, each account they work through with what is left
// of its week and their share of it, and their days with the week's total. It fetches nothing of
// its own: it picks the person by key out of the console's usage loader, which it shares, so the
// console's section and this page change together.
class UsageUserView : public QWidget
{
    Q_OBJECT
public:
    using User = PlanUsageFeed::User;
    using Ref = PlanUsageFeed::Ref;

    UsageUserView(QString key, Feed<PlanUsageFeed> &feed, QWidget *parent = nullptr);

    // The first person whose scope, or whose key, is `key`.
    static const User *find(const PlanUsageFeed &page, const QString &key);
    // What is left of the referenced account's week, in percent.
    static std::optional<double> left(const PlanUsageFeed &page, const Ref &ref);
    // The person's part of the referenced account this week, in percent.
    static std::optional<double> share(const PlanUsageFeed &page, const User &user, const Ref &ref);
    // The cells of a day: a token count cut to a whole number and dollars with two decimals.
    static QString tokensCell(std::optional<double> tokens);
    static QString costCell(std::optional<double> cost);

    QString title() const;
    Screen *screen() const { return m_screen; }

    void render();

private:
    QWidget *header(const User &user, const PlanUsageFeed &page);
    QWidget *days(const User &user);
    void pushMember(const User &user);

    QString m_key;
    Feed<PlanUsageFeed> &m_feed;
    Screen *m_screen;
    QVBoxLayout *m_column;
};
