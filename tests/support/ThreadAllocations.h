#pragma once
// Counts the allocations each thread makes, so a test can show a stretch of its own code
// allocated nothing while the game's workers (the remote configuration's fetch) go on. Linking
// a call to ThreadAllocations replaces the program's operator new and delete.

namespace tw::test {

/// Allocations this thread has made so far.
long ThreadAllocations();

}  // namespace tw::test
