/*
 * Keeps each message as a Report and sends its words one of two ways: to the error stream at once
 * in the GNU form, or into msg_buf, where they wait to be printed.
 */
#include "base/run_messages.h"

namespace kantel {

bool report(Run& run, bool warning, Code code, std::string message, std::string file,
            int line, int column) {
  if (run.message_format == MessageFormat::gnu) {
    const SourceSpot spot{file, line, column};
    run.errors << gnu_message(!warning, message, line > 0 ? &spot : nullptr);
    run.errors.flush();
  }
  // `message` and `file` are moved from here, so the GNU text above has to be built first.
  run.reports.push_back(
      {warning, code, std::move(message), std::move(file), line, column});
  return run.message_format == MessageFormat::console;
}

void add_run_message(Run& run, Code code, std::string_view console_text) {
  const bool warning = console_text.substr(0, 5) != "ERROR";
  if (report(run, warning, code, std::string(bare_text(console_text)))) run.msg_buf += console_text;
}

void run_error(Run& run, Code code, std::string_view console_text) {
  add_run_message(run, code, console_text);
  fatal(run);
}

void end_console_line(const Run& run, std::string& text) {
  // Text that is empty or already ends its line gets no second line feed.
  if (run.message_format != MessageFormat::console && !text.empty() && text.back() != '\n')
    text += '\n';
}

}  // namespace kantel
