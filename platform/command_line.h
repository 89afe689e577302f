/*
 * command_line.h - what the command lines of all our programs share: CLI11 parsing that ends in one
 * line a user can act on, --version, and the exit codes every --help lists.
 *
 *   CLI::App app{"what the program does", "modeler import"};
 *   ... add options; values are checked in option callbacks that throw
 *       CLI::ValidationError("--grid", "'x' is not a whole number") ...
 *   CommandLineStop stop;
 *   if (!parse_command_line(app, argc, argv, &stop)) return print_stop(stop);
 *
 * A bad command line stops with EXIT_USAGE and "PROGRAM: REASON (see PROGRAM --help)", where
 * the reason names the option and the values the user typed. --help and --version stop with
 * EXIT_DONE and their text on standard output.
 */
#ifndef PLATFORM_COMMAND_LINE_H
#define PLATFORM_COMMAND_LINE_H

#include <CLI/CLI.hpp>
#include <string>

namespace command_line {

struct CommandLineStop {
  int status = 0;    // EXIT_DONE after --help or --version, EXIT_USAGE for a bad line
  std::string text;  // the help or version text, or the one-line message
};

// The "Exit codes:" paragraph, for the end of every --help.
std::string exit_codes_help();

// The --version text: "PROGRAM VERSION".
std::string version_text(const std::string &program);

// Adds --version and the exit codes to `app`, whose name is the program as users type it.
void add_common_options(CLI::App &app);

// A check for options whose value names something: an empty word is refused.
CLI::Validator not_empty();

// Parses argv[1..]. True to go on; false with *stop filled.
bool parse_command_line(CLI::App &app, int argc, char **argv, CommandLineStop *stop);

// A bad command line found after parsing: "PROGRAM: REASON (see PROGRAM --help)" on one
// line, with EXIT_USAGE.
CommandLineStop usage_error(const std::string &program, const std::string &reason);

// Prints the stop's text where it belongs and gives its exit status.
int print_stop(const CommandLineStop &stop);

}  // namespace command_line

#endif
