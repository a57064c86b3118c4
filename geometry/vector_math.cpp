/*
 * Builds and combines the 4 x 4 matrices for 2D and 3D drawing from small vector helpers, and
 * applies them to points. Points are rows, so in Multiply(a, b) the step a acts first and chains
 * read left to right. Most builders start from the identity and fill in the entries that differ.
 * Transformation2D chooses between a direct fill and the full chain of products. The functions
 * share no state, and angles are in radians.
 */
#include "geometry/vector_math.h"

#include <cmath>
#include <utility>

Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Subtract(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(Vec3 v, float s) { return {v.x * s, v.y * s, v.z * s}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(Vec3 v) { return std::sqrt(Dot(v, v)); }

// A NaN length also fails the comparison, so such a vector comes back unchanged, like the zero
// vector. (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
Vec3 Normalize(Vec3 v) {
  const float length = Length(v);
  return length > 0.0f ? Scale(v, 1.0f / length) : v;
}

Matrix4 IdentityMatrix() {
  Matrix4 r{};
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

Matrix4 ScalingMatrix(Vec3 scale) {
  Matrix4 r = IdentityMatrix();
  r.m[0][0] = scale.x;
  r.m[1][1] = scale.y;
  r.m[2][2] = scale.z;
  return r;
}

Matrix4 YawPitchRollMatrix(float yaw, float pitch, float roll) {
  const float sy = std::sin(yaw), cy = std::cos(yaw);
  const float sp = std::sin(pitch), cp = std::cos(pitch);
  const float sr = std::sin(roll), cr = std::cos(roll);
  Matrix4 z = IdentityMatrix(), x = IdentityMatrix(), y = IdentityMatrix();
  // With row vectors, row i is where axis i goes: a roll of a quarter turn makes row 0 (0, 1, 0),
  // taking +x to +y. The pitch takes +y to +z and the yaw +z to +x in the same way.
  z.m[0][0] = cr, z.m[0][1] = sr, z.m[1][0] = -sr, z.m[1][1] = cr;
  x.m[1][1] = cp, x.m[1][2] = sp, x.m[2][1] = -sp, x.m[2][2] = cp;
  y.m[0][0] = cy, y.m[0][2] = -sy, y.m[2][0] = sy, y.m[2][2] = cy;
  return Multiply(Multiply(z, x), y);
}

namespace {

Matrix4 Translation2D(float x, float y) {
  Matrix4 r = IdentityMatrix();
  r.m[3][0] = x, r.m[3][1] = y;
  return r;
}

Matrix4 RotationZ(float angle) {
  const float s = std::sin(angle), c = std::cos(angle);
  Matrix4 r = IdentityMatrix();
  r.m[0][0] = c, r.m[0][1] = s, r.m[1][0] = -s, r.m[1][1] = c;
  return r;
}

// A scaling and a translation with no turn and no centres, of finite
// values: what the whole product below comes to then. Every factor is the
// identity but for its scale or translation, so every product is exact in
// any precision, and an entry is its one factor (or nothing) plus zero
// terms: a zero sum is +0, and x + 0 is x but for -0, which becomes +0.
// The same bits as the product (tests/unit/test_sprite_geometry.cpp), at a
// fraction of its seven matrix products and four sines and cosines.
bool IsPlainScaling(const Vec2* scaling_centre, float scaling_rotation, const Vec2* scaling,
                    const Vec2* rotation_centre, float rotation, const Vec2* translation) {
  // Infinite or NaN values must take the full product: there infinity times a zero entry gives
  // NaN, which spreads to entries the direct fill would leave at 0.
  return !scaling_centre && !rotation_centre && scaling_rotation == 0.0f && rotation == 0.0f &&
         (!scaling || (std::isfinite(scaling->x) && std::isfinite(scaling->y))) &&
         (!translation || (std::isfinite(translation->x) && std::isfinite(translation->y)));
}

Matrix4 PlainScaling(const Vec2* scaling, const Vec2* translation) {
  Matrix4 r = IdentityMatrix();
  if (scaling) r.m[0][0] = scaling->x + 0.0f, r.m[1][1] = scaling->y + 0.0f;
  if (translation) r.m[3][0] = translation->x + 0.0f, r.m[3][1] = translation->y + 0.0f;
  return r;
}

}  // namespace

Matrix4 Transformation2D(const Vec2* scaling_centre, float scaling_rotation, const Vec2* scaling,
                         const Vec2* rotation_centre, float rotation, const Vec2* translation) {
  if (IsPlainScaling(scaling_centre, scaling_rotation, scaling, rotation_centre, rotation, translation))
    return PlainScaling(scaling, translation);
  return Transformation2DProduct(scaling_centre, scaling_rotation, scaling, rotation_centre, rotation, translation);
}

Matrix4 Transformation2DProduct(const Vec2* scaling_centre, float scaling_rotation, const Vec2* scaling,
                                const Vec2* rotation_centre, float rotation, const Vec2* translation) {
  Matrix4 r = IdentityMatrix();
  if (scaling) {
    const Vec2 c = scaling_centre ? *scaling_centre : Vec2{0, 0};
    // Centre to the origin, axes turned back, scaled, turned forth, centre restored. Doubling
    // about (10, 0) without a turn takes x = 12 to 2, 4, then 14. Without a scaling the outer
    // steps would cancel, so the centre and its turn are ignored.
    r = Multiply(Multiply(Translation2D(-c.x, -c.y), RotationZ(-scaling_rotation)),
                 Multiply(ScalingMatrix(Vec3{scaling->x, scaling->y, 1.0f}),
                          Multiply(RotationZ(scaling_rotation), Translation2D(c.x, c.y))));
  }
  const Vec2 c = rotation_centre ? *rotation_centre : Vec2{0, 0};
  // The rotation centre is a point in the already scaled space. The translation comes after this
  // step, so it is neither scaled nor turned.
  r = Multiply(r, Multiply(Translation2D(-c.x, -c.y), Multiply(RotationZ(rotation), Translation2D(c.x, c.y))));
  if (translation) r = Multiply(r, Translation2D(translation->x, translation->y));
  return r;
}

// Each pair of bounds must differ, as their differences are divisors. Bounds may run backwards:
// left 0, right 800 takes x to -1..1, and top 0, bottom 600 takes y = 0 to 1 and y = 600 to -1.
// Depth goes to 0..1.
Matrix4 OrthoOffCenterLH(float left, float right, float bottom, float top, float near_z, float far_z) {
  Matrix4 r = IdentityMatrix();
  r.m[0][0] = 2.0f / (right - left);
  r.m[1][1] = 2.0f / (top - bottom);
  r.m[2][2] = 1.0f / (far_z - near_z);
  r.m[3][0] = (left + right) / (left - right);
  r.m[3][1] = (top + bottom) / (bottom - top);
  r.m[3][2] = near_z / (near_z - far_z);
  return r;
}

// The eye and the target must differ and `up` must not be parallel to the view, or an axis becomes
// zero and the matrix singular.
Matrix4 LookAtLH(Vec3 eye, Vec3 at, Vec3 up) {
  const Vec3 z = Normalize(Subtract(at, eye));
  const Vec3 x = Normalize(Cross(up, z));
  // z and x are perpendicular unit vectors, so their cross product needs no normalizing.
  const Vec3 y = Cross(z, x);
  Matrix4 r = IdentityMatrix();
  r.m[0][0] = x.x, r.m[1][0] = x.y, r.m[2][0] = x.z;
  r.m[0][1] = y.x, r.m[1][1] = y.y, r.m[2][1] = y.z;
  r.m[0][2] = z.x, r.m[1][2] = z.y, r.m[2][2] = z.z;
  // The axes stand in the columns, which undoes the camera's turn; these dot products bring the
  // eye to the origin. From (0, 0, -5) looking at the origin, the last is 5, the origin's depth.
  r.m[3][0] = -Dot(x, eye), r.m[3][1] = -Dot(y, eye), r.m[3][2] = -Dot(z, eye);
  return r;
}

Matrix4 PerspectiveFovLH(float fov_y, float aspect, float near_z, float far_z) {
  const float y_scale = 1.0f / std::tan(fov_y / 2.0f);
  Matrix4 r{};
  r.m[0][0] = y_scale / aspect;
  r.m[1][1] = y_scale;
  r.m[2][2] = far_z / (far_z - near_z);
  // Copies the view depth into w for the later divide; m[3][3] must stay 0, hence the start from
  // zeros. With near 1 and far 101, depth 1 gives 0 / 1 and depth 101 gives 101 / 101.
  r.m[2][3] = 1.0f;
  r.m[3][2] = -near_z * far_z / (far_z - near_z);
  return r;
}

Matrix4 OrthoLH(float width, float height, float near_z, float far_z) {
  Matrix4 r = IdentityMatrix();
  r.m[0][0] = 2.0f / width;
  r.m[1][1] = 2.0f / height;
  r.m[2][2] = 1.0f / (far_z - near_z);
  r.m[3][2] = near_z / (near_z - far_z);
  return r;
}

Matrix4 Transpose(const Matrix4& a) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = a.m[j][i];
  return r;
}

// The left half of `w` holds the matrix, the right half the identity; the row steps that reduce
// the left to the identity turn the right into the inverse. `a` is copied first, so `out` may
// point to it.
bool Inverse(const Matrix4& a, Matrix4* out) {
  // Gauss-Jordan elimination with partial pivoting, in double precision.
  double w[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      w[i][j] = a.m[i][j];
      w[i][j + 4] = i == j ? 1.0 : 0.0;
    }
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(w[r][c]) > std::fabs(w[pivot][c])) pivot = r;
    // The largest entry left in the column is practically 0, so no row can supply a pivot, as with
    // a scale of 0 along an axis.
    if (std::fabs(w[pivot][c]) < 1e-30) {
      *out = IdentityMatrix();
      return false;
    }
    // Swapping all eight columns keeps both halves in step, so no row order has to be undone at
    // the end.
    for (int j = 0; j < 8; ++j) std::swap(w[c][j], w[pivot][j]);
    const double inv = 1.0 / w[c][c];
    for (int j = 0; j < 8; ++j) w[c][j] *= inv;
    // Clearing the column above the pivot as well as below it leaves no back substitution.
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      const double f = w[r][c];
      for (int j = 0; j < 8; ++j) w[r][j] -= f * w[c][j];
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out->m[i][j] = static_cast<float>(w[i][j + 4]);
  return true;
}

Vec3 TransformCoord(Vec3 p, const Matrix4& m) {
  const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
  const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
  const float z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
  // After PerspectiveFovLH this is the view depth. At depth 0 the point is returned undivided
  // instead of as infinities.
  const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
  // A division by 1 is exact: an affine matrix (every sprite's) skips three.
  if (w == 1.0f || w == 0.0f) return Vec3{x, y, z};
  return Vec3{x / w, y / w, z / w};
}

bool IsFinite(const Matrix4& a) {
  for (const auto& row : a.m)
    for (float v : row)
      if (!std::isfinite(v)) return false;
  return true;
}
