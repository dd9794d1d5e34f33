#pragma once

#include "core/decode.h"

// The smallest page record: one required integer, so a reply can be good, changed or bad.
struct Board
{
    int n = 0;
    static constexpr const char *decodeName = "Board";
    static Board decode(const Json &json)
    {
        Fields<Board> f(json);
        return {f.req<int>(QStringLiteral("n"))};
    }
};
