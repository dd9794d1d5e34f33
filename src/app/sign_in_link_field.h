#pragma once

#include <QWidget>

#include <QCoroTask>

class QLabel;
class QLineEdit;
class QToolButton;
class Session;
class Spinner;

// The rounded group that sign-in fields sit in, on the skin's panel colour.
class FieldPanel : public QWidget
{
    Q_OBJECT
public:
    explicit FieldPanel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The paste-your-sign-in-link field: takes the token out of whatever is pasted and signs in
// with it, showing its own failure under the field.
class SignInLinkField : public QWidget
{
    Q_OBJECT
public:
    explicit SignInLinkField(Session &session, QWidget *parent = nullptr);

    bool busy() const { return m_busy; }
    const QString &failure() const { return m_failure; }

    // The text a failed exchange shows: the service's own reason when it gave one.
    static QString describe(const std::exception &error);

Q_SIGNALS:
    // The link was accepted: whatever holds the field may close.
    void signedIn();

private:
    void open();
    QCoro::Task<> exchange(QString token);
    void render();

    Session &m_session;
    QLineEdit *m_text;
    QToolButton *m_go;
    Spinner *m_spinner;
    QLabel *m_caption;
    bool m_busy = false;
    QString m_failure;
};
