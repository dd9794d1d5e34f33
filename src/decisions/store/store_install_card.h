#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "decisions/records/loop_records.h"

// Where one store install stands: installed, installing, or not installed yet with the
// service's note. Status words are compared exactly. Named "store.install-state.<form>".
class StoreInstallState : public QWidget
{
    Q_OBJECT
public:
    enum class Form { Installed, Installing, NotYet };

    StoreInstallState(std::optional<QString> status, std::optional<QString> note, QWidget *parent = nullptr);

    static Form formOf(const std::optional<QString> &status);
    static QString text(Form form);
    static QString forPrefix();
};

// The card of one store install on the decision systems page: its headline, its state and what
// it is for. Named "learning-loops.store-install.<slug>", else ".<id>".
class StoreInstallCard : public QWidget
{
    Q_OBJECT
public:
    explicit StoreInstallCard(const LearningLoopsPayload::Suggestion &install, QWidget *parent = nullptr);

    void give(const LearningLoopsPayload::Suggestion &install);
    const LearningLoopsPayload::Suggestion &install() const { return m_install; }

    static QString identity(const LearningLoopsPayload::Suggestion &install);
    // What the card is headed by: the install's title, else its request, else its store slug,
    // else its id, so that no card stands without a name.
    static QString heading(const LearningLoopsPayload::Suggestion &install);

private:
    void build();

    LearningLoopsPayload::Suggestion m_install;
    QWidget *m_body = nullptr;
};
