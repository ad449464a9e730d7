/*
 * Opens a film for decoding: the path is resolved as content paths are, only an existing regular
 * file reaches the demuxer, and its streams are probed before the context is handed back.
 */
#include "platform/film_file.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <string>

#include "platform/files.h"

namespace platform {

FilmFileResult OpenFilmFile(const char* path, AVFormatContext** format) {
  *format = nullptr;
  if (!path) return FilmFileResult::kNotFound;
  const std::string resolved = ResolvePath(path);
  if (!IsRegularFile(resolved)) return FilmFileResult::kNotFound;
  AVDictionary* options = nullptr;
  // The whitelist is built for this one open and freed right after it, whether or not the open
  // succeeded, so only local file reads are allowed.
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const int opened = avformat_open_input(format, resolved.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return FilmFileResult::kUndecodable;  // avformat_open_input nulls *format
  // A failed probe closes the context, which also sets *format back to null.
  if (avformat_find_stream_info(*format, nullptr) < 0) {
    avformat_close_input(format);
    return FilmFileResult::kUndecodable;
  }
  return FilmFileResult::kOpened;
}

}  // namespace platform
