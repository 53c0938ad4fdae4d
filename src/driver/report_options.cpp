/*
 * Reads the options that shape the run's reports. The message format is looked up in one table
 * from two sides: chosen_message_format scans the raw arguments ahead and passes over values it
 * does not know, while set_message_format stores the choice in the parsed options and refuses
 * unknown ones.
 */
#include "driver/report_options.h"

#include <optional>

#include "driver/command_line.h"

namespace kantel {

namespace {

constexpr std::string_view kFormatOption = "--message-format";

struct FormatName {
  const char* name;
  MessageFormat format;
};
constexpr FormatName kFormats[] = {
    {"console", MessageFormat::console},
    {"gnu", MessageFormat::gnu},
};

std::optional<MessageFormat> format_named(const std::string& name) {
  for (const FormatName& f : kFormats)
    if (name == f.name) return f.format;
  return std::nullopt;
}

// The option's value when `arg` is the format option: after "=", or the
// next argument (moving `next` on); nothing for any other argument.
std::optional<std::string> format_value(const std::string& arg,
                                        const std::vector<std::string>& args, size_t& next) {
  // The compare stops at the end of a shorter argument, so "--m" is simply unequal.
  if (arg.compare(0, kFormatOption.size(), kFormatOption) != 0) return std::nullopt;
  if (arg.size() == kFormatOption.size()) return next < args.size() ? args[next++] : "";
  // A longer word that only begins like the option, such as "--message-formats", is another
  // argument.
  if (arg[kFormatOption.size()] != '=') return std::nullopt;
  return arg.substr(kFormatOption.size() + 1);
}

}  // namespace

void set_message_format(ParsedArguments& p, const std::string& value) {
  std::optional<MessageFormat> format = format_named(value);
  if (!format)
    refuse_arguments(p, Code::message_format_wrong,
                     "ERROR! --message-format takes gnu or console, not '" + value + "'\n");
  p.opt.message_format = *format;
}

void set_lint(ParsedArguments& p, const std::string&) {
  p.opt.lint = true;
}

MessageFormat chosen_message_format(const std::vector<std::string>& args) {
  MessageFormat chosen = MessageFormat::console;
  // The loop has no step of its own: i++ passes the argument and format_value passes a separate
  // value, so a "--" taken as the value does not end the scan. The last known format wins.
  for (size_t i = 0; i < args.size() && args[i] != "--";) {
    std::optional<std::string> value = format_value(args[i++], args, i);
    if (!value) continue;
    if (std::optional<MessageFormat> format = format_named(*value)) chosen = *format;
  }
  return chosen;
}

}  // namespace kantel
