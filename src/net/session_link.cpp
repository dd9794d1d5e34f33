/*
 * Makes the one link on first use and shares it.
 */
#include "session_link.h"

SessionLink &SessionLink::shared()
{
    static SessionLink link;
    return link;
}
