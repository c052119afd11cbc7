#pragma once

// Hands the heap's free pages back to the system. glibc keeps freed pages of every arena for
// reuse, so after a large release (a loaded history's parse, a conversation's decoders) the
// process would go on holding them.
class FreedMemory {
public:
    // Returns the free pages at once, on the calling thread.
    static void release();
    // Returns them from a worker thread; returns at once.
    static void releaseInBackground();
    // Caps the heap's arenas at about one for each thread busy at launch; called first thing in
    // main, before any thread. glibc gives each busy thread an arena of its own (up to eight a
    // core), and what a decoder thread frees stays split among them, too scattered for release()
    // to return.
    static void limitArenas();
};
