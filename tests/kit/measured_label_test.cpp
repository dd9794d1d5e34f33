/*
 * Checks that MeasuredLabel gives the same heightForWidth() answers as a plain QLabel, both after
 * something that moves its lines has changed and over a long run of widths. Placed sets up one
 * label of either kind in its own parent, so a test builds two of them, treats both alike and
 * takes the plain one as the truth. The parameterised test measures first, so that there is an old
 * answer to be wrong with, then applies one ChangeCase to both and compares again.
 */
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>

#include "kit/measured_label.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace measured_label_test {

namespace {

const QString sentence = u"Every word of this sentence wraps at the label's width, and a remembered height "
                         u"must follow whatever moves its lines."_s;
// The three heights are compared as one list, so a change counts as moving the lines if it alters
// the height at one of these widths, while the answer must match at all of them.
const QList<int> widths {90, 160, 320};

// A label as the kit makes one, alone in a parent that can hand a font down to it.
struct Placed
{
    // Takes ownership of the label: setParent() hands it to the parent, which deletes it, so the
    // raw label pointer is good only as long as this Placed.
    explicit Placed(QLabel *made)
        : parent(std::make_unique<QWidget>())
        , label(made)
    {
        label->setParent(parent.get());
        label->setText(sentence);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    QList<int> heights() const
    {
        QList<int> out;
        for (const int width : widths)
            out.append(label->heightForWidth(width));
        return out;
    }

    std::unique_ptr<QWidget> parent;
    QLabel *label;
};

} // namespace

struct ChangeCase
{
    const char *name;
    std::function<void(QLabel &, QWidget &parent)> change;
};

void PrintTo(const ChangeCase &row, std::ostream *out)
{
    *out << row.name;
}

// The label has been measured at every width; after the change it answers as a plain label
// that was never measured, and the change did move its lines.
class MeasuredAfterChange : public testing::TestWithParam<ChangeCase>
{
};

TEST_P(MeasuredAfterChange, AnswersAsAFreshMeasure)
{
    Placed measured(new MeasuredLabel);
    Placed plain(new QLabel);
    const QList<int> before = measured.heights();
    ASSERT_EQ(before, plain.heights());
    ASSERT_EQ(before, measured.heights()); // asked twice: the second answer is the remembered one

    // Both labels get the same change through the same function, so a difference afterwards can
    // only come from the kind of label.
    GetParam().change(*measured.label, *measured.parent);
    GetParam().change(*plain.label, *plain.parent);
    QApplication::processEvents(); // a style sheet reaches the font through posted events

    const QList<int> after = plain.heights();
    ASSERT_NE(after, before) << "the change does not move the lines, so it proves nothing";
    EXPECT_EQ(measured.heights(), after);
}

INSTANTIATE_TEST_SUITE_P(Rows, MeasuredAfterChange,
    testing::Values(ChangeCase {"longerText",
                        [](QLabel &label, QWidget &) { label.setText(sentence + u' ' + sentence); }},
        ChangeCase {"shorterText", [](QLabel &label, QWidget &) { label.setText(u"Short."_s); }},
        ChangeCase {"sameLengthNarrowerLetters",
            [](QLabel &label, QWidget &) { label.setText(QString(sentence.size(), u'i')); }},
        ChangeCase {"biggerFont",
            [](QLabel &label, QWidget &) {
                QFont font = label.font();
                font.setPointSizeF(font.pointSizeF() * 2);
                label.setFont(font);
            }},
        ChangeCase {"fontFromTheParent",
            [](QLabel &label, QWidget &parent) {
                QFont font = label.font();
                font.setPointSizeF(font.pointSizeF() * 2);
                // Nothing is set on the label itself here; the new font reaches it by inheritance
                // from the parent.
                parent.setFont(font);
            }},
        ChangeCase {
            "styleSheetFont", [](QLabel &label, QWidget &) { label.setStyleSheet(u"font-size: 30px"_s); }},
        ChangeCase {
            "contentsMargins", [](QLabel &label, QWidget &) { label.setContentsMargins(30, 20, 30, 20); }},
        ChangeCase {"margin", [](QLabel &label, QWidget &) { label.setMargin(15); }},
        ChangeCase {"indent", [](QLabel &label, QWidget &) { label.setIndent(60); }},
        ChangeCase {"noWrap", [](QLabel &label, QWidget &) { label.setWordWrap(false); }},
        ChangeCase {"richText",
            [](QLabel &label, QWidget &) {
                label.setText(u"One<br>two<br>three"_s);
                label.setTextFormat(Qt::RichText);
            }},
        ChangeCase {"plainToRichSameText",
            [](QLabel &label, QWidget &) {
                label.setText(u"One<br>two<br>three"_s);
                label.setTextFormat(Qt::PlainText);
                (void)label.heightForWidth(widths.first());
                // The first width was measured just now with this very string as plain text, tags
                // and all. Only the format differs from here on, so a height remembered by text
                // and width alone would come back wrong.
                label.setTextFormat(Qt::RichText);
            }}),
    [](const testing::TestParamInfo<ChangeCase> &info) { return std::string(info.param.name); });

// Each width has a height of its own, also when more widths were asked than are kept.
TEST(MeasuredLabel, EveryWidthHasItsOwnHeight)
{
    Placed measured(new MeasuredLabel);
    Placed plain(new QLabel);
    QList<int> seen;
    // Widths 40 to 640 in steps of 20 make 31 a round. In the second round each width comes back
    // after the 30 others have been asked.
    for (int round = 0; round < 2; ++round)
        for (int width = 40; width <= 640; width += 20) {
            const int height = measured.label->heightForWidth(width);
            EXPECT_EQ(height, plain.label->heightForWidth(width)) << "width " << width << ", round " << round;
            seen.append(height);
        }
    // Compares width 40 with width 640, so one constant height for everything cannot pass.
    EXPECT_NE(seen.first(), seen.last());
}

} // namespace measured_label_test
