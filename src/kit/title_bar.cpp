#include "title_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "kit/night_area.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

TitleBar::TitleBar(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
    , m_leading(new QHBoxLayout)
    , m_trailing(new QHBoxLayout)
{
    m_title->setFont(TextStyle::headline());
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setTextFormat(Qt::PlainText);
    Tint::text(m_title, &Skin::text);
    Tint::repaint(this);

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
    m_title->setText(title);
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
