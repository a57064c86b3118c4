/*
 * Builds one model or built-in shape from its slot, places it and turns it. LoadObject3D fills the
 * global object3d and makes the mesh; the other functions work from that global, so the load has
 * to come first. A mesh handle of 0 stands for no object, and showing and turning both test for
 * it.
 */
#include "effects/picture/object3d.h"

#include "app/template_slots.h"
#include "effects/scene_objects.h"
#include "engine/mesh_passes.h"
#include "engine/meshes.h"
#include "engine/render_states.h"

Object3D object3d;

namespace {

// The cursor hands out fields in sequence, so the order of these reads is the slot's layout: four
// integers, then seventeen floats.
void ReadSlot(Object3D& o) {
  SlotCursor cursor(SlotId::ZOMK_3D);
  o.model_length = cursor.NextInt();
  o.shadows = cursor.NextInt();
  o.primitive = cursor.NextInt();
  o.enabled = cursor.NextInt();
  for (float* value : {&o.size_x, &o.size_y, &o.size_z, &o.pos_x, &o.pos_y, &o.pos_z, &o.turn_x, &o.turn_y,
                       &o.turn_z, &o.rot_x, &o.rot_y, &o.rot_z, &o.light_x, &o.light_y, &o.light_z, &o.fog_start,
                       &o.fog_end})
    *value = cursor.NextFloat();
}

Handle MakePrimitive(int primitive) {
  switch (primitive) {
    case 1: return CreateCube();
    case 2: return CreateSphere(64);
    case 3: return CreateCylinder(32, 4.0f);
    case 4: return CreateTorus(0.7f, 2.0f, 24);
    case 5: return CreateTeapot();
    case 6: return CreatePyramid(1.5f, 2.0f, 1.5f);
    // An unknown number gives 0, which LoadObject3D treats as no object and neither scales nor
    // places.
    default: return 0;
  }
}

}  // namespace

void LoadObject3D() {
  Object3D& o = object3d;
  ReadSlot(o);
  // Set before the enabled test, so a disabled object still sets the fog; the return then leaves
  // shadow mode and light position alone.
  SetFog(0x000000, o.fog_start, o.fog_end);
  if (o.enabled == 0) return;
  if (o.primitive == 0) {
    const SlotPayload payload = SlotCursor(SlotId::ZOMK_3D).Payload();
    const uint32_t length = UsedPayloadLength(o.model_length, payload.room);
    if (length > 0) {
      o.object_mesh = LoadMeshFromMemory(payload.data, static_cast<int>(length));
      // The initial rotation twice: as the fixed pre-rotation and as the
      // start of the running rotation.
      RotateEntity(o.object_mesh, o.rot_x, o.rot_y, o.rot_z, 0);
      RotateEntity(o.object_mesh, o.rot_x, o.rot_y, o.rot_z, 1);
    }
  } else {
    // A built-in shape gets no initial rotation: rot_x to rot_z apply to the slot's model.
    o.object_mesh = MakePrimitive(o.primitive);
  }
  if (o.object_mesh) {
    ScaleMesh(o.object_mesh, o.size_x, o.size_y, o.size_z);
    PositionEntity(o.object_mesh, o.pos_x, o.pos_y, o.pos_z);
  }
  EnableShadows(o.shadows);
  PositionEntity(scene_light, o.light_x, o.light_y, o.light_z);
}

void ApplyObjectShadowStates() {
  if (object3d.shadows != 1) return;
  SetDeviceRenderState(RenderState::kLighting, 0);
  SetDeviceRenderState(RenderState::kZWriteEnable, 0);
  SetDeviceRenderState(RenderState::kAlphaBlendEnable, 1);
  // One and one add the source to the destination: 100 over 100 gives 200.
  SetDeviceRenderState(RenderState::kSrcBlend, kBlendOne);
  SetDeviceRenderState(RenderState::kDestBlend, kBlendOne);
  SetDeviceRenderState(RenderState::kPointSpriteEnable, 1);
  SetDeviceRenderState(RenderState::kPointScaleEnable, 1);
  SetDeviceRenderStateFloat(RenderState::kPointSizeMin, 1.0f);
  // With A and B at 0 and C at 1, Direct3D's factor sqrt(1 / (A + B*d + C*d*d)) becomes 1/d: at
  // distance 4 a point has a quarter of its size at distance 1.
  SetDeviceRenderStateFloat(RenderState::kPointScaleA, 0.0f);
  SetDeviceRenderStateFloat(RenderState::kPointScaleB, 0.0f);
  SetDeviceRenderStateFloat(RenderState::kPointScaleC, 1.0f);
}

void ShowObject3D() {
  if (object3d.object_mesh) HideEntity(object3d.object_mesh, 0);
}

void TurnObject3D() {
  // No speed factor is applied, so the turning speed follows the frame rate.
  if (object3d.object_mesh) TurnEntity(object3d.object_mesh, object3d.turn_x, object3d.turn_y, object3d.turn_z);
}
