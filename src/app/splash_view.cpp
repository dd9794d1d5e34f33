#include "splash_view.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int spokes = 12;
constexpr int turnEveryMs = 80;

} // namespace

Spinner::Spinner(int size, std::function<Tone()> tone, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_tone(std::move(tone))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    m_turn.setInterval(turnEveryMs);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spokes;
        update();
    });
    Tint::repaint(this);
}

void Spinner::showEvent(QShowEvent *event)
{
    m_turn.start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent *event)
{
    m_turn.stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double radius = m_size / 2.0;
    QColor color = m_tone().resolve();
    QPen pen(color, std::max(1.5, m_size / 10.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < spokes; ++i) {
        // The newest spoke is the darkest; the others fade behind it.
        const int age = (m_step - i + spokes) % spokes;
        color.setAlphaF(float(1.0 - 0.75 * age / double(spokes - 1)));
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        painter.rotate(360.0 * i / spokes);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter.restore();
    }
}

SplashView::SplashView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"root.splash"_s);
    // The product's name reads the same in every language.
    const QString product = u"Palivondra"_s;

    auto *logo = new SymbolView(
        u"PalivondraLogo"_s, 76, [] { return Skins::current().accent; }, this);
    logo->setAccessibleName(product);
    auto *spinner = new Spinner(
        22, [] { return Skins::current().accent; }, this);
    spinner->setObjectName(u"splash.progress"_s);
    auto *name = new QLabel(product, this);
    name->setFont(TextStyle::headline());
    name->setAlignment(Qt::AlignHCenter);
    Tint::text(name, &Skin::dim);

    auto *column = new QVBoxLayout(this);
    column->setSpacing(14);
    column->addStretch(1);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addStretch(1);
}
