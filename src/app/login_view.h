#pragma once

#include <QWidget>

#include <QCoroTask>

#include <exception>

class QLabel;
class QLineEdit;
class QPushButton;
class Session;
class SignInLinkField;
class Spinner;

// The sign-in page shown while nobody is signed in: why the user is out, the account's user
// name and password, and the sign-in link field below.
class LoginView : public QWidget
{
    Q_OBJECT
public:
    LoginView(Session &session, QString reason, QWidget *parent = nullptr);

    void setReason(const QString &reason);
    bool busy() const { return m_busy; }
    const QString &failure() const { return m_failure; }

    // The text a failed attempt shows: the service's own reason when it gave one.
    static QString describe(const std::exception &error);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void signIn();
    QCoro::Task<> attempt(QString username, QString password);
    void render();
    void restyleButton();

    Session &m_session;
    QString m_reason;
    QLabel *m_message;
    QLineEdit *m_username;
    QLineEdit *m_password;
    QPushButton *m_submit;
    Spinner *m_spinner;
    SignInLinkField *m_link;
    bool m_busy = false;
    QString m_failure;
};
