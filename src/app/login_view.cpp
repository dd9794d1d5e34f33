/*
 * Builds the sign-in form and runs one password sign-in at a time through the session. The
 * constructor creates the widgets once; afterwards render() sets the message, the button's text
 * and the spinner from m_busy, m_failure, m_reason and the fields. Return or a click leads to
 * signIn(), which marks the view busy and starts the coroutine attempt(); that waits for the
 * session, stores the outcome and renders again. Code that changes one of these members must call
 * render() after it.
 */
#include "login_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/divider.h"
#include "kit/ink.h"
#include "kit/look_store.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/api.h"
#include "app/session.h"
#include "app/sign_in_link_field.h"
#include "kit/spinner.h"

using namespace Qt::StringLiterals;

namespace {

// On a wide window the form keeps a readable width instead of stretching across it.
constexpr int columnWidth = 460;

// Wraps a widget with padding at both sides.
QWidget *padded(QWidget *widget, int sides, int top = 0)
{
    // The layout makes the box the widget's parent, so deleting the box deletes the widget with
    // it.
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(sides, top, sides, 0);
    layout->addWidget(widget);
    return box;
}

} // namespace

LoginView::LoginView(Session &session, QString reason, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_reason(std::move(reason))
{
    setObjectName(u"root.login"_s);
    const QString product = u"Palivondra"_s;

    auto *column = new QWidget;
    column->setMaximumWidth(columnWidth);
    auto *items = new QVBoxLayout(column);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(18);

    auto *logo = new SymbolView(u"PalivondraLogo"_s, 100, [] { return Skins::current().accent; });
    logo->setAccessibleName(product);
    auto *title = new QLabel(product);
    title->setFont(TextStyle::weighted(TextStyle::title2(), QFont::DemiBold));
    title->setAlignment(Qt::AlignHCenter);
    Tint::text(title, &Skin::text);

    m_message = new QLabel;
    m_message->setObjectName(u"login.message"_s);
    m_message->setFont(TextStyle::footnote());
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setWordWrap(true);
    // A failure can carry the service's own text; as plain text, a "<b>" in it shows as typed
    // instead of being read as markup.
    m_message->setTextFormat(Qt::PlainText);

    // The fields hold Latin names and passwords: left to right in every language.
    auto *fields = new FieldPanel;
    fields->setLayoutDirection(Qt::LeftToRight);
    m_username = new QLineEdit(fields);
    m_username->setObjectName(u"login.user"_s);
    m_username->setAccessibleName(u"login.user"_s);
    m_username->setPlaceholderText(L::t(u"שם משתמש"_s, u"Username"_s));
    m_username->setFrame(false);
    m_username->setFont(TextStyle::body());
    m_username->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // Right in Hebrew, placeholder included: an empty field would otherwise place its
    // trailing side by the placeholder's own direction, which is Hebrew too.
    if (L::current() == L::Language::He)
        m_username->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_password = new QLineEdit(fields);
    m_password->setObjectName(u"login.password"_s);
    m_password->setAccessibleName(u"login.password"_s);
    m_password->setPlaceholderText(L::t(u"סיסמה"_s, u"Password"_s));
    m_password->setFrame(false);
    m_password->setFont(TextStyle::body());
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    auto *fieldRows = new QVBoxLayout(fields);
    fieldRows->setContentsMargins(12, 12, 12, 12);
    fieldRows->setSpacing(10);
    fieldRows->addWidget(m_username);
    fieldRows->addWidget(m_password);

    m_submit = new QPushButton;
    m_submit->setObjectName(u"login.submit"_s);
    m_submit->setAccessibleName(u"login.submit"_s);
    // render() empties the button's text while busy; the minimum height keeps the button from
    // shrinking then.
    m_submit->setMinimumHeight(42);
    m_submit->setFont(TextStyle::weighted(TextStyle::body(), QFont::DemiBold));
    m_submit->setCursor(Qt::PointingHandCursor);
    // Return in a field does nothing: only the button signs in.
    m_submit->setAutoDefault(false);
    m_spinner = new Spinner(
        18, [] { return Ink::onAccent(); }, m_submit);
    m_spinner->hide();
    auto *inButton = new QHBoxLayout(m_submit);
    inButton->setContentsMargins(0, 0, 0, 0);
    inButton->addWidget(m_spinner, 0, Qt::AlignCenter);

    auto *note = new QLabel(
        L::t(u"אותם פרטים כמו באפליקציית הדפדפן."_s, u"The same credentials as the browser app."_s));
    note->setObjectName(u"login.note"_s);
    note->setFont(TextStyle::caption2());
    note->setAlignment(Qt::AlignHCenter);
    note->setWordWrap(true);
    Tint::text(note, &Skin::faint);

    m_link = new SignInLinkField(session);

    items->addSpacing(60 - items->spacing());
    items->addWidget(logo, 0, Qt::AlignHCenter);
    items->addWidget(title);
    items->addWidget(padded(m_message, 26));
    items->addWidget(padded(fields, 24));
    items->addWidget(padded(m_submit, 24));
    items->addWidget(note);
    items->addWidget(padded(Divider::make(), 24, 6));
    items->addWidget(padded(m_link, 24));
    items->addSpacing(30);
    items->addStretch(1);

    auto *page = new QWidget;
    auto *centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);
    // The column stops growing at columnWidth and the rest is shared between both sides: a page
    // 1000 wide leaves 270 on each.
    centring->addWidget(column);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width, so only its height ever needs scrolling, in a window
    // too low for the form.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);
    // The page's shell colour shows through: setWidget() made the page opaque.
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Each edit can change whether both fields are filled, which decides if the button is enabled.
    connect(m_username, &QLineEdit::textChanged, this, &LoginView::render);
    connect(m_password, &QLineEdit::textChanged, this, &LoginView::render);
    connect(m_submit, &QPushButton::clicked, this, &LoginView::signIn);
    // Return signs in from either field; in the name with no password yet it moves on to the
    // password first.
    connect(m_username, &QLineEdit::returnPressed, this, [this] {
        if (m_password->text().isEmpty())
            m_password->setFocus(Qt::OtherFocusReason);
        else
            signIn();
    });
    connect(m_password, &QLineEdit::returnPressed, this, &LoginView::signIn);
    // The style sheet holds its colours as fixed text, so a new tone needs it written again.
    connect(&LookStore::shared(), &LookStore::toneChanged, this, &LoginView::restyleButton);
    Tint::repaint(this);
    restyleButton();
    // Shows the starting reason and disables the button, as both fields are still empty. It
    // touches the widgets made above, so it must come after them.
    render();
}

