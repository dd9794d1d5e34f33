#include "system/calls/dial_sheet.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/common_words.h"
#include "core/decode/lenient.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/sheet_bar.h"
#include "kit/skins.h"
#include "kit/spinner.h"
#include "kit/symbol_button.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "kit/tone_button.h"
#include "kit/written_text.h"
#include "net/act.h"
#include "net/api.h"
#include "system/calls/calls_phrases.h"
#include "system/calls/contact_pick.h"

using namespace Qt::StringLiterals;

struct DialSheetRequest
{
    static void settle(DialSheet *sheet, bool busy, bool ringing, QString failure)
    {
        sheet->settle(busy, ringing, std::move(failure));
    }
};

namespace dial_sheet {

ToneButton *goButton(const QString &symbol)
{
    auto *button = new ToneButton({symbol, true, [] { return Skins::current().accent; },
        TextStyle::semibold(TextStyle::body()), 40, 16});
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// Runs to its end whether or not the sheet stays: an accepted call always calls `placed`.
QCoro::Task<> request(QString to, QString from, QPointer<DialSheet> sheet, std::function<void()> placed,
    std::stop_token closing)
{
    try {
        QJsonObject reply;
        QString thrown;
        bool failed = false;
        try {
            QJsonObject body;
            body.insert(u"op"_s, u"dial"_s);
            body.insert(u"to"_s, to);
            reply = co_await API::post(u"webapi/calls"_s, body);
        } catch (const std::exception &error) {
            failed = true;
            thrown = Act::describe(error);
        }
        if (failed) {
            if (sheet)
                DialSheetRequest::settle(sheet, false, false, thrown);
            co_return;
        }
        const std::optional<QString> refused = Lenient::refusal(reply, QString());
        if (!refused) {
            if (sheet)
                DialSheetRequest::settle(sheet, true, true, QString());
            if (placed)
                placed();
            // The spinner stays while the phone rings; closing the sheet ends the wait at once.
            co_await Clock::shared().sleep(DialSheet::ringingSeconds, closing);
            if (sheet && sheet->isVisible())
                sheet->accept();
            if (sheet)
                DialSheetRequest::settle(sheet, false, true, QString());
            co_return;
        }
        if (sheet)
            DialSheetRequest::settle(sheet, false, false, DialSheet::refusal(*refused, from));
    } catch (const std::exception &) {
        if (sheet)
            DialSheetRequest::settle(sheet, false, false, QString());
    }
}

} // namespace dial_sheet

DialSheet::DialSheet(DialTarget target, QString from, std::function<void()> placed, QWidget *parent)
    : QDialog(parent)
    , m_from(std::move(from))
    , m_placed(std::move(placed))
    , m_number(new QLineEdit)
    , m_call(dial_sheet::goButton(u"phone.fill"_s))
    , m_ringingGo(dial_sheet::goButton(u"phone.connection"_s))
    , m_busyGo(dial_sheet::goButton(QString()))
    , m_spinner(new Spinner(18, [] { return Ink::onAccent(); }))
    , m_failureLine(WrittenText::label(QString(), TextStyle::caption(), nullptr))
{
    setObjectName(u"calls.sheet.dial"_s);
    setAccessibleName(u"calls.sheet.dial"_s);
    const QString x = CallsPhrases::inSentence(m_from);
    const QString title = L::t(u"חיוג מ-"_s + x, u"Call from "_s + x, u"Звонок с "_s + x);
    setWindowTitle(title);
    setLayoutDirection(L::current() == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPushButton *close = sheetBarButton(u"calls.dial.close"_s, CommonWords::close());
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(sheetBar(close, title, nullptr));

    auto *form = new QVBoxLayout;
    form->setContentsMargins(20, 16, 20, 20);
    form->setSpacing(10);
    auto *numberRow = new QHBoxLayout;
    numberRow->setSpacing(8);
    m_number->setObjectName(u"calls.dial.number"_s);
    m_number->setAccessibleName(u"calls.dial.number"_s);
    m_number->setPlaceholderText(L::t(u"מספר טלפון"_s, u"Phone number"_s, u"Номер телефона"_s));
    // A number reads left to right in every language.
    m_number->setLayoutDirection(Qt::LeftToRight);
    m_number->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter);
    m_number->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_number->setFont(TextStyle::body());
    m_number->setMinimumHeight(34);
    m_number->setText(target.number);
    numberRow->addWidget(m_number, 1);
    auto *contacts = new SymbolButton(u"person.crop.circle"_s, 24, [] { return Skins::current().accent; });
    contacts->setObjectName(u"calls.dial.contacts"_s);
    contacts->setAccessibleName(u"calls.dial.contacts"_s);
    contacts->setFrame({36, 36});
    connect(contacts, &QAbstractButton::clicked, this, &DialSheet::pickContact);
    numberRow->addWidget(contacts, 0, Qt::AlignVCenter);
    form->addLayout(numberRow);

    QLabel *explain = WrittenText::label(
        L::t(
            u"הטלפון שלך יצלצל ממספר ההקלטה. עונים, והשיחה ללקוח יוצאת מ-"_s + x + u" ומוקלטת משני הצדדים."_s,
            u"Your phone rings from "_s + recordingLine()
                + u". Answer, and the call to the client goes out from "_s + x
                + u", recorded on both sides."_s,
            u"Ваш телефон зазвонит с номера записи. Ответьте, и звонок клиенту уйдёт с "_s + x
                + u" с записью обеих сторон."_s),
        TextStyle::footnote(), &Skin::dim);
    explain->setObjectName(u"calls.dial.explain"_s);
    explain->setWordWrap(true);
    form->addWidget(explain);
    form->addSpacing(8);

    // While a request runs the button holds the spinner alone.
    auto *inside = new QHBoxLayout(m_busyGo);
    inside->setContentsMargins({});
    inside->addStretch(1);
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(m_spinner);
    inside->addStretch(1);
    m_busyGo->setEnabled(false);
    m_ringingGo->setEnabled(false);
    m_ringingGo->setText(L::t(u"הטלפון שלך מצלצל…"_s, u"Your phone is ringing…"_s, u"Ваш телефон звонит…"_s));
    m_call->setText(L::t(u"להתקשר"_s, u"Call"_s, u"Позвонить"_s));
    connect(m_call, &QAbstractButton::clicked, this, &DialSheet::place);
    form->addWidget(m_call);
    form->addWidget(m_ringingGo);
    form->addWidget(m_busyGo);

    m_failureLine->setObjectName(u"calls.dial.failure"_s);
    m_failureLine->setWordWrap(true);
    Tint::text(m_failureLine, Ink::pink());
    form->addWidget(m_failureLine);
    form->addStretch(1);
    column->addLayout(form);

    connect(m_number, &QLineEdit::textChanged, this, &DialSheet::render);
    connect(this, &QDialog::finished, this, [this] { m_closing.request_stop(); });
    resize(460, 330);
    render();
}

DialSheet::~DialSheet()
{
    m_closing.request_stop();
}

int DialSheet::numerals(const QString &number)
{
    int count = 0;
    for (qsizetype i = 0; i < number.size(); ++i) {
        char32_t code = number.at(i).unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < number.size() && number.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(number.at(i).unicode(), number.at(i + 1).unicode());
            ++i;
        }
        const QChar::Category category = QChar::category(code);
        if (category == QChar::Number_DecimalDigit || category == QChar::Number_Letter
            || category == QChar::Number_Other)
            ++count;
    }
    return count;
}

