#pragma once

#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "core/decode.h"
#include "core/lang.h"
#include "net/feed.h"
#include "work/records/project_automation.h"

class Act;
class Card;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class ProjectAutomationEditor;
class Screen;

// The automations linked to one project: link, unlink, run now, pause and resume, the way to the
// project chat where results land, and the editor for a new automation or a new schedule.
class ProjectAutomationsView : public QWidget
{
    Q_OBJECT
public:
    // The page: both lists are required, each record strict.
    struct Payload
    {
        QList<ProjectAutomation> linked;
        QList<ProjectAutomation> available;

        static constexpr const char *decodeName = "Payload";
        static Payload decode(const Json &json);
        bool operator==(const Payload &) const = default;
    };

    explicit ProjectAutomationsView(qint64 id, QWidget *parent = nullptr);
    ~ProjectAutomationsView() override;

    static QString title();
    // "webapi/projects/<id>/automations".
    static QString path(qint64 id);

    // Reads the page again; a failure keeps the last page for the next good load.
    QCoro::Task<> load();
    // Starts one write for `automation` under its key ("run", "enabled", or empty for link and
    // unlink); returns at once. On success the page is read again, then the note says so.
    void change(const QString &action, const ProjectAutomation &automation, QJsonObject fields);

    // The chooser's filter: an empty search lists everything; otherwise a case-insensitive
    // substring of the title in the interface's locale, the search taken as typed.
    static bool matches(const QString &title, const QString &search, const QLocale &locale);
    // "Manual", "One-off" or "Recurring".
    static QString kindWord(const QString &kind);
    // The sentence in Hebrew; the schedule spec and its zone otherwise.
    static QString scheduleLine(const ProjectAutomation &automation, L::Language language);
    // "Next run: " and the instant in `locale` and `zone`; none while paused or when the
    // instant cannot be read.
    static std::optional<QString> nextRunLine(
        const ProjectAutomation &automation, const QLocale &locale, const QTimeZone &zone);

    const std::optional<Payload> &data() const { return m_data; }
    const QString &failure() const { return m_failure; }
    const QString &note() const { return m_note; }
    bool choosing() const { return m_choosing; }
    Act &act() const { return *m_act; }
    // The sheet shown now, if any.
    ProjectAutomationEditor *editor() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    class AutomationCard;
    class ChooserRow;

    void settle(bool fetched);
    void render();
    void renderChooser();
    void renderCards();
    void renderBusy();
    void filter();
    void openEditor(std::optional<ProjectAutomation> automation);

    qint64 m_id;
    std::optional<Payload> m_data;
    QString m_failure;
    QString m_note;
    bool m_choosing = false;
    Act *m_act;
    QPointer<ProjectAutomationEditor> m_editor;
    Feed<Payload> m_feed;

    Screen *m_screen;
    QLabel *m_noteLabel;
    Card *m_chooser;
    QLineEdit *m_search;
    QLabel *m_nothingFound;
    QVBoxLayout *m_chooserRows;
    QList<ChooserRow *> m_rows;
    QList<ProjectAutomation> m_rowsOf; // the available list the rows were built for
    Card *m_empty;
    QVBoxLayout *m_cardColumn;
    QList<AutomationCard *> m_cards;
};
