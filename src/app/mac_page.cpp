/*
 * Holds the installable build log page and the hash of a page. The factory lives in one static
 * shared by installBuilds and buildsView; until one is installed, buildsView returns a placeholder
 * with the same title.
 */
#include "mac_page.h"

#include "core/lang.h"
#include "app/placeholder_page.h"

using namespace Qt::StringLiterals;

namespace {

MacPage::Factory &buildsFactory()
{
    static MacPage::Factory factory;
    return factory;
}

} // namespace

QWidget *MacPage::buildsView(QWidget *parent)
{
    if (buildsFactory())
        return buildsFactory()(parent);
    return new PlaceholderPage(u"shippingbox"_s, buildsTitle(), u"builds"_s, parent);
}

QString MacPage::buildsTitle()
{
    return L::t(u"יומן גרסאות"_s, u"Build log"_s, u"Журнал сборок"_s);
}

void MacPage::installBuilds(Factory factory)
{
    buildsFactory() = std::move(factory);
}

// Settings and builds leave the surface out, as operator== does, so equal pages hash equally.
size_t qHash(const MacPage &page, size_t seed) noexcept
{
    switch (page.kind()) {
    case MacPage::Kind::Surface:
        return qHashMulti(seed, 0, page.page().rawValue());
    case MacPage::Kind::Settings:
        return qHashMulti(seed, 1);
    case MacPage::Kind::Builds:
        break;
    }
    return qHashMulti(seed, 2);
}
