#include "knowledge/portal/site_connect_sheet.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <QCoroTask>

#include "core/common_words.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/written_text.h"
#include "app/segmented_picker.h"
#include "knowledge/portal/site_connect.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int sheetPadding = 16;
constexpr int cookiesHeight = 160;

QLabel *caption(const QString &text, std::function<Tone()> tone)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(TextStyle::caption());
    label->setAlignment(WrittenText::edge() | Qt::AlignTop);
    Tint::text(label, tone);
    return label;
}

QLabel *fieldLabel(const QString &text)
{
    QLabel *label = caption(text, [] { return Skins::current().dim; });
    label->setFont(TextStyle::footnote());
    return label;
}

// A one-line field that takes what is typed as it is: no completion, no suggestions.
QLineEdit *field(const QString &name, bool secret)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setAccessibleName(name);
    edit->setFont(TextStyle::body());
    edit->setClearButtonEnabled(false);
    edit->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText
        | (secret ? Qt::ImhHiddenText | Qt::ImhSensitiveData : Qt::ImhNone));
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QWidget *section(std::initializer_list<QWidget *> rows, const QString &footer)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins({});
    column->setSpacing(6);
    for (QWidget *row : rows)
        column->addWidget(row);
    column->addSpacing(2);
    column->addWidget(caption(footer, [] { return Skins::current().faint; }));
    column->addStretch(1);
    return page;
}

int indexOf(SiteConnect::Mode mode)
{
    switch (mode) {
    case SiteConnect::Mode::Password:
        return 0;
    case SiteConnect::Mode::Cookies:
        return 1;
    case SiteConnect::Mode::Token:
        return 2;
    }
    return 0;
}

} // namespace

