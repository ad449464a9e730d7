// Prints what models and particles cost: updating and drawing 10,000 particles, loading the
// demo character and one of its .md3 files, drawing it. Figures only; speed never fails the run.
#include <GL/gl.h>
#include <GL/glu.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/model/md3_loader.h"
#include "engine/model/md3_model.h"
#include "engine/model/particles.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/temp_folder.h"
#include "tools/lib/md3_writer.h"

namespace {

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SetUpView() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(60.0, 1024.0 / 768.0, 1.0, 2000.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0.0f, -20.0f, -150.0f);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace

int main() {
  setenv("BRIVAN_HEADLESS", "1", 1);
  GlTestContext gl;
  if (!gl.ok()) {
    fprintf(stderr, "models_bench: no GL context: %s\n", gl.error().c_str());
    return 1;
  }
  SetUpView();

  // Particles: one emitter of 10,000, kept full, stepped at 60 frames a second.
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const unsigned char white[3] = {255, 255, 255};
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
  const int kParticles = 10000;
  const int kFrames = 300;
  EffectParticleEmitter fire(kParticles, 0.0f, 0.0f, 0.0f, 20.0f, texture, 0.0f, 0.0f, 0.0f);
  fire.SpawnParticles(kParticles);
  double updateMs = 0.0, drawMs = 0.0;
  for (int frame = 0; frame < kFrames; ++frame) {
    const double t0 = NowMs();
    fire.Update(1.0f / 60.0f);
    fire.SpawnParticles(kParticles);
    const double t1 = NowMs();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    fire.Render();
    glFinish();
    const double t2 = NowMs();
    updateMs += t1 - t0;
    drawMs += t2 - t1;
  }
  printf("models_bench: %d particles: update+respawn %.3f ms/frame, draw %.3f ms/frame (software GL, %d frames)\n",
         kParticles, updateMs / kFrames, drawMs / kFrames, kFrames);

  // The demo character: load (files, skins, animation table, three textures) and draw.
  const TempFolder scratch(false);
  const std::string& folder = scratch.path();
  if (!scratch.ok() || !tools::WriteCharacter(folder, "gork")) {
    fprintf(stderr, "models_bench: cannot write the demo character\n");
    return 1;
  }
  const int kLoads = 50;
  Md3Model model;
  const double l0 = NowMs();
  for (int i = 0; i < kLoads; ++i) model.LoadMd3Model(folder.c_str(), "gork");
  const double l1 = NowMs();
  printf("models_bench: demo character load %.3f ms (average of %d)\n", (l1 - l0) / kLoads, kLoads);

  // The demo character's lower body alone (70 frames): reading and checking the file, building
  // the meshes and tags, and the normals, without skins or textures.
  const std::string lowerPath = folder + "/gork_lower.md3";
  const int kImports = 200;
  Md3Part lowerPart;
  const double i0 = NowMs();
  for (int i = 0; i < kImports; ++i) Md3Loader().ImportMd3(lowerPart, lowerPath.c_str());
  const double i1 = NowMs();
  printf("models_bench: demo lower body .md3 import %.3f ms (average of %d)\n", (i1 - i0) / kImports, kImports);

  model.SetLegsAnimation("LEGS_WALK");
  model.SetTorsoAnimation("TORSO_STAND");
  const int kDraws = 500;
  const double d0 = NowMs();
  for (int i = 0; i < kDraws; ++i) {
    glPushMatrix();
    model.DrawMd3Model();
    glPopMatrix();
  }
  glFinish();
  const double d1 = NowMs();
  printf("models_bench: demo character draw %.3f ms (average of %d)\n", (d1 - d0) / kDraws, kDraws);
  return 0;
}
