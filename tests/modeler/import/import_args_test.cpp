// The command line of `modeler import`: angles as a person writes them, and one-line reasons
// that name the bad argument.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "modeler/batch/script.h"
#include "modeler/import/import_args.h"
#include "modeler/import/import_script.h"
#include "platform/command_line.h"

namespace {

using modeler::AngleKind;
using modeler::PanelAngle;

TEST(ImportAngles, WrittenFormsGiveThePanelsFields) {
  struct Case {
    const char *text;
    AngleKind kind;
    bool negative;
    int deg, min, sec;
  } cases[] = {
      {"140.87", AngleKind::longitude, false, 140, 52, 12},
      {"140d52m16sE", AngleKind::longitude, false, 140, 52, 16},
      {"140D52M16Se", AngleKind::longitude, false, 140, 52, 16},
      {"140:52:16W", AngleKind::longitude, true, 140, 52, 16},
      {"-0.5", AngleKind::longitude, true, 0, 30, 0},
      {"38:13:15N", AngleKind::latitude, false, 38, 13, 15},
      {"38d13m15s", AngleKind::latitude, false, 38, 13, 15},  // s is seconds here, not South
      {"38d13m15sS", AngleKind::latitude, true, 38, 13, 15},
      {"33.5s", AngleKind::latitude, true, 33, 30, 0},  // and South here
      {"38:13", AngleKind::latitude, false, 38, 13, 0},
      {"12d30s", AngleKind::latitude, false, 12, 0, 30},  // minutes left out
      {"90", AngleKind::latitude, false, 90, 0, 0},
      {"1:30", AngleKind::width, false, 1, 30, 0},
      {"0.00028", AngleKind::width, false, 0, 0, 1},    // rounded to the second
      {"59.99999", AngleKind::width, false, 60, 0, 0},  // the carry reaches degrees
      {"20s", AngleKind::width, false, 0, 0, 20},       // a width has no South: seconds
      {"20s", AngleKind::longitude, false, 0, 0, 20},   // nor has a longitude
      {"20s", AngleKind::latitude, true, 20, 0, 0},     // a latitude has
      // Degree, minute and second marks, as typed or pasted.
      {"8°30'E", AngleKind::longitude, false, 8, 30, 0},
      {"8°30′E", AngleKind::longitude, false, 8, 30, 0},
      {"8°30′15″W", AngleKind::longitude, true, 8, 30, 15},
      {"46°18'15\"N", AngleKind::latitude, false, 46, 18, 15},
      {"46°18'15''S", AngleKind::latitude, true, 46, 18, 15},
      {"2°30'", AngleKind::width, false, 2, 30, 0},
  };
  for (const auto &c : cases) {
    PanelAngle a;
    std::string error;
    ASSERT_TRUE(modeler::parse_angle(c.text, c.kind, &a, &error)) << c.text << ": " << error;
    EXPECT_EQ(a.negative, c.negative) << c.text;
    EXPECT_EQ(a.deg, c.deg) << c.text;
    EXPECT_EQ(a.min, c.min) << c.text;
    EXPECT_EQ(a.sec, c.sec) << c.text;
  }
}

TEST(ImportAngles, BadAnglesAreRefusedWithTheirReason) {
  struct Case {
    const char *text;
    AngleKind kind;
    const char *reason;
  } cases[] = {
      {"", AngleKind::longitude, "empty"},
      {"181", AngleKind::longitude, "at most 180"},
      {"90.5N", AngleKind::latitude, "at most 90"},
      {"38N", AngleKind::longitude, "E or W"},
      {"140E", AngleKind::latitude, "N or S"},
      {"-38S", AngleKind::latitude, "sign and a hemisphere"},
      {"38d75m", AngleKind::latitude, "below 60"},
      {"38:13:60", AngleKind::latitude, "below 60"},
      {"38m13d", AngleKind::latitude, "out of order"},
      {"38:13m", AngleKind::latitude, "mixes"},
      {"1.5:30", AngleKind::latitude, "not a number of degrees"},
      {"1e2", AngleKind::longitude, "not a number"},
      {"abc", AngleKind::longitude, "not a number"},
      {"1E", AngleKind::width, "no hemisphere"},
      {"1N", AngleKind::width, "no hemisphere"},
      {"-1", AngleKind::width, "no sign"},
      {"0.0001", AngleKind::width, "one arc-second"},
      {"8'30°E", AngleKind::longitude, "out of order"},
      {"8°75'N", AngleKind::latitude, "below 60"},
  };
  for (const auto &c : cases) {
    PanelAngle a;
    std::string error;
    EXPECT_FALSE(modeler::parse_angle(c.text, c.kind, &a, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
  }
}

/* Runs the parser on a command line given as its words. */
bool parse(std::vector<std::string> words, modeler::ImportRequest *req, std::string *error) {
  // The parser is handed the subcommand's name as its first word, where a program's name usually
  // stands. The words came in by value, so the caller's list keeps its length.
  words.insert(words.begin(), "import");
  std::vector<char *> argv;
  // These pointers lead into the strings of words, so the insertion above has to come first, and
  // words must not grow or change until the parser has returned.
  for (auto &w : words) argv.push_back(w.data());
  command_line::CommandLineStop stop;
  // The stop's text is copied out whatever the result, so error no longer holds anything from an
  // earlier call.
  const bool ok =
      modeler::parse_import_args(static_cast<int>(argv.size()), argv.data(), req, &stop);
  *error = stop.text;
  return ok;
}

/* The same with the words split at blanks. */
bool parse(const std::string &line, modeler::ImportRequest *req, std::string *error) {
  // Good only for lines whose values hold no blank: there is no quoting here, so an option such as
  // "Sea level=12" would fall apart into two words. Tests with such values call the overload above
  // with a list.
  std::vector<std::string> words;
  size_t start = 0;
  while (start < line.size()) {
    size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    // Two blanks in a row, or one at either end, give an empty stretch that is dropped, so this
    // form cannot pass an empty argument.
    if (end > start) words.push_back(line.substr(start, end - start));
    // After the last word end is the line's size, so start lands one past it and the loop stops.
    start = end + 1;
  }
  return parse(words, req, error);
}

TEST(ImportArgs, EveryBadArgumentIsNamedInOneLine) {
  struct Case {
    const char *line;
    const char *reason;
  } cases[] = {
      {"--type dem --dir d --center 1 2 --size 1 1 --grid 50 50 --save a.obj", "--type: 'dem'"},
      {"--type gsi --dir d --center 140x 38 --size 1 1 --grid 50 50 --save a.obj",
       "--center: longitude '140x'"},
      {"--type gsi --dir d --center 140 38E --size 1 1 --grid 50 50 --save a.obj",
       "--center: latitude '38E'"},
      {"--type gsi --dir d --center 140 38 --size 0 1 --grid 50 50 --save a.obj",
       "--size: longitude width '0'"},
      {"--type gsi --dir d --center 140 38 --size 1 -3km --grid 50 50 --save a.obj",
       "--size: latitude width '-3km'"},
      {"--type gtopo30 --dir d --center 140 38 --size 80km 1 --grid 50 50 --save a.obj",
       "km are for --type gsi"},
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 50 x --save a.obj",
       "--grid: 'x' is not a whole number"},
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 50 0 --save a.obj",
       "--grid: '0' is not from 1 to 100000"},
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 50 50 --mode flat --save a.obj",
       "--mode: 'flat' is none of projection, geocentric, local"},
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 50 50 --scale 1 y 1 --save a.obj",
       "--scale: 'y'"},
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 50 50 --scale 1 0 1 --save a.obj",
       "--scale: '0' is not positive"},
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 50 50 --scale 1 1 -2 --save a.obj",
       "--scale: '-2' is not positive"},
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 50 50 --scale 1e308 1 1 --save a.obj",
       "--scale: '1e308' is too large"},
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 50 50 --option Sea --save a.obj",
       "--option 'Sea': not NAME=VALUE"},
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 50 50 --option Frob=1 --save a.obj",
       "--option 'Frob=1': no option 'Frob'; the options are: Triangulation (0 or 1), "},
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 50 50 --option Triangulation=2 "
       "--save a.obj",
       "--option 'Triangulation=2': \"Triangulation\" takes 0 or 1, not '2'"},
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 50 50 --option High=1,1,1 "
       "--save a.obj",
       "\"High\" takes red green blue, each 0 to 1"},
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 50 50", "--save is required"},
      {"--type raster --dir d --grid 50 50 --save a.obj",
       "the area needs --center and --size, or --bounds"},
      {"--type raster --dir d --center 8 45 --grid 50 50 --save a.obj",
       "the area needs --center and --size, or --bounds"},
      {"--type raster --dir d --bounds 8 45 9 --grid 50 50 --save a.obj",
       "--bounds takes 4 values"},
      {"--type raster --dir d --bounds 8 45 200 46 --grid 50 50 --save a.obj",
       "--bounds: EAST '200' is not from -180 to 180"},
      {"--type raster --dir d --bounds 8 45 8 46 --grid 50 50 --save a.obj",
       "--bounds: EAST and WEST must differ"},
      {"--type gsi --dir d --center 140 --size 1 1 --grid 50 50 --save a.obj",
       "--center takes 2 values (LON LAT), got 1: '140'"},
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 50 50 --save a.obj --frob",
       "unknown option '--frob'"},
      // A mistyped option is named first, with the nearest, before any missing option.
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 50 50 --save a.obj --otpion x",
       "modeler import: unknown option '--otpion', did you mean '--option'?"},
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 50 50 --sav a.obj",
       "unknown option '--sav', did you mean '--save'?"},
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 50 50 --save=a.obj --scael=1",
       "unknown option '--scael', did you mean '--scale'?"},
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 50 50 --save a.obj stray",
       "unknown argument 'stray'"},
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 50", "--grid takes 2 values"},
      // The option after a short --grid is an option, not a value of --grid.
      {"--type gsi --dir d --center 140 38 --size 1 1 --grid 120 --save x.obj",
       "--grid takes 2 values (COLS ROWS), got 1: '120'"},
  };
  for (const auto &c : cases) {
    modeler::ImportRequest req;
    std::string error;
    EXPECT_FALSE(parse(std::string(c.line), &req, &error)) << c.line;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << "\n gave: " << error;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
  }
}

