#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>

#include <array>

#include "kit/lazy_column.h"
#include "system/alerts/alerts_record.h"

class Pill;
class Spinner;

// Text from the user or the service wraps inside the width it is given and never widens the
// page: one unbroken word of thousands of letters is cut at the edge instead.
void keepWithinWidth(QLabel *label);

// The test call's wide button: an accent ground, full while calling is on and faint while it
// is off, with a spinner before its label while a test call runs. Its parts only show; the
// whole button takes the click.
class AlertsTestButton : public QPushButton
{
    Q_OBJECT
public:
    explicit AlertsTestButton(const QString &text, QWidget *parent = nullptr);

    void present(bool callingOn, bool testing);
    bool isFull() const { return m_callingOn; }
    bool isTurning() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Spinner *m_spinner;
    bool m_callingOn = false;
};

// A flat button labelled with a number that reads left to right in every language: a phone
// number has no letters, so a right-to-left line would move its plus sign to the far end.
class AlertsNumberButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One line of a value that must be seen whole at both ends (an address, a token): cut in the
// middle when it is too wide, read left to right in every language. `text()` keeps the value.
class AlertsMiddleCut : public QLabel
{
    Q_OBJECT
public:
    explicit AlertsMiddleCut(QWidget *parent = nullptr);

    QString shown() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A round 36-point button over a ground it is told (the add and speak buttons of the case row):
// a symbol, or a spinner in its place while `turning`.
class AlertsRoundButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit AlertsRoundButton(const QString &id, QWidget *parent = nullptr);

    void present(const QString &symbol, QColor ground, QColor ink, bool turning);
    const QString &symbol() const { return m_symbol; }
    const QColor &ground() const { return m_ground; }
    bool isTurning() const;

    QSize sizeHint() const override { return {36, 36}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Spinner *m_spinner;
    QString m_symbol;
    QColor m_ground;
    QColor m_ink;
};

// The case being written: plain text of one line that grows downwards to five, then scrolls.
class AlertsCaseField : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit AlertsCaseField(QWidget *parent = nullptr);

    int shownLines() const;
    int wrappedLines() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
};

// One row of the recent alerts: title and status, source and time, the reason, and the situation
// while the row is open. The whole row takes the tap.
class AlertsRecentRow : public QAbstractButton
{
    Q_OBJECT
public:
    explicit AlertsRecentRow(QWidget *parent = nullptr);

    void give(const AlertsPayload::Alert &alert, bool opened, bool divided);
    qint64 id() const { return m_alert.id; }
    bool isOpened() const { return m_opened; }
    bool isDivided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AlertsPayload::Alert m_alert;
    bool m_opened = false;
    bool m_given = false;
    QLabel *m_title;
    Pill *m_status;
    QLabel *m_source;
    QLabel *m_situation;
    QLabel *m_reason;
    QWidget *m_divider;
    mutable int m_hfwWidth = -1;
    mutable int m_hfwHeight = 0;
};

// The recent alerts, of any number: a row widget exists only for the alerts in or near view, so
// a poll that changes one alert refills one row and lays out none of the others. Rows are known
// by id (an id sent twice is a row each) and keep their widgets, open or closed, across polls.
class AlertsRecentList : public LazyColumn
{
    Q_OBJECT
public:
    explicit AlertsRecentList(QWidget *parent = nullptr);

    // The alerts in order and the ids shown open; no divider goes under a row with the last id.
    void setAlerts(const QList<AlertsPayload::Alert> &alerts, const QSet<qint64> &opened);
    qsizetype count() const { return m_alerts.size(); }
    // Where the first row with `id` stands, empty when there is none.
    QRect rowRectOf(qint64 id) const;

Q_SIGNALS:
    // A row was tapped.
    void toggled(qint64 id);

protected:
    int rowCount() const override;
    QString rowKey(int row) const override;
    size_t rowHash(int row) const override;
    QWidget *fillRow(int row, QWidget *reused) override;
    int estimateRow(int row, int width) const override;

private:
    QList<AlertsPayload::Alert> m_alerts;
    // The height of a row of one-line texts, by whether it has a reason and a divider.
    mutable std::array<int, 4> m_plain {};
    QSet<qint64> m_opened;
    qint64 m_lastId = 0;
};
