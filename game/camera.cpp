// The camera-player: mouse look, walking or flying, collision with the level through box
// traces, the nudges of the registered boxes, gravity, footsteps and the frame's view. Every
// move or turn is written at once into the engine's view record, which the engine's sounds,
// text and sprites read.
#include "game/camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "engine/core/settings.h"
#include "engine/core/timer.h"
#include "engine/gl/engine_view.h"
#include "engine/gl/screen_metrics.h"
#include "engine/level/box_registry.h"
#include "engine/level/level_map.h"
#include "engine/level/trace.h"
#include "engine/shell.h"
#include "engine/ui/console.h"
#include "engine/ui/input.h"
#include "game/jump_motion.h"
#include "game/mission.h"
#include "game/scene.h"
#include "platform/clock.h"
#include "platform/keyboard_mouse.h"
#include "platform/random.h"

Camera gCamera;
JumpMotion gJumpMotion;

Vec3 gPlayerBoxMins(-15.0f, -24.0f, -15.0f);
Vec3 gPlayerBoxMaxs(15.0f, 32.0f, 15.0f);
Vec3 gStepHeight(0.0f, 10.0f, 0.0f);
Vec3 gPendingMove(0.0f, 0.0f, 0.0f);
uint8_t gCameraAirborne = 0;
float gCameraPitch = 0.0f;
float gFrameInterval = 0.0f;
Debounce gFootstepDebounce;

namespace {

constexpr float kMoveSpeed = 0.12f;     // units per timer unit
constexpr float kPitchLimit = 1.25f;    // radians
constexpr float kGravity = 981.00006f;  // per 6500 timer units, applied as a speed
constexpr float kForwardFootstepInterval = 550.0f;
constexpr float kStrafeFootstepInterval = 450.0f;
constexpr float kInertialDrag = 0.00085f;
constexpr float kInertialLimit = 1.2f;
constexpr float kInertialForward = 0.0015f;
constexpr float kInertialSideways = 0.0035f;
constexpr float kEyeHeight = 20.0f;  // the view is set this far above the position
// A slide removes the blocking plane's part of the move and traces the rest again. Each pass
// takes away at least the part that reaches into the plane, but a part far below the move's
// own precision changes nothing: such a move, or one that still finds a plane after this many
// passes, counts as blocked instead of tracing for ever.
constexpr int kMaxSlidePasses = 256;

// UpdateFrameRate's counter and its one-second stamp, in seconds.
float gPreviousFrameSeconds = 0.0f;
float gFrameRateStamp = 0.0f;
int gFrameCounter = 0;

bool KeyDown(int code) { return gInput && gInput->IsKeyDown(code); }

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A box trace on the mission's level. Without a level nothing is there to hit: the sweep
// goes all the way, as a trace through empty space would, and is the latest trace result.
TraceResult TracePlayerBox(Vec3 start, Vec3 end) {
  if (gMission.levelMap) return gMission.levelMap->TraceBox(start, end, gPlayerBoxMins, gPlayerBoxMaxs);
  gTraceResult.fraction = 1.0f;
  gTraceResult.end = end;
  gTraceResult.startOut = 1;
  gTraceResult.allSolid = 0;
  return gTraceResult;
}

// The speed after the registered boxes (gorks, coins): a move whose tested point lies in any
// of them is turned around, so the player is pushed back as fast as it moved, wherever in the
// world the box stands. Moving forward tests forwardPoint, moving back tests backPoint.
float NudgeSpeed(float speed, Vec3 forwardPoint, Vec3 backPoint) {
  if (speed == 0.0f) return speed;
  const Vec3 tested = speed > 0.0f ? forwardPoint : backPoint;
  for (int i = 0; i < gBoxRegistry.GetBoxCount(); ++i) {
    if (gBoxRegistry.IsPointInBox(tested.x, tested.y, tested.z, i)) return -speed;
  }
  return speed;
}

void PlayFootstep() { gFootstepSounds[platform::Random() % 3 + 1].RestartSoundEffect(); }

}  // namespace

void ResetCamera() {
  gCamera = Camera();
  gPendingMove = Vec3(0.0f, 0.0f, 0.0f);
  gCameraAirborne = 0;
  gCameraPitch = 0.0f;
  gFrameInterval = 0.0f;
  gFootstepDebounce = Debounce();
  gCamera.PublishView();
}

Camera::Camera()
    : angles(0.0f, 0.0f, 0.0f),
      up(0.0f, 0.0f, 1.0f),
      position(0.0f, 0.0f, 0.0f),
      viewPoint(0.0f, 1.0f, 0.5f),
      strafe(0.0f, 0.0f, 0.0f) {
  side = CrossVec3(CrossVec3(viewPoint, up), viewPoint);
}

