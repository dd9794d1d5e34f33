#pragma once

#include <QWidget>

#include "plugins/records/meter_records.h"

class Screen;

// One model system's page: what it does, the model it runs on and what else it uses, the task it
// was built in, its week in six tiles and where its code lives. Shows the record it was opened
// with, as it came in the hub's reply; loads nothing and sends nothing.
class ModelSystemDetail : public QWidget
{
    Q_OBJECT
public:
    explicit ModelSystemDetail(ModelSystems::System system, QWidget *parent = nullptr);

    const ModelSystems::System &system() const { return m_system; }
    Screen *screen() const { return m_screen; }

private:
    QWidget *systemCard() const;
    QWidget *weekCard() const;
    QWidget *codeCard() const;

    ModelSystems::System m_system;
    Screen *m_screen;
};
