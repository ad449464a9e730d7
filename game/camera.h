#pragma once
// The camera is both the player and the view. All positions are in GL axes (y up).
#include <cstdint>

#include "engine/core/timer.h"
#include "engine/math/vec3.h"

class Camera {
public:
  Camera();

  void PositionCamera(float positionX, float positionY, float positionZ, float viewX, float viewY, float viewZ,
                      float upX, float upY, float upZ);
  Vec3 GetCameraPosition() const { return position; }
  Vec3 GetCameraViewPoint() const { return viewPoint; }

  // Turns the view point about the axis (a unit vector) through the position.
  void RotateView(float angle, float x, float y, float z);
  void SetViewByMouse();           // mouse look
  void MoveCamera(float speed);    // gathers a forward (or, negative, backward) move
  void StrafeCamera(float speed);  // gathers a sideways move
  void SetCameraPosition(Vec3 p);  // moves the position and the view point by the same offset
  // Writes the position and the view point into the engine's view record. Every method that
  // moves or turns the camera calls it; whoever sets the fields directly calls it after.
  void PublishView() const;
  bool TryCameraMove();              // the gathered move with a step of up to 10 units
  bool SlideCameraMove(Vec3 start);  // the gathered move, sliding along what it hits
  void ApplyCameraMove();
  void ApplyCameraGravity();
  void EndCameraMove();     // gravity and the gathered move, or in no-clip drops it
  void UpdateCameraKeys();  // keyboard movement for one frame
  void UpdateCamera();      // the per-frame update
  void ApplyCameraView();   // the frame's look-at
  void UpdateFrameRate();
  void UpdateCameraInertial();  // movement with inertia; nothing calls it
  void Unused() {}

  int player = 1;        // 1 walking player, 0 free flight
  float pitch = 0.0f;    // copy of the accumulated pitch after each mouse look
  float yawStep = 0.0f;  // the last mouse look's turn angles, radians
  float pitchStep = 0.0f;
  Vec3 angles;                // (-sin(yaw step), -sin(pitch), cos(pitch)), rebuilt every update
  float forwardSpeed = 0.0f;  // inertial speeds of the inertial update
  float backSpeed = 0.0f;
  float leftSpeed = 0.0f;
  float rightSpeed = 0.0f;
  Vec3 side;  // cross(cross(view, up), view) of the initial view
  Vec3 up;
  Vec3 position;
  Vec3 viewPoint;
  Vec3 strafe;  // unit vector to the right of the view, rebuilt every update
};

extern Camera gCamera;

extern Vec3 gPlayerBoxMins;      // (-15, -24, -15)
extern Vec3 gPlayerBoxMaxs;      // (15, 32, 15)
extern Vec3 gStepHeight;         // (0, 10, 0)
extern Vec3 gPendingMove;        // the move gathered in one frame
extern uint8_t gCameraAirborne;  // the last trace of the latest move hit nothing
extern float gCameraPitch;       // accumulated pitch, radians, kept within -1.25..1.25
extern float gFrameInterval;     // seconds between the last two updates
// The footsteps' wait: walking and strafing share it, so that they keep one rhythm.
extern Debounce gFootstepDebounce;

// gCamera as a new Camera, and the gathered move, the airborne flag, the pitch, the frame
// interval and the footsteps' wait as at start-up.
void ResetCamera();

float DotProduct(const float a[3], const float b[3]);
float VectorLength(float x, float y, float z);
