#pragma once
// What happens to the files of one folder, as inotify reports it: the proof that a name refused
// for leading out of base/ was never opened or made, where a file of that name lies ready.
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

// The names of the events of one folder from the watch's start; by default every event but a
// close of a file that was only read (files opened, read, made, written, moved or removed).
class FolderWatch {
public:
  explicit FolderWatch(const std::string& folder, uint32_t events = IN_ALL_EVENTS & ~IN_CLOSE_NOWRITE) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) watch_ = inotify_add_watch(fd_, folder.c_str(), events);
  }
  ~FolderWatch() {
    if (fd_ >= 0) close(fd_);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  bool ok() const { return fd_ >= 0 && watch_ >= 0; }
  // The names of the events since the last call ("." for the folder itself).
  std::vector<std::string> Names() const {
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

// Every open or read of a file in one folder.
class FolderOpenWatch : public FolderWatch {
public:
  explicit FolderOpenWatch(const std::string& folder) : FolderWatch(folder, IN_OPEN | IN_ACCESS) {}
  // The names opened or read since the last call ("." for the folder itself).
  std::vector<std::string> Opened() const { return Names(); }
};
