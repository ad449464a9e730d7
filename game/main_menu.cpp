// The main menu: the mission buttons, the credits, the loading screen and the three loading
// stages that hand the program over to the game frame.
#include "game/main_menu.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/bench_frames.h"
#include "engine/core/settings.h"
#include "engine/core/timer.h"
#include "engine/gl/colors.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/screen_metrics.h"
#include "engine/gl/screen_quad.h"
#include "engine/shell.h"
#include "engine/ui/console.h"
#include "engine/ui/input.h"
#include "game/level_start.h"
#include "game/menu_scene.h"
#include "game/scene.h"
#include "platform/files.h"
#include "platform/window.h"

MainMenu gMainMenu;

char gMissionNames[kMaxMissionNames][128];
int32_t gMissionCount = 0;
int32_t gMissionButtonCount = 0;
MenuButton gMenuButtons[kMenuButtonCount];
int32_t gSelectedMission = 0;
int32_t gLoadingProgress = 0;
uint8_t gCreditsShown = 0;
uint8_t gSceneStarted = 0, gGlStateSet = 0, gMapStarted = 0;
uint8_t gLoadingLevel = 0;
uint8_t gConsoleLevelRequested = 0;
char gConsoleLevelName[256] = "";
GlyphFont gMenuFont;
Texture gMenuBackTexture, gLoadScreenTexture, gLoadBackTexture, gLoadBarTexture, gMenuFont2Texture;

// Seventeen lines from 150 units down, 20 apart; the last ones stay empty where the Credits
// button (then "<-- Back") sits below two missions.
const char* const gCreditsLines[17] = {
    "               Brivan a fost facut de o echipa mica",
    "",
    "     Programare: trei oameni, multe nopti si prea multa cafea",
    "     Nivele si grafica: desenate pixel cu pixel, la lumina lampii",
    "     Sunete: inregistrate in bucatarie, cu usa bine inchisa",
    "",
    "     Multumim tuturor celor care au incercat fiecare versiune",
    "     si ne-au spus, cu rabdare, unde cade jucatorul prin podea.",
    "",
    "     Motorul, meniul, consola si ecranul de incarcare sunt",
    "     scrise de noi, linie cu linie, de la primul pixel negru.",
    "",
    "     Niciun gork nu a fost ranit in timpul facerii jocului.",
    "                 Mult noroc si distractie placuta!",
    "",
    "",
    "",
};

