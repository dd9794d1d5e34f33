#pragma once

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

#include "core/run_records.h"
#include "kit/card.h"
#include "kit/lazy_column.h"

class DirectedText;
class Pill;
class QLabel;
class SymbolButton;
class TaskStepsLine;

// One task (one run of the agent) as a card: state dot, title, a line of badges, the meta line
// and the step-progress line, with a chevron at the trailing end.
class RunRow : public Card
{
    Q_OBJECT
public:
    // What the continue button does; none hides the button.
    using Continue = std::function<void()>;

    explicit RunRow(Run run, Continue onContinue = {}, QWidget *parent = nullptr);

    const Run &run() const { return m_run; }
    // Shows another value of the run in place; the steps line moves from the old counts to the
    // new ones when it is the same run.
    void setRun(Run run);

    // Age, effort, proof and follow-ups as they apply, joined by " · "; empty when none does.
    static QString meta(const Run &run, double now);
    // Whether the steps line of a run in this state is live (the word exactly as sent).
    static bool live(const QString &state);
    // The continue button exists for a run with a number of 1 or more, when there is an action.
    static bool continues(const Run &run);
    // What a screen reader hears of the whole card.
    QString spoken() const;

    // The card's height at `width` without laying it out: exact apart from the number of lines
    // the title and the meta line wrap to, which is guessed from their length.
    static int estimate(const Run &run, int width);

    // The keyboard focus ring of the link that holds the card.
    void setRinged(bool ringed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render(bool sameRun);

    Run m_run;
    Continue m_continue;
    QWidget *m_dot;
    DirectedText *m_title;
    QLabel *m_label;
    SymbolButton *m_continueButton;
    Pill *m_state;
    Pill *m_attention;
    QLabel *m_elapsed;
    QLabel *m_engine;
    QLabel *m_meta;
    TaskStepsLine *m_steps = nullptr;
    QWidget *m_column;
    bool m_ringed = false;
};

// A run row that opens its task when clicked anywhere. For screen readers it is one button
// ("run.row.<id>") whose default action opens the task and whose named action "Continue task"
// does what the continue button does.
class RunLink : public QAbstractButton
{
    Q_OBJECT
public:
    // The list's continue action for a run; none means the default, which hands the task to the
    // main chat.
    using Continue = std::function<void(const Run &)>;

    explicit RunLink(Run run, Continue onContinue = {}, QWidget *parent = nullptr);

    const Run &run() const { return m_row->run(); }
    RunRow *row() const { return m_row; }
    void setRun(Run run);

    // The named action and the continue button: the list's action, else the default.
    void continueTask();
    // The default: task `number` becomes the main chat's reply target, and the chat comes to the
    // front; a run without a number of 1 or more does nothing.
    static void continueInChat(const Run &run);
    static QString continueText();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void opened(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    Continue m_onContinue;
    RunRow *m_row;
};

// The runs a list shows, in the server's order. A page with the same runs in the same order
// changes nothing; the same ids with other values change those rows only; anything else resets
// the model. Rows may point into a page the model keeps alive, so that a poll of thousands of
// runs copies none of them.
class RunListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        StateRole,
        // The task number, invalid when the run has none.
        NumberRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // Keeps a copy of these runs.
    void setRuns(QList<Run> runs);
    // Runs that live in `owner`, which the model holds while it shows them.
    void setRuns(std::shared_ptr<const void> owner, QList<const Run *> runs);
    const Run &run(int row) const { return *m_rows.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    // Display: the title, or the label when the title is empty.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::shared_ptr<const void> m_owner;
    QList<const Run *> m_rows;
};

// The rows of a RunListModel, one RunLink per run, 12 apart, for a list of any length: only the
// rows in or near the visible part of the enclosing scroll area exist as widgets (they are reused
// as the list scrolls), and the list's height is the sum of the rows' heights, measured for rows
// that have been shown and estimated for the rest.
class RunList : public LazyColumn
{
    Q_OBJECT
public:
    RunList(RunListModel *model, RunLink::Continue onContinue = {}, QWidget *parent = nullptr);

    // The row widget of a run while it exists.
    RunLink *link(const QString &id) const;
    // The row widgets that exist now.
    QList<RunLink *> links() const;

Q_SIGNALS:
    void opened(const QString &id);

protected:
    int rowCount() const override;
    QString rowKey(int row) const override;
    size_t rowHash(int row) const override;
    QWidget *fillRow(int row, QWidget *reused) override;
    int estimateRow(int row, int width) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<RunListModel> m_model;
    RunLink::Continue m_onContinue;
};
