/*
 * Shows the catalogue as a search row, a status line and a grid of painted tiles. Typed text goes
 * to the catalogue, whose change signal leads to a refresh that sets the texts and visibility from
 * the catalogue's state and the model's rows. The rows come by another way: the owner must pass
 * them to setApps, since the signal alone does not refill the model. Both ways end by fitting the
 * list, which sets the cell size and a height that holds all the rows.
 */
#include "connect/apps/all_apps_view.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <QCoroTask>

#include <algorithm>

#include "core/lang.h"
#include "core/plural.h"
#include "kit/ink.h"
#include "kit/placeholder.h"
#include "kit/rounded_panel.h"
#include "kit/skins.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/text_style.h"
#include "kit/tint.h"
#include "net/app_icon.h"
#include "net/logo_cache.h"
#include "kit/spinner.h"
#include "connect/apps/app_catalogue.h"
#include "connect/apps/app_grid.h"
#include "connect/apps/app_tile.h"

using namespace Qt::StringLiterals;

// The apps of the list view, one row each.
class CatalogModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    enum Role { SlugRole = Qt::UserRole + 1 };

    void setApps(const QList<CatalogApp> &apps)
    {
        // An equal list sends no signal, so the view neither repaints nor lays out again.
        if (apps == m_apps)
            return;
        // With the same count the rows are changed in place, even if other apps now stand in them,
        // so the view keeps its rows. Two empty lists were caught as equal above, so the last
        // index exists here.
        if (apps.size() == m_apps.size()) {
            m_apps = apps;
            Q_EMIT dataChanged(index(0), index(int(m_apps.size()) - 1));
            return;
        }
        // A further page: the rows held stay, the new ones join at the end.
        if (apps.size() > m_apps.size() && std::equal(m_apps.cbegin(), m_apps.cend(), apps.cbegin())) {
            // The range must be announced before the list changes. Going from 60 apps to 85
            // inserts rows 60 to 84; a first page into an empty model also comes this way,
            // starting at row 0.
            beginInsertRows({}, int(m_apps.size()), int(apps.size()) - 1);
            m_apps = apps;
            endInsertRows();
            return;
        }
        // Reached when the list got shorter, or when it grew but an app already held no longer
        // compares equal.
        beginResetModel();
        m_apps = apps;
        endResetModel();
    }
    const QList<CatalogApp> &apps() const { return m_apps; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat list: a valid parent is a row, and rows have no children.
        return parent.isValid() ? 0 : int(m_apps.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_apps.size())
            return {};
        const CatalogApp &app = m_apps.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            // The slug stands in for a missing name, for screen readers too.
            return app.name.isEmpty() ? app.slug : app.name;
        case SlugRole:
            return app.slug;
        default:
            return {};
        }
    }

private:
    QList<CatalogApp> m_apps;
};

namespace {

// Draws each app as its tile, the logo from the logo cache's memory; a logo not there yet is
// asked for once and the view repaints when it comes.
class TileDelegate : public QStyledItemDelegate
{
public:
    TileDelegate(CatalogModel *model, QListView *view)
        : QStyledItemDelegate(view)
        , m_model(model)
        , m_view(view)
    { }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.row() >= m_model->apps().size())
            return;
        const CatalogApp &app = m_model->apps().at(index.row());
        const QString path = AppIcon::logoPath(app.slug);
        const std::optional<QImage> logo = LogoCache::shared().cached(path);
        // Painting runs often, so a request starts only if the logo is not in memory, is not
        // marked dead and is not already on its way. Without m_asked each repaint before the reply
        // would ask again.
        if (!logo && !LogoCache::shared().dead(path) && !m_asked.contains(path)) {
            m_asked.insert(path);
            // The delegate is the view's child and the view is the context, so the captured
            // pointer is not used after the view has gone.
            QCoro::connect(LogoCache::shared().image(path), m_view, [this, path](std::optional<QImage>) {
                // Dropped whatever the result was: the next paint finds the logo in memory, finds
                // it dead, or may ask once more.
                m_asked.remove(path);
                // The whole viewport is repainted because the request knows the logo's path, not
                // the row it belongs to.
                m_view->viewport()->update();
            });
        }
        const bool focused = option.state.testFlag(QStyle::State_HasFocus) && m_view->hasFocus();
        AppTile::paintTile(*painter, option.rect, app, logo, true,
            option.state.testFlag(QStyle::State_Sunken), focused, m_view->layoutDirection());
    }

    // One size for all rows, which the list's uniform item sizes rely on. fitList sets it; until
    // then it is an invalid size.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return m_cell; }
    void setCell(QSize cell) { m_cell = cell; }

