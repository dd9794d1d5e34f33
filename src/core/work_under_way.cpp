/*
 * Keeps one process-wide count of running work, signalling each step.
 */
#include "core/work_under_way.h"

WorkUnderWay &WorkUnderWay::shared()
{
    static WorkUnderWay counted;
    return counted;
}

void WorkUnderWay::add(int step)
{
    m_count += step;
    Q_EMIT changed();
}
