/*
 * Holds one page at a time and replaces it whenever the session's ownership flag differs from the
 * one the page was built for.
 */
#include "knowledge/skills_surface.h"

#include <QVBoxLayout>

#include "app/session.h"
#include "kit/page_stack.h"
#include "knowledge/skills/account_skills.h"
#include "knowledge/skills_view.h"

using namespace Qt::StringLiterals;

SkillsSurface::SkillsSurface(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"skills.surface"_s);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins({});
    connect(&Session::shared(), &Session::changed, this, &SkillsSurface::follow);
    follow();
}

void SkillsSurface::follow()
{
    const bool owner = Session::shared().isOwner();
    // `m_owner` starts without a value, which equals neither true nor false, so the constructor's
    // call always passes this check and builds the first page.
    if (m_owner == owner)
        return; // the same page: whatever is open on it stays open
    m_owner = owner;
    if (m_current) {
        m_current->hide();
        m_current->setParent(nullptr);
        m_current->deleteLater();
    }
    if (owner)
        m_current = new PageStack(new SkillsView, SkillsView::title(), u"skills"_s);
    else
        m_current = new PageStack(new AccountSkillsView, AccountSkillsView::title(), u"skills"_s);
    layout()->addWidget(m_current);
    m_current->show();
}