private:
    CatalogModel *m_model;
    QListView *m_view;
    QSize m_cell;
    // Paths with a request under way; mutable because paint is const.
    mutable QSet<QString> m_asked;
};

QFont headlineFont()
{
    return TextStyle::headline();
}

} // namespace

AllAppsView::AllAppsView(AppCatalogue *catalogue, QWidget *parent)
    : QWidget(parent)
    , m_catalogue(catalogue)
    , m_title(new QLabel(this))
    , m_search(new QLineEdit(this))
    , m_clear(new SymbolButton(
          u"xmark.circle.fill"_s, 16, [] { return Skins::current().faint; }, this))
    , m_status(new QLabel(this))
    , m_spinnerBox(new QWidget(this))
    , m_list(new QListView(this))
    , m_model(new CatalogModel(this))
    , m_empty(new Placeholder(u"magnifyingglass"_s, QString(), QString(), this))
    , m_more(new QPushButton(this))
    , m_moreSpinner(new Spinner(
          14, [] { return Skins::current().accent; }, m_more))
{
    setObjectName(u"apps.all"_s);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_title->setFont(headlineFont());
    Tint::text(m_title, &Skin::text);

    // The search bar: the magnifier, the field, and a clear button while there is text.
    auto *bar = new RoundedPanel([] { return Skins::current().panel; }, 12, this);
    bar->setObjectName(u"apps.search"_s);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    row->addWidget(new SymbolView(
        u"magnifyingglass"_s, 16, [] { return Skins::current().faint; }, bar));
    m_search->setObjectName(u"apps.search.field"_s);
    m_search->setFrame(false);
    m_search->setClearButtonEnabled(false);
    // A transparent base lets the panel's colour show through the field.
    QPalette clear = m_search->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(clear);
    row->addWidget(m_search, 1);
    m_clear->setObjectName(u"apps.search.clear"_s);
    m_clear->setFrame(QSize(24, 24));
    m_clear->hide();
    row->addWidget(m_clear);
    // The signal also comes when the clear button empties the field, so that one click hides the
    // button and resets the query as well.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        m_catalogue->setQuery(text);
    });
    connect(m_clear, &QAbstractButton::clicked, m_search, &QLineEdit::clear);

    m_status->setObjectName(u"apps.count"_s);
    m_status->setFont(TextStyle::caption());
    m_status->setWordWrap(true);

    auto *spinnerRow = new QVBoxLayout(m_spinnerBox);
    spinnerRow->setContentsMargins(0, 24, 0, 24);
    spinnerRow->addWidget(new Spinner(
                              22, [] { return Skins::current().accent; }, m_spinnerBox),
        0, Qt::AlignHCenter);

    m_list->setObjectName(u"apps.list"_s);
    m_list->setModel(m_model);
    auto *delegate = new TileDelegate(m_model, m_list);
    m_list->setItemDelegate(delegate);
    m_list->setViewMode(QListView::IconMode);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(true);
    // Laid out again when the cell size changes (fitList), not on every change of height.
    m_list->setResizeMode(QListView::Fixed);
    m_list->setMovement(QListView::Static);
    m_list->setUniformItemSizes(true);
    // Tiles are laid out in batches, so that a long list does not hold up the interface in one go.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(120);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is as tall as its rows, so it has nothing of its own to scroll.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setCursor(Qt::PointingHandCursor);
    // The layout can give the list a new width without this widget changing size, so the list's
    // own resizes are watched too.
    m_list->installEventFilter(this);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.row() < m_model->apps().size())
            Q_EMIT tapped(m_model->apps().at(index.row()));
    });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) {
        if (index.row() < m_model->apps().size())
            Q_EMIT tapped(m_model->apps().at(index.row()));
    });

    m_empty->setObjectName(u"apps.empty"_s);

    m_more->setObjectName(u"apps.more"_s);
    m_more->setMinimumHeight(34);
    m_more->setCursor(Qt::PointingHandCursor);
    // The style tints a button with its text colour: in the accent, like the kit's tone buttons.
    Tint::text(m_more, &Skin::accent);
    // The spinner lies inside the button and takes the place of its text, which refresh empties
    // while a further page loads.
    auto *moreRow = new QHBoxLayout(m_more);
    moreRow->setContentsMargins(12, 0, 12, 0);
    moreRow->addStretch(1);
    moreRow->addWidget(m_moreSpinner);
    moreRow->addStretch(1);
    m_moreSpinner->hide();
    // False asks for the page after the cursor and keeps the apps already loaded.
    connect(m_more, &QPushButton::clicked, this,
        [this] { QCoro::connect(m_catalogue->loadPage(false), this, [] {}); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(10);
    column->addWidget(m_title);
    column->addWidget(bar);
    column->addWidget(m_status);
    column->addWidget(m_spinnerBox);
    column->addWidget(m_list);
    column->addWidget(m_empty);
    column->addWidget(m_more);

    connect(m_catalogue, &AppCatalogue::changed, this, &AllAppsView::refresh);
    // Fills in the texts and visibility once by hand, since no change signal need have come yet.
    refresh();
}

AllAppsView::~AllAppsView() = default;

QString AllAppsView::countText(qsizetype count, bool searching)
{
    const QString number = QString::number(count);
    if (searching)
        return L::t(u"נמצאו "_s + number, number + u" found"_s, u"Найдено: "_s + number);
    return Plural::text(count, {.one = u"אפליקציה אחת נטענה"_s, .other = u"%1 אפליקציות נטענו"_s},
        {.one = u"%1 app loaded"_s, .other = u"%1 apps loaded"_s}, {.other = u"Загружено приложений: %1"_s});
}

void AllAppsView::setApps(const QList<CatalogApp> &apps)
{
    // The model goes first, because refresh reads the count and the empty state from it.
    m_model->setApps(apps);
    refresh();
}

void AllAppsView::refresh()
{
    const bool hebrew = L::current() == L::Language::He;
    m_title->setText(L::t(u"כל האפליקציות"_s, u"All apps"_s, u"Все приложения"_s));
    m_search->setPlaceholderText(L::t(u"חיפוש אפליקציות"_s, u"Search apps"_s, u"Поиск приложений"_s));
    // AlignAbsolute keeps the sides literal. Without it Qt would mirror them in a right-to-left
    // layout, and the Hebrew text would land on the left.
    m_search->setAlignment(hebrew ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft | Qt::AlignAbsolute);
    m_empty->setTitle(
        L::t(u"לא נמצאו אפליקציות מתאימות."_s, u"No matching apps found."_s, u"Приложения не найдены."_s));
    m_more->setText(
        m_catalogue->paging() ? QString() : L::t(u"עוד אפליקציות"_s, u"More apps"_s, u"Ещё приложения"_s));

    const bool loading = m_catalogue->loading();
    // The note comes before the loading state, so a failure stays readable while the next try is
    // running.
    if (!m_catalogue->note().isEmpty()) {
        m_status->setText(m_catalogue->note());
        Tint::text(m_status, Ink::pink());
        m_status->show();
    } else if (loading) {
        m_status->hide();
    } else {
        // Counts the rows held, not the whole catalogue: after a first page of 60 it says 60, even
        // if a further page waits.
        m_status->setText(countText(m_model->apps().size(), !m_catalogue->query().isEmpty()));
        Tint::text(m_status, &Skin::faint);
        m_status->show();
    }
    // Just one of the spinner, the list and the empty notice is visible: the spinner while
    // loading, otherwise one of the other two by whether there are rows.
    m_spinnerBox->setVisible(loading);
    m_list->setVisible(!loading && !m_model->apps().isEmpty());
    m_empty->setVisible(!loading && m_model->apps().isEmpty());
    m_more->setVisible(!m_catalogue->cursor().isEmpty() && !loading);
    // Disabled while a page is on its way, so a second click cannot ask for the same page again.
    m_more->setEnabled(!m_catalogue->paging());
    m_moreSpinner->setVisible(m_catalogue->paging());
    // The number of rows may have changed, and the list's fixed height depends on it.
    fitList();
}

void AllAppsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitList();
}