TEST(ImportArgs, TypesByTheirShortOrPanelNames) {
  const struct {
    const char *type;
    bool gsi;
  } cases[] = {{"gtopo30", false}, {"USGS DEM", false}, {"usgs dem", false},
               {"gsi", true},      {"GSI MEM", true},   {"Gsi Mem", true}};
  for (const auto &c : cases) {
    modeler::ImportRequest req;
    req.gsi = !c.gsi;
    std::string error;
    ASSERT_TRUE(parse({"--type", c.type, "--dir", "d", "--center", "140", "38", "--size", "1", "1",
                       "--grid", "50", "50", "--save", "a.obj"},
                      &req, &error))
        << c.type << ": " << error;
    EXPECT_EQ(req.gsi, c.gsi) << c.type;
  }
  modeler::ImportRequest req;
  std::string error;
  EXPECT_FALSE(parse({"--type", "USGS-DEM", "--dir", "d", "--center", "140", "38", "--size", "1",
                      "1", "--grid", "50", "50", "--save", "a.obj"},
                     &req, &error));
  EXPECT_NE(error.find("'USGS-DEM' is none of gtopo30 (\"USGS DEM\"), gsi"), std::string::npos)
      << error;
}

// Edges become the centre and widths the panel holds, in whole seconds; EAST below WEST
// crosses 180 degrees.
TEST(ImportArgs, BoundsGiveThePanelsCentreAndWidths) {
  struct Case {
    const char *bounds;
    PanelAngle lon, lat, width, height;
    bool rounds;
  } cases[] = {
      {"6 44 11 49",
       {false, 8, 30, 0},
       {false, 46, 30, 0},
       {false, 5, 0, 0},
       {false, 5, 0, 0},
       false},
      {"179 -17 -179 -16",
       {true, 180, 0, 0},
       {true, 16, 30, 0},
       {false, 2, 0, 0},
       {false, 1, 0, 0},
       false},
      {"-0.5 10 0.5 10.0002",
       {false, 0, 0, 0},
       {false, 10, 0, 0},
       {false, 1, 0, 0},
       {false, 0, 0, 1},
       true},  // 10.0002 is 10 deg 0' 0.72": the second, and a half second
  };
  for (const auto &c : cases) {
    modeler::ImportRequest req;
    std::string error;
    ASSERT_TRUE(parse(
        std::string("--type raster --dir d --bounds ") + c.bounds + " --grid 50 50 --save a.obj",
        &req, &error))
        << error;
    EXPECT_TRUE(req.raster);
    const PanelAngle *got[4] = {&req.center_lon, &req.center_lat, &req.lon_width.angle,
                                &req.lat_width.angle};
    const PanelAngle *want[4] = {&c.lon, &c.lat, &c.width, &c.height};
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(std::string(c.bounds) + " #" + std::to_string(k));
      EXPECT_EQ(got[k]->negative, want[k]->negative);
      EXPECT_EQ(got[k]->deg, want[k]->deg);
      EXPECT_EQ(got[k]->min, want[k]->min);
      EXPECT_EQ(got[k]->sec, want[k]->sec);
    }
    EXPECT_EQ(req.bounds_note.empty(), !c.rounds) << req.bounds_note;
  }
}

