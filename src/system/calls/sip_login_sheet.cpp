/*
 * Shows sign-in details as four clickable rows and puts a row's text on the clipboard when it is
 * clicked. The constructor builds the widgets and registers each row's value label and icon under
 * the row's id; for server, username and password that id is also the key looked up in the reply.
 * The first showing starts one fetch, whose reply lands in m_login. Copying, revealing and the end
 * of a fetch change a member and then call render(), which writes the members into the widgets.
 */
#include "system/calls/sip_login_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common_words.h"
#include "core/decode/lenient.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/sheet_bar.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/whole_button.h"
#include "kit/written_text.h"
#include "net/act.h"
#include "net/api.h"
#include "platform/secret_clipboard.h"

using namespace Qt::StringLiterals;

namespace sip_login_sheet {

// A constant, not part of the reply, so this row shows and copies the same text before the fetch
// ends and after it fails.
const QString transport = u"UDP 5060"_s;

} // namespace sip_login_sheet

SipLoginSheet::SipLoginSheet(QWidget *parent)
    : QDialog(parent)
    , m_reveal(qEnvironmentVariable("QV_CALLS_REVEAL") == u"1")
{
    setObjectName(u"calls.sheet.login"_s);
    setAccessibleName(u"calls.sheet.login"_s);
    const QString title = L::t(u"התחברות SIP"_s, u"SIP sign-in"_s, u"Вход SIP"_s);
    setWindowTitle(title);
    setLayoutDirection(L::current() == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPushButton *close = sheetBarButton(u"calls.login.close"_s, CommonWords::close());
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(sheetBar(nullptr, title, close));

    auto *form = new QVBoxLayout;
    form->setContentsMargins(20, 14, 20, 20);
    form->setSpacing(12);
    form->addWidget(row(u"server"_s, L::t(u"דומיין"_s, u"Domain"_s, u"Домен"_s)));
    form->addWidget(row(u"username"_s, L::t(u"משתמש"_s, u"Username"_s, u"Имя пользователя"_s)));
    auto *passwordLine = new QHBoxLayout;
    passwordLine->setSpacing(10);
    passwordLine->addWidget(row(u"password"_s, L::t(u"סיסמה"_s, u"Password"_s, u"Пароль"_s)), 1);
    m_revealButton = new QPushButton;
    m_revealButton->setObjectName(u"calls.login.reveal"_s);
    m_revealButton->setAccessibleName(u"calls.login.reveal"_s);
    m_revealButton->setFlat(true);
    m_revealButton->setCursor(Qt::PointingHandCursor);
    Tint::text(m_revealButton, &Skin::accent);
    connect(m_revealButton, &QPushButton::clicked, this, [this] { setRevealed(!m_reveal); });
    passwordLine->addWidget(m_revealButton, 0, Qt::AlignVCenter);
    form->addLayout(passwordLine);
    form->addWidget(row(u"transport"_s, L::t(u"תעבורה"_s, u"Transport"_s, u"Транспорт"_s)));

    QLabel *explain = WrittenText::label(
        L::t(u"מזינים באפליקציית SIP שתומכת בהתראות ברקע, למשל Groundwire. הסיסמה שמורה רק בשרת."_s,
            u"Enter these in a SIP app that supports background push (for example Groundwire). The password "
            u"is "
            u"kept only on the server."_s,
            u"Введите это в SIP-приложение с фоновыми push-уведомлениями (например, Groundwire). Пароль "
            u"хранится только на сервере."_s),
        TextStyle::footnote(), &Skin::dim);
    explain->setWordWrap(true);
    form->addWidget(explain);
    m_failureLine = WrittenText::label(QString(), TextStyle::caption(), nullptr);
    m_failureLine->setObjectName(u"calls.login.failure"_s);
    m_failureLine->setWordWrap(true);
    Tint::text(m_failureLine, Ink::pink());
    form->addWidget(m_failureLine);
    form->addStretch(1);
    column->addLayout(form);
    resize(460, 420);
    // Needs the four rows, the reveal button and the failure line to exist already. Nothing has
    // been fetched yet, so server and username come out blank and the failure line is hidden.
    render();
}

SipLoginSheet::~SipLoginSheet() = default;

// A fixed twelve bullets, so the masked row tells neither the length of the password nor whether
// one has arrived.
QString SipLoginSheet::mask()
{
    return QString(12, QChar(0x2022));
}

// The id names the button, keys its entries in m_values and m_icons and tells copy() what to look
// up. A new row therefore needs its own line in render() and, unless the reply has a text under
// that key, a branch in copy().
QWidget *SipLoginSheet::row(const QString &id, const QString &label)
{
    auto *button = new WholeButton;
    button->setObjectName(u"calls.login."_s + id);
    button->setAccessibleName(u"calls.login."_s + id);
    auto *line = new QHBoxLayout(button);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *caption = WrittenText::label(label, TextStyle::caption2(), &Skin::faint);
    // The labels and the icon lie over the button; letting mouse events through them makes a click
    // anywhere on the row reach it.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(caption);
    auto *value = new QLabel;
    value->setObjectName(u"calls.login."_s + id + u".value"_s);
    value->setTextFormat(Qt::PlainText);
    value->setFont(TextStyle::monospaced(TextStyle::body()));
    // Credentials read left to right, at the sheet's leading edge.
    value->setLayoutDirection(Qt::LeftToRight);
    value->setAlignment(WrittenText::edge() | Qt::AlignVCenter);
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    value->setAttribute(Qt::WA_TransparentForMouseEvents);
    Tint::text(value, &Skin::text);
    texts->addWidget(value);
    line->addLayout(texts, 1);
    auto *icon = new SymbolView(u"doc.on.doc"_s, 14, [] { return Skins::current().faint; });
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(icon, 0, Qt::AlignVCenter);
    m_values.insert(id, value);
    m_icons.insert(id, icon);
    connect(button, &QAbstractButton::clicked, this, [this, id] { copy(id); });
    return button;
}

QString SipLoginSheet::value(const QString &key) const
{
    const QJsonValue found = m_login.value(key);
    return found.isString() ? found.toString() : QString();
}

// m_copied holds one id, so copying a second row moves the checkmark there; no timer takes it back
// when copySeconds have passed.
void SipLoginSheet::copy(const QString &id)
{
    QString text;
    if (id == u"transport")
        text = sip_login_sheet::transport;
    else
        text = value(id); // the password row copies the real password, shown or not
    SecretClipboard::shared().copy(text, copySeconds);
    m_copied = id;
    render();
}

void SipLoginSheet::setRevealed(bool reveal)
{
    m_reveal = reveal;
    render();
}

// Looks rows up by id without a check: QHash gives a null pointer for an id that row() never
// registered, and setText on it would crash.
void SipLoginSheet::render()
{
    m_values.value(u"server"_s)->setText(value(u"server"_s));
    m_values.value(u"username"_s)->setText(value(u"username"_s));
    m_values.value(u"password"_s)->setText(m_reveal ? value(u"password"_s) : mask());
    m_values.value(u"transport"_s)->setText(sip_login_sheet::transport);
    for (auto it = m_icons.cbegin(); it != m_icons.cend(); ++it)
        it.value()->setName(it.key() == m_copied ? u"checkmark"_s : u"doc.on.doc"_s);
    m_revealButton->setText(
        m_reveal ? L::t(u"הסתר"_s, u"Hide"_s, u"Скрыть"_s) : L::t(u"הצג"_s, u"Show"_s, u"Показать"_s));
    m_failureLine->setText(m_failure);
    m_failureLine->setVisible(!m_failure.isEmpty());
}

void SipLoginSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event comes again when a hidden sheet is shown once more. The flag keeps it to one
    // request for each sheet object, also after a failure; a new try takes a new sheet.
    if (m_fetched)
        return;
    m_fetched = true;
    QCoro::connect(fetch(), this, [] {});
}

QCoro::Task<> SipLoginSheet::fetch()
{
    // The sheet may be destroyed while the request is out. QPointer turns null then, and the
    // results stay in locals until it has been tested, because touching a member of a destroyed
    // sheet is undefined.
    QPointer self(this);
    QJsonObject reply;
    QString failure;
    bool failed = false;
    try {
        QJsonObject body;
        body.insert(u"op"_s, u"sip_login"_s);
        reply = co_await API::post(u"webapi/calls"_s, body);
    } catch (const std::exception &error) {
        failed = true;
        failure = Act::describe(error);
    }
    if (!self)
        co_return;
    if (failed) {
        m_failure = failure;
        render();
        co_return;
    }
    // The reply is kept even when it is not accepted: the rows then show whatever texts it holds,
    // and the failure line adds that no sign-in exists.
    m_login = reply;
    if (!Lenient::accepted(m_login))
        m_failure = L::t(u"עוד לא נוצרו פרטי התחברות."_s, u"No sign-in has been created yet."_s,
            u"Данные для входа ещё не созданы."_s);
    render();
}
