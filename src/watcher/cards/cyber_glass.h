#pragma once

#include <QLabel>
#include <QList>
#include <QPair>
#include <QWidget>

#include "kit/measured_label.h"
#include "kit/tone.h"

class ClampedText;
class QVBoxLayout;
struct CyberActionRun;

// The glass card in which the watcher's groups are drawn, tinted by the tone its caller gives
// (a section's glow or a status colour). The card is drawn in the skins' night tones whatever
// the appearance. Where the desktop offers no blur behind a window, the thin material is a
// translucent fill.
class CyberGlass : public QWidget
{
    Q_OBJECT
public:
    explicit CyberGlass(Tone tone, QWidget *parent = nullptr);

    // The card's content, top to bottom, at the leading edge.
    QVBoxLayout *content() const { return m_content; }
    void setTone(Tone tone);

    // How a scrolling card is drawn for the share of it (0 to 1) that is visible: it fades and
    // shrinks as it leaves, and stays whole while at least 35 % of it shows. The blur of the
    // original design is dropped: a blur of widgets would redraw each card off screen.
    struct ScrollLook
    {
        double opacity = 1;
        double scale = 1;

        bool operator==(const ScrollLook &) const = default;
    };
    static double scrollPhase(double visibleShare);
    static ScrollLook scrollLook(double visibleShare);

    // True for a widget drawn inside a glass card, which takes the night tones.
    static bool inside(const QWidget *widget);
    // The tone as a widget at that place shows it.
    static QColor resolve(const Tone &tone, const QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Tone m_tone;
    QVBoxLayout *m_content;
};

// A text from the server or the user, shown as written (never markup or links), wrapped over as
// many lines as it needs, laid out right to left exactly when it holds a Hebrew letter, whatever
// the interface language; its lines keep to the interface's leading edge. The caller sets its font
// and colour. A text longer than a page shows is cut to its beginning before it is wrapped, and its
// heights are measured once per width: a reply of long texts costs each label what it shows.
class CyberAuthored : public MeasuredLabel
{
    Q_OBJECT
public:
    // A text cut to `most` characters, which a card that holds it shows whole.
    explicit CyberAuthored(const QString &text, QWidget *parent = nullptr, qsizetype most = shownMost);
    // Another text, cut to `most` characters, with the direction it reads in.
    void setAuthored(const QString &text, qsizetype most = shownMost);

    // What a card shows of a text that stands among others (a summary, an answer, a title): some
    // dozen lines at a card's width, the rest ending in an ellipsis.
    static constexpr qsizetype inCard = 800;
    // What a line of a card holds at most: more than a line as wide as a card on the widest
    // screen shows.
    static constexpr qsizetype cardLine = 200;

    // Right to left when the text holds a character of the Hebrew block.
    static Qt::LayoutDirection directionOf(const QString &text);
    // What a text of at most `lines` lines is cut to before it is laid out: a card's line for
    // each, and never more than a card shows of a text.
    static QString shownOf(const QString &text, int lines);
};

// The compact report of a machine's last run of actions: who started it and when, the space it
// freed, up to four of the things it stopped or cleaned, and the Watcher's answer.
class CyberActionLine : public QWidget
{
    Q_OBJECT
public:
    explicit CyberActionLine(const CyberActionRun &run, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Each text with the tone it is drawn in: by night inside a glass card, which it may join
    // after it was built.
    void tint();
    QList<QPair<ClampedText *, Tone>> m_tinted;
};
