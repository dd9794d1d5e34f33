#pragma once

#include <QPointF>
#include <QUrl>
#include <QWidget>

// A widget that paints marked-up text with links and tables: the pointing hand over a link, a
// link opened through openAddress when the left button is pressed and released on it, and a
// sideways wheel turn handed to the table under the pointer, the page scrolling otherwise. Its
// height follows its width.
class LinkView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The link under a point of the widget, empty where there is none.
    virtual QUrl linkAt(const QPointF &point) const = 0;

    bool hasHeightForWidth() const override;

Q_SIGNALS:
    // A link was clicked and offered to openAddress (which opens only web and mail addresses).
    void linkActivated(const QUrl &url);

protected:
    // Scrolls what lies under a point sideways by `dx` (see ProjectTable::scrollBy); false when
    // nothing there moved.
    virtual bool scrollAt(QPointF point, qreal dx) = 0;

    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QUrl m_pressed;
};
