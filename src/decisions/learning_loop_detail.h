#pragma once

#include <QString>

#include "app/placeholder_page.h"

// The page of one decision system, titled with its name.
class LearningLoopDetail : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit LearningLoopDetail(QString name, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }

private:
    QString m_name;
};