namespace {

constexpr const char* kMissionFolder = "base/missions";
constexpr int kCreditsSlotOffset = 1;  // after the last mission and one empty slot
constexpr int kExitSlotOffset = 2;
const Vec3 kButtonColour(0.0f, 0.51171875f, 0.765625f);
const Vec3 kButtonHoverColour(0.0f, 0.18359375f, 0.6328125f);
// The loading picture covers the menu's background wholly when none of it can be seen
// through: then a loading pass draws neither the background beneath it nor blends it, which
// on a software rasterizer are most of the pass's cost, and the picture stays the same.
bool gLoadScreenOpaque = false;
// The bar's two pictures are opaque too: drawn again over themselves they leave the same pixels,
// so a pass that kept its picture need not put the bar's rows back first.
bool gLoadBarOpaque = false;

// Whether every texel of the texture is opaque: it has no alpha, or all of it is 255.
bool IsTextureOpaque(GLuint name) {
  if (name == 0) return false;
  BindGlTextureToFill(name);
  GLint alphaBits = 0, width = 0, height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  if (alphaBits == 0) return true;
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
  std::vector<unsigned char> alpha(static_cast<size_t>(width) * static_cast<size_t>(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  for (unsigned char a : alpha) {
    if (a != 255) return false;
  }
  return true;
}

// The opaque loading picture as the last pass drew it, kept in a framebuffer of its own: the
// passes between the stages draw the same picture, so they copy it (on a software rasterizer
// a copy costs a fraction of sampling the picture anew). It is taken again after every stage
// and on the second pass (a stage may change what the picture's pass draws under it, such as
// the clear colour, which shows at the screen's edge, or the lights), and used only at the
// size it was taken.
//
// Many windows keep the back buffer's pixels across a swap. A steady pass that finds the picture
// still there draws only what changes: the bar's rows are copied back from the cache and the bar
// drawn over them, and nothing is cleared. Whether the picture is there is read, not assumed: a
// few rows read back when the picture was taken must read the same at the pass's start.
struct LoadingPictureCache {
  GLuint framebuffer = 0, colour = 0;
  GLint viewport[4] = {0, 0, 0, 0};
  bool valid = false;
  std::vector<uint8_t> rows;     // the sample rows as the picture was taken
  std::vector<uint8_t> rowsNow;  // the same rows read at a pass's start
  bool shownLastPass = false;    // the last pass left the picture and the bar in the back buffer
  bool kept = false;             // this pass found them there
};
constexpr int kSampleRows = 3;
LoadingPictureCache gLoadingPicture;
long gLastStagePass = 0;  // the loading pass in whose update a stage last ran

void ReleaseLoadingPicture() {
  if (gLoadingPicture.framebuffer) glDeleteFramebuffers(1, &gLoadingPicture.framebuffer);
  if (gLoadingPicture.colour) glDeleteRenderbuffers(1, &gLoadingPicture.colour);
  gLoadingPicture = LoadingPictureCache();
}

// Reads the sample rows of the back buffer: near the top (where the console's panel would
// show), the middle and the lower quarter, all above the bar.
void ReadSampleRows(std::vector<uint8_t>& out) {
  const GLint* v = gLoadingPicture.viewport;
  const size_t rowBytes = static_cast<size_t>(v[2]) * 4;
  out.resize(rowBytes * kSampleRows);
  const GLint ys[kSampleRows] = {v[1] + v[3] - 2, v[1] + v[3] / 2, v[1] + v[3] / 4};
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  for (int i = 0; i < kSampleRows; ++i) {
    glReadPixels(v[0], ys[i], v[2], 1, GL_BGRA, GL_UNSIGNED_BYTE, out.data() + rowBytes * i);
  }
}

// True when the back buffer still holds what the last pass drew: the cached picture and the bar.
bool LoadingPictureKept() {
  if (!gLoadingPicture.shownLastPass || !gLoadingPicture.valid || gConsole.slide > 0.0f) return false;
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  for (int i = 0; i < 4; ++i) {
    if (viewport[i] != gLoadingPicture.viewport[i]) return false;
  }
  ReadSampleRows(gLoadingPicture.rowsNow);
  return gLoadingPicture.rowsNow == gLoadingPicture.rows;
}

// Copies the viewport's pixels between the window's back buffer and the cache.
void CopyLoadingPicture(bool intoCache) {
  const GLint* v = gLoadingPicture.viewport;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, intoCache ? 0 : gLoadingPicture.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, intoCache ? gLoadingPicture.framebuffer : 0);
  glBlitFramebuffer(v[0], v[1], v[0] + v[2], v[1] + v[3], v[0], v[1], v[0] + v[2], v[1] + v[3], GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Takes the picture just drawn into the cache; false when there is no framebuffer to hold it.
bool TakeLoadingPicture() {
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (viewport[2] <= 0 || viewport[3] <= 0) return false;
  if (!gLoadingPicture.framebuffer || viewport[0] != gLoadingPicture.viewport[0] ||
      viewport[1] != gLoadingPicture.viewport[1] || viewport[2] != gLoadingPicture.viewport[2] ||
      viewport[3] != gLoadingPicture.viewport[3]) {
    ReleaseLoadingPicture();
    glGenFramebuffers(1, &gLoadingPicture.framebuffer);
    glGenRenderbuffers(1, &gLoadingPicture.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, gLoadingPicture.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, viewport[0] + viewport[2], viewport[1] + viewport[3]);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, gLoadingPicture.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gLoadingPicture.colour);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
      ReleaseLoadingPicture();
      return false;
    }
    for (int i = 0; i < 4; ++i) gLoadingPicture.viewport[i] = viewport[i];
  }
  CopyLoadingPicture(true);
  ReadSampleRows(gLoadingPicture.rows);
  return true;
}

// Copies the rows of the loading bar (with a margin) from the cache to the back buffer.
void CopyLoadingBarRows() {
  const GLint* v = gLoadingPicture.viewport;
  // The bar lies 722 to 733 units down the 768 of the screen.
  const GLint bottom = std::max(0, v[3] * (768 - 745) / 768 - 2);
  const GLint top = std::min(v[3], v[3] * (768 - 710) / 768 + 2);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gLoadingPicture.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(v[0], v[1] + bottom, v[0] + v[2], v[1] + top, v[0], v[1] + bottom, v[0] + v[2], v[1] + top,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool LoadingPictureFits() {
  if (!gLoadingPicture.valid) return false;
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  for (int i = 0; i < 4; ++i) {
    if (viewport[i] != gLoadingPicture.viewport[i]) return false;
  }
  return true;
}

constexpr float kLoadingStep = 1.15f;  // progress per drawn loading frame (truncated: 1)
constexpr float kLoadingBarScale = 3.591f;

MenuButton& CreditsButton() { return gMenuButtons[gMissionButtonCount + kCreditsSlotOffset]; }
MenuButton& ExitButton() { return gMenuButtons[gMissionButtonCount + kExitSlotOffset]; }

int ButtonWidth(size_t characters) { return static_cast<int>(static_cast<double>(characters) * 10.5); }

void SetupButton(int slot, const char* label, int width) {
  MenuButton& button = gMenuButtons[slot];
  button.hasColour = 1;
  button.colour = kButtonColour;
  button.hoverColour = kButtonHoverColour;
  snprintf(button.label, sizeof button.label, "%s", label);
  button.centred = 1;
  button.SetupMenuButton(400, 350 + 30 * slot, width, 25, "button", 1);
}

void ListMissions() {
  gMissionCount = 0;
  for (const std::string& name : platform::ListFolder(kMissionFolder, ".lvl")) {
    if (gMissionCount >= kMaxMissionNames) break;
    if (name.size() >= sizeof gMissionNames[0]) continue;  // a name that does not fit is left out
    memcpy(gMissionNames[gMissionCount], name.c_str(), name.size() + 1);
    ++gMissionCount;
  }
  gMissionButtonCount = gMissionCount < kMaxMissionButtons ? gMissionCount : kMaxMissionButtons;
}

const char* LevelToStart() {
  if (gConsoleLevelRequested) return gConsoleLevelName;
  if (gSelectedMission >= 0 && gSelectedMission < gMissionCount) return gMissionNames[gSelectedMission];
  return "";
}

// The level could not be played (or, without the menu, the mission file was not found): the
// menu takes over again as it was before the mission was chosen. Without the menu there is
// nothing to go back to: the program ends, with status 1, through the normal shutdown.
void AbandonLoading() {
  gLoadingLevel = 0;
  gLoadingProgress = 0;
  gConsoleLevelRequested = 0;
  if (gMenuRun == 0) platform::PostQuitMessage(1);
}

// The loading screen's clock, in engine milliseconds: when its first pass began and how much
// of the time since went to the stages, so the passes' own cost can be noted apart.
double gLoadingStartMs = -1;
double gLoadingStagesMs = 0;
long gLoadingPasses = 0;
// With the benchmark hook on, each loading pass is timed on its own, and an empty frame (a clear
// and a swap) drawn after every fourth pass is timed apart, so that the two compare under the
// same conditions. The empty frame clears the picture the passes keep, so the pass after it
// draws the picture again: that pass is left out of the times.
constexpr int kEmptyFrameEvery = 4;
constexpr int kMaxTimedFrames = 256;
double gLoadingEmptyMs = 0;
long gLoadingEmptyFrames = 0;
double gPassTimes[kMaxTimedFrames], gEmptyFrameTimes[kMaxTimedFrames];
int gPassTimeCount = 0;
double gPassStartMs = 0, gPassStagesMs = 0;
bool gPassAfterEmptyFrame = false;

double MedianOf(double* values, int count) {
  if (count <= 0) return 0;
  std::sort(values, values + count);
  return values[count / 2];
}

double NowMs() { return GetTimerTicks() * 1000.0 / kTimerUnitsPerSecond; }

// Runs one loading stage and notes its time.
template <typename Stage>
bool RunTimedStage(const char* name, Stage stage) {
  gLastStagePass = gLoadingPasses + 1;  // this update's pass draws next
  gLoadingPicture.valid = false;
  const double start = NowMs();
  const bool ok = stage();
  const double ms = NowMs() - start;
  gLoadingStagesMs += ms;
  gPassStagesMs += ms;
  NoteLoadingStage(name, ms);
  return ok;
}

// Benchmark hook, after a loading pass's swap: notes the pass's time and, after every fourth
// pass, times an empty frame.
void TimeLoadingPass() {
  if (!gPassAfterEmptyFrame && gPassTimeCount < kMaxTimedFrames) {
    gPassTimes[gPassTimeCount++] = NowMs() - gPassStartMs - gPassStagesMs;
  }
  gPassAfterEmptyFrame = false;
  if (gLoadingPasses % kEmptyFrameEvery != 0 || gLoadingEmptyFrames >= kMaxTimedFrames) return;
  const double start = NowMs();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  platform::SwapBuffers(gDeviceContext);
  const double ms = NowMs() - start;
  gEmptyFrameTimes[gLoadingEmptyFrames++] = ms;
  gLoadingEmptyMs += ms;
  gLoadingPicture.shownLastPass = false;
  gPassAfterEmptyFrame = true;
}

void RunLoadingStages() {
  if (gLoadingProgress > 34 && !gSceneStarted) {
    RunTimedStage("scene", [] {
      InitScene();
      return true;
    });
    gSceneStarted = 1;
  }
  if (gLoadingProgress > 75 && !gGlStateSet) {
    RunTimedStage("GL state", [] {
      InitGlState();
      return true;
    });
    gGlStateSet = 1;
  }
  if (gLoadingProgress > 113 && !gMapStarted) {
    if (!RunTimedStage("level start", [] { return StartMap(LevelToStart()); })) {
      AbandonLoading();
      return;
    }
    gMapStarted = 1;
  }
  if (gLoadingProgress > 150) {
    if (gLoadingStartMs >= 0) {
      NoteLoadingPasses(gLoadingPasses, NowMs() - gLoadingStartMs - gLoadingStagesMs - gLoadingEmptyMs);
      NoteLoadingEmptyFrames(gLoadingEmptyFrames, gLoadingEmptyMs);
      NoteLoadingMedians(MedianOf(gPassTimes, gPassTimeCount), gPassTimeCount,
                         MedianOf(gEmptyFrameTimes, static_cast<int>(gLoadingEmptyFrames)), gLoadingEmptyFrames);
    }
    ReleaseLoadingPicture();
    gLoadingLevel = 0;
    gLoadingProgress = 0;
    gGameRunning = 1;
    // The hand-over shows nowhere outside the window; say it on stderr, beside the program's
    // other notes, so that the engine log keeps only its own lines.
    fprintf(stderr, "Brivan: Game running\n");
  }
}

void DrawCredits() {
  for (int i = 0; i < 17; ++i) {
    const char* line = gCreditsLines[i];
    PrintText(gMenuFont, static_cast<float>(CreditsLineX(GetScreenWidth(), line)), static_cast<float>(150 + 20 * i),
              "%s", line);
  }
}

void DrawLoadingScreen() {
  if (gLoadingProgress == 0) {  // the first pass of a loading
    gLoadingStartMs = NowMs();
    gLoadingStagesMs = 0;
    gLoadingPasses = 0;
    gLoadingEmptyMs = 0;
    gLoadingEmptyFrames = 0;
    gPassTimeCount = 0;
    gPassAfterEmptyFrame = false;
    gLastStagePass = 1;  // what the menu drew before differs: the picture is taken from the second pass on
    gLoadingPicture.valid = false;
    gLoadingPicture.shownLastPass = false;
    // The level file is read, checked and tessellated while the passes draw; the level start
    // stage finishes it.
    ReadMapAhead(LevelToStart());
  }
  ++gLoadingPasses;
  gShowMenuCursor = 0;
  if (gLoadScreenOpaque) {
    // Blending an opaque picture leaves it as it is: drawn without, it costs less.
    const bool steady = gLoadingPasses - gLastStagePass > 1;  // no stage in this pass or the last
    if (steady && gLoadingPicture.kept) {
      if (!gLoadBarOpaque) CopyLoadingBarRows();
    } else if (steady && LoadingPictureFits()) {
      CopyLoadingPicture(false);
    } else {
      // A stage ran since the pass found its picture kept, and skipped the clear.
      if (gLoadingPicture.kept) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      SetGlCap(GlCap::Blend, false);
      SetGlCap(GlCap::AlphaTest, false);
      DrawScreenQuad(0, 0, 1024, 768, gLoadScreenTexture.glName);
      SetGlCap(GlCap::AlphaTest, true);
      SetGlCap(GlCap::Blend, true);
      if (steady) gLoadingPicture.valid = TakeLoadingPicture();
    }
    gLoadingPicture.shownLastPass = steady && gLoadingPicture.valid;
  } else {
    DrawScreenQuad(0, 0, 1024, 768, gLoadScreenTexture.glName);
  }
  DrawScreenQuad(256, 722, 544, 10, gLoadBackTexture.glName);
  DrawScreenQuad(260, 723, LoadingBarWidth(gLoadingProgress), 8, gLoadBarTexture.glName);
  gLoadingProgress = static_cast<int>(static_cast<float>(gLoadingProgress) + kLoadingStep);
}

}  // namespace

void RequestConsoleLevel(const char* name) {
  gLoadingLevel = 1;
  gConsoleLevelRequested = 1;
  snprintf(gConsoleLevelName, sizeof gConsoleLevelName, "%s.lvl", name ? name : "");
}

int CreditsLineX(int screenWidth, const char* line) {
  const int length = static_cast<int>(strlen(line));
  return screenWidth / 2 - (length * 11) / 2 + 50;
}

int LoadingBarWidth(int progress) { return static_cast<int>(static_cast<float>(progress) * kLoadingBarScale); }

void MainMenu::InitMainMenu() {
  ReleaseLoadingPicture();  // taken of the textures loaded below, when loading comes
  ListMissions();
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  LoadTexture(gMenuFont2Texture, "base/menu/font2");
  LoadTexture(gLoadScreenTexture, "base/menu/loadscreen");
  LoadTexture(gMenuBackTexture, "base/menu/menuback2");
  LoadTexture(gLoadBarTexture, "base/menu/load_bar");
  LoadTexture(gLoadBackTexture, "base/menu/load_back");
  gLoadScreenOpaque = IsTextureOpaque(gLoadScreenTexture.glName);
  gLoadBarOpaque = IsTextureOpaque(gLoadBackTexture.glName) && IsTextureOpaque(gLoadBarTexture.glName);
  LoadTextFont(gMenuFont, "base/menu/font.fnt", 12);

  for (int i = 0; i < gMissionButtonCount; ++i) SetupButton(i, gMissionNames[i], ButtonWidth(strlen(gMissionNames[i])));
  SetupButton(gMissionButtonCount + kCreditsSlotOffset, "Credits", ButtonWidth(strlen("Credits") + 1));
  SetupButton(gMissionButtonCount + kExitSlotOffset, "Exit", ButtonWidth(strlen("Exit") + 1));

  gMenuScene.SetupMenuSceneLights();
  glShadeModel(GL_SMOOTH);
  SetGlCap(GlCap::DepthTest, true);
  SetGlTexturing(true);
  SetGlCap(GlCap::AlphaTest, true);
  SetGlAlphaFunc(GL_GREATER, kGlAlphaCut);
  if (gMenuRun == 0) gLoadingLevel = 1;
}

void MainMenu::RunMenuFrame() {
  gPassStartMs = NowMs();
  gPassStagesMs = 0;
  // A loading pass that finds its picture still shown draws only the bar over it.
  gLoadingPicture.kept = gLoadingLevel && gLoadScreenOpaque && LoadingPictureKept();
  if (!gLoadingPicture.kept) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  UpdateMainMenu();
}

void MainMenu::UpdateMainMenu() {
  if (gInput) gInput->UpdateInput();
  const bool pictureKept = gLoadingPicture.kept;
  RunLoadingStages();
  // The pass kept the loading picture and skipped its clear, but the loading has just ended:
  // the menu it draws instead starts from a cleared screen.
  if (pictureKept && !gLoadingLevel) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Hidden buttons answer too: a mission button clicked while the credits show starts it.
  for (int i = 0; i < gMissionButtonCount; ++i) {
    if (gMenuButtons[i].IsMenuButtonClicked()) {
      gSelectedMission = i;
      gLoadingLevel = 1;
    }
  }
  // The credits come and go once a click, on the press, however long the button is held.
  if (CreditsButton().MenuButtonPresses() % 2 != 0) gCreditsShown = gCreditsShown ? 0 : 1;
  if (ExitButton().IsMenuButtonClicked()) platform::PostQuitMessage(0);
  if (!gLoadingLevel && gInput && gInput->IsKeyDown(DIK_ESCAPE)) platform::PostQuitMessage(0);
}

void MainMenu::DrawMainMenu() {
  glColor3f(1.0f, 1.0f, 1.0f);
  gMenuScene.DrawMenuScene();
  // While loading, an opaque loading picture covers the background wholly.
  if (!(gLoadingLevel && gLoadScreenOpaque)) DrawScreenQuad(0, 0, 1024, 768, gMenuBackTexture.glName);
  EnableAlphaBlend();

  glPushMatrix();
  glLoadIdentity();
  glTranslatef(0.0f, 0.0f, -1.0f);
  if (!gLoadingLevel) {
    PrintText(gMenuFont, 0.0f, 0.0f, "Mx: %d My: %d", gMouseX, gMouseY);
    if (!gCreditsShown) {
      for (int i = 0; i < gMissionButtonCount; ++i) gMenuButtons[i].DrawMenuButton();
    }
    MenuButton& credits = CreditsButton();
    if (gCreditsShown) {
      snprintf(credits.label, sizeof credits.label, "%s", "<-- Back");
      DrawCredits();
    } else {
      snprintf(credits.label, sizeof credits.label, "%s", "Credits");
    }
    credits.DrawMenuButton();
    if (!gCreditsShown) ExitButton().DrawMenuButton();
    gMenuScene.MenuSceneStep();
  }
  glPopMatrix();
  glColor3f(1.0f, 1.0f, 1.0f);
  EnableAlphaBlend();
  SetGlBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  if (gLoadingLevel) DrawLoadingScreen();
}

void MainMenu::EndMenuFrame(uint32_t frameTime) {
  gMenuClock += static_cast<float>(frameTime);
  gMenuScene.AdvanceMenuScene(frameTime);
  platform::SwapBuffers(gDeviceContext);
  if (gLoadingLevel && BenchFramesOn()) TimeLoadingPass();
}

bool MainMenu::StartInput() {
  if (!gInput) return false;
  return gInput->InitInput(gMainWindow, gInstance, 0);
}

void MainMenu::DeleteInputManager() {
  delete gInput;
  gInput = nullptr;
}