void LoginView::setReason(const QString &reason)
{
    // While a failure is shown, the new reason stays hidden behind it and appears once signIn()
    // clears the failure.
    m_reason = reason;
    render();
}

// Tries the known error types in turn; an error that matches none ends at the general text. Being
// static, it needs no living view, which attempt() relies on.
QString LoginView::describe(const std::exception &error)
{
    if (const auto *failed = dynamic_cast<const API::Failed *>(&error))
        return failed->text();
    // A cancelled request does not mean the service is out of reach, so it passes on to the
    // general text.
    if (const auto *transport = dynamic_cast<const API::TransportError *>(&error);
        transport && !transport->cancelled())
        return Say::cannotReach();
    if (const auto *shape = dynamic_cast<const Decode::Error *>(&error))
        return Say::unexpectedShape(*shape);
    return L::t(u"הכניסה נכשלה."_s, u"Sign-in failed."_s);
}

void LoginView::signIn()
{
    // The disabled button does not stop Return in a field, which calls this directly, so the same
    // conditions are checked again here.
    if (m_busy || m_username->text().isEmpty() || m_password->text().isEmpty())
        return;
    // Set before attempt() is called: a QCoro task runs at once up to its first wait, and one that
    // finished without waiting would clear the flag before it was set, leaving the form busy for
    // good.
    m_busy = true;
    m_failure.clear();
    render();
    // Only the case changes: spaces around the name are the user's to keep.
    QCoro::connect(attempt(m_username->text().toLower(), m_password->text()), this, [] {});
}

// The name and password are taken by value, so the coroutine holds its own copies while it waits,
// whatever happens to the fields.
QCoro::Task<> LoginView::attempt(QString username, QString password)
{
    // The view can be deleted during the wait; this pointer then turns null, and the members must
    // not be touched any more.
    QPointer self(this);
    // A local text, not m_failure, because the handlers below run before it is known whether the
    // view still exists.
    QString failure;
    try {
        co_await m_session.signIn(username, password);
    } catch (const std::exception &error) {
        failure = describe(error);
    } catch (...) {
        // Something thrown that is no std::exception has no text to read; a bare one matches no
        // case in describe() and gives the general text.
        failure = describe(std::exception());
    }
    if (!self)
        co_return;
    // After a success the text is empty, which render() takes as no failure, so the reason shows
    // again.
    m_failure = failure;
    m_busy = false;
    render();
}

void LoginView::render()
{
    const bool failed = !m_failure.isEmpty();
    m_message->setText(failed ? m_failure : m_reason);
    if (failed)
        Tint::text(m_message, Ink::pink());
    else
        Tint::text(m_message, &Skin::dim);
    m_submit->setText(m_busy ? QString() : L::t(u"כניסה"_s, u"Sign in"_s));
    m_spinner->setVisible(m_busy);
    // Nothing is trimmed: a name of one space counts as filled, in line with signIn(), which
    // passes spaces on.
    m_submit->setEnabled(!m_busy && !m_username->text().isEmpty() && !m_password->text().isEmpty());
}

// The disabled look also serves while busy, as render() disables the button then, so the spinner
// turns on the paler accent.
void LoginView::restyleButton()
{
    const QColor accent = Skins::current().accent.resolve();
    QColor resting = accent;
    // The names below are written as HexArgb to keep this alpha: 0.45 of 255 is about 115, so an
    // accent of #336699 becomes #73336699. The plain form would drop it and the disabled button
    // would look enabled.
    resting.setAlphaF(0.45f);
    const QColor text = Ink::onAccent().resolve();
    m_submit->setStyleSheet(
        u"QPushButton { background: %1; color: %2; border: none; border-radius: 10px; padding: 0 14px; }"
        "QPushButton:hover { background: %3; }"
        "QPushButton:disabled { background: %4; color: %2; }"_s.arg(accent.name(QColor::HexArgb),
            text.name(QColor::HexArgb), accent.lighter(110).name(QColor::HexArgb),
            resting.name(QColor::HexArgb)));
}

void LoginView::paintEvent(QPaintEvent *)
{
    // The colour is read at each paint, so a repaint is enough to show a new skin; the scroll area
    // and page above it leave their own backgrounds unfilled.
    QPainter(this).fillRect(rect(), Skins::current().shell.resolve());
}