// An equals sign may bring only the first of an option's values, with the second as the next word:
// --size=20s 1:30. In --option=Triangulation=0 only the first equals sign belongs to the option's
// form; the second separates name from value.
TEST(ImportArgs, BothOptionFormsAndTheValuesTheyGive) {
  modeler::ImportRequest req;
  std::string error;
  ASSERT_TRUE(
      parse("--type=gtopo30 --dir=d --center 8d30mE 46.3 --size=20s 1:30 --grid=40 30 "
            "--option=Triangulation=0 --save=a.glb -q",
            &req, &error))
      << error;
  EXPECT_FALSE(req.gsi);
  EXPECT_EQ(req.dir, "d");
  // As a width, 20s is 20 seconds. Read as a latitude it would be 20 degrees South, so both sec
  // and deg are checked.
  EXPECT_EQ(req.lon_width.angle.sec, 20);
  EXPECT_EQ(req.lon_width.angle.deg, 0);
  EXPECT_EQ(req.cols, 40);
  EXPECT_EQ(req.rows, 30);
  EXPECT_TRUE(req.quiet);
  // Stops the test before options[0] is read from an empty list.
  ASSERT_EQ(req.options.size(), 1u);
  EXPECT_EQ(req.options[0].second, "0");
  EXPECT_EQ(req.save_path, "a.glb");
}

