#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/project_markdown.h"
#include "kit/exercise_card.h"
#include "kit/lazy_column.h"

// A project page's Markdown drawn block by block, one below the other: headings by level,
// paragraphs, two-level lists numbered by position, task lists as exercise cards, quotes drawn
// again as Markdown inside their bar, code that scrolls sideways and fitted tables. Each block
// is laid out in its own direction (right to left when its text leans that way; code always left
// to right). Only the blocks in or near sight of the enclosing scroll area exist as widgets, so
// a page of thousands of lines opens at once.
//
// With ProjectChecks, the tasks that have a key in the checklist get interactive cards ("box"
// and the ordinal as their object names); every other task, and every task inside a quote, is a
// read-only card showing its own box.
class ProjectMarkdownView : public LazyColumn
{
    Q_OBJECT
public:
    explicit ProjectMarkdownView(QWidget *parent = nullptr);
    ProjectMarkdownView(const QString &text, std::optional<ProjectChecks> checks, QWidget *parent = nullptr);
    ~ProjectMarkdownView() override;

    // Quotes inside quotes are drawn as Markdown down to this depth; deeper ones show their text
    // as written.
    static constexpr int quoteDepthLimit = 8;

    const QString &text() const { return m_text; }
    const QList<ProjectMarkdown::Block> &blocks() const { return m_blocks; }
    const std::optional<ProjectChecks> &checks() const { return m_checks; }
    void setText(const QString &text);
    // New checklist state or actions: the task cards are refilled in place.
    void setChecks(std::optional<ProjectChecks> checks);

    // The direction a block is laid out in.
    static Qt::LayoutDirection direction(const ProjectMarkdown::Block &block);

    // A block's own widget, as the view places it; `depth` counts the quotes around it (0 at the
    // top level). Exposed for the quote, which draws its blocks all at once.
    static QWidget *blockWidget(const ProjectMarkdown::Block &block,
        const std::optional<ProjectChecks> &checks, int depth, QWidget *parent);

protected:
    int rowCount() const override;
    QString rowKey(int row) const override;
    size_t rowHash(int row) const override;
    QWidget *fillRow(int row, QWidget *reused) override;
    int estimateRow(int row, int width) const override;

private:
    QString m_text;
    QList<ProjectMarkdown::Block> m_blocks;
    QList<size_t> m_hashes; // of each block, worked out once per text
    std::optional<ProjectChecks> m_checks;
    int m_checksGeneration = 0; // a row filled under older checks shows them anew
    bool m_parsed = false;
};
