#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

class ExplorerState;
class GraphToolButton;
class KnowledgeCanvas;
class QLabel;

// The explorer's graph: the laid-out graph that a drag pans, a pinch zooms and a click selects a
// node of, with the counts of what is shown in the top leading corner and the zoom buttons in
// the bottom trailing one. It keeps nothing but the gesture under way; everything it shows comes
// from the explorer's state at each change.
class ExplorerGraph final : public QWidget
{
    Q_OBJECT
public:
    explicit ExplorerGraph(ExplorerState *state, QWidget *parent = nullptr);

    KnowledgeCanvas *canvas() const { return m_canvas; }

    // The graph never gets less than this height.
    static constexpr int leastHeight = 160;
    // The pinch one notch of the wheel stands for while Ctrl is held, for desktops whose
    // touchpads pass no pinch on (and for mice).
    static constexpr double wheelNotchFactor = 1.1;

    QSize sizeHint() const override { return {480, 420}; }
    QSize minimumSizeHint() const override { return {leastHeight, leastHeight}; }

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void place();
    // A pinch from the trackpad: its factor so far, handed on once it has moved enough.
    void pinch(QEvent *event);

    QPointer<ExplorerState> m_state;
    KnowledgeCanvas *m_canvas;
    QWidget *m_counts;
    QLabel *m_countLine;
    QLabel *m_overview;
    QWidget *m_tools;
    GraphToolButton *m_whole;
    // Where the primary button went down, while it is held.
    std::optional<QPointF> m_press;
    bool m_dragging = false;
    double m_pinchFactor = 1;
    bool m_pinching = false;
};
