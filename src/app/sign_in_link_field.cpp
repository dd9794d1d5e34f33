/*
 * Takes a pasted link, trades its token for a session and shows how that went. Control runs from
 * the button through open() to the coroutine exchange(), which waits for the session and then
 * writes the result back. The visible state follows from the text, m_busy and m_failure: whoever
 * changes one of the two fields calls render() afterwards, and edits to the text call it by
 * signal.
 */
#include "sign_in_link_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/look_store.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/api.h"
#include "app/entry_link.h"
#include "app/session.h"
#include "kit/spinner.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int goSize = 24;

} // namespace

FieldPanel::FieldPanel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    Tint::repaint(this);
}

void FieldPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    // Only the rounded shape is filled; the corners outside it stay transparent.
    painter.fillPath(shape, Skins::current().panel.resolve());
}

SignInLinkField::SignInLinkField(Session &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    auto *row = new FieldPanel(this);
    // A link reads left to right in every language.
    row->setLayoutDirection(Qt::LeftToRight);
    m_text = new QLineEdit(row);
    m_text->setObjectName(u"login.link"_s);
    m_text->setAccessibleName(u"login.link"_s);
    m_text->setPlaceholderText(L::t(u"הדביקו כאן את קישור הכניסה"_s, u"Paste your sign-in link"_s));
    m_text->setFrame(false);
    m_text->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_text->setFont(TextStyle::body());

    m_go = new QToolButton(row);
    m_go->setObjectName(u"login.link.go"_s);
    m_go->setAccessibleName(L::t(u"כניסה עם הקישור"_s, u"Sign in with the link"_s));
    m_go->setToolTip(m_go->accessibleName());
    m_go->setAutoRaise(true);
    m_go->setIconSize(QSize(goSize, goSize));
    m_go->setCursor(Qt::PointingHandCursor);
    // Shares its place in the row with the button: render() shows one of the two, by m_busy.
    m_spinner = new Spinner(
        18, [] { return Skins::current().accent; }, row);
    m_spinner->hide();

    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(12, 12, 12, 12);
    rowLayout->setSpacing(8);
    rowLayout->addWidget(m_text, 1);
    rowLayout->addWidget(m_go);
    rowLayout->addWidget(m_spinner);

    m_caption = new QLabel(this);
    m_caption->setObjectName(u"login.link.caption"_s);
    m_caption->setFont(TextStyle::caption2());
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_caption->setWordWrap(true);
    m_caption->setTextFormat(Qt::PlainText);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(row);
    column->addWidget(m_caption);

    connect(m_text, &QLineEdit::textChanged, this, &SignInLinkField::render);
    connect(m_go, &QToolButton::clicked, this, &SignInLinkField::open);
    // The button's icon is made with a resolved colour, so it has to be made again when the tone
    // changes.
    connect(&LookStore::shared(), &LookStore::toneChanged, this, &SignInLinkField::render);
    render();
}

// The most specific reason wins: the service's own text, then a connection that failed without
// being cancelled. Whatever is left, a bare std::exception included, is shown as a link that no
// longer works.
QString SignInLinkField::describe(const std::exception &error)
{
    if (const auto *failed = dynamic_cast<const API::Failed *>(&error))
        return failed->text();
    if (const auto *transport = dynamic_cast<const API::TransportError *>(&error);
        transport && !transport->cancelled())
        return Say::cannotReach();
    return L::t(
        u"הקישור הזה כבר לא תקף. בקשו קישור חדש."_s, u"That link is no longer valid. Ask for a new one."_s);
}

void SignInLinkField::open()
{
    const std::optional<QString> token = EntryLink::token(m_text->text());
    // render() already disables the button in both cases; the test here keeps open() itself to one
    // exchange at a time.
    if (!token || m_busy)
        return;
    m_busy = true;
    m_failure.clear();
    render();
    // The exchange runs to its end even when the page goes away; it only touches the field
    // while the field lives.
    QCoro::connect(exchange(*token), this, [] {});
}

// The token is taken by value because the coroutine outlives open(), whose local copy is gone by
// the time it resumes.
QCoro::Task<> SignInLinkField::exchange(QString token)
{
    // The field may be deleted during the wait. Until the pointer has been tested, the code after
    // it touches only locals, which live in the coroutine's own frame.
    QPointer self(this);
    QString failure;
    // Nothing thrown by the sign-in leaves the coroutine, since an escaping exception would skip
    // the lines that end the busy state. An empty failure text stands for success below.
    try {
        co_await m_session.signInWithToken(token);
    } catch (const std::exception &error) {
        // Chosen now, so the text keeps the language in force when the attempt failed.
        failure = describe(error);
    } catch (...) {
        failure = describe(std::exception());
    }
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        Q_EMIT signedIn();
        // A receiver of signedIn() may close and delete the field right inside the signal, so the
        // pointer is tested again before the members are written.
        if (!self)
            co_return;
    }
    // After a success this stores an empty text, and the caption shows the hint again.
    m_failure = failure;
    m_busy = false;
    render();
}

void SignInLinkField::render()
{
    // Worked out afresh from the text at each call, so the button follows the typing. While an
    // exchange runs, a valid link alone does not enable it.
    const bool hasToken = EntryLink::token(m_text->text()).has_value();
    m_go->setEnabled(!m_busy && hasToken);
    m_go->setVisible(!m_busy);
    m_spinner->setVisible(m_busy);
    const Tone &accent = Skins::current().accent;
    m_go->setIcon(Symbols::icon(u"arrow.right.circle.fill"_s, accent.resolve()));

    // A failure stays under the field while the text is edited; it goes when open() starts the
    // next attempt.
    if (m_failure.isEmpty()) {
        m_caption->setText(L::t(u"הקישור מהמייל נפתח בדפדפן. הדבקה שלו כאן מכניסה אתכם לאפליקציה."_s,
            u"The mailed link opens the browser. Pasted here it signs you in to the app."_s));
        Tint::text(m_caption, &Skin::faint);
    } else {
        m_caption->setText(m_failure);
        Tint::text(m_caption, Ink::pink());
    }
}
