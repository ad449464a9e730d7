#pragma once
// What the current context offers: an extension named as a whole word of its extension list,
// and a version of at least major.minor.
bool HasGlExtension(const char* name);
bool GlVersionAtLeast(int major, int minor);
// Whether a GL_RENDERER string names a software rasterizer (llvmpipe, softpipe, swrast), and
// whether the current context's renderer is one. There every texel fetch costs main-processor
// time, so the texture loader filters without anisotropy.
bool IsSoftwareRendererName(const char* renderer);
bool IsSoftwareRenderer();
