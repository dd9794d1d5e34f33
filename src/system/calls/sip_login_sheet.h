#pragma once

#include <QDialog>
#include <QHash>
#include <QJsonObject>
#include <QString>

class QLabel;
class QPushButton;
class SymbolView;

// The SIP account the service keeps for the user, for an outside softphone app: fetched each
// time the sheet opens, shown row by row, each row copied on a click (for 120 s), the password
// masked until shown. Nothing of it is kept once the sheet closes.
class SipLoginSheet final : public QDialog
{
    Q_OBJECT
public:
    static constexpr double copySeconds = 120;
    static QString mask();

    explicit SipLoginSheet(QWidget *parent = nullptr);
    ~SipLoginSheet() override;

    const QJsonObject &login() const { return m_login; }
    bool revealed() const { return m_reveal; }
    const QString &copied() const { return m_copied; }
    const QString &failure() const { return m_failure; }

    // The reply's text under `key`; empty when it is missing or not a text.
    QString value(const QString &key) const;
    void copy(const QString &id);
    void setRevealed(bool reveal);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> fetch();
    QWidget *row(const QString &id, const QString &label);
    void render();

    QJsonObject m_login;
    bool m_reveal = false;
    QString m_copied;
    QString m_failure;
    bool m_fetched = false;

    QHash<QString, QLabel *> m_values;
    QHash<QString, SymbolView *> m_icons;
    QPushButton *m_revealButton = nullptr;
    QLabel *m_failureLine = nullptr;
};