TEST(ImportScript, TypesAnglesBeforeHemispheresAndSwitchesBeforeWhatTheyEnable) {
  modeler::ImportRequest req;
  std::string error;
  ASSERT_TRUE(parse({"--type",
                     "gsi",
                     "--dir",
                     "my\\data\"dir",
                     "--center",
                     "140:52:16W",
                     "38d13m15sS",
                     "--size",
                     "80km",
                     "1:30",
                     "--grid",
                     "60",
                     "40",
                     "--mode",
                     "geocentric",
                     "--scale",
                     "2",
                     "3",
                     "0.5",
                     "--option",
                     "sea level=12",
                     "--option",
                     "Sea polygon=1",
                     "--save",
                     "a.obj"},
                    &req, &error))
      << error;
  EXPECT_EQ(modeler::import_script(req),
            "# modeler import\n"
            "run\n"
            "set \"Data Type\" \"GSI MEM\"\n"
            "set \"Data Directory\" \"my\\\\data\\\"dir/\"\n"
            // Seconds and minutes to 0 first, so that no step wraps past 180 degrees.
            "set \"Center Longitude\" (sec) 0\n"
            "set \"Center Longitude\" (min) 0\n"
            "set \"Center Longitude\" (deg) 140\n"
            "set \"Center Longitude\" (min) 52\n"
            "set \"Center Longitude\" (sec) 16\n"
            "set \"Center Longitude\" West\n"
            "set \"Center Latitude\" (sec) 0\n"
            "set \"Center Latitude\" (min) 0\n"
            "set \"Center Latitude\" (deg) 38\n"
            "set \"Center Latitude\" (min) 13\n"
            "set \"Center Latitude\" (sec) 15\n"
            "set \"Center Latitude\" South\n"
            "set \"Longitude Width\" (km) 80\n"
            "set \"Latitude Width\" (deg) 1\n"
            "set \"Latitude Width\" (min) 30\n"
            "set \"Latitude Width\" (sec) 0\n"
            "set \"Scale  X\" 2\n"
            "set \"Scale  X\" Y 3\n"
            "set \"Scale  X\" Z 0.5\n"
            "set Coordinate GEOCENTRIC\n"
            "set \"Mesh resolution Long.\" 60\n"
            "set \"Mesh resolution Long.\" Lat. 40\n"
            "press \"Advanced option\"\n"
            "set \"Sea polygon\" 1\n"
            "set \"Sea level\" 12\n"
            "press OK\n"
            "press OK\n");
}