void Camera::PositionCamera(float positionX, float positionY, float positionZ, float viewX, float viewY, float viewZ,
                            float upX, float upY, float upZ) {
  position = Vec3(positionX, positionY, positionZ);
  viewPoint = Vec3(viewX, viewY, viewZ);
  up = Vec3(upX, upY, upZ);
  PublishView();
}

void Camera::RotateView(float angle, float x, float y, float z) {
  const Vec3 v = viewPoint - position;
  const float c = cosf(angle);
  const float s = sinf(angle);
  Vec3 turned;
  turned.x = (c + (1 - c) * x * x) * v.x + ((1 - c) * x * y - z * s) * v.y + ((1 - c) * x * z + y * s) * v.z;
  turned.y = ((1 - c) * x * y + z * s) * v.x + (c + (1 - c) * y * y) * v.y + ((1 - c) * y * z - x * s) * v.z;
  turned.z = ((1 - c) * x * z - y * s) * v.x + ((1 - c) * y * z + x * s) * v.y + (c + (1 - c) * z * z) * v.z;
  viewPoint = position + turned;
  PublishView();
}

void Camera::SetViewByMouse() {
  const int centreX = GetScreenWidth() >> 1;
  const int centreY = GetScreenHeight() >> 1;
  int cursorX = 0, cursorY = 0;
  platform::GetCursorPosition(&cursorX, &cursorY);
  if (cursorX == centreX && cursorY == centreY) return;
  platform::SetCursorPosition(centreX, centreY);

  // The product is taken in 64 bits: engine.cfg may hold any int, and x 100 must not overflow.
  const float divisor = static_cast<float>(static_cast<int64_t>(gMouseSensitivity) * 100);
  const float yaw = static_cast<float>(centreX - cursorX) / divisor;
  float pitchTurn = static_cast<float>(centreY - cursorY) / divisor;
  if (gInvertMouse) pitchTurn = -pitchTurn;

  gCameraPitch -= pitchTurn;
  pitch = gCameraPitch;
  yawStep = yaw;
  pitchStep = pitchTurn;

  // Past the limit the pitch stops there and the whole turn of this frame is dropped.
  if (gCameraPitch > kPitchLimit) {
    gCameraPitch = kPitchLimit;
    return;
  }
  if (gCameraPitch < -kPitchLimit) {
    gCameraPitch = -kPitchLimit;
    return;
  }
  const Vec3 axis = NormalizeVec3(CrossVec3(viewPoint - position, up));
  RotateView(pitchTurn, axis.x, axis.y, axis.z);
  RotateView(yaw, 0.0f, 1.0f, 0.0f);
}

void Camera::MoveCamera(float speed) {
  const Vec3 dir = viewPoint - position;
  speed = NudgeSpeed(speed, viewPoint, position);

  const Vec3 n = NormalizeVec3(dir);
  if (player == 0) {
    gPendingMove += n * speed;
  } else {
    gPendingMove.x += n.x * speed;
    gPendingMove.z += n.z * speed;
  }

  if (gNoClip) {
    const Vec3 step = NormalizeVec3(viewPoint - position) * speed;
    position += step;
    viewPoint += step;
    PublishView();
  }

  // The footstep test carries out the move gathered so far; ApplyCameraMove does it again.
  if (!gNoClip && IntervalElapsed(gFootstepDebounce, kForwardFootstepInterval) && player != 0 && gCameraAirborne == 0) {
    if (TryCameraMove() || SlideCameraMove(position)) PlayFootstep();
  }
}

void Camera::StrafeCamera(float speed) {
  speed = NudgeSpeed(speed, position, position);

  gPendingMove += strafe * speed;

  if (gNoClip) {
    position.x += speed * strafe.x;
    position.z += speed * strafe.z;
    viewPoint.x += speed * strafe.x;
    viewPoint.z += speed * strafe.z;
    PublishView();
  }

  if (!gNoClip && IntervalElapsed(gFootstepDebounce, kStrafeFootstepInterval) && player != 0 && gCameraAirborne == 0) {
    if (TryCameraMove() || SlideCameraMove(position)) PlayFootstep();
  }
}

void Camera::SetCameraPosition(Vec3 p) {
  viewPoint = viewPoint + p - position;
  position = p;
  PublishView();
}

void Camera::PublishView() const {
  gEngineView.position = position;
  gEngineView.viewPoint = viewPoint;
}

bool Camera::TryCameraMove() {
  TraceResult r = TracePlayerBox(position, position + gStepHeight);
  if (r.fraction == 0.0f) return false;
  if (!SlideCameraMove(r.end)) return false;
  r = TracePlayerBox(position, position - gStepHeight);
  if (r.fraction == 0.0f) return false;
  SetCameraPosition(r.end);
  return true;
}

