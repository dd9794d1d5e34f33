#include "system/calls/calls_install.h"

#include "app/mac_commands.h"
#include "app/mac_nav.h"
#include "app/mac_page.h"
#include "app/session.h"
#include "app/surface.h"
#include "kit/page_stack.h"
#include "system/calls/calls_view.h"
#include "system/calls/voice_agent_text.h"
#include "system/calls/voice_agent_view.h"

using namespace Qt::StringLiterals;

namespace CallsInstall {

void install()
{
    Surface::install(Surface::MobileAgent, [](QWidget *parent) -> QWidget * {
        return new PageStack(new CallsView, CallsView::title(), u"calls"_s, parent);
    });
    // The voice agent's page: the agent project's chat under its dialer form; its history and a
    // call's detail are pushed on it.
    Surface::install(Surface::VoiceAgent, [](QWidget *parent) -> QWidget * {
        return new PageStack(new VoiceAgentView, VoiceAgentText::title(), u"agent"_s, parent);
    });
}

} // namespace CallsInstall
