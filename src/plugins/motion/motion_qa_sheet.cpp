#include "plugins/motion/motion_qa_sheet.h"

namespace {

// Every part on its own: an identity joined by "/" reads "a/b" + "c" like "a" + "b/c".
QString keyOf(const ReliabilityShotRef &ref)
{
    return ref.plugin + QChar(0) + ref.run + QChar(0) + ref.name;
}

} // namespace

MotionQASheet::MotionQASheet(ReliabilityShotRef ref, QWidget *parent)
    : ShotLoader(parent)
    , m_ref(std::move(ref))
{
    setTarget(shotPath(m_ref.plugin, m_ref.run, m_ref.name), keyOf(m_ref));
}

void MotionQASheet::setRef(const ReliabilityShotRef &ref)
{
    m_ref = ref;
    setTarget(shotPath(m_ref.plugin, m_ref.run, m_ref.name), keyOf(m_ref));
}

MotionQASheetView::MotionQASheetView(ReliabilityShotRef ref, QWidget *parent)
    : ShotSheet(ref, new MotionQASheet(ref), QString(), parent)
{ }
