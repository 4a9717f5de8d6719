#include "platform/camera.h"

#include "platform/scene.h"

Camera* Camera::Main(const Scene& scene) {
  for (Camera* camera : scene.FindObjectsOfType<Camera>())
    if (camera->IsEnabled() && camera->gameObject().CompareTag("MainCamera")) return camera;
  return nullptr;
}

Matrix4 Camera::ViewMatrix() const {
  // The camera looks along its +z with +y up and its +x (Transform::Right) to the right of the
  // screen. GL looks along -z with +x right, so mirror z after moving the world into the
  // camera's frame. (A half turn about y instead would put the camera's right on the screen's
  // left.) The mirror flips winding on screen: the renderer takes clockwise as front facing.
  const Transform& t = transform();
  Matrix4 view = Matrix4::TRS(t.Position(), t.Rotation(), Vector3::One()).RigidInverse();
  for (int column = 0; column < 4; ++column) view.m[column * 4 + 2] = -view.m[column * 4 + 2];
  return view;
}

Matrix4 Camera::ProjectionMatrix() const {
  return Matrix4::Perspective(FieldOfView, Aspect, NearClip, FarClip);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world, int width, int height) const {
  const Vector3 view = ViewMatrix().MultiplyPoint(world);
  const Vector3 ndc = ProjectionMatrix().MultiplyPoint(view);
  return {(ndc.x * 0.5f + 0.5f) * width, (ndc.y * 0.5f + 0.5f) * height, -view.z};
}
