#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

#include "core/project_markdown.h"
#include "kit/exercise_card.h"
#include "kit/link_view.h"

class StyledLabel;

// The widgets of the Markdown blocks of a project page that are more than one styled text. Each
// takes its layout direction from whoever makes it; only the code block insists on left to right.

// A heading: its text in the level's font and colour, with the level's space above.
class MarkdownHeading : public QWidget
{
    Q_OBJECT
public:
    MarkdownHeading(int level, const QString &text, QWidget *parent = nullptr);

    StyledLabel *label() const { return m_label; }

private:
    StyledLabel *m_label;
};

// A bulleted or numbered list, one row per item: the mark at the leading side (indented by the
// item's depth), then the item's text.
class MarkdownList : public QWidget
{
    Q_OBJECT
public:
    MarkdownList(const QList<ProjectMarkdown::Item> &items, bool ordered, QWidget *parent = nullptr);

    // The mark of each item, in order.
    const QList<StyledLabel *> &marks() const { return m_marks; }

    // How far a depth-1 item stands in from the leading side.
    static constexpr int indent = 18;

private:
    QList<StyledLabel *> m_marks;
};

// A run of tasks as exercise cards. With checks a task that has a key in the checklist gets an
// interactive card named "box" and its ordinal; any other task shows its own box, read-only.
class MarkdownTasks : public QWidget
{
    Q_OBJECT
public:
    MarkdownTasks(const QList<ProjectTask> &tasks, const std::optional<ProjectChecks> &checks,
        QWidget *parent = nullptr);

    // The cards show the values of other checks, in place.
    void setChecks(const std::optional<ProjectChecks> &checks);
    const QList<ExerciseCard *> &cards() const { return m_cards; }

    // What the card of `task` shows under `checks`, by the task key rule.
    static ExerciseCard::Values values(const ProjectTask &task, const std::optional<ProjectChecks> &checks);
    // What of `checks` the height of the cards of `tasks` depends on.
    static size_t heightHash(const QList<ProjectTask> &tasks, const std::optional<ProjectChecks> &checks);

private:
    QList<ProjectTask> m_tasks;
    QList<ExerciseCard *> m_cards;
};

// A quote: an accent bar at its leading edge on a faint accent ground, holding its text drawn
// again as Markdown (tasks read-only), or as written once quotes nest too deep for that.
class MarkdownQuote : public QWidget
{
    Q_OBJECT
public:
    // `depth` counts the quotes around this one.
    MarkdownQuote(const QString &text, int depth, QWidget *parent = nullptr);

    // False when the text is shown as written.
    bool drawsMarkdown() const { return m_markdown; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeMargins();

    bool m_markdown = true;
};

// A code block: its text exactly as written in a monospaced face on a raised rounded ground, every
// line kept whole; lines longer than the width scroll sideways under a sideways wheel turn (or
// Shift with the wheel). Always left to right.
class MarkdownCode : public LinkView
{
    Q_OBJECT
public:
    explicit MarkdownCode(QString text, QWidget *parent = nullptr);
    ~MarkdownCode() override;

    const QString &text() const { return m_text; }
    // How far the text is scrolled from its left edge, and how far it can be at the current width.
    qreal scroll() const { return m_scroll; }
    qreal scrollRange() const;

    QUrl linkAt(const QPointF &point) const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool scrollAt(QPointF point, qreal dx) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Laid;
    const Laid &laid() const;

    QString m_text;
    QStringList m_lines;
    qreal m_scroll = 0;
    mutable std::unique_ptr<Laid> m_laid;
};

// A horizontal rule in the skin's line colour with room above and below.
class MarkdownRule : public QWidget
{
    Q_OBJECT
public:
    explicit MarkdownRule(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
