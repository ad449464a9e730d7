#pragma once
// Named pipes for the tests of paths that are not files: a call that opens one as a file would
// wait for a writer for ever. FinishesWithin runs the call and, should it still be waiting
// after the time given, plays the writer (open and close, which ends the wait) so that the
// test fails instead of hanging.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace test_pipes {

inline bool MakeNamedPipe(const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }

inline bool FinishesWithin(std::chrono::milliseconds limit, const std::string& pipe,
                           const std::function<void()>& call) {
  // The call runs on the calling thread (it may need its GL context); a watchdog plays the
  // writer once the time is up.
  std::atomic<bool> done{false};
  std::atomic<bool> late{false};
  const auto start = std::chrono::steady_clock::now();
  std::thread watchdog([&] {
    while (!done) {
      if (std::chrono::steady_clock::now() - start > limit) {
        late = true;
        const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) close(writer);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  call();
  done = true;
  watchdog.join();
  return !late && std::chrono::steady_clock::now() - start <= limit;
}

}  // namespace test_pipes
