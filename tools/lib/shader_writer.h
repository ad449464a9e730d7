#pragma once
// Shader scripts in the layout of a whole game's scripts folder, as the usual tools write
// them: comments, editor keywords, and one nested "{ ... }" per stage, the first stage
// drawing the lightmap ("map $lightmap"), a later one the image and the last one marked as
// a detail stage by a bare "detail" flag.
#include <string>

// One block named name whose image stage maps image (a path below base/, as written, with
// or without extension). clamp: the image stage is a "clampMap".
std::string MultiStageShaderBlock(const std::string& name, const std::string& image, bool clamp = false);

// files script files "scriptNNN.shader" in folder, each of blocksPerFile blocks named
// "textures/setNNN/surfaceMMMM" whose image is "textures/setNNN/imageMMMM.tga"; every
// fifth block is left open at the end of its file when unclosedLast is set. True when all
// were written.
bool WriteGameShaderFolder(const std::string& folder, int files, int blocksPerFile, bool unclosedLast = false);
