#include "tests/support/brivan_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {

namespace {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string BuildDir() {
  const char* dir = getenv("BRIVAN_BUILD_DIR");
  if (dir && *dir) return dir;
  // Started by hand: every test and benchmark program lives below the build folder, the one
  // that holds CMakeCache.txt.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    for (std::filesystem::path folder = self.parent_path(); !folder.empty(); folder = folder.parent_path()) {
      if (std::filesystem::exists(folder / "CMakeCache.txt", error)) return folder.string();
      if (folder == folder.root_path()) break;
    }
  }
  return ".";
}

double WaitScale() {
  static const double scale = [] {
    const char* text = getenv("BRIVAN_TEST_WAIT_SCALE");
    const double value = text ? atof(text) : 1.0;
    return value >= 1.0 && value <= 100.0 ? value : 1.0;
  }();
  return scale;
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
  seconds *= WaitScale();
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

void Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

std::string Shell(const std::string& command, const std::string& display) {
  const std::string full = (display.empty() ? std::string() : "DISPLAY=" + display + " ") + command + " 2>/dev/null";
  std::string out;
  FILE* pipe = popen(full.c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

std::vector<std::string> BoxLines(const std::string& err) {
  std::vector<std::string> boxes;
  size_t start = 0;
  while (start < err.size()) {
    size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    if (err.compare(start, 10, "MessageBox") == 0) boxes.push_back(err.substr(start, end - start));
    start = end + 1;
  }
  return boxes;
}

void PressKey(const std::string& key, int holdMs, const std::string& display) {
  Shell("xdotool keydown " + key, display);
  Sleep(holdMs);
  Shell("xdotool keyup " + key, display);
  Sleep(100);
}

bool MakeDemoTree(const std::string& folder) {
  const std::string command = BuildDir() + "/brivan_content " + folder + " > " + folder + "/content.txt 2>&1";
  return system(command.c_str()) == 0;
}

namespace {

// Display numbers the tests take for themselves: above those that "xvfb-run -a" (99 up) and
// servers choosing their own number (0 up) are likely to use.
constexpr int kFirstDisplay = 200;
constexpr int kLastDisplay = 999;

std::string LockPath(int number) { return "/tmp/.X" + std::to_string(number) + "-lock"; }

// Takes display number for this process with the X servers' own lock file, created only if
// no one holds it: every X server and xvfb-run leaves a locked number alone. A number with a
// socket but no lock belongs to a server that did not lock it, and is left alone as well.
bool LockDisplayNumber(int number) {
  if (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) == 0) return false;
  const int fd = open(LockPath(number).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
  if (fd < 0) return false;
  char pid[16];
  const int length = snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
  const bool written = write(fd, pid, static_cast<size_t>(length)) == length;
  close(fd);
  if (!written) unlink(LockPath(number).c_str());
  return written;
}

// Starts Xvfb on a display number already locked; its pid, or -1. The server writes the
// number to the pipe once it accepts connections, and nothing when it fails.
pid_t StartServer(int number, bool* ready) {
  *ready = false;
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string display = ":" + std::to_string(number);
    const std::string fd = std::to_string(fds[1]);
    // -noreset: by default the server resets when its last client leaves, and a client that
    // connects meanwhile (a program starting while an xdotool call ends) is refused.
    execlp("Xvfb", "Xvfb", display.c_str(), "-nolock", "-noreset", "-displayfd", fd.c_str(), "-screen", "0",
           "1024x768x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  char text[32] = {};
  size_t got = 0;
  while (got < sizeof text - 1) {
    const ssize_t n = read(fds[0], text + got, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || text[got] == '\n') break;
    ++got;
  }
  close(fds[0]);
  text[got] = 0;
  *ready = got > 0 && atoi(text) == number;
  return pid;
}

void StopServer(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace

PrivateDisplay::PrivateDisplay() {
  int failures = 0;
  for (int number = kFirstDisplay; number <= kLastDisplay && failures < 10; ++number) {
    if (!LockDisplayNumber(number)) continue;
    bool ready = false;
    pid_ = StartServer(number, &ready);
    if (ready) {
      number_ = number;
      name_ = ":" + std::to_string(number);
      return;
    }
    // Another server holds the number after all (it took it without a lock): the next one.
    StopServer(pid_);
    pid_ = -1;
    unlink(LockPath(number).c_str());
    ++failures;
  }
}

PrivateDisplay::~PrivateDisplay() {
  StopServer(pid_);
  if (number_ >= 0) unlink(LockPath(number_).c_str());
}

BrivanProcess::~BrivanProcess() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool BrivanProcess::Start(const std::string& folder, const std::string& display,
                          const std::vector<std::string>& environment) {
  folder_ = folder;
  display_ = display;
  ended_ = false;
  status_ = 0;
  const std::string program = BuildDir() + "/Brivan";
  const std::string err = folder + "/stderr.txt";
  // The child truncates the file only once it runs: an earlier run's lines must not be read as
  // this run's meanwhile.
  unlink(err.c_str());
  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 2);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    setenv("BRIVAN_HEADLESS", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const std::string& variable : environment) {
      const size_t equals = variable.find('=');
      if (equals == std::string::npos) {
        unsetenv(variable.c_str());
      } else {
        setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
      }
    }
    execl(program.c_str(), "Brivan", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid_ > 0;
}

bool BrivanProcess::Reap() {
  if (pid_ > 0 && !ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return ended_;
}

bool BrivanProcess::WaitForExit(double seconds) {
  return WaitFor([&] { return Reap(); }, seconds);
}

bool BrivanProcess::WaitUntilRendering(double seconds) {
  WaitFor([&] { return Reap() || Log().find("Render frames->OK") != std::string::npos; }, seconds);
  return !Reap() && Log().find("Render frames->OK") != std::string::npos;
}

std::string BrivanProcess::FindWindow() const {
  if (pid_ <= 0) return "";
  // Other programs may have windows on the same display: find this one by its process. A
  // loaded machine may take long to start it and map its window: up to a minute (scaled).
  const std::string seconds = std::to_string(static_cast<int>(60 * WaitScale()));
  const std::string ids = Shell("timeout " + seconds + " xdotool search --all --sync --onlyvisible --pid " +
                                    std::to_string(pid_) + " --name '^Brivan$'",
                                display_);
  return ids.substr(0, ids.find('\n'));
}

std::string BrivanProcess::FocusWindow() const {
  const std::string window = FindWindow();
  if (!window.empty()) Shell("xdotool windowfocus --sync " + window, display_);
  return window;
}

void BrivanProcess::Signal(int signal) const {
  if (pid_ > 0 && !ended_) kill(pid_, signal);
}

std::string BrivanProcess::Log() const { return ReadWholeFile(folder_ + "/base/engine.log"); }

std::string BrivanProcess::Err() const { return ReadWholeFile(folder_ + "/stderr.txt"); }

bool Tga::ok() const {
  return bytes.size() >= 18 && width > 0 && height > 0 &&
         bytes.size() == 18u + static_cast<size_t>(width) * static_cast<size_t>(height) * 3u;
}

int Tga::At(int x, int fromTop, int channel) const {
  if (!ok() || x < 0 || x >= width || fromTop < 0 || fromTop >= height || channel < 0 || channel > 2) return 0;
  const size_t at = 18 + (static_cast<size_t>(height - 1 - fromTop) * width + x) * 3;
  return static_cast<unsigned char>(bytes[at + 2 - channel]);
}

void Tga::Pixel(int x, int fromTop, int rgb[3]) const {
  for (int channel = 0; channel < 3; ++channel) rgb[channel] = At(x, fromTop, channel);
}

Tga ReadTga(const std::string& path) {
  Tga tga;
  tga.bytes = ReadWholeFile(path);
  if (tga.bytes.size() < 18) return tga;
  tga.width = static_cast<unsigned char>(tga.bytes[12]) | static_cast<unsigned char>(tga.bytes[13]) << 8;
  tga.height = static_cast<unsigned char>(tga.bytes[14]) | static_cast<unsigned char>(tga.bytes[15]) << 8;
  return tga;
}

}  // namespace e2e
