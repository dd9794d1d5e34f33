/*
 * Draws the teammates that can be added to a project as labelled groups of clickable faces, and
 * supplies a rounded one-line input with its own action button. A roster enters through setRoster,
 * is split by workspace label, and becomes one section per group, its faces sitting in a
 * sideways-scrolling strip; a click passes the face's mate to the m_add callback unless the picker
 * is busy. The faces share one cached picture of circle and badge and paint just their own initial
 * and name over it. In the input, the Enter key and the button meet in a single gate, so one flag
 * blocks both.
 */
#include "work/team/team_picker.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "core/graphemes.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int avatarSize = 52;
constexpr int badgeSize = 18;
// How far the badge sticks out past the circle. The picture's size, its drawing offset and the
// face's own size all count with it, so they stay in step when it changes.
constexpr int badgeShift = 3;
constexpr int faceGap = 6;
constexpr int nameWidth = 70;
constexpr int facesApart = 14;
constexpr int stripPad = 2;

// A row of faces that scrolls sideways without a scroll bar: the wheel moves it along when it is
// wider than the strip (and leaves the page's scrolling alone when it is not), and a face that
// takes keyboard focus is brought into view. A plain clipping widget rather than a scroll area,
// since a roster may hold dozens of these.
class TeamStrip : public QWidget
{
public:
    TeamStrip(QWidget *row, QWidget *parent)
        : QWidget(parent)
        , m_row(row)
    {
        // The strip becomes the row's owner and positions it by hand, with no layout in between.
        // The row must already hold its faces here: the fixed height is read from its size hint,
        // and just the direct children present now get the event filter that follows keyboard
        // focus.
        m_row->setParent(this);
        // Ignored horizontally, together with the zero width in sizeHint, so that a long row never
        // forces the page to grow wider.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(m_row->sizeHint().height());
        m_row->installEventFilter(this);
        for (QWidget *face : m_row->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            face->installEventFilter(this);
    }

    QSize sizeHint() const override { return {0, m_row->sizeHint().height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

    void wheelEvent(QWheelEvent *event) override
    {
        // A sideways delta wins over a vertical one. One ordinary wheel notch is 120 units and
        // moves the row by 60 pixels; a positive delta goes back towards the leading end.
        const QPoint delta = event->angleDelta();
        const int step = delta.x() ? delta.x() : delta.y();
        // Ignoring the event lets it travel on to the parent, so the page can scroll. When there
        // is room the event is accepted even at either end of the row, where the offset no longer
        // changes.
        if (room() <= 0 || step == 0) {
            event->ignore();
            return;
        }
        m_offset = std::clamp(m_offset - step / 2, 0, room());
        place();
        event->accept();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && watched != m_row) {
            // The face's geometry is in the row's coordinates and does not depend on the scroll
            // position. For right-to-left it is turned into a distance from the right edge: in a
            // row 500 wide, a face at 400 with width 62 has right() 461, so start is 500 - 461 - 1
            // = 38.
            const QRect face = static_cast<QWidget *>(watched)->geometry();
            const int start
                = layoutDirection() == Qt::RightToLeft ? m_row->width() - face.right() - 1 : face.left();
            // Moves by the least that shows the whole face. With a strip 200 wide at offset 0, a
            // face starting at 228 and 62 wide ends at 290, so the offset becomes 90.
            if (start < m_offset)
                m_offset = start;
            else if (start + face.width() > m_offset + width())
                m_offset = start + face.width() - width();
            // room() is negative when the row is narrower than the strip, and std::clamp needs an
            // upper bound that is not below the lower one, hence the inner max.
            m_offset = std::clamp(m_offset, 0, std::max(room(), 0));
            place();
        } else if (event->type() == QEvent::LayoutRequest && watched == m_row) {
            // No layout manages the row itself, so a change in its size hint has to be picked up
            // here to give it a new width.
            place();
        }
        // The events are only observed. A face still has to receive its FocusIn, or it would not
        // take part in normal focus handling and repainting.
        return false;
    }

private:
    int room() const { return m_row->sizeHint().width() - width(); }

    // The offset counts from the leading end, so a right-to-left strip starts at its right edge.
    void place()
    {
        // A row shorter than the strip is stretched to fill it. The offset is clamped again
        // because a resize may have left less to scroll than before. With width 300, a row of 500
        // and offset 50, x is -50 left-to-right and 300 - 500 + 50 = -150 right-to-left.
        const int full = std::max(width(), m_row->sizeHint().width());
        m_offset = std::clamp(m_offset, 0, std::max(full - width(), 0));
        const int x = layoutDirection() == Qt::RightToLeft ? width() - full + m_offset : -m_offset;
        m_row->setGeometry(x, 0, full, height());
    }

    QWidget *m_row;
    int m_offset = 0;
};

// The action of a round field: its label on a capsule of the accent, of the faint colour
// while disabled.
class CapsuleAction : public QAbstractButton
{
public:
    explicit CapsuleAction(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        Tint::repaint(this);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics = fontMetrics();
        // Leaves 16 pixels on either side of the label and 9 above and below. With the fixed size
        // policy this is the size the button gets in a layout.
        return {metrics.horizontalAdvance(text()) + 32, metrics.height() + 18};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Skin &skin = Skins::current();
        QColor fill = (isEnabled() ? skin.accent : skin.faint).resolve();
        if (isDown())
            fill = fill.darker(115);
        const QRectF box = QRectF(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        if (hasFocus()) {
            painter.setPen(QPen(skin.text.resolve(), 1.5));
            painter.setBrush(Qt::NoBrush);
            // Drawn one pixel inside the capsule so that the 1.5 pixel pen is not cut off at the
            // widget's edge.
            const QRectF ring = box.adjusted(1, 1, -1, -1);
            painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
        }
        // The same colour RoundField fills its own capsule with, so the label matches the surface
        // around the button.
        painter.setPen(skin.shell.resolve());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The circle of a face with its add badge, the same for every face of a look: drawn once and
// kept, so that a roster of hundreds paints as pictures. The badge sits on the trailing corner
// at the bottom, a little outside the circle; the picture leaves room for it on either side.
QPixmap avatarArt(bool rtl, qreal ratio)
{
    const Skin &skin = Skins::current();
    QColor from = skin.accent.resolve();
    from.setAlphaF(from.alphaF() * 0.85f);
    QColor to = skin.accent2.resolve();
    to.setAlphaF(to.alphaF() * 0.75f);
    const QColor panel = skin.panel.resolve();
    const QColor text = skin.text.resolve();
    const QColor green = Ink::green().resolve();
    // Everything that changes the picture must be part of the key: the resolved colours, the
    // direction and the pixel ratio. A change of skin then simply leads to a new entry; a new
    // input to the drawing that is left out here would bring back stale pictures.
    const QString key = u"team.avatar/"_s + from.name(QColor::HexArgb) + to.name(QColor::HexArgb)
        + panel.name(QColor::HexArgb) + text.name(QColor::HexArgb) + green.name(QColor::HexArgb)
        + (rtl ? u"/rtl/"_s : u"/ltr/"_s) + QString::number(ratio);
    QPixmap art;
    if (QPixmapCache::find(key, &art))
        return art;
    // In logical pixels this is 58 by 55, which at a ratio of 2 makes a pixmap of 116 by 110. The
    // circle starts at x = 3 in both directions, so the caller can use one offset for either.
    const QSizeF size(avatarSize + 2 * badgeShift, avatarSize + badgeShift);
    art = QPixmap((size * ratio).toSize());
    art.setDevicePixelRatio(ratio);
    art.fill(Qt::transparent);
    QPainter painter(&art);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF avatar(badgeShift, 0, avatarSize, avatarSize);
    QLinearGradient fill(
        rtl ? avatar.topRight() : avatar.topLeft(), rtl ? avatar.bottomLeft() : avatar.bottomRight());
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(avatar);
    // Left-to-right the badge starts at 55 - 18 + 3 = 40 and ends at 58, the picture's right edge;
    // right-to-left it starts at 0.
    const qreal badgeX = rtl ? avatar.left() - badgeShift : avatar.right() - badgeSize + badgeShift;
    const QRectF badge(badgeX, avatar.bottom() - badgeSize + badgeShift, badgeSize, badgeSize);
    painter.setBrush(panel);
    // A backing disc under the symbol, two pixels smaller all round so that it does not show past
    // the badge's rim.
    painter.drawEllipse(badge.adjusted(2, 2, -2, -2));
    Symbols::paint(painter, badge, u"plus.circle.fill"_s, green);
    const qreal plus = badgeSize * 0.5;
    Symbols::paint(
        painter, QRectF(badge.center() - QPointF(plus / 2, plus / 2), QSizeF(plus, plus)), u"plus"_s, text);
    // Painting has to be finished before the pixmap goes into the cache, which then holds the
    // completed picture.
    painter.end();
    QPixmapCache::insert(key, art);
    return art;
}

} // namespace

// One mate: the avatar with its initial and the add badge, the name below, painted in one go
// so a roster of hundreds stays cheap to show.
class TeamPicker::Face : public QAbstractButton
{
public:
    // `add` and `font` are the same for every face: worked out once per roster, not per face.
    Face(const ProjectTeam::Mate &mate, const QString &add, const QFont &font, QWidget *parent)
        : QAbstractButton(parent)
        , m_mate(mate)
        , m_initial(initial(mate.name))
        , m_name(faceName(mate.name))
    {
        setObjectName(u"project.team.add."_s + mate.id);
        setAccessibleName(add + mate.name);
        setToolTip(mate.name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setFont(font);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Room for the badge and the focus ring on both sides, whichever side is trailing; measured
        // once, as layouts ask again and again.
        const QFontMetrics metrics(font);
        // A name counts for at most 70 pixels, so a face is between 62 and 70 wide: a name of 40
        // gives 62, a name of 90 gives 70 and is elided when painted.
        const int text = std::min(nameWidth, metrics.horizontalAdvance(m_name));
        m_size = {std::max(avatarSize + 2 * (badgeShift + 2), text),
            2 + avatarSize + badgeShift + faceGap + metrics.height() + 2};
        Tint::repaint(this);
    }

    const ProjectTeam::Mate &mate() const { return m_mate; }

    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.45);
        const Skin &skin = Skins::current();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF avatar((width() - avatarSize) / 2.0, 2, avatarSize, avatarSize);
        // The picture is wider than the circle by the badge's overhang on each side, so it is
        // placed that much further left to make the two circles coincide.
        painter.drawPixmap(
            QPointF(avatar.left() - badgeShift, avatar.top()), avatarArt(rtl, devicePixelRatioF()));
        painter.setPen(Qt::NoPen);
        if (isDown()) {
            painter.setBrush(QColor(0, 0, 0, 40));
            painter.drawEllipse(avatar);
        }
        if (hasFocus()) {
            painter.setPen(QPen(skin.accent.resolve(), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(avatar.adjusted(-2, -2, 2, 2));
        }

        // The initial differs from face to face and is therefore drawn live, outside the shared
        // picture.
        painter.setFont(TextStyle::weighted(TextStyle::title3(), QFont::Bold));
        painter.setPen(skin.text.resolve());
        painter.drawText(avatar, Qt::AlignCenter, m_initial);

        painter.setFont(font());
        const QFontMetrics metrics = fontMetrics();
        const QString shown = metrics.elidedText(m_name, Qt::ElideRight, nameWidth);
        painter.setPen(skin.text.resolve());
        painter.drawText(QRectF(0, 2 + avatarSize + badgeShift + faceGap, width(), metrics.height()),
            Qt::AlignHCenter | Qt::AlignTop, shown);
    }

private:
    ProjectTeam::Mate m_mate;
    QString m_initial;
    QString m_name;
    QSize m_size;
};

TeamPicker::TeamPicker(QWidget *parent)
    : QWidget(parent)
    , m_sections(new QVBoxLayout)
{
    setObjectName(u"project.team.picker"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(10);
    auto *heading
        = new QLabel(L::t(u"הוסף מהצוות שלך"_s, u"Add from your team"_s, u"Добавить из команды"_s), this);
    heading->setObjectName(u"project.team.picker.heading"_s);
    heading->setFont(TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold));
    heading->setTextFormat(Qt::PlainText);
    Tint::text(heading, &Skin::text);
    column->addWidget(heading);
    m_sections->setContentsMargins({});
    m_sections->setSpacing(10);
    column->addLayout(m_sections);
}

// Removes both phrases wherever they occur, matching case, so "Design Workspace" becomes "Design".
// The second phrase includes its leading space, so a name that is just "Workspace" stays. When
// nothing is left, a general word for the team stands in, so a group always has a heading.
QString TeamPicker::groupLabel(const QString &workspaceName)
{
    QString label = workspaceName;
    label.remove(u"Corvane AI "_s);
    label.remove(u" Workspace"_s);
    if (label.isEmpty())
        return L::t(u"הצוות"_s, u"Team"_s, u"Команда"_s);
    return label;
}

// Groups appear in the order in which their labels first occur, and mates keep their roster order
// within a group. Labels A, B, A give A with two mates, then B with one. Since the key is the
// shortened label, workspaces whose names shorten to the same text share a group.
QList<TeamPicker::Group> TeamPicker::groups(const QList<ProjectTeam::Mate> &roster)
{
    QList<Group> result;
    // Holds positions in the result rather than pointers, as appending a group may move the
    // earlier ones.
    QHash<QString, qsizetype> at;
    for (const ProjectTeam::Mate &mate : roster) {
        const QString label = groupLabel(mate.workspaceName);
        auto found = at.constFind(label);
        if (found == at.cend()) {
            found = at.insert(label, result.size());
            result.append({label, {}});
        }
        result[*found].second.append(mate);
    }
    return result;
}

// Upper-casing can lengthen the text: "ß" becomes "SS".
QString TeamPicker::initial(const QString &name)
{
    return Graphemes::left(name, 1).toUpper();
}

QString TeamPicker::faceName(const QString &name)
{
    const QString first = Graphemes::left(name, 1);
    // The rest is cut by the length of the first character before upper-casing, so a longer
    // capital swallows nothing: "ßen" becomes "SSen".
    return first.toUpper() + name.mid(first.size());
}

void TeamPicker::setRoster(const QList<ProjectTeam::Mate> &roster)
{
    if (roster == m_roster)
        return;
    m_roster = roster;
    // Faces are rebuilt only when the roster itself changed: a reload that brings the same
    // roster back leaves them, and the strips' scroll positions, as they were.
    for (QWidget *group : std::as_const(m_groups))
        delete group;
    // Each section owned its label, strip and faces, so deleting it left the pointers in both
    // lists dangling. They are cleared before anything can walk them.
    m_groups.clear();
    m_faces.clear();
    const QString addWord = L::t(u"הוסף את "_s, u"Add "_s, u"Добавить "_s);
    const QFont nameFont = TextStyle::caption();
    for (const Group &group : groups(roster)) {
        auto *section = new QWidget(this);
        section->setObjectName(u"project.team.group."_s + group.first);
        auto *column = new QVBoxLayout(section);
        column->setContentsMargins({});
        column->setSpacing(6);
        auto *label = new QLabel(group.first.toUpper(), section);
        label->setObjectName(u"project.team.group.label"_s);
        // The workspace name is data; as plain text, any markup in it is shown literally.
        label->setTextFormat(Qt::PlainText);
        label->setFont(TextStyle::weighted(TextStyle::caption2(), QFont::Bold));
        // A workspace named in the other script still starts at the picker's leading edge.
        label->setAlignment(
            (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
            | Qt::AlignAbsolute);
        Tint::text(label, &Skin::faint);
        column->addWidget(label);
        // Made without a parent because the strip created below adopts it.
        auto *row = new QWidget;
        auto *faces = new QHBoxLayout(row);
        faces->setContentsMargins(0, stripPad, 0, stripPad);
        faces->setSpacing(facesApart);
        for (const ProjectTeam::Mate &mate : group.second) {
            auto *face = new Face(mate, addWord, nameFont, row);
            // Faces built while a write is running must start disabled: setBusy returns early when
            // its flag does not change and would not reach them.
            face->setEnabled(!m_busy);
            // The reference from face->mate() points into the face itself, so it lasts only until
            // the next roster change deletes that face.
            connect(face, &QAbstractButton::clicked, this, [this, face] {
                if (!m_busy && m_add)
                    m_add(face->mate());
            });
            faces->addWidget(face);
            m_faces.append(face);
        }
        // Takes up the extra width when the strip stretches a short row, keeping the faces packed
        // at the leading end.
        faces->addStretch(1);
        // Built after the loop, since the strip measures the row and watches its faces in its
        // constructor.
        column->addWidget(new TeamStrip(row, section));
        m_sections->addWidget(section);
        m_groups.append(section);
    }
}

void TeamPicker::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    for (Face *face : std::as_const(m_faces))
        face->setEnabled(!busy);
}

RoundField::RoundField(Look look, QWidget *parent)
    : QWidget(parent)
    , m_icon(new SymbolView(
          look.icon, 15, [] { return Skins::current().faint; }, this))
    , m_field(new QLineEdit(this))
    , m_button(new CapsuleAction(this))
{
    setObjectName(look.id + u".round"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    Tint::repaint(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 5, 0);
    row->setSpacing(8);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    m_field->setObjectName(look.id);
    m_field->setAccessibleName(look.prompt);
    m_field->setPlaceholderText(look.prompt);
    // Frameless and transparent, so the capsule painted by the parent widget shows through behind
    // the text.
    m_field->setFrame(false);
    m_field->setFont(TextStyle::body());
    m_field->setAttribute(Qt::WA_TranslucentBackground);
    m_field->setStyleSheet(u"QLineEdit { background: transparent; }"_s);
    Tint::text(m_field, &Skin::text);
    // No capitalisation or correction: user names and addresses are typed as they are.
    Qt::InputMethodHints hints = Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText;
    if (look.email)
        hints |= Qt::ImhEmailCharactersOnly;
    m_field->setInputMethodHints(hints);
    // AlignAbsolute keeps the Hebrew field on the right; without it Qt would mirror AlignRight to
    // the left in a right-to-left layout.
    m_field->setAlignment(
        L::current() == L::Language::He ? (Qt::AlignRight | Qt::AlignAbsolute) : Qt::AlignLeading);
    m_field->setFixedHeight(m_field->fontMetrics().height() + 24);
    row->addWidget(m_field, 1);

    m_button->setObjectName(look.actionId);
    m_button->setText(look.action);
    m_button->setAccessibleName(look.action);
    row->addWidget(m_button, 0, Qt::AlignVCenter);

    connect(m_field, &QLineEdit::textChanged, this, &RoundField::textChanged);
    connect(m_field, &QLineEdit::returnPressed, this, &RoundField::trigger);
    connect(m_button, &QAbstractButton::clicked, this, &RoundField::trigger);
}

QString RoundField::text() const
{
    return m_field->text();
}

void RoundField::setText(const QString &text)
{
    // Setting the same text again would still move the cursor to the end and drop the selection
    // and undo history. A differing text does emit textChanged, just as typing does.
    if (m_field->text() != text)
        m_field->setText(text);
}

void RoundField::setActionDisabled(bool disabled)
{
    // The flag is kept besides the button's state because the input stays editable and its Enter
    // key does not pass through the button.
    m_disabled = disabled;
    m_button->setEnabled(!disabled);
}

void RoundField::trigger()
{
    if (!m_disabled)
        Q_EMIT run();
}

void RoundField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Skin &skin = Skins::current();
    // Half a pixel inwards, so the one-pixel outline falls on whole pixels and stays inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(skin.line.resolve(), 1));
    painter.setBrush(skin.shell.resolve());
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}