bool AllAppsView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::Resize)
        fitList();
    // The event is passed on, so the list still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

// The list stands at its full height: the page scrolls, not the list.
void AllAppsView::fitList()
{
    // The lower bound stands in for the tiny width a list can have before its first layout.
    const int width = std::max(m_list->width(), AppGrid::narrowest);
    const int columns = AppGrid::columns(width);
    // Each cell takes its share of the width; the tile leaves the gap to its neighbour.
    const QSize cell(width / columns, AppTile::tileHeight() + AppGrid::gap);
    // The tile is smaller than its grid cell by the gap both ways, and that difference is the
    // space between tiles.
    static_cast<TileDelegate *>(m_list->itemDelegate())->setCell(cell - QSize(AppGrid::gap, AppGrid::gap));
    // Setting the grid size lays the list out again, so it is done only for a new size.
    if (m_list->gridSize() != cell)
        m_list->setGridSize(cell);
    const qsizetype count = m_model->apps().size();
    // Rounds up: 7 apps in 3 columns give (7 + 2) / 3 = 3 rows, and no apps give 0 rows and a
    // height of 0.
    const int rows = int((count + columns - 1) / columns);
    const int height = rows * cell.height();
    // Setting the height resizes the list, which calls this method again through the event filter.
    // The comparison ends that round, as the second pass finds the same height.
    if (m_list->height() != height)
        m_list->setFixedHeight(height);
}
