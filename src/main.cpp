/*
 * Hands the command line and installFeatures to HollowquayApp::run, whose result becomes the exit
 * code.
 */
#include "app/hollowquay_app.h"
#include "feature_list.h"

int main(int argc, char *argv[])
{
    return HollowquayApp::run(argc, argv, installFeatures);
}
