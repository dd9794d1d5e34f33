#include <gtest/gtest.h>

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/bidi.h"

using namespace Qt::StringLiterals;

namespace bidi_layout_test {

namespace {

bool directionControl(QChar unit)
{
    const char16_t u = unit.unicode();
    return u == Bidi::leftToRightMark || u == Bidi::rightToLeftMark || (u >= 0x202A && u <= 0x202E)
        || (u >= 0x2066 && u <= 0x2069);
}

QString withoutSpaces(const QString &text)
{
    QString out;
    for (const QChar unit : text) {
        if (!unit.isSpace() && !directionControl(unit))
            out += unit;
    }
    return out;
}

// One line of `text` laid out by Qt in a paragraph of `direction`.
struct Laid
{
    Laid(const QString &text, Qt::LayoutDirection direction)
        : layout(text, QFont())
    {
        QTextOption option;
        option.setTextDirection(direction);
        layout.setTextOption(option);
        layout.beginLayout();
        line = layout.createLine();
        line.setLineWidth(4000);
        layout.endLayout();
    }

    // The characters as Qt draws them, from left to right, without spaces and direction controls:
    // each drawn glyph is read back to the character of the text it draws.
    QString drawn() const
    {
        const QString &text = layout.text();
        std::vector<std::pair<qreal, QChar>> glyphs;
        for (const QGlyphRun &run : layout.glyphRuns()) {
            const QRawFont font = run.rawFont();
            QHash<quint32, QChar> back;
            for (const QChar unit : text) {
                if (unit.isSpace() || directionControl(unit))
                    continue;
                const QList<quint32> found = font.glyphIndexesForString(QString(unit));
                if (!found.isEmpty() && found.first() != 0)
                    back.insert(found.first(), unit);
            }
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> at = run.positions();
            for (qsizetype i = 0; i < indexes.size() && i < at.size(); ++i) {
                if (const auto unit = back.constFind(indexes[i]); unit != back.constEnd())
                    glyphs.emplace_back(at[i].x(), *unit);
            }
        }
        std::stable_sort(
            glyphs.begin(), glyphs.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QString out;
        for (const auto &glyph : glyphs)
            out += glyph.second;
        return out;
    }

    // Where the caret stands before the character at `index`.
    qreal caret(int index) const { return line.cursorToX(index); }

    QTextLayout layout;
    QTextLine line;
};

QString reversed(QString text)
{
    std::reverse(text.begin(), text.end());
    return text;
}

const QString hebrewBefore = u"סך הכול "_s;
const QString hebrewAfter = u" בחודש"_s;
const QString englishBefore = u"Total "_s;
const QString englishAfter = u" this month"_s;

struct Sentence
{
    QString text;
    int first = 0; // index of the run's first character
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

Sentence hebrewSentence(const QString &run)
{
    const QString text = hebrewBefore + run + hebrewAfter;
    int first = int(hebrewBefore.size());
    while (directionControl(text[first]))
        ++first;
    return {text, first, Qt::RightToLeft};
}

Sentence englishSentence(const QString &run)
{
    const QString text = englishBefore + run + englishAfter;
    int first = int(englishBefore.size());
    while (directionControl(text[first]))
        ++first;
    return {text, first, Qt::LeftToRight};
}

// What Qt 6.4 does with the direction controls, around "-3%" in a Hebrew sentence and around a
// Hebrew phrase with a number in an English one: without any the sign and the unit move to the
// wrong sides, and a Hebrew phrase that opens with a count ("3 files") reads with the count on
// the wrong side; every isolate, embedding and pair of marks keeps the run in one piece.
struct ControlCase
{
    const char *name;
    QString open;
    QString close;
    bool inOrder;
};
class ControlsAroundAFigure : public testing::TestWithParam<ControlCase>
{
};

TEST_P(ControlsAroundAFigure, InAHebrewSentence)
{
    const ControlCase &row = GetParam();
    const Sentence sentence = hebrewSentence(row.open + u"-3%"_s + row.close);
    const QString drawn = Laid(sentence.text, sentence.direction).drawn();
    const QString inOrder
        = reversed(withoutSpaces(hebrewAfter)) + u"-3%"_s + reversed(withoutSpaces(hebrewBefore));
    EXPECT_EQ(drawn == inOrder, row.inOrder) << drawn.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Qt, ControlsAroundAFigure,
    testing::Values(ControlCase {"none", QString(), QString(), false},
        ControlCase {"leftToRightIsolate", u"\u2066"_s, u"\u2069"_s, true},
        ControlCase {"firstStrongIsolate", u"\u2068"_s, u"\u2069"_s, true},
        ControlCase {"leftToRightEmbedding", u"\u202A"_s, u"\u202C"_s, true},
        ControlCase {"marks", u"\u200E"_s, u"\u200E"_s, true},
        ControlCase {"isolateLedByItsMark", u"\u2066\u200E"_s, u"\u2069"_s, true}),
    [](const auto &row) { return std::string(row.param.name); });

class HebrewControlsInEnglish : public testing::TestWithParam<ControlCase>
{
};

TEST_P(HebrewControlsInEnglish, KeepTheCountAtTheHebrewStart)
{
    const ControlCase &row = GetParam();
    const Sentence sentence = englishSentence(row.open + u"3 קבצים"_s + row.close);
    const QString drawn = Laid(sentence.text, sentence.direction).drawn();
    EXPECT_EQ(drawn == u"Totalםיצבק3thismonth"_s, row.inOrder) << drawn.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Qt, HebrewControlsInEnglish,
    testing::Values(ControlCase {"none", QString(), QString(), false},
        ControlCase {"rightToLeftIsolate", u"\u2067"_s, u"\u2069"_s, true},
        ControlCase {"rightToLeftEmbedding", u"\u202B"_s, u"\u202C"_s, true},
        ControlCase {"marks", u"\u200F"_s, u"\u200F"_s, true},
        ControlCase {"isolateLedByItsMark", u"\u2067\u200F"_s, u"\u2069"_s, true}),
    [](const auto &row) { return std::string(row.param.name); });

// Qt draws a plain isolate right but reports the position just inside it at the outer run's edge:
// the caret before "-" stands right of the "3" in a Hebrew sentence. The leading mark takes that
// position, and the minus measures where it is drawn.
TEST(IsolateCaret, TheLeadingMarkPutsTheFirstCharacterWhereItIsDrawn)
{
    const Sentence plain = hebrewSentence(Bidi::isolated(u"-3%"_s, false));
    const Laid plainLaid(plain.text, plain.direction);
    EXPECT_GT(plainLaid.caret(plain.first), plainLaid.caret(plain.first + 1));

    const Sentence marked = hebrewSentence(Bidi::isolatedWithMark(u"-3%"_s, false));
    const Laid markedLaid(marked.text, marked.direction);
    EXPECT_LT(markedLaid.caret(marked.first), markedLaid.caret(marked.first + 1));
    EXPECT_LT(markedLaid.caret(marked.first + 1), markedLaid.caret(marked.first + 2));
}

TEST(IsolateCaret, AnEmptyTextGetsNoMark)
{
    EXPECT_EQ(Bidi::isolatedWithMark(QString(), false), u"\u2066\u2069"_s);
    EXPECT_EQ(Bidi::isolatedWithMark(QString(), true), u"\u2067\u2069"_s);
    EXPECT_EQ(Bidi::isolatedWithMark(u"-3%"_s, false), u"\u2066\u200E-3%\u2069"_s);
    EXPECT_EQ(Bidi::isolatedWithMark(u"שלום"_s, true), u"\u2067\u200Fשלום\u2069"_s);
}

// What the helpers make of the runs our sentences hold, as Qt draws them inside a sentence of
// either direction: the run reads in its own direction, in one piece, between the sentence's words.
struct RunCase
{
    const char *name;
    QString run;
    QString drawn; // the run as drawn, from left to right, without spaces
};
class IsolatedRun : public testing::TestWithParam<RunCase>
{
};

TEST_P(IsolatedRun, DrawsInOnePieceInAHebrewSentence)
{
    const RunCase &row = GetParam();
    const QString expected
        = reversed(withoutSpaces(hebrewAfter)) + row.drawn + reversed(withoutSpaces(hebrewBefore));
    for (const QString &run : {Bidi::isolated(row.run), Bidi::isolatedByHebrew(row.run),
             Bidi::isolatedWithMark(row.run, Bidi::lean(row.run).value_or(false))}) {
        const Sentence sentence = hebrewSentence(run);
        EXPECT_EQ(Laid(sentence.text, sentence.direction).drawn(), expected);
    }
}

TEST_P(IsolatedRun, DrawsInOnePieceInAnEnglishSentence)
{
    const RunCase &row = GetParam();
    const QString expected = withoutSpaces(englishBefore) + row.drawn + withoutSpaces(englishAfter);
    for (const QString &run : {Bidi::isolated(row.run), Bidi::isolatedByHebrew(row.run),
             Bidi::isolatedWithMark(row.run, Bidi::lean(row.run).value_or(false))}) {
        const Sentence sentence = englishSentence(run);
        EXPECT_EQ(Laid(sentence.text, sentence.direction).drawn(), expected);
    }
}

// With its mark, the caret before the run's first character stands at the run's reading start.
TEST_P(IsolatedRun, WithItsMarkTheCaretStartsTheRunOnItsReadingSide)
{
    const RunCase &row = GetParam();
    const bool rightToLeft = Bidi::lean(row.run).value_or(false);
    for (const Sentence &sentence : {hebrewSentence(Bidi::isolatedWithMark(row.run, rightToLeft)),
             englishSentence(Bidi::isolatedWithMark(row.run, rightToLeft))}) {
        const Laid laid(sentence.text, sentence.direction);
        const int first = sentence.first + 1; // past the mark
        if (rightToLeft)
            EXPECT_GT(laid.caret(first), laid.caret(first + 1)) << sentence.text.toStdString();
        else
            EXPECT_LT(laid.caret(first), laid.caret(first + 1)) << sentence.text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, IsolatedRun,
    testing::Values(RunCase {"minus", u"-3%"_s, u"-3%"_s}, RunCase {"plus", u"+12"_s, u"+12"_s},
        RunCase {"percent", u"97.5%"_s, u"97.5%"_s},
        RunCase {"fraction", u"18250 / 50000"_s, u"18250/50000"_s}, RunCase {"time", u"12:05"_s, u"12:05"_s},
        RunCase {"phone", u"+972 3 763 0500"_s, u"+97237630500"_s},
        RunCase {"latin", u"Gateway"_s, u"Gateway"_s}, RunCase {"latinWords", u"Model B 2"_s, u"ModelB2"_s},
        RunCase {"cyrillic", u"Привет"_s, u"Привет"_s},
        RunCase {"cyrillicWords", u"Отчёт за март"_s, u"Отчётзамарт"_s},
        RunCase {"hebrewWithNumber", u"שלום 5"_s, u"5םולש"_s},
        RunCase {"hebrewWords", u"דוח חודשי"_s, u"ישדוחחוד"_s},
        RunCase {"hebrewCount", u"3 קבצים"_s, u"םיצבק3"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace bidi_layout_test
