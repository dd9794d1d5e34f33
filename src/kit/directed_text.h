#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

#include "kit/directed_layout.h"
#include "kit/tone.h"

// Draws a marked-up text whose lines may run in different directions: each run of lines of one
// direction is laid out in its own direction and aligned to its own leading edge, and each pipe
// table is drawn as a fitted grid that a sideways wheel scrolls when its columns cannot fit.
// Measurements go through TextSizeMemo, so a text measured once at a width is not measured again
// while lists scroll. A click on a link hands it to openAddress.
class DirectedText : public QWidget
{
    Q_OBJECT
public:
    explicit DirectedText(QWidget *parent = nullptr);
    explicit DirectedText(const QString &raw, QWidget *parent = nullptr);
    ~DirectedText() override;

    const QString &raw() const { return m_layout.raw(); }
    void setRaw(const QString &raw);
    // At most this many lines per block of text.
    std::optional<int> lineLimit() const { return m_layout.lineLimit(); }
    void setLineLimit(std::optional<int> lines);

    // The colour of the text; the look's text colour unless set.
    void setTone(std::function<Tone()> tone);

    // The link under a point of the widget, empty where there is none.
    QUrl linkAt(const QPointF &point) const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A link was clicked and offered to openAddress (which opens only web and mail addresses).
    void linkActivated(const QUrl &url);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void relayout();

    DirectedLayout m_layout;
    std::function<Tone()> m_tone;
    QUrl m_pressed;
};
