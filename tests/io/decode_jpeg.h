/*
 * Decodes a JPEG file with libjpeg into one buffer of samples, row after row, along with its
 * width, height and samples per pixel; a file that cannot be opened gives an empty, zero-sized
 * result.
 */
#pragma once
// Reads a JPEG file back for the screenshot tests.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

struct DecodedJpeg {
  int width = 0, height = 0, components = 0;
  std::vector<uint8_t> rows;  // top row first, as stored
};

inline DecodedJpeg DecodeJpeg(const std::string& path) {
  DecodedJpeg out;
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return out;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  out.width = static_cast<int>(cinfo.output_width);
  out.height = static_cast<int>(cinfo.output_height);
  out.components = cinfo.output_components;
  // One byte per sample, so a 333 x 767 RGB image takes 333 * 767 * 3 = 766,233 bytes.
  out.rows.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) *
                  static_cast<size_t>(out.components));
  while (cinfo.output_scanline < cinfo.output_height) {
    // output_scanline counts the rows already read, so each row lands at scanline * width *
    // components; row 2 of a 333-wide RGB image starts at byte 1998.
    JSAMPROW row = &out.rows[static_cast<size_t>(cinfo.output_scanline) * static_cast<size_t>(out.width) *
                             static_cast<size_t>(out.components)];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  // The file is closed only after libjpeg has finished reading from it.
  fclose(file);
  return out;
}
