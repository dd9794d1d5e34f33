/*
 * Parses Markdown into a list of blocks and serves them as rows to the lazy column it derives
 * from. setText() fills the blocks and a parallel list of hashes, then reloads; the row methods
 * read both by index. fillRow() hands a block to a BlockRow, which builds its widget through
 * blockWidget() or keeps the one it has. New checks do not parse again: they raise a generation
 * number, by which a kept row knows that its task cards are out of date.
 */
#include "kit/night_area.h"
#include "kit/project_markdown_view.h"

#include <QFontMetricsF>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "core/markup.h"
#include "kit/markdown_blocks.h"
#include "kit/project_table.h"
#include "kit/skins.h"
#include "kit/styled_label.h"
#include "kit/text_style.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int markdownBlockGap = 12;
constexpr qreal markdownParagraphSpacing = 4;

using Block = ProjectMarkdown::Block;

// The row of one block in the column: it holds the block's widget and makes it anew only when
// the row comes to show another block, so that a task row keeps its cards across new checks.
class BlockRow final : public QWidget
{
public:
    explicit BlockRow(QWidget *parent)
        : QWidget(parent)
    { }

    // Hides QWidget::show() for calls made on a BlockRow: this one chooses the content and does
    // not make the row itself visible.
    void show(const Block &block, size_t hash, const std::optional<ProjectChecks> &checks, int generation)
    {
        // The hash is compared first because it is cheap; the full comparison still follows, as
        // two different blocks may share a hash.
        if (m_shown && m_hash == hash && m_block == block) {
            if (m_generation != generation) {
                // Other kinds of block do not depend on the checks, so for them just the
                // generation is noted.
                if (auto *tasks = qobject_cast<MarkdownTasks *>(m_shown))
                    tasks->setChecks(checks);
                m_generation = generation;
            }
            return;
        }
        if (m_shown) {
            // Out of the tree at once (a search by name must not find it), deleted once whatever
            // event it may be handling is over.
            m_shown->hide();
            m_shown->setParent(nullptr);
            m_shown->deleteLater();
        }
        m_block = block;
        m_hash = hash;
        m_generation = generation;
        // Depth 0: a row of the column stands outside any quote.
        m_shown = ProjectMarkdownView::blockWidget(block, checks, 0, this);
        m_shown->setGeometry(rect());
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_shown->show();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        if (!m_shown)
            return 0;
        // A negative height means that the widget has no height for this width, and its size hint
        // is used instead.
        const int height = m_shown->hasHeightForWidth() ? m_shown->heightForWidth(width) : -1;
        return height >= 0 ? height : m_shown->sizeHint().height();
    }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (m_shown)
            m_shown->setGeometry(rect());
    }

private:
    Block m_block;
    size_t m_hash = 0;
    // The view's generations start at 0, so -1 matches none of them.
    int m_generation = -1;
    QWidget *m_shown = nullptr;
};

// What an unmeasured block is taken to need, so that the scroll bar of a long page is about right
// before its blocks have been seen.
struct Estimate
{
    qreal line = 0; // a line of body text
    qreal character = 0; // an average character of it
    qreal code = 0; // a line of code

    static const Estimate &shared()
    {
        // Worked out at the first call rather than at program start, since font metrics need the
        // application object to exist.
        static const Estimate estimate = [] {
            const QFontMetricsF body(TextStyle::body());
            const QFontMetricsF code(TextStyle::footnote());
            return Estimate {
                body.lineSpacing() + markdownParagraphSpacing, body.averageCharWidth(), code.lineSpacing()};
        }();
        return estimate;
    }

    int text(qsizetype characters, int width) const
    {
        // Empty text still counts as one line, and the lower limit of 100 guards the division
        // against a tiny or negative width. With characters 7 wide, 1000 of them in a width of 350
        // make 20 lines.
        const qreal lines = std::ceil(std::max<qreal>(1, characters * character / std::max(width, 100)));
        return int(lines * line);
    }
};

} // namespace

ProjectMarkdownView::ProjectMarkdownView(QWidget *parent)
    : LazyColumn(parent)
{
    setSpacing(markdownBlockGap);
}

ProjectMarkdownView::ProjectMarkdownView(
    const QString &text, std::optional<ProjectChecks> checks, QWidget *parent)
    : ProjectMarkdownView(parent)
{
    // Set before setText(), so that the first rows are filled with these checks.
    m_checks = std::move(checks);
    setText(text);
}

ProjectMarkdownView::~ProjectMarkdownView() = default;

void ProjectMarkdownView::setText(const QString &text)
{
    // m_parsed lets the first call through even when the text is empty and so equals the initial
    // m_text.
    if (m_parsed && text == m_text)
        return;
    m_parsed = true;
    m_text = text;
    m_blocks = ProjectMarkdown::parse(text);
    // One hash for each block, at the same index; both lists must be complete before reload(), as
    // rowKey() and rowHash() read them together.
    m_hashes.resize(m_blocks.size());
    for (qsizetype row = 0; row < m_blocks.size(); ++row)
        m_hashes[row] = qHash(m_blocks[row]);
    reload();
}

void ProjectMarkdownView::setChecks(std::optional<ProjectChecks> checks)
{
    m_checks = std::move(checks);
    ++m_checksGeneration;
    int first = -1;
    int last = -1;
    for (int row = 0; row < int(m_blocks.size()); ++row) {
        if (m_blocks[row].kind == Block::Kind::Tasks) {
            if (first < 0)
                first = row;
            last = row;
        }
    }
    // One span from the first task list to the last: lists in rows 2 and 7 refresh 2 to 7. The
    // rows between keep their widgets, since their blocks have not changed.
    if (first >= 0)
        refresh(first, last);
}

