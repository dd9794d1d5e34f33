#pragma once

#include <gtest/gtest.h>

#include "core/markup.h"

// Runs cover the text end to end, none is empty, and no two neighbours share a style.
inline void expectWellFormed(const Markup::Styled &styled)
{
    qsizetype at = 0;
    for (qsizetype i = 0; i < styled.runs.size(); ++i) {
        const Markup::Run &run = styled.runs[i];
        EXPECT_EQ(run.start, at);
        EXPECT_GT(run.length, 0);
        if (i > 0) {
            const Markup::Run &before = styled.runs[i - 1];
            EXPECT_FALSE(before.intents == run.intents && before.link == run.link) << "run " << i;
        }
        at += run.length;
    }
    EXPECT_EQ(at, styled.text.size());
}
