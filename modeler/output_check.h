/*
 * output_check.h - whether an output file can be written, asked before any work is done.
 *
 * A run of minutes that ends in "cannot write" has wasted them: the fronts check the save
 * path (its format, its folder) and any other file the run will write before the run starts.
 * The checks are what a plain open would meet; they do not write anything.
 */
#ifndef MODELER_OUTPUT_CHECK_H
#define MODELER_OUTPUT_CHECK_H

#include <string>

namespace modeler {

/* EXIT_DONE when a file can be written at PATH: its folder exists and takes new files, and
 * PATH is not a folder nor a file the user may not write. Else EXIT_OUTPUT_ERROR and a reason
 * that names PATH. */
int check_output_file(const std::string &path, std::string *reason);

/* The same for a mesh, first checking that its extension names a format the host saves
 * (EXIT_USAGE with the list of formats when not). */
int check_save_path(const std::string &path, std::string *reason);

}  // namespace modeler

#endif
