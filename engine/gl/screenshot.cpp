#include "engine/gl/screenshot.h"

#include <GL/gl.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "engine/core/engine_log.h"
#include "engine/core/errors.h"
#include "engine/core/settings.h"
#include "platform/files.h"

ScreenshotImage gScreenshotImage;

namespace {

constexpr int kPathSize = 256;
constexpr int kMaxShotNumber = 9999;
constexpr int kJpegQuality = 76;

void PutLittleEndian16(uint8_t* out, int value) {
  out[0] = static_cast<uint8_t>(value & 0xFF);
  out[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// A shot goes to a temporary file that takes the shot's name only when it was written whole:
// a full disk leaves neither an empty nor a cut-short picture behind.
bool FinishFile(platform::ReplacingFile& file, bool written) {
  if (!written) {
    file.Abandon();
    return false;
  }
  if (file.Commit()) return true;
  fprintf(stderr, "screenshot: %s not written: %s\n", file.target().c_str(), strerror(file.error()));
  return false;
}

struct JpegErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

// libjpeg's own handler ends the process; ours returns to the writer, which reports the failure.
[[noreturn]] void OnJpegError(j_common_ptr info) {
  char message[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, message);
  fprintf(stderr, "screenshot: JPEG error: %s\n", message);
  longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

bool CompressJpeg(FILE* file, int width, int height, const uint8_t* pixels) {
  jpeg_compress_struct cinfo;
  JpegErrorManager errors;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnJpegError;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, kJpegQuality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // The buffer holds the bottom row first; a JPEG is stored from the top.
  const size_t rowBytes = static_cast<size_t>(width) * 3u;
  while (cinfo.next_scanline < cinfo.image_height) {
    const size_t rowFromBottom = static_cast<size_t>(height) - 1u - cinfo.next_scanline;
    JSAMPROW row = const_cast<JSAMPROW>(pixels + rowFromBottom * rowBytes);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

ScreenshotImage::~ScreenshotImage() { FreeScreenshotPixels(); }

void ScreenshotImage::FreeScreenshotPixels() {
  delete[] pixels;
  pixels = nullptr;
}

std::string FindScreenshotPath(const char* prefix, const char* extension, int first, int* number) {
  char path[kPathSize];
  int n = first < 0 ? 0 : first > kMaxShotNumber ? kMaxShotNumber : first;
  for (;; ++n) {
    const int length = snprintf(path, sizeof path, "base/screenshot/%s%i%i%i%i%s", prefix ? prefix : "", n / 1000,
                                n / 100 % 10, n / 10 % 10, n % 10, extension ? extension : "");
    if (length < 0 || length >= kPathSize) return std::string();
    FILE* existing = n < kMaxShotNumber ? platform::OpenFile(path, "rb") : nullptr;
    if (!existing) break;  // free, or 9999: every number is taken and the last is overwritten
    fclose(existing);
  }
  if (number) *number = n;
  return path;
}

bool ScreenshotImage::CaptureFrame(int width, int height, uint64_t minimumFreeBytes) {
  platform::CreateFolders("base/screenshot");
  if (platform::FreeDiskBytes("base/screenshot") < minimumFreeBytes) {
    LogPrint("@1Frame capture stopped: less than %llu MB free on the disk\n",
             static_cast<unsigned long long>(minimumFreeBytes / (1024 * 1024)));
    return false;
  }
  TakeScreenshot("", width, height);
  return true;
}

bool ScreenshotImage::TakeScreenshot(const char* prefix, int width, int height) {
  const char* extension = gShotAsTga ? ".tga" : ".jpg";
  // The file formats hold 16-bit sizes.
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
    LogPrint("@1Screenshot not taken: size %dx%d\n", width, height);
    return false;
  }
  platform::CreateFolders("base/screenshot");
  // Numbers below the last shot's are known to be taken (or were, and stay free on purpose).
  int& nextNumber = nextNumbers_[std::string(prefix ? prefix : "") + '/' + extension];
  int number = 0;
  const std::string path = FindScreenshotPath(prefix, extension, nextNumber, &number);
  if (path.empty()) {
    LogPrint("@1Screenshot not taken: name too long\n");
    return false;
  }

  capture_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3u, 0);
  // Rows packed tightly: with the default alignment of 4 a row of an odd width would be
  // padded and the read would run past the buffer.
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, capture_.data());
  glPopClientAttrib();

  const int16_t w = static_cast<int16_t>(width);
  const int16_t h = static_cast<int16_t>(height);
  const bool written =
      gShotAsTga ? WriteTga(path.c_str(), w, h, capture_.data()) : WriteJpeg(path.c_str(), w, h, capture_.data());
  // A failed shot leaves its number free for the next one.
  nextNumber = written ? number + 1 : number;
  if (written) {
    LogPrint("@5Wrote Screenshot: %s\n", path.c_str());
  } else {
    LogPrint("@1Screenshot failed: %s\n", path.c_str());
  }
  return written;
}

bool WriteTga(const char* path, int16_t width, int16_t height, uint8_t* pixels) {
  if (!path || !pixels || width <= 0 || height <= 0) return false;
  platform::ReplacingFile file;
  if (!file.Open(path, "wb")) return false;
  uint8_t header[18] = {};
  header[2] = 2;  // uncompressed true colour
  PutLittleEndian16(header + 12, width);
  PutLittleEndian16(header + 14, height);
  header[16] = 24;
  header[17] = 0;  // origin bottom left

  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* pixel = pixels + i * 3u;
    const uint8_t red = pixel[0];
    pixel[0] = pixel[2];
    pixel[2] = red;
  }
  const bool written = fwrite(header, 1, sizeof header, file.file()) == sizeof header &&
                       fwrite(pixels, 1, count * 3u, file.file()) == count * 3u;
  return FinishFile(file, written);
}

bool WriteJpeg(const char* path, int16_t width, int16_t height, const uint8_t* pixels) {
  if (!path || !pixels || width <= 0 || height <= 0) return false;
  platform::ReplacingFile file;
  if (!file.Open(path, "wb")) {
    ShowErrorBox("unable to create file!", "Error");
    return false;
  }
  const bool compressed = CompressJpeg(file.file(), width, height, pixels);
  return FinishFile(file, compressed);
}
