#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "work/records/project_automation.h"

class Act;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class QWidget;

// "Automation": creates an automation for a project, or gives a linked one a new schedule (which
// every project linked to it then shares). The schedule becomes one text and one zone id; after
// a save the opener reloads, then the sheet closes. A failed save keeps the sheet and what was
// entered. Window-modal over its parent.
class ProjectAutomationEditor : public QDialog
{
    Q_OBJECT
public:
    using Saved = std::function<QCoro::Task<>()>;

    ProjectAutomationEditor(
        qint64 id, std::optional<ProjectAutomation> automation, Saved saved, QWidget *parent = nullptr);
    ~ProjectAutomationEditor() override;

    static constexpr qsizetype titleLimit = 120; // user-perceived characters
    static constexpr qsizetype instructionLimit = 500;

    // In the order offered; Monday first.
    static const QStringList &weekdays();
    // The zone of `id`, or the device's when no zone has that id.
    static QTimeZone zoneOf(const QString &id);
    // The text the service is sent for a schedule: "manual", "daily at HH:mm", "weekly on <day> at
    // HH:mm" (the clock time read in `zone`), a one-off as a UTC instant ending in "Z", or the
    // custom text as typed.
    static QString scheduleText(const QString &mode, const QDateTime &date, const QString &weekday,
        const QString &custom, const QString &zone);
    // The weekday's name in the interface language.
    static QString weekdayName(const QString &weekday);

    // The automation's zone when it has a schedule of its own, else the device's.
    QString timezone() const;
    QString scheduleText() const;
    bool canSave() const;
    // Starts the save and returns at once; a press while one runs is dropped.
    void save();

    const QString &mode() const { return m_mode; }
    const QDateTime &date() const { return m_date; }
    const QString &custom() const { return m_custom; }
    const QString &weekday() const { return m_weekday; }
    Act &act() const { return *m_act; }

private:
    void render();
    void setMode(const QString &mode);
    // The time picker changed: the same day in the schedule's zone at the new clock time.
    void setClock(const QTime &time);

    qint64 m_id;
    std::optional<ProjectAutomation> m_automation;
    Saved m_saved;
    QString m_title;
    QString m_instruction;
    QString m_mode = QStringLiteral("manual");
    QDateTime m_date;
    QString m_weekday = QStringLiteral("monday");
    QString m_custom = QStringLiteral("every 3h");
    Act *m_act;

    QPushButton *m_save;
    QLineEdit *m_titleField = nullptr;
    QPlainTextEdit *m_instructionField = nullptr;
    QComboBox *m_modeBox;
    QWidget *m_timeRow;
    QTimeEdit *m_time;
    QWidget *m_dayRow;
    QComboBox *m_day;
    QWidget *m_momentRow;
    QDateTimeEdit *m_moment;
    QLineEdit *m_customField;
    QLabel *m_zone;
    QLabel *m_failure;
};
