#pragma once

#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <QCoroTask>

#include <functional>

#include "work/records/collab_records.h"
#include "work/records/project_page.h"

class Act;
class Card;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QMenu;
class QTextEdit;
class QToolButton;

// The project's shared knowledge: entries every member and every chat of the project sees, with
// a form to add one. Shown while the project has a team. It keeps no copy of the entries beyond
// the ones it draws: every write ends with the page's reload, which hands it the new list.
class ProjectKnowledgeCard : public ProjectBlock
{
    Q_OBJECT
public:
    explicit ProjectKnowledgeCard(ProjectPageContext context, QWidget *parent = nullptr);
    ~ProjectKnowledgeCard() override;

    void setProject(const ProjectRow &project) override;

    // The card's own write runner: add and delete share one key, held until the reload ends.
    const Act &act() const { return *m_act; }
    // The save action of the form; does nothing while the save button could not be pressed.
    void add();
    // Deletes an entry the user may delete; does nothing for any other.
    void remove(qint64 entry);

    // The key of every write of the card.
    static QString writeKey();
    // The caption under an entry: the author's name, " · " and the day the entry was saved in the
    // device's own abbreviated date style (its locale and time zone, not the interface language).
    static QString byline(const ProjectKnowledge &entry, const QLocale &locale = QLocale::system(),
        const QTimeZone &zone = QTimeZone::systemTimeZone());
    // The day of a moment in the locale's abbreviated date style, without the time.
    static QString abbreviatedDate(double seconds, const QLocale &locale, const QTimeZone &zone);
    // Whether a title and details may be saved, busy writes aside.
    static bool savable(const QString &title, const QString &details);

    static constexpr qsizetype titleLimit = 160;
    static constexpr qsizetype detailsLimit = 8000;

private:
    class Rows;

    void ensureForm();
    QWidget *buildForm();
    QCoro::Task<> send(QString path, QJsonObject body, std::function<QCoro::Task<>()> reload);
    void toggle(qint64 entry);
    void setAdding(bool adding);
    void chooseKind(const QString &kind);
    void saved();
    void fitDetails();
    QString details() const;
    void render();

    ProjectPageContext m_context;
    Act *m_act;
    QList<ProjectKnowledge> m_entries;
    // What the user set here, kept across refills.
    QString m_kind;
    bool m_adding = false;
    QSet<qint64> m_open;

    Card *m_card;
    QLabel *m_count;
    QLabel *m_empty;
    Rows *m_rows;
    QAbstractButton *m_add;
    QWidget *m_formHolder;
    // The form, once first opened.
    QWidget *m_form = nullptr;
    QToolButton *m_kindButton = nullptr;
    QMenu *m_kinds = nullptr;
    QLineEdit *m_title = nullptr;
    QTextEdit *m_details = nullptr;
    QAbstractButton *m_save = nullptr;
    QAbstractButton *m_cancel = nullptr;
    QLabel *m_failure;
};
