#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

#include "kit/directed_layout.h"
#include "kit/link_view.h"
#include "kit/tone.h"

// Draws a marked-up text whose lines may run in different directions: each run of lines of one
// direction is laid out in its own direction and aligned to its own leading edge, and each pipe
// table is drawn as a fitted grid that a sideways wheel scrolls when its columns cannot fit.
// Measurements go through TextSizeMemo, so a text measured once at a width is not measured again
// while lists scroll. A text longer than MeasureCut::tallest is read and laid out as its
// beginning, ending in an ellipsis (raw() stays whole). A click on a link hands it to openAddress.
class DirectedText : public LinkView
{
    Q_OBJECT
public:
    explicit DirectedText(QWidget *parent = nullptr);
    explicit DirectedText(const QString &raw, QWidget *parent = nullptr);
    ~DirectedText() override;

    const QString &raw() const { return m_raw; }
    void setRaw(const QString &raw);
    // At most this many lines per block of text.
    std::optional<int> lineLimit() const { return m_layout.lineLimit(); }
    void setLineLimit(std::optional<int> lines);

    // The colour of the text; the look's text colour unless set.
    void setTone(std::function<Tone()> tone);

    // Spans drawn marked, in the accent over a faint accent, as positions among selectable().
    struct Mark
    {
        qsizetype start = 0;
        qsizetype length = 0;
    };
    void setMarks(QList<Mark> marks);
    const QList<Mark> &marks() const { return m_marks; }
    QString selectable() const { return m_layout.selectable(); }

    QUrl linkAt(const QPointF &point) const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool scrollAt(QPointF point, qreal dx) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();

    QString m_raw;
    DirectedLayout m_layout; // of what can show of m_raw
    std::function<Tone()> m_tone;
    QList<Mark> m_marks;
};