SiteConnectSheet::SiteConnectSheet(const SiteApis::SiteRow &site, bool owner, QWidget *parent)
    : QDialog(parent)
    , m_model(new SiteConnect(site, owner, this))
    , m_pages(new QStackedWidget)
    , m_failure(caption(QString(), [] { return Ink::pink(); }))
    , m_save(new ToneButton({QString(), true, [] { return Skins::current().accent; },
          TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold), 30, 12}))
{
    setObjectName(u"siteapi.sheet"_s);
    setWindowTitle(site.name);
    setWindowModality(Qt::WindowModal);
    setLayoutDirection(L::current() == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    resize(440, 420);
    Tint::repaint(this);

    auto *bar = new QWidget;
    auto *grid = new QGridLayout(bar);
    grid->setContentsMargins(sheetPadding, 10, sheetPadding, 10);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    auto *cancel = new QPushButton(CommonWords::cancel());
    cancel->setObjectName(u"siteapi.cancel"_s);
    cancel->setAccessibleName(cancel->text());
    cancel->setFlat(true);
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setFont(TextStyle::body());
    Tint::text(cancel, &Skin::accent);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    grid->addWidget(cancel, 0, 0, Qt::AlignLeading | Qt::AlignVCenter);
    auto *heading = new QLabel(site.name);
    heading->setObjectName(u"siteapi.sheet.title"_s);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(TextStyle::headline());
    heading->setAlignment(Qt::AlignCenter);
    Tint::text(heading, &Skin::text);
    grid->addWidget(heading, 0, 1, Qt::AlignCenter);
    const QString saveText = L::t(u"שמירה ובדיקה"_s, u"Save and check"_s, u"Сохранить и проверить"_s);
    m_save->setText(saveText);
    m_save->setAccessibleName(saveText);
    m_save->setObjectName(u"siteapi.save"_s);
    grid->addWidget(m_save, 0, 2, Qt::AlignTrailing | Qt::AlignVCenter);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(sheetPadding, 4, sheetPadding, sheetPadding);
    column->setSpacing(12);
    const QList<SiteConnect::Mode> modes = m_model->modes();
    if (modes.size() >= 2) {
        QList<SegmentedPicker::Choice> choices;
        for (SiteConnect::Mode mode : modes)
            choices.append({SiteConnect::raw(mode), SiteConnect::title(mode)});
        m_picker = new SegmentedPicker(choices, u"siteapi.mode"_s);
        connect(m_picker, &SegmentedPicker::picked, this, [this, modes](const QString &raw) {
            for (SiteConnect::Mode mode : modes) {
                if (SiteConnect::raw(mode) == raw)
                    m_model->pick(mode);
            }
        });
        column->addWidget(m_picker);
    }
    m_pages->addWidget(passwordPage());
    m_pages->addWidget(cookiesPage());
    m_pages->addWidget(tokenPage());
    column->addWidget(m_pages, 1);
    m_failure->setObjectName(u"siteapi.failure"_s);
    column->addWidget(m_failure);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    frame->setSpacing(0);
    frame->addWidget(bar);
    frame->addWidget(content, 1);

    connect(m_save, &QAbstractButton::clicked, this, [this] {
        if (m_model->ready())
            QCoro::connect(m_model->save(), this, [](bool) {});
    });
    connect(m_model, &SiteConnect::changed, this, &SiteConnectSheet::render);
    connect(m_model, &SiteConnect::done, this, [this](const QString &text) {
        Q_EMIT saved(text);
        accept();
    });
    render();
}

SiteConnectSheet::~SiteConnectSheet() = default;

QWidget *SiteConnectSheet::passwordPage()
{
    QLineEdit *user = field(u"siteapi.user"_s, false);
    QLineEdit *password = field(u"siteapi.password"_s, true);
    connect(user, &QLineEdit::textEdited, m_model, &SiteConnect::setUser);
    connect(password, &QLineEdit::textEdited, m_model, &SiteConnect::setPassword);
    return section({fieldLabel(L::t(u"מזהה משתמש"_s, u"User ID"_s, u"ID пользователя"_s)), user,
                       fieldLabel(L::t(u"סיסמה"_s, u"Password"_s, u"Пароль"_s)), password},
        L::t(u"נשמר רק בשרת, בקובץ שרק המערכת קוראת."_s,
            u"Stored only on the server, in a file only the system reads."_s,
            u"Хранится только на сервере, в файле, который читает только система."_s));
}

QWidget *SiteConnectSheet::cookiesPage()
{
    auto *cookies = new QPlainTextEdit;
    cookies->setObjectName(u"siteapi.cookies"_s);
    cookies->setAccessibleName(cookies->objectName());
    cookies->setFont(TextStyle::monospaced(TextStyle::caption()));
    cookies->setMinimumHeight(cookiesHeight);
    cookies->setLayoutDirection(Qt::LeftToRight);
    cookies->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    cookies->setTabChangesFocus(true);
    connect(cookies, &QPlainTextEdit::textChanged, m_model,
        [this, cookies] { m_model->setCookies(cookies->toPlainText()); });
    return section({cookies},
        L::t(u"הדביקו את העוגיות כ־JSON מדפדפן שכבר מחובר."_s,
            u"Paste the cookies as JSON from a browser already signed in."_s,
            u"Вставьте cookies в формате JSON из браузера, где вы уже вошли."_s));
}

QWidget *SiteConnectSheet::tokenPage()
{
    QLineEdit *token = field(u"siteapi.token"_s, true);
    connect(token, &QLineEdit::textEdited, m_model, &SiteConnect::setToken);
    return section({fieldLabel(L::t(u"טוקן API"_s, u"API token"_s, u"API-токен"_s)), token},
        L::t(u"הטוקן נשמר רק בשרת, בקובץ של החשבון שלכם, ומריץ רק את הפעולות שלכם."_s,
            u"Your token is stored only on the server, in your account's own file, and runs only your actions."_s,
            u"Ваш токен хранится только на сервере, в собственном файле вашего аккаунта, и выполняет только ваши действия."_s));
}

void SiteConnectSheet::render()
{
    const SiteConnect::Mode mode = m_model->mode();
    if (m_picker)
        m_picker->setValue(SiteConnect::raw(mode));
    m_pages->setCurrentIndex(indexOf(mode));
    m_failure->setText(m_model->failure());
    m_failure->setVisible(!m_model->failure().isEmpty());
    m_save->setEnabled(m_model->ready() && !m_model->saving());
}

ParameterDialog::ParameterDialog(const SiteApis::Action &action, const QStringList &answers, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"portal.ask"_s);
    const QString title = action.description(L::code());
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setLayoutDirection(L::current() == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    Tint::repaint(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(sheetPadding, sheetPadding, sheetPadding, sheetPadding);
    column->setSpacing(10);
    auto *heading = new QLabel(title);
    heading->setObjectName(u"portal.ask.title"_s);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setAlignment(Qt::AlignCenter);
    heading->setFont(TextStyle::headline());
    Tint::text(heading, &Skin::text);
    column->addWidget(heading);
    for (qsizetype i = 0; i < answers.size(); ++i) {
        QLineEdit *edit = field(u"portal.ask.field"_s, false);
        edit->setText(answers.at(i));
        edit->setPlaceholderText(action.params.value(i));
        column->addWidget(edit);
        m_fields.append(edit);
    }
    auto *buttons = new QDialogButtonBox;
    QPushButton *run
        = buttons->addButton(L::t(u"הרצה"_s, u"Run"_s, u"Запустить"_s), QDialogButtonBox::AcceptRole);
    run->setObjectName(u"portal.ask.run"_s);
    run->setDefault(true);
    QPushButton *cancel = buttons->addButton(CommonWords::cancel(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"portal.ask.cancel"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    setMinimumWidth(320);
}

QStringList ParameterDialog::answers() const
{
    QStringList out;
    out.reserve(m_fields.size());
    for (const QLineEdit *edit : m_fields)
        out.append(edit->text());
    return out;
}
