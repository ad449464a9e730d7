#pragma once
// A real OpenGL compatibility context for GL tests: a hidden 1024 x 768 SDL window on the X
// display (Xvfb in CI), or a shown one for benchmarks that swap their frames as the program
// does. Read pixels back before any buffer swap: the front buffer reads black under Xvfb after
// a swap.
#include <string>

class GlTestContext {
public:
  enum class Window { kHidden, kShown };

  GlTestContext(int width = 1024, int height = 768, Window window = Window::kHidden);
  ~GlTestContext();
  GlTestContext(const GlTestContext&) = delete;
  GlTestContext& operator=(const GlTestContext&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  const std::string& videoDriver() const { return driver_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Shows the back buffer (a shown window swaps without waiting for the display's refresh).
  void SwapBuffers() const;

  // RGB of one pixel of the back buffer, (0, 0) at the bottom left as GL counts.
  void ReadPixel(int x, int y, unsigned char rgb[3]) const;

private:
  void* window_ = nullptr;
  void* context_ = nullptr;
  bool ok_ = false;
  bool started_ = false;
  std::string error_;
  std::string driver_;
  int width_, height_;
};

// The one hidden 1024 x 768 context of a whole test program, made on first use and kept to the
// end: SDL does not come back reliably after many video shutdowns in one process.
GlTestContext& Gl();
