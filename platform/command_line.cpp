#include "platform/command_line.h"

#include <cstdlib>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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
    // get_option throws for a name the app does not know. This runs inside a handler of
    // parse_command_line, so an exception let out here would leave that function.
    try {
      option = app.get_option(name);
    } catch (const CLI::Error &) {
      option = nullptr;
    }
  }
  if (option == nullptr) return what;
  // A repeatable option takes its values one occurrence at a time, however many it gathers.
  int wanted = option->get_items_expected_max();
  // A count above 1000 or below 1 is no useful number for a user, so the values of one occurrence
  // are named instead: a repeatable pair reads "takes 2 values".
  if (wanted > 1000 || wanted < 1) wanted = std::max(1, option->get_type_size_max());
  const std::vector<std::string> &got = option->results();
  std::string reason = name + " takes " + std::to_string(wanted) + " value" +
                       (wanted == 1 ? "" : "s") + " (" + option->get_type_name() + ")";
  if (got.empty()) return reason + " and got none";
  return reason + ", got " + std::to_string(got.size()) + ": " + quoted_list(got);
}

// Edits (insertions, deletions, substitutions, swaps of neighbours) that turn a into b.
std::size_t edit_distance(const std::string &a, const std::string &b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// A word that reads as an option name: "--name", "--name=value", "-q"; a negative number
// ("-33.5", "-.5") is a value.
bool looks_like_option(const std::string &word) {
  if (word.size() < 2 || word[0] != '-' || word == "--") return false;
  const char next = word[1];
  return !((next >= '0' && next <= '9') || next == '.');
}

// "unknown option '--otpion', did you mean '--option'?" for the first word of argv that
// names no option of `app`; empty when every option word is known. Found before parsing,
// so that a mistyped option is what the user hears of, not an option it left missing.
std::string unknown_option(const CLI::App &app, int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") break;  // everything after it is a value
    if (!looks_like_option(word)) continue;
    const std::string name = word.substr(0, word.find('='));
    if (app.get_option_no_throw(name) != nullptr) continue;
    // A run of short flags ("-qv") is CLI11's to judge.
    if (name[1] != '-' && name.size() > 2) continue;
    std::string best;
    std::size_t best_distance = std::string::npos;
    // No option name is long: a long word is no slip of the fingers, and is not measured.
    if (name.size() <= 64)
      for (const CLI::Option *option : app.get_options()) {
        std::vector<std::string> names;
        for (const std::string &l : option->get_lnames()) names.push_back("--" + l);
        for (const std::string &s : option->get_snames()) names.push_back("-" + s);
        for (const std::string &candidate : names) {
          const std::size_t distance = edit_distance(name, candidate);
          if (distance < best_distance) {
            best_distance = distance;
            best = candidate;
          }
        }
      }
    // Near enough to be a slip of the fingers: two edits, or a third of a long name.
    const std::size_t near = std::max<std::size_t>(2, name.size() / 3);
    std::string text = "unknown option '" + name + "'";
    if (!best.empty() && best_distance <= near) text += ", did you mean '" + best + "'?";
    return text;
  }
  return "";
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
      {EXIT_OUT_OF_MEMORY, "out of memory: the work stopped; no file written"},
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
  // CLI11 takes an empty returned string as acceptance and other text as the reason for refusal.
  return CLI::Validator(
      [](std::string &value) { return value.empty() ? std::string("an empty value") : ""; }, "");
}

bool parse_command_line(CLI::App &app, int argc, char **argv, CommandLineStop *stop) {
  const std::string program = app.get_name();
  const std::string unknown = unknown_option(app, argc, argv);
  if (!unknown.empty()) {
    *stop = usage_error(program, unknown);
    return false;
  }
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
