#include "modeler/import/run_caps_note.h"

#include <cstdlib>

namespace modeler {

namespace {

std::string grid_note(const ImportRequest &req, const RunCaps &caps) {
  if (caps.grid_cols == req.cols && caps.grid_rows == req.rows) return "";
  const bool held = caps.panel_cols != req.cols || caps.panel_rows != req.rows;
  const bool capped = caps.grid_cols != caps.panel_cols || caps.grid_rows != caps.panel_rows;
  std::string why;
  if (held)
    why = "the panel takes " + std::to_string(caps.grid_min) + " to " +
          std::to_string(caps.grid_max) + " points a side";
  if (capped)
    why += std::string(why.empty() ? "" : "; ") + "a grid finer than the data (" +
           std::to_string(caps.data_cols) + " x " + std::to_string(caps.data_rows) +
           " samples in this area) takes the data's own";
  return "--grid " + std::to_string(req.cols) + " " + std::to_string(req.rows) + " becomes " +
         std::to_string(caps.grid_cols) + " x " + std::to_string(caps.grid_rows) + ": " + why;
}

std::string texture_note(const ImportRequest &req, const RunCaps &caps) {
  if (caps.texture_size == 0 || caps.texture_size == caps.panel_texture_size) return "";
  // The option that set the resolution, when the user gave one.
  std::string asked = "\"Texture resolution\" " + std::to_string(caps.panel_texture_size);
  for (size_t i = 0; i < req.options.size() && i < req.option_args.size(); ++i)
    if (std::atoi(req.options[i].second.c_str()) == caps.panel_texture_size &&
        req.option_args[i].find("Texture resolution") != std::string::npos)
      asked = req.option_args[i];
  return asked + " becomes " + std::to_string(caps.texture_size) +
         ": a texture finer than the data (" + std::to_string(caps.data_cols) + " x " +
         std::to_string(caps.data_rows) + " samples in this area) takes the data's own";
}

}  // namespace

std::vector<std::string> run_caps_notes(const ImportRequest &req, const RunCaps &caps) {
  std::vector<std::string> notes;
  if (!caps.known) return notes;
  for (const std::string &note : {grid_note(req, caps), texture_note(req, caps)})
    if (!note.empty()) notes.push_back(note);
  return notes;
}

}  // namespace modeler
