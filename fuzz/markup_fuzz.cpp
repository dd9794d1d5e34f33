/*
 * Runs one text through the Markup functions and checks their results against each other and
 * against the input. The attributed form is the reference for the shown form, which in turn is the
 * reference for the blocks; the directed form and the pieces are held against the input itself. A
 * broken rule aborts, so the fuzzer keeps the text.
 */
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "core/markup.h"
#include "core/open_address.h"
#include "fuzz_text.h"

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "markup fuzz: %s\n", what);
    std::abort();
}

void check(const Markup::Styled &styled)
{
    // The end of the runs seen so far. Each run must start exactly there, which rules out gaps and
    // overlaps; an empty text passes with no runs.
    qsizetype at = 0;
    for (const Markup::Run &run : styled.runs) {
        if (run.start != at || run.length <= 0)
            fail("runs do not cover the text in order");
        at += run.length;
        if (!run.link.isEmpty() && !canOpenAddress(run.link))
            fail("a link that the opening helper would refuse");
    }
    if (at != styled.text.size())
        fail("runs do not reach the end of the text");
}

// Applied to both sides of a comparison, because the input may hold these characters itself.
QString withoutMarks(QString text)
{
    for (const char16_t mark : {u'\u200E', u'\u200F', u'\u2066', u'\u2067', u'\u2069'})
        text.remove(QChar(mark));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);

    const Markup::Styled attributed = Markup::attributed(text);
    check(attributed);
    const Markup::Styled shown = Markup::shown(text);
    check(shown);
    // Marks and isolates are the only characters the shown form adds.
    if (withoutMarks(shown.text) != withoutMarks(attributed.text))
        fail("shown differs from attributed beyond marks and isolates");

    // Blocks are the shown text cut at line feeds, one line feed taken from the end of each.
    const QList<Markup::Block> blocks = Markup::blocks(text);
    QString joined;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        check(blocks[i].text);
        if (i > 0)
            joined += u'\n';
        joined += blocks[i].text.text;
    }
    // A closing line feed makes no block of its own, so it is put back here: "a\nb\n" joins to
    // "a\nb" and gains one. After a closing "\r\n" nothing is added, so the joined blocks must
    // already end in it.
    if (shown.text.endsWith(u'\n') && !shown.text.endsWith(u"\r\n"_s))
        joined += u'\n';
    if (joined != shown.text)
        fail("blocks do not add up to the shown text");

    const QString directed = Markup::directed(text);
    if (withoutMarks(directed).size() != withoutMarks(text).size())
        fail("directed changed the text beyond its marks");

    const QList<Markup::Piece> pieces = Markup::pieces(text);
    if (pieces.isEmpty())
        fail("no pieces");
    for (const Markup::Piece &piece : pieces) {
        if (piece.kind != Markup::Piece::Kind::Table)
            continue;
        for (const QStringList &row : piece.rows) {
            if (row.size() != piece.head.size())
                fail("a row with another number of cells than the head");
        }
    }
    // A lone text piece must be the input unchanged, marks and line ends included.
    if (pieces.size() == 1 && pieces.first().kind == Markup::Piece::Kind::Text && pieces.first().text != text)
        fail("a text without tables came back changed");

    (void)Markup::lean(text);
    return 0;
}
