#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include "kit/lazy_column.h"
#include "kit/tone.h"
#include "work/records/project_app_records.h"

class Card;
class DirectedText;
class Pill;
class QLabel;

// The small pieces of a report's row, also read by the detail.
namespace UpdateLook {

struct PillLook
{
    QString text;
    Tone tone;
    bool operator==(const PillLook &) const = default;
};

// A report's pills, in order: its type; "Waiting for you" while its approval is pending; its
// status for the five words that call for attention.
QList<PillLook> pills(const UpdateReport &report);
// A workspace approval that waits for the user.
bool pending(const UpdateReport &report);
// The text of the pending pill, in the stored interface language (else the device's).
QString pendingText();
// When a row's report was made: abbreviated month, day and time of day, no year.
QString rowDate(double seconds, const QLocale &locale);
// The first characters of the body a row shows.
QString preview(const QString &body);

} // namespace UpdateLook

// A row's bottom line: the pills at the start and the date at the far end when both fit on one
// line, otherwise the pills above the date.
class UpdateMetaLine : public QWidget
{
    Q_OBJECT
public:
    explicit UpdateMetaLine(QWidget *parent = nullptr);
    void setReport(const UpdateReport &report);
    QList<Pill *> pills() const { return m_pills; }
    QLabel *date() const { return m_date; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int pillsWidth() const;
    bool fitsOneLine(int width) const;
    void place();

    QList<Pill *> m_pills;
    QLabel *m_date;
};

// One report as a row of the updates page: a card laid out in the report's own direction,
// clicked anywhere to open the report ("updates.row.<id>").
class UpdateRowLink final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit UpdateRowLink(const UpdateReport &report, QWidget *parent = nullptr);
    const UpdateReport &report() const { return m_report; }
    void setReport(const UpdateReport &report);
    QLabel *title() const { return m_title; }
    DirectedText *body() const { return m_body; }
    UpdateMetaLine *meta() const { return m_meta; }

    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void opened(const UpdateReport &report);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    UpdateReport m_report;
    Card *m_card;
    QLabel *m_title;
    DirectedText *m_body;
    UpdateMetaLine *m_meta;
};

// The rows of the updates page, 12 apart: only those in or near the visible part exist.
class UpdateRows final : public LazyColumn
{
    Q_OBJECT
public:
    explicit UpdateRows(QWidget *parent = nullptr);
    // The same reports with the same values change nothing.
    void setReports(const QList<UpdateReport> &reports);
    const QList<UpdateReport> &reports() const { return m_reports; }
    UpdateRowLink *link(qint64 id) const;

Q_SIGNALS:
    void opened(const UpdateReport &report);

protected:
    int rowCount() const override;
    QString rowKey(int row) const override;
    size_t rowHash(int row) const override;
    QWidget *fillRow(int row, QWidget *reused) override;

private:
    QList<UpdateReport> m_reports;
};
