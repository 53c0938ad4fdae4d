#include "driver/source_file.h"

#include <iterator>

#include "driver/command_line.h"

namespace kantel {

namespace {

// What the console says of a source that was not read: its name, the text
// before and after its name.
struct SourceRefusal {
  ReadStatus why;
  Code code;
  const char* before;
  const char* after;
};
constexpr SourceRefusal kSourceRefusals[] = {
    {ReadStatus::not_regular, Code::source_not_regular, "ERROR! Source file ",
     " is not a regular file\n"},
    {ReadStatus::directory, Code::source_not_regular, "ERROR! Source file ",
     " is not a regular file\n"},
    {ReadStatus::too_large, Code::source_too_large, "ERROR! Source file ",
     " is too large (input limit 256 MB)\n"},
    {ReadStatus::cannot_open, Code::source_not_found, "ERROR! Unable to open ", "\n"},
};

[[noreturn]] void refuse_source(Run& run, ReadStatus why, const std::string& path) {
  const SourceRefusal* r = &kSourceRefusals[std::size(kSourceRefusals) - 1];
  for (const SourceRefusal& each : kSourceRefusals)
    if (each.why == why) r = &each;
  const std::string text = r->before + path + r->after;
  // The words without "ERROR! " and "\n".
  if (report(run, false, r->code, text.substr(7, text.size() - 8))) run.msg_buf += text;
  fatal(run);
}

}  // namespace

std::string open_source(Run& run, Streams& streams, const std::string& path) {
  ReadStatus why;
  streams.source = mf_open(*run.files, path, "rb", why);
  if (streams.source) return path;
  std::string refused = path;
  // A folder named as the score, "song" beside "song.mml", gives way to the
  // file as a missing name does; it is named only when nothing else is there.
  if ((why == ReadStatus::cannot_open || why == ReadStatus::directory) &&
      path.find('.', base_name_offset(path)) == std::string::npos) {
    std::string with_ext = path + ".mml";
    ReadStatus with_ext_why;
    streams.source = mf_open(*run.files, with_ext, "rb", with_ext_why);
    if (streams.source) return with_ext;
    if (with_ext_why != ReadStatus::cannot_open) {
      refused = with_ext;
      why = with_ext_why;
    }
  }
  refuse_source(run, why, refused);
}

}  // namespace kantel
