/*
 * Keeps one program-wide set of hooks, built empty at first use.
 */
#include "chat/timeline/route_thumbs.h"

RouteThumbs::Hooks &RouteThumbs::hooks()
{
    static Hooks installed;
    return installed;
}
