#include "vistamap/batch/batch_args.h"

#include <sstream>

#include "platform/exit_codes.h"
#include "vistamap/FileUtil.h"

namespace {

const char kDescription[] =
    "vistamap-batch - build a preview map without windows.\n"
    "\n"
    "Builds the 4096 x 4096 preview map that Orogena's map canvas shows, from a whole data\n"
    "set: the 33 GTOPO30 tiles found anywhere below a folder (\"USGS DEM\"), or the three discs\n"
    "of the GSI 50 m mesh set (\"GSI MEM\"), mounted anywhere or kept as ISO 9660 images\n"
    "(volume labels 50M1, 50M2, 50M3) or copied into folders of those names in the folder,\n"
    "or every elevation raster GDAL reads below a folder (\"GDAL RASTER\"). It runs\n"
    "Vistamap's own window without showing it.\n";

const char kFooter[] =
    "Disc answers (--discs), one per prompt in turn: ok, cancel, or ok:DISC (put DISC into the\n"
    "--cdrom stand-in drive, then press OK). Without --discs each disc is asked for once.\n"
    "\n"
    "Examples:\n"
    "  vistamap-batch --folder ~/gtopo30 --type \"USGS DEM\"\n"
    "  vistamap-batch --folder ~/gsi-isos --type gsi --output=/tmp/DEMPrev_MEM50.raw\n"
    "  vistamap-batch --folder ~/lidar --type raster\n"
    "  vistamap-batch --folder /media/$USER/50M1/DATA --type gsi --discs ok,ok,cancel -q\n"
    "\n";

}  // namespace

std::vector<std::string> SplitAnswers(const std::string &text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ','))
    if (!part.empty()) parts.push_back(part);
  return parts;
}

bool ParseBatchArgs(int argc, char **argv, BatchArgs *args, command_line::CommandLineStop *stop) {
  CLI::App cli{kDescription, "vistamap-batch"};
  command_line::add_common_options(cli);
  cli.footer(std::string(kFooter) + command_line::exit_codes_help());
  cli.add_option("--folder", args->folder,
                 "The data folder: tiles below it, or a disc or disc images")
      ->required()
      ->type_name("DIR");
  cli.add_option("--type", args->type,
                 "The data type: \"GSI MEM\" (or gsi), \"USGS DEM\" (or gtopo30), \"GDAL RASTER\" "
                 "(or raster)")
      ->required()
      ->type_name("TYPE")
      ->transform(
          [](std::string value) {
            const std::string key = LowerASCII(value);
            if (key == "gsi mem" || key == "gsi") return std::string("GSI MEM");
            if (key == "usgs dem" || key == "gtopo30") return std::string("USGS DEM");
            if (key == "gdal raster" || key == "raster") return std::string("GDAL RASTER");
            throw CLI::ValidationError("\"" + value +
                                       "\" is not a data type: \"GSI MEM\", \"USGS DEM\" or "
                                       "\"GDAL RASTER\"");
          },
          "", "");
  cli.add_option("--output", args->output,
                 "The preview file (default: DEMPrev_MEM50.raw, DEMPrev_GTOPO30.raw or "
                 "DEMPrev_GDAL.raw in the current folder); \".raw\" is added to a name without "
                 "extension; a GDAL RASTER preview's geo-reference goes beside it, as .ref")
      ->type_name("FILE");
  cli.add_option("--discs", args->answers, "Answers to the disc prompts, separated by commas")
      ->type_name("ANSWERS")
      ->check(
          [](const std::string &value) {
            for (const std::string &a : SplitAnswers(value))
              if (a != "ok" && a != "cancel" && a.compare(0, 3, "ok:") != 0)
                return "a disc answer is ok, cancel or ok:DISC, not " + a;
            return std::string();
          },
          "", "");
  cli.add_option("--cdrom", args->drive, "A symbolic link standing in for a CD-ROM drive")
      ->type_name("DRIVE");
  cli.add_flag("-q,--quiet", args->quiet, "No progress bar, and nothing but warnings and errors");
  if (!command_line::parse_command_line(cli, argc, argv, stop)) return false;
  args->answers_given = cli.count("--discs") != 0;
  // An empty name would quietly become the default one in the current folder.
  if (cli.count("--output") != 0 && args->output.empty()) {
    stop->status = EXIT_USAGE;
    stop->text = "vistamap-batch: --output: an empty file name (see vistamap-batch --help)\n";
    return false;
  }
  return true;
}
