#include <QApplication>
#include <QList>

#include <gtest/gtest.h>

#include <memory>

#include "core/lang.h"
#include "kit/styled_label.h"
#include "knowledge/portal/site_apis.h"
#include "knowledge/portal/site_card.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace site_card_layout_test {

namespace {

QString grown(const QString &words, qsizetype size)
{
    QString out;
    out.reserve(size + words.size());
    while (out.size() < size)
        out += words;
    return out;
}

// A site whose every text is some thousands of characters long, as a grown reply has them.
SiteCard::Look longLook()
{
    const QString words = u"The agent signs in with the emailed code and reads the order page "_s;
    SiteApis::SiteRow site;
    site.id = u"long"_s;
    site.name = u"Order desk"_s;
    site.note = grown(words, 20000);
    site.state = u"ready"_s;
    site.auth = {u"password"_s};
    for (int i = 0; i < 3; ++i) {
        SiteApis::Action action;
        action.name = u"track"_s + QString::number(i);
        action.title = grown(words, 8000);
        action.resultLines = {grown(words, 2000)};
        site.actions.append(action);
    }
    SiteCard::Look look;
    look.site = site;
    look.owner = true;
    look.language = L::code();
    return look;
}

// Every text of the card that a layout has placed so far.
QList<StyledLabel *> placed(const QWidget &card)
{
    QList<StyledLabel *> out;
    for (StyledLabel *widget : card.findChildren<StyledLabel *>()) {
        if (widget->testAttribute(Qt::WA_Resized))
            out.append(widget);
    }
    return out;
}

// A list fills a card before it places it: the card showed its parts there and then, which laid
// every text out at a new widget's width (a hundred pixels, thousands of characters in many
// lines) before the list gave the card the width it shows at.
TEST(SiteCardLayout, ACardFilledOffScreenIsLaidOutOnlyWhereItIsPlaced)
{
    L::setCurrent(L::Language::En);
    SiteCard card;
    card.setLook(longLook());
    const QList<StyledLabel *> early = placed(card);
    for (StyledLabel *widget : early)
        ADD_FAILURE() << "laid out before it was placed: " << widget->metaObject()->className() << " "
                      << widget->objectName().toStdString() << " in "
                      << widget->parentWidget()->metaObject()->className() << " at " << widget->width();
    constexpr int width = 520;
    const int height = card.heightForWidth(width);
    EXPECT_GT(height, 200) << "measured with every part";
    card.setGeometry(0, 0, width, height);
    card.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(placed(card).isEmpty());
    for (StyledLabel *widget : placed(card))
        EXPECT_LE(widget->width(), width);
    // A poll that changes one action on the card on screen puts the new row in its old place.
    SiteCard::Look look = card.look();
    look.site.actions[1].title = grown(u"A new title for the second action "_s, 8000);
    ASSERT_TRUE(card.setLook(look));
    QCoreApplication::processEvents();
    EXPECT_FALSE(card.grab().isNull());
    L::setCurrent(L::Language::En);
}

} // namespace

} // namespace site_card_layout_test
