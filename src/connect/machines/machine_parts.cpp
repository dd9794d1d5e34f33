#include "connect/machines/machine_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "connect/accounts/account_parts.h"
#include "kit/tint.h"
#include "kit/written_text.h"

namespace MachineParts {

QLabel *label(const QString &content, const QFont &font, Tone Skin::*tone)
{
    QLabel *made = WrittenText::label(content, font, tone);
    made->setWordWrap(false);
    return made;
}

QLabel *toned(const QString &content, const QFont &font, const Tone &tone)
{
    QLabel *made = label(content, font, nullptr);
    Tint::text(made, tone);
    return made;
}

QHBoxLayout *row(QVBoxLayout *column, int spacing)
{
    auto *made = new QHBoxLayout;
    made->setContentsMargins({});
    made->setSpacing(spacing);
    column->addLayout(made);
    return made;
}

} // namespace MachineParts
