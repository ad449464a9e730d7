#include "game/camera.h"

#include <cmath>

Camera gCamera;

Vec3 gPlayerBoxMins(-15.0f, -24.0f, -15.0f);
Vec3 gPlayerBoxMaxs(15.0f, 32.0f, 15.0f);
Vec3 gStepHeight(0.0f, 10.0f, 0.0f);
Vec3 gPendingMove(0.0f, 0.0f, 0.0f);
uint8_t gCameraAirborne = 0;
float gCameraPitch = 0.0f;
float gFrameInterval = 0.0f;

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

// Placeholders until the camera's behaviour lands.
void Camera::RotateView(float, float, float, float) {}
void Camera::SetViewByMouse() {}
void Camera::MoveCamera(float) {}
void Camera::StrafeCamera(float) {}
void Camera::SetCameraPosition(Vec3 p) {
  viewPoint = viewPoint + p - position;
  position = p;
}
bool Camera::TryCameraMove() { return false; }
bool Camera::SlideCameraMove(Vec3) { return false; }
void Camera::ApplyCameraMove() {}
void Camera::ApplyCameraGravity() {}
void Camera::UpdateCameraKeys() {}
void Camera::UpdateCamera() {}
void Camera::ApplyCameraView() {}
void Camera::UpdateFrameRate() {}
void Camera::UpdateCameraInertial() {}
float DotProduct(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float VectorLength(float x, float y, float z) { return sqrtf(x * x + y * y + z * z); }