Qt::LayoutDirection ProjectMarkdownView::direction(const ProjectMarkdown::Block &block)
{
    QString text;
    switch (block.kind) {
    case Block::Kind::Heading:
    case Block::Kind::Paragraph:
    case Block::Kind::Quote:
        text = block.text;
        break;
    case Block::Kind::List:
        // The whole list takes the direction of its first item.
        if (!block.items.isEmpty())
            text = block.items.first().text;
        break;
    case Block::Kind::Tasks:
        if (!block.tasks.isEmpty()) {
            const ProjectTask &first = block.tasks.first();
            // The detail decides when there is one, and the title otherwise.
            text = first.detail.isEmpty() ? first.title : first.detail;
        }
        break;
    case Block::Kind::Table:
        text = block.head.join(u' ');
        break;
    case Block::Kind::Code:
    case Block::Kind::Rule:
        return Qt::LeftToRight;
    }
    // Text that leans neither way, empty text included, is laid out left to right.
    return Markup::lean(text).value_or(false) ? Qt::RightToLeft : Qt::LeftToRight;
}

QWidget *ProjectMarkdownView::blockWidget(const ProjectMarkdown::Block &block,
    const std::optional<ProjectChecks> &checks, int depth, QWidget *parent)
{
    QWidget *widget = nullptr;
    switch (block.kind) {
    case Block::Kind::Heading:
        widget = new MarkdownHeading(block.level, block.text, parent);
        break;
    case Block::Kind::Paragraph: {
        auto *label = new StyledLabel(ProjectMarkdown::inlineText(block.text), TextStyle::body(), parent);
        label->setTone([] { return Skins::current().text.opacity(0.92); });
        label->setLineSpacing(markdownParagraphSpacing);
        widget = label;
        break;
    }
    case Block::Kind::List:
        widget = new MarkdownList(block.items, block.ordered, parent);
        break;
    case Block::Kind::Tasks:
        widget = new MarkdownTasks(block.tasks, checks, parent);
        break;
    case Block::Kind::Quote:
        // The checks are not passed on, so tasks inside a quote cannot become interactive.
        widget = new MarkdownQuote(block.text, depth, parent);
        break;
    case Block::Kind::Code:
        widget = new MarkdownCode(block.text, parent);
        break;
    case Block::Kind::Table: {
        ProjectTable table(block.head, block.rows, &ProjectMarkdown::inlineText, u"project.app.table"_s);
        widget = new ProjectTableView(std::move(table), parent);
        break;
    }
    case Block::Kind::Rule:
        widget = new MarkdownRule(parent);
        break;
    }
    // Set after construction, so a widget that depends on it must react to the change, as
    // ProjectTableView does in changeEvent().
    widget->setLayoutDirection(direction(block));
    return widget;
}

int ProjectMarkdownView::rowCount() const
{
    return int(m_blocks.size());
}

QString ProjectMarkdownView::rowKey(int row) const
{
    // Kind 2 with hash 255 gives "2.ff". Equal blocks give equal keys, so a key alone does not
    // tell two such rows apart.
    return QString::number(int(m_blocks[row].kind)) + u'.' + QString::number(m_hashes[row], 16);
}

size_t ProjectMarkdownView::rowHash(int row) const
{
    const Block &block = m_blocks[row];
    if (block.kind != Block::Kind::Tasks)
        return m_hashes[row];
    // The height of a task list can change with the checks while its text stays the same, so they
    // are mixed in here and not in m_hashes.
    return qHashMulti(m_hashes[row], MarkdownTasks::heightHash(block.tasks, m_checks));
}

QWidget *ProjectMarkdownView::fillRow(int row, QWidget *reused)
{
    // The cast is unchecked: `reused` must be null or a widget that this method returned earlier.
    auto *holder = static_cast<BlockRow *>(reused);
    if (!holder)
        holder = new BlockRow(this);
    holder->show(m_blocks[row], m_hashes[row], m_checks, m_checksGeneration);
    return holder;
}

int ProjectMarkdownView::estimateRow(int row, int width) const
{
    const Estimate &guess = Estimate::shared();
    const Block &block = m_blocks[row];
    switch (block.kind) {
    case Block::Kind::Heading:
        return 14 + int(1.5 * guess.line);
    case Block::Kind::Paragraph:
        return guess.text(block.text.size(), width);
    case Block::Kind::List: {
        int height = 0;
        for (const ProjectMarkdown::Item &item : block.items)
            height += guess.text(item.text.size(), width - 24) + 7;
        return height;
    }
    case Block::Kind::Tasks:
        return int(block.tasks.size()) * 110;
    case Block::Kind::Quote:
        return guess.text(block.text.size(), width - 27) + 20;
    case Block::Kind::Code:
        // Code does not wrap, so its line feeds give the height: two of them make three lines, at
        // 16 each 48, plus 24 around them.
        return int((block.text.count(u'\n') + 1) * guess.code) + 24;
    case Block::Kind::Table:
        // The head counts as one more row, and each row is taken to be two lines high.
        return int(block.rows.size() + 1) * int(2 * guess.line);
    case Block::Kind::Rule:
        return 17;
    }
    return -1;
}