bool Camera::SlideCameraMove(Vec3 start) {
  for (int pass = 0; pass < kMaxSlidePasses; ++pass) {
    if (fabsf(gPendingMove.x) <= 0.0001f && fabsf(gPendingMove.y) <= 0.0001f && fabsf(gPendingMove.z) <= 0.0001f)
      return false;
    const TraceResult r = TracePlayerBox(start, start + gPendingMove);
    if (r.fraction > 0.0f) {
      SetCameraPosition(r.end);
      return true;
    }
    // Blocked at once: keep only the part of the move along the plane hit.
    const Vec3 n = NormalizeVec3(r.normal);
    const Vec3 along = gPendingMove - n * Dot(n, gPendingMove);
    if (along.x == gPendingMove.x && along.y == gPendingMove.y && along.z == gPendingMove.z) return false;
    gPendingMove = along;
  }
  return false;
}

void Camera::ApplyCameraMove() {
  if (!TryCameraMove()) SlideCameraMove(position);
  gCameraAirborne = gTraceResult.fraction == 1.0f ? 1 : 0;
  gPendingMove = Vec3(0.0f, 0.0f, 0.0f);
}

void Camera::ApplyCameraGravity() {
  if (player != 0) gPendingMove.y -= GetFrameTimeFactor() * 1.0f / 6500.0f * kGravity;
}

void Camera::UpdateCameraKeys() {
  const float s = GetFrameTimeFactor() * kMoveSpeed;
  if (!gConsole.open) {
    if (KeyDown(DIK_W) || KeyDown(DIK_UP)) MoveCamera(s);
    if (KeyDown(DIK_S) || KeyDown(DIK_DOWN)) MoveCamera(-s);
    // Inside box 1 a strafe starts turned around; the box then turns it back in StrafeCamera.
    if (KeyDown(DIK_A) || KeyDown(DIK_LEFT)) {
      StrafeCamera(gBoxRegistry.IsPointInBox(position.x, position.y, position.z, 1) ? s : -s);
    }
    if (KeyDown(DIK_D) || KeyDown(DIK_RIGHT)) {
      StrafeCamera(gBoxRegistry.IsPointInBox(position.x, position.y, position.z, 1) ? -s : s);
    }
  }
  EndCameraMove();
}

// No-clip moves the camera itself as the keys are read; what they gathered must not wait in
// the pending move, or leaving no-clip would replay the whole flight at once.
void Camera::EndCameraMove() {
  if (gNoClip) {
    gPendingMove = Vec3(0.0f, 0.0f, 0.0f);
    return;
  }
  ApplyCameraGravity();
  ApplyCameraMove();
}

void Camera::UpdateCamera() {
  strafe = NormalizeVec3(CrossVec3(viewPoint - position, up));
  SetViewByMouse();
  UpdateCameraKeys();
  UpdateFrameRate();
  angles = Vec3(-sinf(yawStep), -sinf(pitch), cosf(pitch));
}

void Camera::ApplyCameraView() {
  gluLookAt(position.x, position.y + kEyeHeight, position.z, viewPoint.x, viewPoint.y + kEyeHeight, viewPoint.z, up.x,
            up.y, up.z);
}

void Camera::UpdateFrameRate() {
  const float now = static_cast<float>(platform::TimeGetTime()) * 0.001f;
  gFrameInterval = now - gPreviousFrameSeconds;
  gPreviousFrameSeconds = now;
  gFrameCounter += 1;
  if (now - gFrameRateStamp > 1.0f) {
    gFrameRateStamp = now;
    gFrameCounter = 0;
  }
}

void Camera::UpdateCameraInertial() {
  const float ftf = GetFrameTimeFactor();
  float* speeds[] = {&forwardSpeed, &backSpeed, &leftSpeed, &rightSpeed};
  for (float* speed : speeds) {
    if (*speed > kInertialDrag) *speed -= ftf * kInertialDrag;
    if (*speed > kInertialLimit) *speed = kInertialLimit;
    if (*speed < -kInertialLimit) *speed = -kInertialLimit;
  }
  MoveCamera(forwardSpeed * kMoveSpeed * ftf);
  MoveCamera(-(backSpeed * kMoveSpeed * ftf));
  StrafeCamera(rightSpeed * kMoveSpeed * ftf);
  StrafeCamera(-(leftSpeed * kMoveSpeed * ftf));
  if (!gConsole.open) {
    if (KeyDown(DIK_W) || KeyDown(DIK_UP)) forwardSpeed += ftf * kInertialForward;
    if (KeyDown(DIK_S) || KeyDown(DIK_DOWN)) backSpeed += ftf * kInertialForward;
    if (KeyDown(DIK_A) || KeyDown(DIK_LEFT)) leftSpeed += ftf * kInertialSideways;
    if (KeyDown(DIK_D) || KeyDown(DIK_RIGHT)) rightSpeed += ftf * kInertialSideways;
  }
  EndCameraMove();
}

float DotProduct(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float VectorLength(float x, float y, float z) { return sqrtf(x * x + y * y + z * z); }
