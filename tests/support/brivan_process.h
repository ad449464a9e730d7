#pragma once
// What the end-to-end tests share: waiting for a condition, an X server of their own, the
// real Brivan started in a folder and reaped, xdotool commands, and the pixels of the
// program's TGA screenshots.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// The build folder the tests run from: BRIVAN_BUILD_DIR, as ctest sets it, or else the folder
// above this program's own executable that holds CMakeCache.txt, so that a benchmark started
// by hand from any folder finds the programs beside it; "." when neither is found.
std::string BuildDir();

// How much longer the waits are in this run: BRIVAN_TEST_WAIT_SCALE (1 to 100), 1 without it.
double WaitScale();

// Polls done every 50 ms until it holds or seconds (times WaitScale) have passed; its last answer.
bool WaitFor(const std::function<bool()>& done, double seconds);

// Calls take until done holds for what it gave, pausing pauseMs between calls, or until seconds
// (times WaitScale) have passed; what the last call gave. For pictures taken until the program
// shows what a key did: a loaded machine may take long over a pass, so it is waited for.
template <typename T>
T TakeUntil(const std::function<T()>& take, const std::function<bool(const T&)>& done, double seconds,
            int pauseMs = 200) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * WaitScale());
  T value = take();
  while (!done(value) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    value = take();
  }
  return value;
}

void Sleep(int milliseconds);

// The message boxes in a program's standard error (BRIVAN_HEADLESS=1 writes each box there as
// one line beginning "MessageBox"), in the order they were shown.
std::vector<std::string> BoxLines(const std::string& err);

// Runs a shell command and returns what it wrote to its standard output (its errors are
// dropped). With a display name, the command runs with DISPLAY set to it.
std::string Shell(const std::string& command, const std::string& display = "");

// A key held for holdMs (long enough for the game to poll it on a few passes, as a person
// presses it), then let go, with a short wait after (xdotool keydown / keyup).
void PressKey(const std::string& key, int holdMs = 150, const std::string& display = "");

// Writes the demo base/ tree into folder with the real content builder; false on failure
// (its output is then in folder/content.txt).
bool MakeDemoTree(const std::string& folder);

// A private Xvfb (1024 x 768 x 24), so that no other test's window can take the keyboard
// focus or the pointer. Its display number is held with the X lock file from before the
// server starts until it has ended, so that no other server, test or xvfb-run can take the
// same number meanwhile. name() is empty when the server did not start.
class PrivateDisplay {
public:
  PrivateDisplay();
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  const std::string& name() const { return name_; }

private:
  pid_t pid_ = -1;
  int number_ = -1;
  std::string name_;
};

// The real Brivan (BuildDir()/Brivan) as a child process, killed if the test lets go of it
// while it still runs.
class BrivanProcess {
public:
  BrivanProcess() = default;
  ~BrivanProcess();
  BrivanProcess(const BrivanProcess&) = delete;
  BrivanProcess& operator=(const BrivanProcess&) = delete;

  // Starts it in folder, its standard error in folder/stderr.txt, with BRIVAN_HEADLESS=1 and
  // SDL_AUDIODRIVER=dummy, DISPLAY set to display unless that is empty, then the extra
  // "NAME=value" entries of environment (which may override those; a "NAME" alone removes
  // that variable). False when no process could be made.
  bool Start(const std::string& folder, const std::string& display = "",
             const std::vector<std::string>& environment = {});

  // Collects its exit without waiting; true once it has ended.
  bool Reap();
  // Waits up to seconds for it to end; true when it has.
  bool WaitForExit(double seconds);
  // Waits up to seconds until its log says "Render frames->OK" or it ends; true when it
  // renders and still runs.
  bool WaitUntilRendering(double seconds);
  // The id of its visible window named "Brivan" (xdotool, up to 60 s), empty without one.
  std::string FindWindow() const;
  // Finds its window and gives it the keyboard focus; the window id, empty without one.
  std::string FocusWindow() const;
  void Signal(int signal) const;  // to the process while it runs

  pid_t pid() const { return pid_; }
  bool ended() const { return ended_; }
  int status() const { return status_; }  // waitpid's status once ended
  std::string Log() const;                // folder/base/engine.log
  std::string Err() const;                // folder/stderr.txt

private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
  std::string folder_;
  std::string display_;
};

// A 24-bit TGA screenshot as the program writes it: an 18-byte header, then rows bottom
// first, each pixel blue, green, red.
struct Tga {
  int width = 0, height = 0;
  std::string bytes;

  // The header's size matches the bytes that follow it.
  bool ok() const;
  // One channel (0 red, 1 green, 2 blue) at (x, row from the top).
  int At(int x, int fromTop, int channel) const;
  void Pixel(int x, int fromTop, int rgb[3]) const;
  int Sum(int x, int fromTop) const { return At(x, fromTop, 0) + At(x, fromTop, 1) + At(x, fromTop, 2); }
};

Tga ReadTga(const std::string& path);

}  // namespace e2e
