#pragma once

#include <QWidget>

#include <QCoroTask>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class FeedBase;

// The first window: signs in with a user name and password and shows one page of the
// service, loaded through a Feed and polled while shown.
class StartWindow : public QWidget
{
    Q_OBJECT
public:
    explicit StartWindow(QWidget *parent = nullptr);
    ~StartWindow() override;

private:
    QCoro::Task<> signIn(QString user, QString password);
    void render();

    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_signIn = nullptr;
    QLabel *m_status = nullptr;
    QPlainTextEdit *m_page = nullptr;
    std::unique_ptr<FeedBase> m_feed;
};
