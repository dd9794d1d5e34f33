#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "kit/card.h"
#include "kit/styled_label.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace card_test {

namespace {

QString longText()
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text += u"Every line of this sentence wraps at the card's width and must stay in sight. "_s;
    return text;
}

void settle()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

} // namespace

// A card kept to its size hint, which counts a wrapped text as one line, cut long texts short on
// every page that did not work around it.
class LongTextInACard : public testing::TestWithParam<int>
{
};

TEST_P(LongTextInACard, IsNotCut)
{
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    auto *card = new Card;
    auto *label = new QLabel(longText());
    label->setWordWrap(true);
    card->add(label);
    auto *styled = new StyledLabel(Markup::Styled {longText(), {}}, QFont());
    card->add(styled);
    column->addWidget(card);
    column->addStretch(1);
    page.resize(480, 12000);
    page.show();
    settle();
    page.resize(GetParam(), 12000);
    settle();
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_GE(styled->height(), styled->heightForWidth(styled->width()));
    EXPECT_LE(styled->geometry().bottom(), card->contentsRect().bottom());
    EXPECT_LT(card->height(), page.height()); // as tall as its content, no taller
}

INSTANTIATE_TEST_SUITE_P(Widths, LongTextInACard, testing::Values(480, 260, 900),
    [](const auto &row) { return "width" + std::to_string(row.param); });

} // namespace card_test
