/*
 * Runs each feature's install function in one fixed sequence, so adding a feature takes an include
 * and a call here. Two namespaces differ from their folders: connect/ installs through connections
 * and system/ through systems.
 */
#include "feature_list.h"

#include "call/call.h"
#include "center/center.h"
#include "chat/chat.h"
#include "coach/coach.h"
#include "connect/connect.h"
#include "decisions/decisions.h"
#include "health/health.h"
#include "inbox/inbox.h"
#include "knowledge/knowledge.h"
#include "plugins/plugins.h"
#include "system/system.h"
#include "watcher/watcher.h"
#include "welcome/welcome.h"
#include "work/work.h"

void installFeatures()
{
    chat::install();
    work::install();
    inbox::install();
    call::install();
    connections::install();
    knowledge::install();
    plugins::install();
    decisions::install();
    watcher::install();
    coach::install();
    systems::install();
    center::install();
    health::install();
    welcome::install();
}
