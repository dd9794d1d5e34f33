#include "system/calls/calls_sheets.h"

#include <QDialog>

#include "system/calls/dial_sheet.h"
#include "system/calls/sip_login_sheet.h"

namespace calls_sheets {

void present(QDialog *sheet, std::function<void()> closed)
{
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(sheet, &QDialog::finished, sheet, [closed = std::move(closed)] {
        if (closed)
            closed();
    });
    sheet->open();
}

} // namespace calls_sheets

namespace CallsSheets {

QDialog *dial(QWidget *over, DialTarget target, QString from, std::function<void()> placed,
    std::function<void()> closed)
{
    auto *sheet = new DialSheet(
        std::move(target), std::move(from), std::move(placed), over ? over->window() : nullptr);
    calls_sheets::present(sheet, std::move(closed));
    return sheet;
}

QDialog *login(QWidget *over, std::function<void()> closed)
{
    auto *sheet = new SipLoginSheet(over ? over->window() : nullptr);
    calls_sheets::present(sheet, std::move(closed));
    return sheet;
}

} // namespace CallsSheets
