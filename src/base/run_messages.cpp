#include "base/run_messages.h"

namespace kantel {

static bool is_error(std::string_view console_text) {
  return console_text.substr(0, 5) == "ERROR";
}

void add_run_message(Run& run, std::string_view console_text) {
  if (run.opt.message_format == MessageFormat::console) {
    run.msg_buf += console_text;
    return;
  }
  run.errors << gnu_message(is_error(console_text), bare_text(console_text), nullptr);
  run.errors.flush();
}

void print_run_warning(Run& run, std::string_view console_text) {
  add_run_message(run, console_text);
  flush_msg(run);
}

void run_error(Run& run, std::string_view console_text, Stage stage) {
  add_run_message(run, console_text);
  fatal(run, stage);
}

void end_console_line(const Run& run, std::string& text) {
  if (run.opt.message_format != MessageFormat::console && !text.empty() && text.back() != '\n')
    text += '\n';
}

}  // namespace kantel
