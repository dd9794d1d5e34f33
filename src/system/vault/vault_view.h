#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "system/vault/vault_item.h"

class CapsuleChip;
class Placeholder;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class Screen;
class SymbolButton;
class ToneButton;
class VaultRows;
class VaultStore;
class QWidget;

// The vault page: the lock screen until the owner has authenticated, then the search box, the
// kind chips, the items and the footer. It owns its store; arriving asks the owner at once.
class VaultView : public QWidget
{
    Q_OBJECT
public:
    explicit VaultView(QWidget *parent = nullptr);
    ~VaultView() override;

    VaultStore &store() { return *m_store; }
    std::optional<VaultKind> filter() const { return m_filter; }
    const QString &query() const { return m_query; }
    // The items that pass the chip and the search now.
    const QList<VaultItem> &shownItems() const { return m_shown; }

    static QString title();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeLockPage();
    QWidget *makeContent();
    void render();
    void startUnlock();
    void setFilter(std::optional<VaultKind> kind);
    void openItem(const VaultItem &item);
    void startAdding(VaultKind kind);

    VaultStore *m_store;
    std::optional<VaultKind> m_filter;
    QString m_query;
    QList<VaultItem> m_shown;

    Screen *m_screen;
    QToolButton *m_add;
    QStackedWidget *m_pages;
    QLabel *m_authError;
    QLineEdit *m_search;
    SymbolButton *m_clear;
    QList<CapsuleChip *> m_chips; // all, then the six kinds
    Placeholder *m_state;
    QWidget *m_card;
    VaultRows *m_rows;
};