// --exaggeration types the panel's "Scale Y" and leaves X and Z as the panel has them.
TEST(ImportScript, ExaggerationIsScaleYAlone) {
  modeler::ImportRequest req;
  std::string error;
  ASSERT_TRUE(parse({"--type", "gtopo30",        "--dir", "d",      "--center", "8",
                     "46",     "--size",         "1",     "1",      "--grid",   "50",
                     "50",     "--exaggeration", "4",     "--save", "a.3mf",    "--print-size",
                     "150",    "--bands",        "3"},
                    &req, &error))
      << error;
  const std::string script = modeler::import_script(req);
  EXPECT_NE(script.find("set \"Scale  X\" Y 4\n"), std::string::npos) << script;
  EXPECT_EQ(script.find("set \"Scale  X\" 1"), std::string::npos) << script;
  EXPECT_EQ(script.find(" Z "), std::string::npos) << script;
  EXPECT_EQ(req.print_size_mm, 150.0);
  EXPECT_EQ(req.bands, 3);
}

// A value typed on the command line reaches its control byte for byte, however it tries to
// end the script's line or word: what reads back is one run and its sets, nothing more.
TEST(ImportScript, ValuesCannotAddActions) {
  const std::string dir = "#data \"x\"\\\n\rrun\n\tset\vTriangulation\v0 ";
  const std::string land = "land\npress Cancel\nrun";
  const std::string file = "out/tex\r\n.bmp\\";
  modeler::ImportRequest req;
  std::string error;
  ASSERT_TRUE(parse({"--type", "gtopo30", "--dir", dir, "--center", "8", "46", "--size", "1", "1",
                     "--grid", "50", "50", "--option", "Surface name on land=" + land, "--option",
                     "Texture File=" + file, "--save", "a.obj"},
                    &req, &error))
      << error;
  std::vector<std::string> line_args;
  const std::string script = modeler::import_script(req, &line_args);
  std::vector<modeler::Action> actions;
  ASSERT_TRUE(modeler::parse_script(script, &actions, &error)) << error << "\n" << script;

  int runs = 0;
  std::vector<std::pair<std::string, std::string>> values;  // first word, last word
  for (const auto &a : actions) {
    ASSERT_TRUE(a.kind == modeler::ActionKind::run || a.kind == modeler::ActionKind::set ||
                a.kind == modeler::ActionKind::press)
        << "line " << a.line;
    if (a.kind == modeler::ActionKind::run) ++runs;
    if (a.kind == modeler::ActionKind::set) values.emplace_back(a.words.front(), a.words.back());
    // Every line of the script is one line of the request, and the map says whose.
    ASSERT_LE(static_cast<size_t>(a.line), line_args.size());
  }
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(std::count(values.begin(), values.end(),
                       std::make_pair(std::string("Data Directory"), dir + "/")),
            1);
  EXPECT_EQ(std::count(values.begin(), values.end(),
                       std::make_pair(std::string("Surface name on land"), land)),
            1);
  EXPECT_EQ(
      std::count(values.begin(), values.end(), std::make_pair(std::string("Texture File"), file)),
      1);
  EXPECT_EQ(std::count_if(values.begin(), values.end(),
                          [](const auto &v) { return v.first == "Triangulation"; }),
            0);
  EXPECT_EQ(line_args[static_cast<size_t>(actions[2].line) - 1], "--dir");

  // The actions the import runs are the ones its script text reads back to, line for line,
  // each tagged with its argument.
  const std::vector<modeler::Action> built = modeler::import_actions(req);
  ASSERT_EQ(built.size(), actions.size());
  for (size_t i = 0; i < built.size(); ++i) {
    EXPECT_EQ(built[i].kind, actions[i].kind) << i;
    EXPECT_EQ(built[i].line, actions[i].line) << i;
    EXPECT_EQ(built[i].words, actions[i].words) << i;
    EXPECT_EQ(built[i].source, line_args[static_cast<size_t>(built[i].line) - 1]) << i;
  }
  EXPECT_EQ(modeler::script_text(built), script);
}

}  // namespace
