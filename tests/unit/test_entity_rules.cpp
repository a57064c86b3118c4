// The 3D entities' rules that need no device: matrices, turning, lights,
// the camera's projections, texture slots and the shadow light.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/entity_rules.h"

namespace {

void ExpectNear(Vec3 got, Vec3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST(LightDirectionOf, YawAndPitchInDegrees) {
  struct Case {
    float yaw, pitch;
    Vec3 direction;
  };
  const Case cases[] = {{0, 0, {0, 0, 1}}, {0, 90, {0, 1, 0}}, {90, 0, {1, 0, 0}}, {180, -90, {0, -1, 0}}};
  for (const Case& c : cases) ExpectNear(LightDirectionOf(c.yaw, c.pitch), c.direction, "direction");
}

TEST(LightOfKind, TwoIsAPointThreeASpotEveryOtherDirectional) {
  EXPECT_EQ(LightOfKind(2).type, kLightPoint);
  EXPECT_EQ(LightOfKind(3).type, kLightSpot);
  for (int kind : {0, 1, 4, -1}) EXPECT_EQ(LightOfKind(kind).type, kLightDirectional) << kind;
  const LightParams light = LightOfKind(3);
  ExpectNear(light.direction, Normalize(Vec3{1, 1, 1}), "direction");
  EXPECT_EQ(light.range, 1000.0f);
  EXPECT_EQ(light.ambient.r, 0.1f);
}

TEST(RebuildWorld, ScaleThenPreTurnThenTurnAndThePositionStays) {
  MeshRecord mesh;
  mesh.world.m[3][0] = 5, mesh.world.m[3][1] = 6, mesh.world.m[3][2] = 7;  // PositionEntity
  mesh.scale = Vec3{2, 1, 1};
  mesh.pre_turn = Vec3{90, 0, 0};  // yaw 90: +x goes to -z
  mesh.turn = Vec3{0, 90, 0};      // pitch 90: -z goes to +y
  RebuildWorld(mesh);
  ExpectNear(TransformCoord(Vec3{1, 0, 0}, mesh.world), Vec3{5, 8, 7}, "scaled, yawed, pitched, moved");
  ExpectNear(TransformCoord(Vec3{0, 0, 0}, mesh.world), Vec3{5, 6, 7}, "the position is kept");
}

TEST(YawPitchRoll, RollThenPitchThenYaw) {
  // Roll 90 takes +x to +y, pitch 90 takes +y to +z, then yaw 90 takes +z
  // to +x; in the opposite order +x would end on -x.
  ExpectNear(TransformCoord(Vec3{1, 0, 0}, RotationOfSet(Vec3{90, 90, 90})), Vec3{1, 0, 0}, "x");
  ExpectNear(TransformCoord(Vec3{0, 0, 1}, RotationOfSet(Vec3{90, 0, 0})), Vec3{1, 0, 0}, "yaw");
}

TEST(TurnStep, NothingBeforeTheFirstMeasuredFrameThenScaledOnlyWithTimeScaling) {
  FrameTiming timing;
  StartFrameTiming(timing, 1000);
  EXPECT_EQ(TurnStep(timing, 3.0f), 0.0f) << "before the first Flip";
  MeasureFrame(timing, 1000 + 333334);  // 1/30 s
  EXPECT_EQ(TurnStep(timing, 3.0f), 3.0f);
  ApplySyncMode(timing, 2);
  EXPECT_NEAR(TurnStep(timing, 3.0f), 6.0f, 1e-4f);
  MeasureFrame(timing, 1000 + 333334);  // no time passed
  EXPECT_EQ(TurnStep(timing, 3.0f), 0.0f);
}

TEST(AddTurn, AnglesStayWithinOneTurn) {
  Vec3 angles{0, 0, 0};
  for (int i = 0; i < 1000; ++i) angles = AddTurn(angles, Vec3{1, -1, 0.5f});
  ExpectNear(angles, Vec3{280, -280, 140}, "after 1,000 steps");
  // A float that had grown to 2^24 would no longer change by 1.
  angles = AddTurn(Vec3{359, 0, 0}, Vec3{2, 0, 0});
  EXPECT_FLOAT_EQ(angles.x, 1.0f);
}

TEST(AddTurn, ASpritesTurnStillMovesAfterDaysOfFrames) {
  // 1.5 degrees a frame, as the shipped star, for about 4 days at 60 fps:
  // the angle stays within a turn and each step still changes it.
  float radians = 0.0f;
  const float step = 1.5f * kDegreesToRadians;
  for (int i = 0; i < 20000000; ++i) radians = AddTurnRadians(radians, step);
  EXPECT_LT(std::fabs(radians), 2.0f * 3.14159265f);
  EXPECT_NE(AddTurnRadians(radians, step), radians);
  EXPECT_NEAR(AddTurnRadians(-0.1f, -6.2f), -6.3f + 2.0f * 3.14159265f, 1e-5f);
}

TEST(CameraProjection, PerspectiveOf45DegreesWithTheViewportsAspectOrAnOrthographicView) {
  CameraRecord camera;
  camera.view_width = 800, camera.view_height = 600;
  const Matrix4 perspective = CameraProjectionFor(camera);
  const float y_scale = 1.0f / std::tan(45.0f * kDegreesToRadians / 2);
  EXPECT_NEAR(perspective.m[1][1], y_scale, 1e-5f);
  EXPECT_NEAR(perspective.m[1][1] / perspective.m[0][0], 4.0f / 3, 1e-5f);
  camera.zoom = 1.0f;
  const Matrix4 ortho = CameraProjectionFor(camera);
  // 16 x 12 units: the corner (8, 6) lands on the corner of the view.
  ExpectNear(TransformCoord(Vec3{8, 6, 1}, ortho), Vec3{1, 1, 0}, "corner");
  camera.zoom = 2.0f;
  ExpectNear(TransformCoord(Vec3{16, -12, 1}, CameraProjectionFor(camera)), Vec3{1, -1, 0}, "zoom 2");
}

TEST(SetSlotTexture, OneSlotIsReplacedNoneGetsOneMoreAreKept) {
  struct Case {
    std::vector<Handle> before;
    Handle texture;
    std::vector<Handle> after;
  };
  const Case cases[] = {
      {{0}, 7, {7}},          {{3}, 7, {7}},       {{}, 7, {7}},  {{1, 2}, 7, {1, 2}},
      {{7}, 0, {0}},          {{1, 2, 3}, 0, {2, 3}}, {{}, 0, {}},
  };
  for (const Case& c : cases) {
    MeshRecord mesh;
    mesh.texture_slots = c.before;
    SetSlotTexture(mesh, c.texture);
    EXPECT_EQ(mesh.texture_slots, c.after) << c.texture;
  }
}

TEST(ShadowLightMatrices, TheLightLooksAtItsTargetAndDegenerateLightsDrawUnshadowed) {
  LightRecord light;
  Matrix4 view, projection;
  light.light.position = Vec3{0, 0, 0};
  EXPECT_FALSE(ShadowLightMatrices(light, &view, &projection)) << "a light on its target";
  for (Vec3 at : {Vec3{0, 0, -100}, Vec3{0, 50, 0}, Vec3{0, -50, 0}, Vec3{30, 40, -20}}) {
    light.light.position = at;
    ASSERT_TRUE(ShadowLightMatrices(light, &view, &projection));
    const Vec3 centre = TransformCoord(Vec3{0, 0, 0}, Multiply(view, projection));
    EXPECT_NEAR(centre.x, 0, 1e-5f);
    EXPECT_NEAR(centre.y, 0, 1e-5f);
    EXPECT_GT(centre.z, 0);
    EXPECT_LT(centre.z, 1);
  }
}

TEST(Inverse, UndoesAMatrixAndRefusesASingularOne) {
  const Matrix4 m = Multiply(RotationOfSet(Vec3{30, 20, 10}), LookAtLH({1, 2, 3}, {0, 0, 0}, {0, 1, 0}));
  Matrix4 inverse;
  ASSERT_TRUE(Inverse(m, &inverse));
  ExpectNear(TransformCoord(TransformCoord(Vec3{4, 5, 6}, m), inverse), Vec3{4, 5, 6}, "round trip");
  EXPECT_FALSE(Inverse(ScalingMatrix(Vec3{1, 0, 1}), &inverse));
}

}  // namespace
