#pragma once

#include "plugins/reliability/reliability_shot.h"
#include "plugins/reliability/reliability_shot_sheet.h"

// An image of any plugin's run, named by a whole reference: a change of any part loads again.
class MotionQASheet : public ShotLoader
{
    Q_OBJECT
public:
    explicit MotionQASheet(ReliabilityShotRef ref, QWidget *parent = nullptr);

    const ReliabilityShotRef &ref() const { return m_ref; }
    void setRef(const ReliabilityShotRef &ref);

private:
    ReliabilityShotRef m_ref;
};

// The sheet of such an image.
class MotionQASheetView : public ShotSheet
{
    Q_OBJECT
public:
    explicit MotionQASheetView(ReliabilityShotRef ref, QWidget *parent = nullptr);
};
