#pragma once

#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "net/load.h"

class QVBoxLayout;
class Screen;

// The trading terminal's page: the link's state, the token and the address to allow, the Expert
// Advisor file to hand over, the live figures once the terminal reports, and unlinking. It reads
// its own copy of the status; only a successful read changes it.
class TerminalPage : public QWidget
{
    Q_OBJECT
public:
    explicit TerminalPage(QWidget *parent = nullptr);

    static QString title();

    QCoro::Task<> load();
    QCoro::Task<> link();
    QCoro::Task<> unlink();

    const QJsonObject &state() const { return m_state; }
    bool loading() const { return m_load.loading(); }
    const QString &note() const { return m_note; }
    // The saved Expert Advisor file; empty until one is saved.
    const QString &expertAdvisor() const { return m_ea; }
    Screen *screen() const { return m_screen; }

    // The plain text of a status value: a string unchanged, a number in its shortest form.
    static QString text(const QJsonValue &value);
    // An account figure with the account's currency after it, trimmed.
    static QString money(const QJsonObject &account, const QString &key);
    // Bullets in place of all but the last four characters.
    static QString masked(const QString &token);
    static int positions(const QJsonObject &state);
    // Where the Expert Advisor file is kept: the private scratch folder.
    static QString expertAdvisorPath();

Q_SIGNALS:
    // The page linked or unlinked: whoever shows the link's state reads it again.
    void changed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> saveExpertAdvisor();
    void loaded(bool fetched);
    void setNote(const QString &note);
    void render();
    QWidget *copyRow(const QString &id, const QString &label, const QString &value, const QString &shown);
    QWidget *fact(const QString &label, const QString &value);

    Load<QJsonObject> m_load;
    Screen *m_screen;
    QWidget *m_content;
    QVBoxLayout *m_column;
    QJsonObject m_state;
    bool m_read = false; // a status read or the link has brought a status
    bool m_started = false;
    QString m_note;
    QString m_ea;
};
