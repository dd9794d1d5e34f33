#include "chat/composer/slash_menu.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "core/lang.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int maxHeight = 280;
constexpr int lineWidth = 1;
constexpr int menuSidePadding = 12;
constexpr int bottomPadding = 8;
constexpr int lineSpacing = 2;
constexpr int titlePadding = 4;
constexpr int rowPadding = 7;
constexpr int gap = 10;

QFont commandFont()
{
    QFont font = TextStyle::weighted(TextStyle::subheadline(), QFont::DemiBold);
    font.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    font.setStyleHint(QFont::Monospace);
    return font;
}

int chevronSize()
{
    return TextStyle::caption2().pixelSize();
}

// One line of the menu: the command or option in accent monospace, its description dimmed and cut
// to one line, and a chevron for a command that opens options. The whole line is the button.
class SlashRow final : public QAbstractButton
{
public:
    SlashRow(const QString &title, const QString &hint, bool chevron, QWidget *parent)
        : QAbstractButton(parent)
        , m_hint(hint)
        , m_chevron(chevron)
    {
        setObjectName(u"chat.slash.row"_s);
        setText(title);
        setAccessibleName(title);
        setAccessibleDescription(hint);
        setFont(commandFont());
        setCursor(Qt::PointingHandCursor);
        // A click must leave the focus in the composer's text field, where typing goes on.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Tint::repaint(this);
    }

    QSize sizeHint() const override
    {
        const int title = fontMetrics().horizontalAdvance(text());
        const int hint = QFontMetrics(TextStyle::caption()).horizontalAdvance(m_hint);
        return {title + gap + hint + (m_chevron ? gap + chevronSize() : 0), lineHeight()};
    }

    QSize minimumSizeHint() const override { return {fontMetrics().horizontalAdvance(text()), lineHeight()}; }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        m_hovered = true;
        update();
        QAbstractButton::enterEvent(event);
    }

    void leaveEvent(QEvent *event) override
    {
        m_hovered = false;
        update();
        QAbstractButton::leaveEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        const Skin &skin = Skins::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);

        if (m_hovered || isDown()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 6, 6);
            painter.fillPath(path, skin.line.opacity(isDown() ? 0.9 : 0.6).resolve());
        }

        // Laid out left to right, then each part mirrored for a right-to-left line.
        const bool rtl = isRightToLeft();
        auto place = [&](QRect r) {
            return rtl ? QRect(width() - r.right() - 1, r.top(), r.width(), r.height()) : r;
        };

        const int titleWidth = std::min(fontMetrics().horizontalAdvance(text()), width());
        QTextOption titleOption(Qt::AlignLeft | Qt::AlignVCenter);
        // Command names and option values are Latin; "/effort" must not turn into "effort/".
        titleOption.setTextDirection(Qt::LeftToRight);
        titleOption.setWrapMode(QTextOption::NoWrap);
        painter.setFont(font());
        painter.setPen(skin.accent.resolve());
        painter.drawText(place({0, 0, titleWidth, height()}), text(), titleOption);

        int trailing = width();
        if (m_chevron) {
            const int size = chevronSize();
            const QRect chevron = place({trailing - size, (height() - size) / 2, size, size});
            Symbols::paint(painter, chevron, u"chevron.forward"_s, skin.faint.resolve(), layoutDirection());
            trailing -= size + gap;
        }

        const int hintLeft = titleWidth + gap;
        if (trailing > hintLeft) {
            const QFont hintFont = TextStyle::caption();
            const QFontMetrics metrics(hintFont);
            const QString shown = metrics.elidedText(m_hint, Qt::ElideRight, trailing - hintLeft);
            painter.setFont(hintFont);
            painter.setPen(skin.dim.resolve());
            painter.drawText(place({hintLeft, 0, trailing - hintLeft, height()}),
                QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading | Qt::AlignVCenter), shown);
        }
    }

private:
    int lineHeight() const
    {
        const int content
            = std::max({fontMetrics().height(), QFontMetrics(TextStyle::caption()).height(), chevronSize()});
        return content + 2 * rowPadding;
    }

    QString m_hint;
    bool m_chevron;
    bool m_hovered = false;
};

QLabel *titleLine(const QString &text, Tone Skin::*colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(TextStyle::weighted(TextStyle::caption2(), QFont::Bold));
    label->setContentsMargins(0, titlePadding, 0, 0);
    // A label aligns plain text by the text's own direction; the title stays at the menu's
    // leading edge whatever it is written in.
    label->setAlignment(
        QStyle::visualAlignment(label->layoutDirection(), Qt::AlignLeading) | Qt::AlignVCenter);
    Tint::text(label, colour);
    return label;
}

} // namespace

SlashMenu::SlashMenu(QWidget *parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
{
    setObjectName(u"chat.slash.menu"_s);
    setAccessibleName(u"chat.slash.menu"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The panel colour is painted once, behind everything, by the menu itself.
    m_scroll->viewport()->setAutoFillBackground(false);

    auto *layout = new QVBoxLayout(this);
    // The line over the top edge is painted in this strip.
    layout->setContentsMargins(0, lineWidth, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scroll);

    Tint::repaint(this);
    QWidget::hide();
}

void SlashMenu::show(const Cmd::Menu &menu)
{
    // The composer calls this at every change of the draft; a keystroke that leaves the menu as
    // it was keeps the lines and their scroll position.
    if (menu == m_menu && (menu.kind == Cmd::Menu::Kind::None || m_scroll->widget()))
        return;
    m_menu = menu;

    // A choice usually changes the draft and so the menu while the clicked line is still inside
    // its own click handler: the old lines are let go later, never deleted under it.
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    if (menu.kind == Cmd::Menu::Kind::None) {
        QWidget::hide();
        return;
    }

    QWidget *content = lines(menu);
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget() turns it on
    m_scroll->setFixedHeight(std::min(content->sizeHint().height(), maxHeight - lineWidth));
    QWidget::show();
}

QWidget *SlashMenu::lines(const Cmd::Menu &menu)
{
    auto *content = new QWidget(m_scroll); // setWidget() moves it into the viewport
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(menuSidePadding, 0, menuSidePadding, bottomPadding);
    stack->setSpacing(lineSpacing);

    if (menu.kind == Cmd::Menu::Kind::Commands) {
        for (const Cmd::Group &group : menu.commands) {
            stack->addWidget(titleLine(L::t(group.he, group.en), &Skin::faint, content));
            for (const Cmd &command : group.items) {
                auto *row = new SlashRow(
                    u"/"_s + command.name, L::t(command.he, command.en), !command.options.isEmpty(), content);
                connect(row, &QAbstractButton::clicked, this, [this, command] { Q_EMIT picked(command); });
                stack->addWidget(row);
            }
        }
    } else {
        stack->addWidget(titleLine(u"/"_s + menu.command.name, &Skin::accent, content));
        for (const Cmd::Opt &option : menu.options) {
            auto *row = new SlashRow(option.value, L::t(option.he, option.en), false, content);
            connect(row, &QAbstractButton::clicked, this,
                [this, command = menu.command, option] { Q_EMIT ran(command, option); });
            stack->addWidget(row);
        }
    }
    stack->addStretch(1);
    return content;
}

void SlashMenu::paintEvent(QPaintEvent *)
{
    const Skin &skin = Skins::current();
    QPainter painter(this);
    painter.fillRect(rect(), skin.panel.resolve());
    painter.fillRect(QRect(0, 0, width(), lineWidth), skin.line.resolve());
}
