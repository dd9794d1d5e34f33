#pragma once

#include "core/chat_records.h"

// A long chat holds the same few words in every message: its role, its kind, the role of the
// message it answers. Decoded, each is a copy of its own on the heap (about 50 bytes each, a
// megabyte over 10,000 messages); shared, they are one constant each. Any thread.
namespace CommonTexts {

// Replaces those fields of `message` that hold a common word with the shared copy of the word.
void share(ChatMessage &message);

} // namespace CommonTexts
