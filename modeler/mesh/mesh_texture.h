/*
 * mesh_texture.h - the run's texture image, as the saved files carry it
 * (private to modeler/mesh).
 *
 * The host learns the texture's path from the run report (modeler/services) and keeps
 * it with the mesh (mesh_set_texture). An OBJ's material library names the file; a .glb holds
 * the image itself, as PNG, since glTF takes no BMP.
 */
#ifndef MODELER_MESH_MESH_TEXTURE_H
#define MODELER_MESH_MESH_TEXTURE_H

#include <string>
#include <vector>

namespace modeler {

// The image at PATH (any format stb_image reads, the run's BMP among them) encoded as PNG.
// False with a reason when it cannot be read.
bool texture_as_png(const std::string &path, std::vector<unsigned char> *png, std::string *why);

// Whether a regular file is at PATH.
bool texture_present(const std::string &path);

}  // namespace modeler

#endif
