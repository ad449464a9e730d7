#include "game/camera.h"

Camera gCamera;

Camera::Camera()
    : angles(0.0f, 0.0f, 0.0f), up(0.0f, 0.0f, 1.0f), position(0.0f, 0.0f, 0.0f), viewPoint(0.0f, 1.0f, 0.5f),
      strafe(0.0f, 0.0f, 0.0f) {
  side = CrossVec3(CrossVec3(viewPoint, up), viewPoint);
}

void Camera::PositionCamera(float positionX, float positionY, float positionZ, float viewX, float viewY, float viewZ,
                            float upX, float upY, float upZ) {
  position = Vec3(positionX, positionY, positionZ);
  viewPoint = Vec3(viewX, viewY, viewZ);
  up = Vec3(upX, upY, upZ);
}
