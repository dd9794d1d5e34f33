#include "title_bar.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <utility>

#include "core/markup.h"
#include "kit/measure_cut.h"
#include "kit/night_area.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

// The most of a title its tooltip and its accessible name repeat: enough to read what was cut.
constexpr qsizetype tipKeep = 300;
// The widest the title asks the bar to be, in average characters: a longer one is elided.
constexpr int hintColumns = 60;
// Kept clear between the title and the controls at either end.
constexpr int controlGap = 8;

// One line, whatever breaks the service's title held.
QString oneLine(QString text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == u'\t' || u == QChar::LineSeparator
            || u == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

// The title on one line, elided to the room it has: a title comes from the service whole and may
// run to megabytes, so only what a line can show of it is ever shaped, and the bar never asks to
// be wider than a sane title. text() stays the title as given.
class TitleLabel final : public QLabel
{
public:
    TitleLabel(std::function<int()> reserved, QWidget *parent)
        : QLabel(parent)
        , m_reserved(std::move(reserved))
    {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    void setTitle(const QString &title)
    {
        m_cut = oneLine(MeasureCut::head(title));
        // The text's own direction: a Hebrew title in an English interface ends on its left.
        const std::optional<bool> rightToLeft = Markup::lean(m_cut);
        m_direction
            = rightToLeft ? std::optional(*rightToLeft ? Qt::RightToLeft : Qt::LeftToRight) : std::nullopt;
        m_tip = m_cut.size() > tipKeep ? MeasureCut::head(m_cut, tipKeep) : m_cut;
        m_elidedAt = -1;
        setAccessibleName(m_tip);
        setText(title);
        place();
    }

    QSize sizeHint() const override
    {
        return QSize(MeasureCut::hintWidth(m_cut, font(), hintColumns), fontMetrics().height())
            .grownBy(contentsMargins());
    }
    QSize minimumSizeHint() const override
    {
        return QSize(0, fontMetrics().height()).grownBy(contentsMargins());
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            place();
        return QLabel::event(event);
    }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange)
            m_elidedAt = -1;
        QLabel::changeEvent(event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        place();
    }
    void paintEvent(QPaintEvent *) override
    {
        place();
        QPainter painter(this);
        painter.setLayoutDirection(m_direction.value_or(layoutDirection()));
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(room(), Qt::AlignCenter, m_elided);
    }

private:
    // The middle of the label, kept clear of the controls at both ends so the title stays centred.
    QRect room() const
    {
        const int clear = std::max(0, m_reserved());
        const QRect inside = contentsRect();
        return inside.adjusted(clear, 0, -clear, 0);
    }

    // Elides to the room the title has now, and offers the title whole in the tooltip when it was
    // cut.
    void place()
    {
        const int width = std::max(0, room().width());
        if (width == m_elidedAt)
            return;
        m_elidedAt = width;
        m_elided = fontMetrics().elidedText(m_cut, Qt::ElideRight, width);
        const bool cut = m_elided != m_cut || m_cut.size() < text().size();
        setToolTip(cut ? m_tip : QString());
    }

    std::function<int()> m_reserved;
    QString m_cut; // the title's beginning, what a line can show of it
    QString m_tip;
    std::optional<Qt::LayoutDirection> m_direction;
    QString m_elided;
    int m_elidedAt = -1; // the width m_elided fits; -1: none yet
};

int extent(const QHBoxLayout *controls)
{
    return controls->isEmpty() ? 0 : controls->sizeHint().width() + controlGap;
}

} // namespace

TitleBar::TitleBar(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_leading(new QHBoxLayout)
    , m_trailing(new QHBoxLayout)
{
    auto *label = new TitleLabel([this] { return std::max(extent(m_leading), extent(m_trailing)); }, this);
    m_title = label;
    m_title->setFont(TextStyle::headline());
    m_title->setAlignment(Qt::AlignCenter);
    Tint::text(m_title, &Skin::text);
    Tint::repaint(this);
    label->setTitle(title);

    // The title stays centred on the bar whatever sits at either end.
    auto *grid = new QGridLayout(this);
    m_grid = grid;
    grid->setContentsMargins(14, 10, 14, 10);
    grid->addWidget(m_title, 0, 0);
    m_leading->setSpacing(8);
    grid->addLayout(m_leading, 0, 0, Qt::AlignLeading | Qt::AlignVCenter);
    m_trailing->setSpacing(8);
    grid->addLayout(m_trailing, 0, 0, Qt::AlignTrailing | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TitleBar::setTitle(const QString &title)
{
    static_cast<TitleLabel *>(m_title)->setTitle(title);
}

void TitleBar::setCenter(QWidget *widget)
{
    m_title->hide();
    m_grid->addWidget(widget, 0, 0, Qt::AlignCenter);
}

void TitleBar::addLeading(QWidget *widget)
{
    m_leading->addWidget(widget);
}

void TitleBar::addTrailing(QWidget *widget)
{
    m_trailing->addWidget(widget);
}

void TitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), NightArea::resolve(Skins::current().shell, this));
}
