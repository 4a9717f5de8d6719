#include "platform/camera.h"

#include "platform/scene.h"

Camera* Camera::Main(const Scene& scene) {
  for (Camera* camera : scene.FindObjectsOfType<Camera>())
    if (camera->IsEnabled() && camera->gameObject().CompareTag("MainCamera")) return camera;
  return nullptr;
}

Matrix4 Camera::ViewMatrix() const {
  // The camera looks along its +z; GL looks along -z, so turn the view half a turn about y.
  const Transform& t = transform();
  const Matrix4 world = Matrix4::TRS(t.Position(), t.Rotation() * Quaternion::AngleAxis(180, Vector3::Up()),
                                     Vector3::One());
  return world.RigidInverse();
}

Matrix4 Camera::ProjectionMatrix() const { return Matrix4::Perspective(FieldOfView, Aspect, NearClip, FarClip); }

Vector3 Camera::WorldToScreenPoint(Vector3 world, int width, int height) const {
  const Vector3 view = ViewMatrix().MultiplyPoint(world);
  const Vector3 ndc = ProjectionMatrix().MultiplyPoint(view);
  return {(ndc.x * 0.5f + 0.5f) * width, (ndc.y * 0.5f + 0.5f) * height, -view.z};
}
