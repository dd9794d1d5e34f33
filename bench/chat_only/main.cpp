#include "app/hollowquay_app.h"
#include "chat/chat.h"

// The app with the chat as its only feature, started as the app is. The start-up benchmarks time
// it beside the app with every feature: the difference is what the other features cost a start.
int main(int argc, char *argv[])
{
    return HollowquayApp::run(argc, argv, [] { chat::install(); });
}
