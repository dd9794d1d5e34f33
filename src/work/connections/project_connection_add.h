#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

#include "core/newest_stamp.h"
#include "work/records/project_records.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class Spinner;

// The link sheet over a project's people and groups: searches the connected WhatsApp account by
// its button only, takes one match with a project role and communication rules, and links it.
// Window-modal; it cannot be dismissed while a search or the link runs.
class ProjectConnectionAdd : public QDialog
{
    Q_OBJECT
public:
    using Connection = ProjectRow::Connection;

    explicit ProjectConnectionAdd(qint64 id, QWidget *parent = nullptr);
    ~ProjectConnectionAdd() override;

    // User-perceived characters.
    static constexpr qsizetype queryLimit = 100;
    static constexpr qsizetype roleLimit = 200;
    static constexpr qsizetype ruleLimit = 1000;

    static QString title();
    // At least two characters once trimmed, at most `queryLimit` as typed.
    static bool searchable(const QString &query);
    // The search's page path: the query as typed, as exactly one value of `q`.
    static QString searchPath(const QString &query);

    qint64 id() const { return m_id; }
    const QString &query() const { return m_query; }
    // The query the shown matches were found with; empty when none are shown.
    const QString &searched() const { return m_searched; }
    const QList<Connection> &matches() const { return m_matches; }
    const std::optional<Connection> &selected() const { return m_selected; }
    const QString &role() const { return m_role; }
    const QString &rule() const { return m_rule; }
    bool busy() const { return m_busy; }
    const QString &failure() const { return m_failure; }
    bool canSearch() const;
    bool canLink() const;

    // What an edit of the query does: the matches and the choice go, so nothing found for the old
    // text can be linked under the new one.
    void setQuery(const QString &query);
    void setRole(const QString &role);
    void setRule(const QString &rule);
    void pick(const Connection &match);

    QCoro::Task<> search();
    // Links the chosen match; closes the sheet on success.
    QCoro::Task<> save();

    // Refused while busy, like Escape and closing the window.
    void reject() override;

Q_SIGNALS:
    void changed();

private:
    void render();
    void renderMatches();

    qint64 m_id;
    QString m_query;
    QString m_searched;
    QList<Connection> m_matches;
    std::optional<Connection> m_selected;
    QString m_role;
    QString m_rule;
    bool m_busy = false;
    QString m_failure;
    NewestStamp
        m_searchStamp; // bumped by every search and every edit; a reply applies only while it is the newest

    QLineEdit *m_queryField;
    QPushButton *m_search;
    Spinner *m_spinner;
    QWidget *m_matchList;
    QVBoxLayout *m_matchRows;
    QList<Connection> m_shownMatches;
    QLabel *m_empty;
    QWidget *m_chosen;
    QLabel *m_chosenName;
    QLineEdit *m_roleField;
    QPlainTextEdit *m_ruleField;
    QLabel *m_failureLine;
    QPushButton *m_cancel;
    QPushButton *m_link;
};
