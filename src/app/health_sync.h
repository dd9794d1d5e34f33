#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Whether a Health user is linked on this device (a value under `qv.health.user`), for the pages
// that show the link, and the way to the Health page. Linking and unlinking belong to that page,
// which tells this object when it did either. Main thread.
class HealthSync : public QObject
{
    Q_OBJECT
public:
    static HealthSync &shared();

    bool linked() const { return m_linked; }
    // Reads the link again; `changed` when it differs.
    void refresh();

    // The Health page; a page saying it is not available yet until one is installed.
    using PageMaker = std::function<QWidget *(QWidget *parent)>;
    static void installPage(PageMaker make);
    static QWidget *page(QWidget *parent);

    static constexpr const char *userKey = "qv.health.user";

Q_SIGNALS:
    void changed();

private:
    HealthSync();
    bool m_linked = false;
};
