#pragma once

#include <QList>
#include <QWidget>

#include "connect/apps/connect_records.h"

class AppCatalogue;
class CatalogModel;
class Placeholder;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class Spinner;
class SymbolButton;

// Every app of the catalogue: the search field, how many are loaded or found (or why loading
// failed), the apps as tiles in a list view that draws only the tiles in sight, or a spinner
// while the first page loads, or "No matching apps found.", and "More apps" while there is a
// next page. It stands at its full height inside the page that scrolls it.
class AllAppsView : public QWidget
{
    Q_OBJECT
public:
    AllAppsView(AppCatalogue *catalogue, QWidget *parent = nullptr);
    ~AllAppsView() override;

    // The apps as shown, with the live connections marked.
    void setApps(const QList<CatalogApp> &apps);
    void refresh();

    QLineEdit *searchField() const { return m_search; }
    QListView *list() const { return m_list; }
    QLabel *status() const { return m_status; }
    QPushButton *more() const { return m_more; }

    // "12 apps loaded", "3 found" (the Russian puts the number last).
    static QString countText(qsizetype count, bool searching);

Q_SIGNALS:
    void tapped(const CatalogApp &app);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitList();

    AppCatalogue *m_catalogue;
    QLabel *m_title;
    QLineEdit *m_search;
    SymbolButton *m_clear;
    QLabel *m_status;
    QWidget *m_spinnerBox;
    QListView *m_list;
    CatalogModel *m_model;
    Placeholder *m_empty;
    QPushButton *m_more;
    Spinner *m_moreSpinner;
};
