#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

#include "kit/tone.h"
#include "knowledge/skills/skills_records.h"

// The bubble map of the skill clusters: every cluster a circle on a sunflower spiral, sized by
// its members and coloured by its maturity; a tap opens a cluster as a star of its member skills
// around it. The picture is a pure function of the inputs and the canvas size, recomputed at
// every paint and tap; the widget keeps only its zoom. It is drawn left to right in every
// language.
class ClusterMap final : public QWidget
{
    Q_OBJECT
public:
    // One circle of the picture.
    struct Bubble
    {
        // The pattern's id on the spiral, "p:" and the pattern's id for the middle of a star, the
        // skill's id for a member.
        QString id;
        QString label;
        QPointF center; // y grows downwards
        double radius = 0;
        Tone tone;
        bool named = false; // its label is drawn
        bool skill = false; // a member of a star

        bool operator==(const Bubble &) const = default;
    };

    // A label as drawn: the text and the box it is given.
    struct LabelBox
    {
        QString text;
        QRectF box;
    };

    // What a tap means.
    struct Tap
    {
        enum class Kind { Nothing, Skill, Close, Open };
        Kind kind = Kind::Nothing;
        QString id; // the skill for Skill, the cluster for Open
    };

    using Labels = QHash<QString, SkillsOverview::Node>;

    static constexpr double leastZoom = 1;
    static constexpr double mostZoom = 4;
    static constexpr int spiralLabels = 8;
    static constexpr double margin = 16; // between the picture and the canvas's edge
    static constexpr double labelGap = 3; // between two label boxes, and a box and the side
    static constexpr double labelDistance = 58; // between two label boxes' centres
    static constexpr double labelHeight = 13;
    static constexpr int labelLength = 26; // characters shown whole
    static constexpr double tapReach = 11; // screen points outside a circle that still count
    static constexpr double innerRing = 78;
    static constexpr double outerRing = 140;
    static constexpr int oneRing = 14; // members that still share one ring
    // The pinch one notch of the wheel stands for while Ctrl is held, for desktops whose
    // touchpads pass no pinch on (and for mice).
    static constexpr double wheelNotchFactor = 1.1;

    explicit ClusterMap(QWidget *parent = nullptr);

    void setPatterns(const QList<SkillPattern> &patterns);
    void setLabels(const Labels &labels);
    const QString &open() const { return m_open; }
    // The host's choice; a tap changes it too and says so through openChanged.
    void setOpen(const QString &id);

    // The zoom in force: the held zoom times the pinch under way, within 1 to 4.
    double zoom() const;
    double heldZoom() const { return m_held; }
    // A pinch under way, by its magnification since it began.
    void pinchMoved(double magnification);
    // A finished pinch: its magnification joins the held zoom.
    void pinchEnded(double magnification);

    // The picture for the canvas as it is now.
    QList<Bubble> bubbles() const;
    // Acts on a tap at a point of the widget, as a click does.
    void tapAt(const QPointF &point);

    // ---- the picture as plain functions

    // The star of the first pattern whose id is `open`, else the spiral; nothing on a canvas of
    // 1 point or less either way.
    static QList<Bubble> layout(
        const QList<SkillPattern> &patterns, const Labels &labels, const QString &open, const QSizeF &size);
    // Whether layout() draws a star for these inputs: the index of its pattern.
    static std::optional<qsizetype> openIndex(const QList<SkillPattern> &patterns, const QString &open);
    static QList<Bubble> spiral(const QList<SkillPattern> &patterns, const QSizeF &size);
    // The middle first, then the members.
    static QList<Bubble> star(const SkillPattern &pattern, const Labels &labels, const QSizeF &size);
    // Scaled about the origin and moved into the canvas, 16 points from its tighter sides.
    static QList<Bubble> fit(QList<Bubble> bubbles, const QSizeF &size);
    // The label text: whole up to 26 characters, else 25 and an ellipsis.
    static QString shownLabel(const QString &label);
    static LabelBox labelBox(const Bubble &bubble, double canvasWidth);
    // Decides `named`: the largest bubbles first, at most `cap` labels, none leaving the canvas
    // or crowding another.
    static QList<Bubble> spread(QList<Bubble> bubbles, qsizetype cap, const QSizeF &size);
    // The index of the bubble a tap at `point` means at zoom `zoom`, or none.
    static std::optional<qsizetype> nearest(
        const QPointF &point, const QSizeF &size, const QList<Bubble> &bubbles, double zoom);
    static Tap tap(const QPointF &point, const QSizeF &size, const QList<Bubble> &bubbles, double zoom);
    static double clampZoom(double zoom);
    static Tone statusTone(const QString &status);

    QSize sizeHint() const override { return {360, 320}; }

Q_SIGNALS:
    void openChanged(const QString &id);
    void skillTapped(const QString &id);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void pinch(QEvent *event);

    QList<SkillPattern> m_patterns;
    Labels m_labels;
    QString m_open;
    double m_held = 1;
    double m_pinch = 1;
    double m_gesture = 1; // the touchpad's pinch so far
    bool m_pinching = false;
    std::optional<QPointF> m_press;
};
