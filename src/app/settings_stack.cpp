#include "settings_stack.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/lang.h"
#include "kit/look_store.h"
#include "kit/skins.h"
#include "kit/symbols.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "app/placeholder_page.h"
#include "app/settings_view.h"

using namespace Qt::StringLiterals;

namespace {

SettingsStack::Factory &tourFactory()
{
    static SettingsStack::Factory factory;
    return factory;
}

QString tourTitle()
{
    return L::t(u"סיור בפתיחה"_s, u"The opening tour"_s);
}

// The bar over a pushed page: back to the settings at the leading end. The pushed pages carry
// their own titles.
class BackBar : public QWidget
{
public:
    explicit BackBar(QWidget *parent)
        : QWidget(parent)
        , back(new QToolButton(this))
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, 14, 2);
        back->setObjectName(u"settings.back"_s);
        back->setAccessibleName(u"settings.back"_s);
        back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        back->setAutoRaise(true);
        back->setCursor(Qt::PointingHandCursor);
        back->setText(L::t(u"הגדרות"_s, u"Settings"_s));
        back->setFont(TextStyle::body());
        Tint::text(back, &Skin::accent);
        auto reicon = [this] {
            back->setIcon(QIcon(Symbols::pixmap(
                u"chevron.backward"_s, 32, Skins::current().accent.resolve(), 1.0, back->layoutDirection())));
        };
        reicon();
        connect(&LookStore::shared(), &LookStore::changed, back, reicon);
        Tint::repaint(this);
        row->addWidget(back, 0, Qt::AlignLeading | Qt::AlignVCenter);
        row->addStretch(1);
    }
    QToolButton *back;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Skins::current().shell.resolve());
    }
};

} // namespace

SettingsStack::SettingsStack(const QList<DesignRoute> &path, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedWidget(this))
    , m_root(new SettingsView(m_stack))
{
    setObjectName(u"settings.stack"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->addWidget(m_stack);
    m_stack->addWidget(m_root);
    connect(m_root, &SettingsView::designRequested, this, &SettingsStack::pushDesign);
    connect(m_root, &SettingsView::tourRequested, this, &SettingsStack::pushTour);
    for (const DesignRoute route : path) {
        if (route == DesignRoute::Design)
            pushDesign();
    }
}

int SettingsStack::depth() const
{
    return m_stack->count() - 1;
}

void SettingsStack::pushDesign()
{
    push(new DesignView(m_stack), u"design"_s);
}

void SettingsStack::pushTour()
{
    QWidget *tour = tourFactory() ? tourFactory()(m_stack)
                                  : new PlaceholderPage(u"sparkles"_s, tourTitle(), u"tour"_s, m_stack);
    push(tour, u"tour"_s);
}

void SettingsStack::push(QWidget *page, const QString &id)
{
    auto *frame = new QWidget(m_stack);
    frame->setObjectName(u"settings.pushed."_s + id);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins({});
    column->setSpacing(0);
    auto *bar = new BackBar(frame);
    column->addWidget(bar);
    page->setParent(frame);
    column->addWidget(page, 1);
    connect(bar->back, &QToolButton::clicked, this, &SettingsStack::pop);
    m_stack->addWidget(frame);
    m_stack->setCurrentWidget(frame);
    Q_EMIT depthChanged();
}

void SettingsStack::pop()
{
    if (depth() == 0)
        return;
    QWidget *top = m_stack->widget(m_stack->count() - 1);
    m_stack->removeWidget(top);
    // The back button that asked is inside: it goes once its click has been handled.
    top->deleteLater();
    m_stack->setCurrentIndex(m_stack->count() - 1);
    Q_EMIT depthChanged();
}

void SettingsStack::popToRoot()
{
    while (depth() > 0) {
        QWidget *top = m_stack->widget(m_stack->count() - 1);
        m_stack->removeWidget(top);
        top->deleteLater();
    }
    m_stack->setCurrentIndex(0);
    Q_EMIT depthChanged();
}

void SettingsStack::installTour(Factory factory)
{
    tourFactory() = std::move(factory);
}
