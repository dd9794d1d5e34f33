/*
 * Draws a rounded track with one checkable button per choice on top and reports the user's picks
 * by value. A button's id in the group is its index in the list of choices, which is how clicks,
 * value() and the setters get from one to the other. The group keeps a single button checked,
 * while m_shown remembers the choice last shown, so that a click can be told from a change.
 */
#include "segmented_picker.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "kit/night_area.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

class Segment : public QAbstractButton
{
public:
    Segment(const QString &title, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCheckable(true);
        setFont(TextStyle::subheadline());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Tint::repaint(this);
    }
    // A title 40 pixels wide asks for 68. The width is measured in the regular font though a
    // checked title is painted bolder, so part of the padding goes to that.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 28, 28}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(2, 2, -2, -2);
        if (isChecked()) {
            QPainterPath path;
            path.addRoundedRect(frame, 6, 6);
            painter.fillPath(path, NightArea::resolve(skin.accent, this));
        } else if (hasFocus() || underMouse()) {
            QPainterPath path;
            path.addRoundedRect(frame, 6, 6);
            painter.fillPath(path, NightArea::resolve(skin.line, this));
        }
        painter.setFont(isChecked() ? TextStyle::weighted(font(), QFont::DemiBold) : font());
        painter.setPen(NightArea::resolve(isChecked() ? Ink::onAccent() : skin.text, this));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

SegmentedPicker::SegmentedPicker(const QList<Choice> &choices, const QString &id, QWidget *parent)
    : QWidget(parent)
    , m_choices(choices)
    , m_group(new QButtonGroup(this))
{
    setObjectName(id);
    setAccessibleName(id);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    // No spacing is needed: each segment insets its own fill by 2 pixels, which leaves 4 between
    // neighbours.
    row->setSpacing(0);
    m_group->setExclusive(true);
    for (qsizetype i = 0; i < choices.size(); ++i) {
        auto *segment = new Segment(choices[i].title, this);
        segment->setObjectName(id + u'.' + choices[i].value);
        segment->setAccessibleName(segment->objectName());
        segment->setAccessibleDescription(choices[i].title);
        m_group->addButton(segment, int(i));
        row->addWidget(segment);
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this](int index) {
        // The group has already moved the check when this runs, so the old choice is known only
        // from m_shown. A click on the picked segment arrives here too and stops.
        if (index == m_shown)
            return;
        m_shown = index;
        Q_EMIT picked(m_choices.at(index).value);
    });
    Tint::repaint(this);
}

QString SegmentedPicker::value() const
{
    const int index = m_group->checkedId();
    return index < 0 ? QString() : m_choices.at(index).value;
}

void SegmentedPicker::setValue(const QString &value)
{
    for (qsizetype i = 0; i < m_choices.size(); ++i) {
        if (m_choices[i].value == value) {
            // setChecked() does not raise idClicked, so picked() stays silent; m_shown has to be
            // set by hand. With duplicate values the first one wins.
            m_group->button(int(i))->setChecked(true);
            m_shown = int(i);
            return;
        }
    }
    // No choice matches: show none picked.
    m_shown = -1;
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for the
    // loop and restored after it.
    m_group->setExclusive(false);
    for (QAbstractButton *button : m_group->buttons())
        button->setChecked(false);
    m_group->setExclusive(true);
}

void SegmentedPicker::setTitle(const QString &value, const QString &title)
{
    for (qsizetype i = 0; i < m_choices.size(); ++i) {
        if (m_choices[i].value != value || m_choices[i].title == title)
            continue;
        m_choices[i].title = title;
        QAbstractButton *segment = m_group->button(int(i));
        segment->setText(title);
        segment->setAccessibleDescription(title);
        // The size hint follows the title, so the layout has to ask for it again.
        segment->updateGeometry();
    }
}

void SegmentedPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    // The half-pixel inset keeps the smoothed edge inside the widget. The segments paint over this
    // track and leave it visible wherever they have no fill.
    track.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(track, NightArea::resolve(Skins::current().line.opacity(0.55), this));
}
