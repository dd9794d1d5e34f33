#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <optional>

// The light markup of the agent's answers and of the service's texts, turned into styled runs:
// the tags b, strong, i, em, u, s, code, pre, blockquote and a with href, bold between double
// asterisks, Markdown and bare links to web and mail addresses, five entities and a few
// backslash escapes. Every operation is pure, never fails and may run on any thread.
namespace Markup {

// The inline styles of a run, as bits.
enum class Intent : int {
    Emphasized = 1, // italic
    StronglyEmphasized = 2, // bold
    Code = 4, // monospaced
    Strikethrough = 32,
};
Q_DECLARE_FLAGS(Intents, Intent)

struct Run
{
    qsizetype start = 0;
    qsizetype length = 0;
    Intents intents;
    QUrl link; // empty unless the run is a link; only ever http, https or mailto

    bool operator==(const Run &other) const;
};

// A text and its runs. The runs cover the text end to end, in order, and no two neighbours carry
// the same style.
struct Styled
{
    QString text;
    QList<Run> runs;

    // The link of the character at `position`, empty when it has none.
    QUrl linkAt(qsizetype position) const;
    bool operator==(const Styled &other) const = default;
};

// Styles and links only.
Styled attributed(const QString &text);

// As attributed, plus a direction mark at the start of every line and isolates around embedded
// runs of the other direction.
Styled shown(const QString &text);

struct Block
{
    Styled text;
    bool rtl = false;

    bool operator==(const Block &other) const = default;
};

// The shown text cut into runs of lines of one direction; blank lines join the run before them.
QList<Block> blocks(const QString &text);

// Every line of the plain text prefixed with its mark; no styles, no isolates.
QString directed(const QString &text);

// True for right-to-left, false for left-to-right, absent when the text has no letters.
std::optional<bool> lean(QStringView text);

// A text cut into plain text and pipe tables, so that a view can draw each table as a grid.
struct Piece
{
    enum class Kind { Text, Table };

    Kind kind = Kind::Text;
    QString text; // Text only
    QStringList head; // Table only
    QList<QStringList> rows; // Table only; each row has exactly as many cells as head

    static Piece plain(QString text);
    static Piece table(QStringList head, QList<QStringList> rows);
    bool operator==(const Piece &other) const = default;
};

// Never empty; a text without a table is one text piece holding the text unchanged.
QList<Piece> pieces(const QString &text);

} // namespace Markup

Q_DECLARE_OPERATORS_FOR_FLAGS(Markup::Intents)
