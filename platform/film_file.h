#pragma once
// Opening a film file for the video and the audio decoders, which each read it on their own:
// the path is resolved as content paths are, only a local file is read (a crafted playlist
// must not make the demuxers open network addresses or other protocols), and its streams are
// probed.
struct AVFormatContext;

namespace platform {

enum class FilmFileResult { kOpened, kNotFound, kUndecodable };

// On kOpened, *format holds the opened file, which the caller closes with
// avformat_close_input; otherwise *format stays null.
FilmFileResult OpenFilmFile(const char* path, AVFormatContext** format);

}  // namespace platform
