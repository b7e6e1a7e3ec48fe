#pragma once
// Work shared between helper threads and the calling one.
//
//   win::RunShared(files.size(), 8, [&](std::size_t i) { results[i] = Flush(files[i]); });
//
// RunShared runs work(0) ... work(count - 1), each once, on the calling thread and on helper threads
// that take the next item whenever they are free; it returns when every item is done and every helper
// has ended. A helper the system cannot start (no thread, or no memory for one) is not an error: the
// threads that did start and the calling one do its share. The items must share nothing that changes.
// work must not throw on a helper thread (that ends the program): work that can fail records its
// failure for the caller to look at afterwards.
#include <cstddef>
#include <functional>

namespace win {

// The number of helper threads RunShared starts for count items and at most `threads` threads, the
// calling one included: one fewer than the smaller of the two, none when either is 0.
std::size_t HelperThreads(std::size_t count, std::size_t threads);

// Runs work for every item as described above; answers the number of helper threads that started.
std::size_t RunShared(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& work);

} // namespace win
