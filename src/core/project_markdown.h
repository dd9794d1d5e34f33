#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "core/markup.h"
#include "core/project_task.h"

// The Markdown of a project app's pages: our own line-oriented dialect, cut into a flat list of
// blocks that a view draws one below the other. Blocks never hold blocks (a quote's text is
// parsed again when it is drawn), lists have two levels, and inline marks stay in the texts for
// inlineText. Everything here is pure, never fails and may run on any thread.
namespace ProjectMarkdown {

struct Item
{
    int depth = 0; // 0 or 1
    QString text;

    bool operator==(const Item &other) const = default;
};

struct Block
{
    enum class Kind { Heading, Paragraph, List, Tasks, Quote, Code, Table, Rule };

    Kind kind = Kind::Paragraph;
    int level = 0; // Heading: 2 for "#" up to 5 for "####"
    QString text; // Heading, Paragraph, Quote (may hold Markdown again), Code (as written)
    QList<Item> items; // List, never empty
    bool ordered = false; // List
    QList<ProjectTask> tasks; // Tasks, never empty
    QStringList head; // Table
    QList<QStringList> rows; // Table; a row keeps the cells it has, more or fewer than head

    static Block heading(int level, QString text);
    static Block paragraph(QString text);
    static Block list(QList<Item> items, bool ordered);
    static Block taskList(QList<ProjectTask> tasks);
    static Block quote(QString text);
    static Block code(QString text);
    static Block table(QStringList head, QList<QStringList> rows);
    static Block rule();

    bool operator==(const Block &other) const = default;
};

size_t qHash(const Item &item, size_t seed = 0);
size_t qHash(const Block &block, size_t seed = 0);

// The blocks of a page, in reading order. Task items are numbered from 0 over the whole text, so
// the same text always gives the same ordinals. Linear in the text, whatever the text.
QList<Block> parse(const QString &text);

// One short text (a block's text, a table cell, a task's title) as styled runs: emphasis, strong
// emphasis, inline code, strikethrough and links, with white space kept as written and block
// syntax left as it stands. A link becomes one only when openAddress would open it; any other
// target stays text as typed. Every text reads as inline Markdown, so this never falls back to
// the plain text: unmatched marks simply show as typed.
Markup::Styled inlineText(const QString &text);

// The text without the spaces and tabs at its ends: every Unicode space separator and the tab,
// never a line break (a lone carriage return stays).
QStringView trimmed(QStringView text);

} // namespace ProjectMarkdown
