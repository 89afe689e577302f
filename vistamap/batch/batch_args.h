/*
 * batch_args.h - vistamap-batch's command line, parsed apart from the run it starts.
 *
 *   BatchArgs args;
 *   command_line::CommandLineStop stop;
 *   if (!ParseBatchArgs(argc, argv, &args, &stop)) return command_line::print_stop(stop);
 *
 * A false return is --help or --version (their text, exit 0) or a wrong line (one line naming
 * the argument, EXIT_USAGE): a missing --folder or --type, an unknown type, a disc answer
 * that is none of ok, cancel and ok:DISC, an empty --output.
 */
#ifndef VISTAMAP_BATCH_BATCH_ARGS_H
#define VISTAMAP_BATCH_BATCH_ARGS_H

#include <string>
#include <vector>

#include "platform/command_line.h"

struct BatchArgs {
  std::string folder;
  std::string type;     // "GSI MEM" or "USGS DEM", whatever spelling was typed
  std::string output;   // empty: the data type's default name in the current folder
  std::string answers;  // --discs as typed
  bool answers_given = false;
  std::string drive;  // --cdrom
  bool quiet = false;
};

bool ParseBatchArgs(int argc, char **argv, BatchArgs *args, command_line::CommandLineStop *stop);

// The disc answers of --discs: the words between its commas, empty ones left out.
std::vector<std::string> SplitAnswers(const std::string &text);

#endif
