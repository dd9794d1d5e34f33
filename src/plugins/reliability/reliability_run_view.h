#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "kit/lazy_column.h"
#include "net/feed.h"
#include "plugins/reliability/reliability_shot_sheet.h"
#include "plugins/records/run_records.h"
#include "plugins/reliability/shot_run_page.h"

class Placeholder;
class QVBoxLayout;
class Screen;

// The QA rows of a run, the server's last row first; only the rows near the visible part exist,
// so a run of hundreds of rows and screenshots opens at once and loads only the thumbnails seen.
class ReliabilityQAList : public LazyColumn
{
    Q_OBJECT
public:
    using Open = std::function<void(const ReliabilityShotRef &ref)>;
    ReliabilityQAList(Open open, QWidget *parent = nullptr);

    void setRows(QString run, QList<ReliabilityRunPayload::QA> rows);
    const QList<ReliabilityRunPayload::QA> &rows() const { return m_rows; }
    // The card of the server's row `index` while it exists.
    QWidget *card(int index) const;

protected:
    int rowCount() const override;
    QString rowKey(int row) const override;
    size_t rowHash(int row) const override;
    QWidget *fillRow(int row, QWidget *reused) override;
    int measureRow(const QWidget *widget, int row, int width) const override;

private:
    int indexOf(int row) const { return int(m_rows.size()) - 1 - row; }

    Open m_open;
    QString m_run;
    QList<ReliabilityRunPayload::QA> m_rows;
};

// One run of the request-reliability plugin: its request and status, whether the delivery gate is
// open and what still waits, the requirements with the outcome of their latest QA, every QA row
// with its steps, screenshots and command, and the event log. Read each time the page comes on
// screen and on refresh, never polled; a screenshot opens in a sheet.
class ReliabilityRunView : public ShotRunPage
{
    Q_OBJECT
public:
    explicit ReliabilityRunView(QString id, QWidget *parent = nullptr);
    ~ReliabilityRunView() override;

    // The run's path, its id as one segment; none for an id that cannot be one.
    static std::optional<QString> pathOf(const QString &id);
    // The last QA row of each requirement id, in the order the server wrote them.
    static QHash<QString, ReliabilityRunPayload::QA> latest(const ReliabilityRunPayload::Run &run);
    // Only the exact word "pass" passes.
    static bool passes(const std::optional<QString> &result);

    const Feed<ReliabilityRunPayload> &feed() const { return m_feed; }
    ReliabilityQAList *qaList() const { return m_qa; }
    ShotSheet *sheet() const { return openSheet(); }

private:
    void render();
    QWidget *header(const ReliabilityRunPayload::Run &run) const;
    QWidget *gate(const ReliabilityRunPayload::Run &run) const;
    QWidget *prd(const ReliabilityRunPayload::Run &run) const;
    QWidget *events(const ReliabilityRunPayload::Run &run) const;

    Feed<ReliabilityRunPayload> m_feed;
    QWidget *m_body;
    QVBoxLayout *m_top; // header, gate and requirements, drawn afresh with each reply
    QWidget *m_topContent = nullptr;
    Placeholder *m_noQa;
    ReliabilityQAList *m_qa;
    QVBoxLayout *m_bottom;
    QWidget *m_eventsContent = nullptr;
};
