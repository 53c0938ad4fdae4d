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

[[noreturn]] void refuse_source(Context& ctx, ReadStatus why, const std::string& path) {
  const SourceRefusal* r = &kSourceRefusals[std::size(kSourceRefusals) - 1];
  for (const SourceRefusal& each : kSourceRefusals)
    if (each.why == why) r = &each;
  const std::string text = r->before + path + r->after;
  // The words without "ERROR! " and "\n".
  if (report(ctx, false, r->code, text.substr(7, text.size() - 8))) ctx.msg_buf += text;
  fatal(ctx);
}

}  // namespace

std::string open_source(Context& ctx, const std::string& path) {
  ReadStatus why;
  ctx.in_fp = mf_open(*ctx.files, path, "rb", why);
  if (ctx.in_fp) return path;
  std::string refused = path;
  // A folder named as the score, "song" beside "song.mml", gives way to the
  // file as a missing name does; it is named only when nothing else is there.
  if ((why == ReadStatus::cannot_open || why == ReadStatus::directory) &&
      path.find('.', base_name_offset(path)) == std::string::npos) {
    std::string with_ext = path + ".mml";
    ReadStatus with_ext_why;
    ctx.in_fp = mf_open(*ctx.files, with_ext, "rb", with_ext_why);
    if (ctx.in_fp) return with_ext;
    if (with_ext_why != ReadStatus::cannot_open) {
      refused = with_ext;
      why = with_ext_why;
    }
  }
  refuse_source(ctx, why, refused);
}

}  // namespace kantel
