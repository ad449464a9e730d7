#pragma once
// The files behind one Md3Part: the .md3 model, read into records and built into meshes and
// tags; the .skin text that names each mesh's texture; a plain list of texture files, one per
// mesh; and the animation.cfg table of a character.
#include "engine/model/md3_part.h"

class Md3Loader {
public:
  // Reads one .md3 file into the part (emptied first). Shows "Unable to find the file: %s!",
  // "Invalid file format (Version not 15): %s!" or, for a damaged file, "Damaged model file
  // (%s): %s!" with the reason, all with the caption "Error"; a file that is refused leaves
  // the part empty.
  bool ImportMd3(Md3Part& part, const char* path);
  // Gives each mesh whose name a line contains the line's image ("mesh,image"; the texture
  // file is the text after the line's last '/'). A mesh that no line contains takes the lines
  // whose mesh field equals its name without regard to case. Blank lines, "//" comments and
  // lines without an image give nothing.
  bool LoadSkin(Md3Part* part, const char* path);
  // Line k names the texture file of mesh k; lines beyond the meshes are ignored.
  bool LoadShaderList(Md3Part* part, const char* path);
};

// Fills the animation lists of the two parts that take animations from an animation.cfg.
// False only when the file cannot be opened (the caller shows its message).
bool LoadAnimationConfig(Md3Part& upper, Md3Part& lower, const char* path);

// Gives every mesh still without a texture the image its surface's first shader record names.
void UseSurfaceShaders(Md3Part& part);

// Fills the normals of every mesh from frame 0's faces.
void ComputeVertexNormals(Md3Part& part);

// A message box with the caption "Error"; the text is formatted, never used as the format.
void ShowModelError(const char* format, ...) __attribute__((format(printf, 1, 2)));
