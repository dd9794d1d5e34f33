/*
 * Signs a user in and shows one JSON page as indented text. The constructor wires the form and
 * gives SessionLink functions that read a static sign-in record. signIn() fills that record, then
 * creates the feed, whose changed signal leads to render(). The record has to be filled before the
 * feed loads, since SessionLink reports the cookie from there.
 */
#include "start_window.h"

#include <QFormLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/lang.h"
#include "net/act.h"
#include "net/api.h"
#include "net/feed.h"
#include "net/session_link.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double pollEvery = 30;

// The signed-in state of this window until the real session takes over.
struct Signed
{
    QString user;
    QString cookie;
};

// One record for the whole process. The functions given to SessionLink capture nothing and read it
// here, so they stay valid after the window is gone.
Signed &signedIn()
{
    static Signed state;
    return state;
}

} // namespace

StartWindow::StartWindow(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(u"Hollowquay"_s);
    SessionLink &link = SessionLink::shared();
    link.user = [] { return signedIn().user; };
    link.cookie = [] { return signedIn().cookie; };
    link.isInside = [] { return !signedIn().cookie.isEmpty(); };
    link.isOut = [] { return signedIn().cookie.isEmpty(); };
    link.expire = [] { signedIn() = {}; };

    // The fields are created without a parent; they become children of the window when their
    // layouts are put into its main layout.
    m_user = new QLineEdit;
    m_user->setObjectName(u"login.user"_s);
    m_password = new QLineEdit;
    m_password->setObjectName(u"login.password"_s);
    m_password->setEchoMode(QLineEdit::Password);
    m_signIn = new QPushButton(L::t(u"כניסה"_s, u"Sign in"_s));
    m_signIn->setObjectName(u"login.submit"_s);
    m_status = new QLabel;
    m_status->setWordWrap(true);
    m_page = new QPlainTextEdit;
    m_page->setReadOnly(true);
    m_page->setObjectName(u"start.page"_s);

    auto *form = new QFormLayout;
    form->addRow(L::t(u"שם משתמש"_s, u"User name"_s), m_user);
    form->addRow(L::t(u"סיסמה"_s, u"Password"_s), m_password);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_signIn);
    layout->addWidget(m_status);
    layout->addWidget(m_page, 1);

    connect(m_signIn, &QPushButton::clicked, this,
        [this] { QCoro::connect(signIn(m_user->text(), m_password->text()), this, [] {}); });
    // Return goes through click(), which does nothing while the button is disabled, so it can't
    // start a second sign-in during a running one.
    connect(m_password, &QLineEdit::returnPressed, m_signIn, &QPushButton::click);
    resize(720, 560);
}

// Defined here, where FeedBase is a complete type, because the header only forward-declares it and
// unique_ptr needs the full type to delete it.
StartWindow::~StartWindow() = default;

QCoro::Task<> StartWindow::signIn(QString user, QString password)
{
    QPointer self(this);
    m_signIn->setEnabled(false);
    m_status->clear();
    // The error is kept as text so that no widget is touched until the check on self below has
    // shown that the window still exists.
    QString failure;
    API::Login login;
    try {
        login = co_await API::login(user, password);
    } catch (const std::exception &error) {
        failure = Act::describe(error);
    }
    if (!self)
        co_return;
    m_signIn->setEnabled(true);
    if (!failure.isEmpty()) {
        m_status->setText(failure);
        co_return;
    }
    signedIn() = {login.user, login.cookie};
    m_status->setText(L::t(u"מחובר בתור "_s, u"Signed in as "_s) + login.user);
    m_feed = std::make_unique<Feed<QJsonValue>>(u"webapi/projects"_s, pollEvery);
    connect(m_feed.get(), &FeedBase::changed, this, &StartWindow::render);
    render();
    co_await m_feed->load();
    // The window may close during the load, so self is tested before the member m_feed is read.
    if (self && m_feed)
        m_feed->watch();
}

void StartWindow::render()
{
    if (!m_feed)
        return;
    if (m_feed->loading()) {
        m_page->setPlainText(L::t(u"טוען…"_s, u"Loading…"_s));
        return;
    }
    // The cast relies on signIn() creating the feed as Feed<QJsonValue>; change both together.
    // With no value yet, the page text stays. A value that is neither array nor object prints as
    // an empty object.
    if (const auto *page = static_cast<const QJsonValue *>(m_feed->erased().get())) {
        const QJsonDocument document
            = page->isArray() ? QJsonDocument(page->toArray()) : QJsonDocument(page->toObject());
        m_page->setPlainText(QString::fromUtf8(document.toJson(QJsonDocument::Indented)));
    }
    if (!m_feed->failure().isEmpty())
        m_status->setText(m_feed->failure());
}
