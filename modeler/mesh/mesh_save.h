/*
 * mesh_save.h - the writers behind mesh_save (private to modeler/mesh).
 */
#ifndef MODELER_MESH_MESH_SAVE_H
#define MODELER_MESH_MESH_SAVE_H

#include <string>

namespace modeler {

struct HostMesh;

bool save_obj(const HostMesh &mesh, const std::string &path, std::string *error);
bool save_glb(const HostMesh &mesh, const std::string &path, std::string *error);

}  // namespace modeler

#endif
