#pragma once

#include <QWidget>

#include "decisions/records/loop_records.h"

// One install from the store in the list's "Installed from the store": its headline and its
// status word. Named "learning-loops.install.<id>".
class StoreInstallRow : public QWidget
{
    Q_OBJECT
public:
    explicit StoreInstallRow(const LearningLoopsPayload::Suggestion &install, QWidget *parent = nullptr);

    void give(const LearningLoopsPayload::Suggestion &install);
    const LearningLoopsPayload::Suggestion &install() const { return m_install; }

private:
    void build();

    LearningLoopsPayload::Suggestion m_install;
    QWidget *m_body = nullptr;
};