QString DialSheet::recordingLine()
{
    return QString::fromUtf8(HOLLOWQUAY_RECORDING_LINE);
}

QString DialSheet::refusal(const QString &code, const QString &from)
{
    if (code == u"bad_number") {
        const QString x = CallsPhrases::inSentence(from);
        return L::t(u"אפשר לחייג רק למספר ישראלי שאינו "_s + x + u"."_s,
            u"Only an Israeli number other than "_s + x + u"."_s,
            u"Можно звонить только на израильский номер, кроме "_s + x + u"."_s);
    }
    if (code == u"no_ring_number")
        return L::t(u"לא הוגדר קו שני לצלצול."_s, u"No second line is set to ring."_s,
            u"Вторая линия для звонка не задана."_s);
    return code;
}

QString DialSheet::number() const
{
    return m_number->text();
}

void DialSheet::place()
{
    settle(true, m_ringing, QString());
    QCoro::connect(dial_sheet::request(
                       m_number->text(), m_from, QPointer<DialSheet>(this), m_placed, m_closing.get_token()),
        qApp, [] {});
}

void DialSheet::settle(bool busy, bool ringing, QString failure)
{
    m_busy = busy;
    m_ringing = ringing;
    m_failure = std::move(failure);
    render();
}

void DialSheet::render()
{
    ToneButton *shown = m_busy ? m_busyGo : m_ringing ? m_ringingGo : m_call;
    for (ToneButton *go : {m_call, m_ringingGo, m_busyGo}) {
        const QString name = go == shown ? u"calls.dial.go"_s : QString();
        go->setObjectName(name);
        go->setAccessibleName(name);
        go->setVisible(go == shown);
    }
    m_spinner->setVisible(m_busy);
    m_call->setEnabled(numerals(m_number->text()) >= 9);
    m_failureLine->setText(m_failure);
    m_failureLine->setVisible(!m_failure.isEmpty());
}

void DialSheet::pickContact()
{
    QPointer<QLineEdit> field(m_number);
    ContactPick::shared().open([field](const QString &picked) {
        if (field)
            field->setText(picked);
    });
}

void DialSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_presetDue) {
        m_presetDue = false;
        if (qEnvironmentVariable("QV_CALLS_DIAL_GO") == u"1")
            place();
    }
}
