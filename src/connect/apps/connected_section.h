#pragma once

#include <QList>
#include <QWidget>

#include <QCoroTask>

#include <functional>

#include "connect/apps/connect_records.h"

class Act;
class Placeholder;
class QLabel;
class QVBoxLayout;
class ToneButton;

// The apps connected through the toolkit, one card per connection: whether it works, a button
// that opens the connection sheet forced for its app (reconnect, or another account), and one
// that disconnects it through the page's Act under the connection's id.
class ConnectedSection : public QWidget
{
    Q_OBJECT
public:
    // A listed connection and its account number among those of its group (0: alone in it).
    struct Row
    {
        Connection connection;
        int number = 0;
    };

    // Past this many rows the rest fold behind the show-all button.
    static constexpr int folded = 8;

    ConnectedSection(Act *act, QWidget *parent = nullptr);

    void setConnections(const QList<Connection> &connections);

    // When given, a successful disconnect waits for it before its spinner ends, so the row does
    // not flash back to its button before the reloaded list drops it.
    void setReload(std::function<QCoro::Task<>()> reload) { m_reload = std::move(reload); }

    bool showsEvery() const { return m_every; }
    void setShowsEvery(bool every);

    // Without empty ids, in the server's order, numbered per group key as written (toolkit,
    // else app): "Gmail" and "gmail" are two groups.
    static QList<Row> rowsOf(const QList<Connection> &connections);
    static QString title(const Row &row);
    // What the sheet opens for the row's buttons.
    static CatalogApp targetOf(const Connection &connection);
    static QString iconSlug(const Connection &connection);
    static QString displayName(const Connection &connection);
    static bool isLive(const Connection &connection);

Q_SIGNALS:
    // Open the connection sheet forced for this app.
    void reconnect(const CatalogApp &app);
    // A disconnect succeeded: the page reloads.
    void disconnected();

private:
    void render();
    void showBusy();
    void disconnect(const QString &id);

    Act *m_act;
    QList<Row> m_rows;
    bool m_every = false;
    std::function<QCoro::Task<>()> m_reload;
    QLabel *m_count;
    Placeholder *m_empty;
    QWidget *m_list;
    QVBoxLayout *m_listColumn;
    ToneButton *m_more;
};
