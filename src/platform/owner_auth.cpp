#include "platform/owner_auth.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFuture>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <QCoroFuture>
#include <QCoroSignal>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <pwd.h>
#include <unistd.h>

#if QV_HAVE_PAM
#include <security/pam_appl.h>
#endif

#include "core/common_words.h"
#include "core/lang.h"
#include "core/late_library.h"

using namespace Qt::StringLiterals;

// A named namespace: the check's types are held in a coroutine frame.
namespace owner_auth {

QString accountName()
{
    const passwd *entry = ::getpwuid(::getuid());
    if (entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return {};
}

// Overwrites the buffer before it is freed, so the password does not linger in freed memory.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        std::memset(bytes.data(), 0, size_t(bytes.size()));
    bytes.clear();
}

#if QV_HAVE_PAM
// The PAM library is opened on the first password check rather than linked: linked, it and the
// audit libraries it pulls in would be loaded and relocated at every start for a check few runs
// make. Resolved once; a thread that asks meanwhile waits for it.
struct Pam
{
    decltype(&::pam_start) start = nullptr;
    decltype(&::pam_authenticate) authenticate = nullptr;
    decltype(&::pam_acct_mgmt) accountManagement = nullptr;
    decltype(&::pam_strerror) strerror = nullptr;
    decltype(&::pam_end) end = nullptr;

    bool loaded() const { return start && authenticate && accountManagement && strerror && end; }
};

const Pam &pam()
{
    static const Pam opened = [] {
        LateLibrary library(u"pam"_s, 0);
        Pam found;
        library.resolve(found.start, "pam_start");
        library.resolve(found.authenticate, "pam_authenticate");
        library.resolve(found.accountManagement, "pam_acct_mgmt");
        library.resolve(found.strerror, "pam_strerror");
        library.resolve(found.end, "pam_end");
        if (!library.complete())
            found = {};
        return found;
    }();
    return opened;
}

QString pamMissing()
{
    return L::t(u"בדיקת הסיסמה של המחשב אינה זמינה במחשב זה."_s,
        u"Checking the computer password is not available on this computer."_s,
        u"Проверка пароля компьютера недоступна на этом компьютере."_s);
}

struct Secret
{
    const char *password;
};

int converse(int count, const pam_message **messages, pam_response **responses, void *data)
{
    if (count <= 0 || !messages || !responses)
        return PAM_CONV_ERR;
    auto *answers = static_cast<pam_response *>(std::calloc(size_t(count), sizeof(pam_response)));
    if (!answers)
        return PAM_BUF_ERR;
    const auto *secret = static_cast<const Secret *>(data);
    for (int i = 0; i < count; ++i) {
        // Only a hidden prompt is answered with the password; anything the modules say is not
        // shown, and a visible prompt (a user name) gets nothing.
        if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF)
            answers[i].resp = ::strdup(secret->password);
    }
    *responses = answers;
    return PAM_SUCCESS;
}

OwnerAuth::Answer check(const QString &user, QByteArray password)
{
    const Pam &lib = pam();
    OwnerAuth::Answer answer;
    if (!lib.loaded()) {
        wipe(password);
        answer.text = pamMissing();
        return answer;
    }
    password.append('\0');
    Secret secret {password.constData()};
    const pam_conv conversation {&converse, &secret};
    pam_handle_t *handle = nullptr;
    const QByteArray name = user.toLocal8Bit();
    int status = lib.start("hollowquay", name.constData(), &conversation, &handle);
    if (status == PAM_SUCCESS)
        status = lib.authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
    if (status == PAM_SUCCESS)
        status = lib.accountManagement(handle, PAM_DISALLOW_NULL_AUTHTOK);
    if (status == PAM_SUCCESS) {
        answer.outcome = OwnerAuth::Outcome::Success;
    } else if (status == PAM_AUTH_ERR || status == PAM_USER_UNKNOWN || status == PAM_MAXTRIES) {
        answer.text = L::t(u"הסיסמה שגויה."_s, u"The password is not right."_s, u"Неверный пароль."_s);
    } else {
        answer.text = QString::fromLocal8Bit(lib.strerror(handle, status));
    }
    if (handle)
        lib.end(handle, status);
    wipe(password);
    return answer;
}
#endif

class PasswordDialog : public QDialog
{
public:
    PasswordDialog(const QString &reason, const QString &user, QWidget *parent)
        : QDialog(parent)
    {
        setObjectName(u"owner-auth.dialog"_s);
        setWindowTitle(reason);
        setWindowModality(Qt::WindowModal);
        // Drawn on the card's surface inside a line, as the app's own questions are.
        setProperty("qv.card", true);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(22, 20, 22, 18);
        column->setSpacing(12);
        auto *line = new QLabel(reason, this);
        line->setObjectName(u"owner-auth.reason"_s);
        line->setWordWrap(true);
        // The headline of the app's sheets: 15 pixels, semibold.
        QFont heading = QApplication::font();
        heading.setPixelSize(15);
        heading.setWeight(QFont::DemiBold);
        line->setFont(heading);
        column->addWidget(line);
        auto *account = new QLabel(L::t(u"הסיסמה של %1 במחשב זה"_s, u"The password of %1 on this computer"_s,
                                       u"Пароль %1 на этом компьютере"_s)
                                       .arg(user),
            this);
        account->setWordWrap(true);
        QFont detail = QApplication::font();
        detail.setPixelSize(14);
        account->setFont(detail);
        column->addWidget(account);
        m_field = new QLineEdit(this);
        m_field->setObjectName(u"owner-auth.password"_s);
        m_field->setEchoMode(QLineEdit::Password);
        m_field->setAttribute(Qt::WA_InputMethodEnabled, false);
        column->addWidget(m_field);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setText(L::t(u"פתיחה"_s, u"Unlock"_s, u"Открыть"_s));
        buttons->button(QDialogButtonBox::Cancel)->setText(CommonWords::cancel());
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        column->addWidget(buttons);
        setMinimumWidth(380);
    }

