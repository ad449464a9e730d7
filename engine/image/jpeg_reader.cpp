// JPEG reader on libjpeg (version-62 interface). A file the library cannot decode comes back
// as a failure with the library's message instead of ending the program; so does one whose
// data ends early, which the library alone would pad out to the full image size.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "engine/core/engine_log.h"
#include "engine/core/errors.h"
#include "engine/image/image_readers.h"
#include "platform/files.h"

namespace {

struct JpegErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegError(j_common_ptr decoder) {
  auto* manager = reinterpret_cast<JpegErrorManager*>(decoder->err);
  (*decoder->err->format_message)(decoder, manager->message);
  longjmp(manager->jump, 1);
}

// Warnings (corrupt data the library can step over) go to the log.
void OnJpegMessage(j_common_ptr decoder) {
  char text[JMSG_LENGTH_MAX];
  (*decoder->err->format_message)(decoder, text);
  gEngineLog.WriteEngineLog("JPEG: %s", text);
}

// A premature end of the data is an error: the library would only warn and decode the rest
// of the image as grey. Other warnings are logged once per image, trace messages never.
void OnJpegEmit(j_common_ptr decoder, int level) {
  jpeg_error_mgr* errors = decoder->err;
  if (level >= 0) return;
  if (errors->msg_code == JWRN_JPEG_EOF) OnJpegError(decoder);
  if (errors->num_warnings++ == 0) (*errors->output_message)(decoder);
}

// The error manager leaves this function by longjmp: nothing with a destructor may live in
// its frame.
bool DecodeJpegRows(const uint8_t* data, size_t size, uint8_t** outPixels, int* outWidth, int* outHeight, char* error,
                    size_t errorSize) {
  jpeg_decompress_struct decoder;
  JpegErrorManager errors;
  memset(&decoder, 0, sizeof decoder);
  uint8_t* volatile pixels = nullptr;
  decoder.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnJpegError;
  errors.base.output_message = OnJpegMessage;
  errors.base.emit_message = OnJpegEmit;
  errors.message[0] = '\0';
  if (setjmp(errors.jump)) {
    snprintf(error, errorSize, "%s", errors.message);
    jpeg_destroy_decompress(&decoder);
    delete[] pixels;
    return false;
  }
  jpeg_create_decompress(&decoder);
  jpeg_mem_src(&decoder, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&decoder, TRUE);
  if (decoder.image_width == 0 || decoder.image_height == 0 ||
      CheckImageSize(decoder.image_width, decoder.image_height)) {
    snprintf(error, errorSize, "image size %ux%u refused", decoder.image_width, decoder.image_height);
    jpeg_destroy_decompress(&decoder);
    return false;
  }
  if (const char* tooLong = CheckImageFileLength(size, decoder.image_width, decoder.image_height, kJpegBytesPerPixel)) {
    snprintf(error, errorSize, "%s (%ux%u)", tooLong, decoder.image_width, decoder.image_height);
    jpeg_destroy_decompress(&decoder);
    return false;
  }
  decoder.out_color_space = JCS_RGB;
  jpeg_start_decompress(&decoder);
  if (decoder.output_components != 3) {
    snprintf(error, errorSize, "decodes to %d components, not 3", decoder.output_components);
    jpeg_destroy_decompress(&decoder);
    return false;
  }
  const size_t rowSize = static_cast<size_t>(decoder.output_width) * 3;
  pixels = new uint8_t[rowSize * decoder.output_height];
  while (decoder.output_scanline < decoder.output_height) {
    JSAMPROW row = pixels + decoder.output_scanline * rowSize;
    if (jpeg_read_scanlines(&decoder, &row, 1) != 1) {
      snprintf(error, errorSize, "decoder stopped at row %u", decoder.output_scanline);
      jpeg_destroy_decompress(&decoder);
      delete[] pixels;
      return false;
    }
  }
  jpeg_finish_decompress(&decoder);
  *outWidth = static_cast<int>(decoder.output_width);
  *outHeight = static_cast<int>(decoder.output_height);
  jpeg_destroy_decompress(&decoder);
  *outPixels = pixels;
  return true;
}

}  // namespace

std::unique_ptr<ImageData> DecodeJpeg(const uint8_t* data, size_t size, char* error, size_t errorSize) {
  char ignored[JMSG_LENGTH_MAX];
  if (!error || errorSize == 0) {
    error = ignored;
    errorSize = sizeof ignored;
  }
  error[0] = '\0';
  if (!data || size == 0) {
    snprintf(error, errorSize, "empty file");
    return nullptr;
  }
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  if (!DecodeJpegRows(data, size, &pixels, &width, &height, error, errorSize)) return nullptr;
  auto image = std::make_unique<ImageData>();
  image->channels = width * 3;  // the row size
  image->width = width;
  image->height = height;
  image->pixels.reset(pixels);
  return image;
}

std::unique_ptr<ImageData> ReadJpgFile(const char* path) {
  std::vector<unsigned char> bytes;
  if (!path || !platform::ReadWholeFile(path, bytes)) {
    ShowErrorBox("Unable to load JPG File!", "Error");
    return nullptr;
  }
  return ReadJpgBytes(bytes.data(), bytes.size(), path);
}

std::unique_ptr<ImageData> ReadJpgBytes(const uint8_t* data, size_t size, const char* name) {
  char error[JMSG_LENGTH_MAX];
  std::unique_ptr<ImageData> image = DecodeJpeg(data, size, error, sizeof error);
  if (!image) gEngineLog.WriteEngineLog("JPEG file %s refused: %s", name ? name : "", error);
  return image;
}
