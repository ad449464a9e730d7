#pragma once
// Every open or read of a file in one folder, as inotify reports it: the proof that a name
// refused for leading out of base/ was never opened, where a file of that name lies ready.
#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <vector>

class FolderOpenWatch {
public:
  explicit FolderOpenWatch(const std::string& folder) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) watch_ = inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS);
  }
  ~FolderOpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  FolderOpenWatch(const FolderOpenWatch&) = delete;
  FolderOpenWatch& operator=(const FolderOpenWatch&) = delete;

  bool ok() const { return fd_ >= 0 && watch_ >= 0; }
  // The names opened or read since the last call ("." for the folder itself).
  std::vector<std::string> Opened() const {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        names.push_back(event->len > 0 ? event->name : ".");
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

private:
  int fd_ = -1;
  int watch_ = -1;
};
