#include "platform/command_line.h"

#include <cstdlib>

#include <algorithm>
#include <cstdio>

#include "platform/exit_codes.h"

#ifndef PROJECT_VERSION
#define PROJECT_VERSION "0.0"
#endif

namespace command_line {

namespace {

std::string quoted_list(const std::vector<std::string> &values) {
  std::string out;
  for (const auto &v : values) out += (out.empty() ? "'" : " '") + v + "'";
  return out;
}

/* CLI11 says "--grid: At least 2 required but received 1"; a user wants to know what the
 * option takes and what it got. */
std::string mismatch_reason(const CLI::App &app, const std::string &what) {
  const size_t colon = what.find(':');
  const std::string name = colon == std::string::npos ? std::string() : what.substr(0, colon);
  const CLI::Option *option = nullptr;
  if (!name.empty()) {
    try {
      option = app.get_option(name);
    } catch (const CLI::Error &) {
      option = nullptr;
    }
  }
  if (option == nullptr) return what;
  // A repeatable option takes its values one occurrence at a time, however many it gathers.
  int wanted = option->get_items_expected_max();
  if (wanted > 1000 || wanted < 1) wanted = std::max(1, option->get_type_size_max());
  const std::vector<std::string> &got = option->results();
  std::string reason = name + " takes " + std::to_string(wanted) + " value" +
                       (wanted == 1 ? "" : "s") + " (" + option->get_type_name() + ")";
  if (got.empty()) return reason + " and got none";
  return reason + ", got " + std::to_string(got.size()) + ": " + quoted_list(got);
}

}  // namespace

std::string exit_codes_help() {
  const struct {
    int code;
    const char *meaning;
  } codes[] = {
      {EXIT_DONE, "done: the output was written"},
      {EXIT_NOTHING_MADE,
       "nothing made: no data in the area or folder, or cancelled; no file written"},
      {EXIT_USAGE, "the command line is wrong"},
      {EXIT_INPUT_ERROR,
       "an input is missing or unreadable (a data folder, script, file or module)"},
      {EXIT_OUTPUT_ERROR, "the output could not be written"},
  };
  std::string text = "Exit codes:\n";
  for (const auto &c : codes) text += "  " + std::to_string(c.code) + "  " + c.meaning + "\n";
#ifdef _WIN32
  text +=
      "\nThis Windows build has no windowed host, no 3MF output, no GDAL raster data type (nor\n"
      "Vistamap's radio button for it) and reads no ISO disc images: Debian has no Windows\n"
      "builds of FLTK, lib3mf, GDAL, PROJ or libcdio.\n";
#endif
  return text;
}

std::string version_text(const std::string &program) {
  return program + " " PROJECT_VERSION;
}

void add_common_options(CLI::App &app) {
  app.set_version_flag("--version", version_text(app.get_name()), "Print the version and exit");
  app.footer(exit_codes_help());
}

CLI::Validator not_empty() {
  return CLI::Validator(
      [](std::string &value) { return value.empty() ? std::string("an empty value") : ""; }, "");
}

bool parse_command_line(CLI::App &app, int argc, char **argv, CommandLineStop *stop) {
  const std::string program = app.get_name();
  try {
    app.parse(argc, argv);
    return true;
  } catch (const CLI::CallForHelp &) {
    stop->status = EXIT_DONE;
    stop->text = app.help();
  } catch (const CLI::CallForAllHelp &) {
    stop->status = EXIT_DONE;
    stop->text = app.help("", CLI::AppFormatMode::All);
  } catch (const CLI::CallForVersion &e) {
    stop->status = EXIT_DONE;
    stop->text = std::string(e.what()) + "\n";
  } catch (const CLI::ArgumentMismatch &e) {
    stop->status = EXIT_USAGE;
    stop->text = mismatch_reason(app, e.what());
  } catch (const CLI::ExtrasError &e) {
    // "The following argument was not expected: 7": the words after the colon are what the
    // user typed.
    stop->status = EXIT_USAGE;
    const std::string what = e.what();
    const size_t colon = what.find(": ");
    stop->text =
        colon == std::string::npos ? what : "unknown argument '" + what.substr(colon + 2) + "'";
  } catch (const CLI::ParseError &e) {
    stop->status = EXIT_USAGE;
    stop->text = e.what();
  }
  if (stop->status != EXIT_DONE) *stop = usage_error(program, stop->text);
  return false;
}

CommandLineStop usage_error(const std::string &program, const std::string &reason) {
  CommandLineStop stop;
  stop.status = EXIT_USAGE;
  // One line whatever a value held: a newline typed into a value must not start a line
  // that reads as another message.
  std::string line = reason;
  for (char &c : line)
    if (c == '\n' || c == '\r') c = ' ';
  stop.text = program + ": " + line + " (see " + program + " --help)\n";
  return stop;
}

int print_stop(const CommandLineStop &stop) {
  std::fputs(stop.text.c_str(), stop.status == EXIT_DONE ? stdout : stderr);
  return stop.status;
}

}  // namespace command_line
