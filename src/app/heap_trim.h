#pragma once

// The allocator's side of a long chat. glibc keeps what a thread freed in that thread's heap for
// its next allocations, so once a long load or a large write has let go of its buffers the
// process stays as large as at its peak. Two things give that memory back; elsewhere than glibc
// both do nothing.
namespace HeapTrim {

// Blocks from this size up are mapped on their own and unmapped when freed (glibc's default
// threshold, kept fixed). Left to itself glibc raises the threshold to the largest block freed
// so far: a long chat's lists of messages and rows (megabytes each, made anew on every page a
// load takes in) then come from the heap, whose holes small allocations fill and pin, and a
// trim can no longer give them back. Costs a fresh mapping per such block (about 0.1 ms per MiB
// made). Set once, on the first call, for the whole process.
void keepLargeBlocksMapped();
inline constexpr int largeBlock = 128 * 1024;
// Returns the free pages of every heap to the system now, on the calling thread, with
// malloc_trim(0): for workers, since allocations in the heap being walked wait meanwhile.
void now();
// The same on a worker thread; calls while one is waiting fold into it. Any thread.
void soon();

} // namespace HeapTrim
