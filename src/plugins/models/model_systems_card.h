#pragma once

#include <QWidget>

#include "kit/tone.h"
#include "plugins/records/meter_records.h"

// One model family of the hub's model-systems section: its symbol on a tinted tile, its title and
// line, the number of its systems, and a row per system that opens the system's page over the
// hub with the record as it came.
class ModelFamilyCard : public QWidget
{
    Q_OBJECT
public:
    explicit ModelFamilyCard(const ModelSystems::Family &family, QWidget *parent = nullptr);

    // The inside of one system row: the name with the model pill over the week's line, then the
    // chevron, in the family's colour `tone`.
    static QWidget *row(const ModelSystems::System &system, const Tone &tone);
};
