#include "system/calls/calls_sheets.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/bidi.h"
#include "core/lang.h"
#include "kit/sheet_bar.h"
#include "system/calls/calls_phrases.h"

using namespace Qt::StringLiterals;

namespace calls_sheets {

QDialog *sheet(QWidget *over, const QString &id, const QString &title, std::function<void()> closed)
{
    auto *made = new QDialog(over ? over->window() : nullptr);
    made->setObjectName(id);
    made->setAccessibleName(id);
    made->setWindowModality(Qt::WindowModal);
    made->setAttribute(Qt::WA_DeleteOnClose);
    made->setWindowTitle(title);
    QObject::connect(made, &QDialog::finished, made, [closed = std::move(closed)] {
        if (closed)
            closed();
    });
    auto *column = new QVBoxLayout(made);
    column->setContentsMargins(0, 0, 0, 0);
    QPushButton *close = sheetBarButton(id + u".close"_s, L::t(u"סגירה"_s, u"Close"_s, u"Закрыть"_s));
    QObject::connect(close, &QPushButton::clicked, made, &QDialog::reject);
    column->addWidget(sheetBar(nullptr, title, close));
    column->addStretch(1);
    made->resize(460, 240);
    return made;
}

} // namespace calls_sheets

namespace CallsSheets {

QDialog *dial(
    QWidget *over, DialTarget target, QString from, std::function<void()>, std::function<void()> closed)
{
    const QString x = CallsPhrases::inSentence(from);
    QDialog *made = calls_sheets::sheet(over, u"calls.sheet.dial"_s,
        L::t(u"חיוג מ-"_s + x, u"Call from "_s + x, u"Звонок с "_s + x), std::move(closed));
    made->setProperty("dialNumber", target.number);
    made->open();
    return made;
}

QDialog *login(QWidget *over, std::function<void()> closed)
{
    QDialog *made = calls_sheets::sheet(over, u"calls.sheet.login"_s,
        L::t(u"פרטי התחברות לאפליקציית SIP"_s, u"SIP app sign-in"_s, u"Вход для SIP-приложения"_s),
        std::move(closed));
    made->open();
    return made;
}

} // namespace CallsSheets
