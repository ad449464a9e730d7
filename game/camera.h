#pragma once
// The camera is both the player and the view. All positions are in GL axes (y up).
#include "engine/vec3.h"

class Camera {
public:
  Camera();

  void PositionCamera(float positionX, float positionY, float positionZ, float viewX, float viewY, float viewZ,
                      float upX, float upY, float upZ);
  Vec3 GetCameraPosition() const { return position; }
  Vec3 GetCameraViewPoint() const { return viewPoint; }

  int player = 1;           // 1 walking player, 0 free flight
  float pitch = 0.0f;       // copy of the accumulated pitch after each mouse look
  float yawStep = 0.0f;     // the last mouse look's turn angles, radians
  float pitchStep = 0.0f;
  Vec3 angles;              // (-sin(yaw step), -sin(pitch), cos(pitch)), rebuilt every update
  float forwardSpeed = 0.0f;  // inertial speeds of the inertial update
  float backSpeed = 0.0f;
  float leftSpeed = 0.0f;
  float rightSpeed = 0.0f;
  Vec3 side;                // cross(cross(view, up), view) of the initial view
  Vec3 up;
  Vec3 position;
  Vec3 viewPoint;
  Vec3 strafe;              // unit vector to the right of the view, rebuilt every update
};

extern Camera gCamera;
