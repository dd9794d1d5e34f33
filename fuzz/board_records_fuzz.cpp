#include "system/board/board_record.h"
#include "system/board/forum_record.h"
#include "fuzz_records.h"

// The agents board's reply and its parts, and the forum's topics, posts, threads and curator.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)decodeAsEach<AgentsBoardData, AgentsBoardData::Counts, BoardAgent, BoardSub, BoardNote, BoardLink,
        BoardTopic, BoardPost, BoardCurator, TopicThread>(data, size);
    return 0;
}