    // The typed password, taken out of the field so that the field no longer holds it.
    QByteArray take()
    {
        QByteArray bytes = m_field->text().toUtf8();
        m_field->clear();
        return bytes;
    }

private:
    QLineEdit *m_field;
};

// The prompt laid over a page: a veil across the whole page, so nothing beneath takes a click,
// with the prompt's card in its middle. It follows the page's size. Escape cancels it wherever
// the focus is in the window.
class PromptVeil : public QWidget
{
public:
    explicit PromptVeil(QWidget *host)
        : QWidget(host)
        , m_host(host)
    {
        setObjectName(u"owner-auth.veil"_s);
        setAttribute(Qt::WA_NoMousePropagation);
        host->installEventFilter(this);
        setGeometry(host->rect());
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(24, 24, 24, 24);
        m_cancel = new QShortcut(QKeySequence::Cancel, this, nullptr, nullptr, Qt::WindowShortcut);
    }
    void hold(QDialog *prompt)
    {
        // A card inside the page, no longer a window of its own; filled, so the page beneath
        // never shows through it.
        prompt->setWindowFlags(Qt::Widget);
        prompt->setAutoFillBackground(true);
        m_column->addWidget(prompt, 0, Qt::AlignCenter);
        connect(m_cancel, &QShortcut::activated, prompt, &QDialog::reject);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_host && event->type() == QEvent::Resize)
            setGeometry(m_host->rect());
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor veil = palette().color(QPalette::Window);
        veil.setAlphaF(0.94);
        painter.fillRect(rect(), veil);
    }

private:
    QPointer<QWidget> m_host;
    QVBoxLayout *m_column;
    QShortcut *m_cancel;
};

class DesktopAuth : public OwnerAuth
{
public:
    Availability available() override
    {
#if QV_HAVE_PAM
        if (accountName().isEmpty())
            return {false,
                L::t(u"לא ידוע באיזה חשבון המחשב פועל."_s, u"The computer account is not known."_s,
                    u"Учётная запись компьютера неизвестна."_s)};
        if (!pam().loaded())
            return {false, pamMissing()};
        return {true, {}};
#else
        return {false,
            L::t(u"בדיקת הסיסמה של המחשב אינה זמינה בגרסה זו."_s,
                u"Checking the computer password is not available in this build."_s,
                u"Проверка пароля компьютера недоступна в этой сборке."_s)};
#endif
    }

    QCoro::Task<Answer> authenticate(QString reason, QWidget *host) override
    {
        const Availability can = available();
        if (!can.available)
            co_return Answer {Outcome::Failed, can.reason};
        const QString user = accountName();
        QPointer<PromptVeil> veil = host ? new PromptVeil(host) : nullptr;
        QPointer<PasswordDialog> dialog = new PasswordDialog(
            reason, user, veil ? static_cast<QWidget *>(veil.data()) : QApplication::activeWindow());
        // The answer arrives through a future rather than the dialog's own signal: the dialog may
        // go with its page before it is answered, and the wait must still end.
        auto answered = std::make_shared<QPromise<int>>();
        answered->start();
        const auto settle = [answered](int result) {
            if (answered->future().isFinished())
                return;
            answered->addResult(result);
            answered->finish();
        };
        QObject::connect(dialog.data(), &QDialog::finished, dialog.data(), settle);
        QObject::connect(dialog.data(), &QObject::destroyed, [settle] { settle(QDialog::Rejected); });
        if (veil) {
            veil->hold(dialog);
            veil->show();
            veil->raise();
            dialog->show();
            dialog->findChild<QLineEdit *>(u"owner-auth.password"_s)->setFocus(Qt::OtherFocusReason);
        } else {
            // A dialog closed by the window manager finishes as rejected.
            dialog->open();
        }
        QFuture<int> waiting = answered->future();
        const int result = co_await waiting;
        if (!dialog)
            co_return Answer {Outcome::Cancelled, {}};
        QByteArray password = dialog->take();
        if (veil)
            veil->deleteLater();
        else
            dialog->deleteLater();
        if (result != QDialog::Accepted) {
            wipe(password);
            co_return Answer {Outcome::Cancelled, {}};
        }
#if QV_HAVE_PAM
        // The modules may take seconds (a deliberate delay after a wrong password): off the
        // main thread. A named future: see the toolchain notes.
        QFuture<Answer> checking = QtConcurrent::run(&check, user, std::move(password));
        const Answer answer = co_await checking;
        co_return answer;
#else
        wipe(password);
        co_return Answer {Outcome::Failed, can.reason};
#endif
    }
};

OwnerAuth *&replacement()
{
    static OwnerAuth *auth = nullptr;
    return auth;
}

} // namespace owner_auth

OwnerAuth &OwnerAuth::shared()
{
    if (OwnerAuth *auth = owner_auth::replacement())
        return *auth;
    static owner_auth::DesktopAuth desktop;
    return desktop;
}

void OwnerAuth::setForTesting(OwnerAuth *auth)
{
    owner_auth::replacement() = auth;
}
