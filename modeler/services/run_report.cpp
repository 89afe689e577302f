// "Orogena Run Report": what the module says it made, kept with the host's mesh.
#include "modeler/services/run_report.h"

#include "modeler/mesh/mesh_origin.h"
#include "modeler/services/host.h"

namespace modeler {

namespace {

std::string text_of(const char *s) {
  return s != nullptr ? std::string(s) : std::string();
}

void report(const LWRunReport *r) {
  Host *host = current_host();
  if (host == nullptr || r == nullptr || r->version < 1) return;
  MeshOrigin o;
  o.known = true;
  o.data_type = text_of(r->data_type_name);
  o.mode = text_of(r->mode_name);
  o.west = r->west;
  o.south = r->south;
  o.east = r->east;
  o.north = r->north;
  o.center_lon = r->center_lon;
  o.center_lat = r->center_lat;
  o.grid_cols = r->grid_cols;
  o.grid_rows = r->grid_rows;
  o.scale_x = r->scale_x;
  o.scale_y = r->scale_y;
  o.scale_z = r->scale_z;
  o.units = text_of(r->units);
  o.projection = text_of(r->projection);
  o.ground_width = r->ground_width;
  o.ground_height = r->ground_height;
  o.elevation_min = r->elevation_min;
  o.elevation_max = r->elevation_max;
  o.texture_path = text_of(r->texture_path);
  // A run that only wrote a texture leaves the mesh, and what it says of itself, as it was.
  if (r->mesh_built) mesh_set_origin(host->mesh(), o);
  host->remember_report(o);
  if (r->version >= 2) {
    RunCaps caps;
    caps.known = true;
    caps.grid_min = r->grid_min;
    caps.grid_max = r->grid_max;
    caps.panel_cols = r->panel_grid_cols;
    caps.panel_rows = r->panel_grid_rows;
    caps.grid_cols = r->grid_cols;
    caps.grid_rows = r->grid_rows;
    caps.data_cols = r->data_cols;
    caps.data_rows = r->data_rows;
    caps.panel_texture_size = r->panel_texture_size;
    caps.texture_size = r->texture_size;
    host->remember_caps(caps);
  }
}

LWRunReportFuncs g_run_report = {report};

}  // namespace

LWRunReportFuncs *run_report_services() {
  return &g_run_report;
}

}  // namespace modeler
