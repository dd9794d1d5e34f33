#pragma once

#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

class ExplorerState;
class QLineEdit;
class QVBoxLayout;
class SymbolButton;

// The explorer's search bar: the field bound to the state's query and to its `searching` focus
// flag, both ways, and a clear button while there is text. The search itself runs as the user
// types, in the explorer's search task.
class ExplorerSearchBar : public QWidget
{
    Q_OBJECT
public:
    explicit ExplorerSearchBar(ExplorerState *state, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void clear();
    // The field holds the window's focus, also while the window itself is in the background.
    bool fieldFocused() const;

    QPointer<ExplorerState> m_state;
    QLineEdit *m_field;
    SymbolButton *m_clear;
};

// The results under the search bar: the failure, "No matching nodes", or one row per result,
// at most 160 tall and scrolling beyond. A pressed row is chosen through the state.
class ExplorerResults : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int maxHeight = 160;

    explicit ExplorerResults(ExplorerState *state, QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void rebuild();
    void fitHeight();

    QPointer<ExplorerState> m_state;
    QWidget *m_content;
    QVBoxLayout *m_rows;
    QWidget *m_indicator;
    // What the rows show now, so that a change of the state that leaves them alone (a playing
    // timeline says changed() twice a second) rebuilds nothing.
    bool m_built = false;
    bool m_failure = false;
    QStringList m_results;
    QStringList m_texts;
};
