// Vectors and 4 x 4 matrices in the row-vector convention of Direct3D (a
// point is transformed as p x M; the translation is the fourth row), with
// the few matrix builders the 3D side needs: scaling, yaw-pitch-roll
// rotation, the 2D transformation, the left-handed look-at, perspective
// and orthographic projections, transpose and inverse. They give the same matrices as the
// D3DX helpers of those names. Platform-free.
#pragma once

struct Vec2 {
  float x, y;
};

struct Vec3 {
  float x, y, z;
};

Vec3 Add(Vec3 a, Vec3 b);
Vec3 Subtract(Vec3 a, Vec3 b);
Vec3 Scale(Vec3 v, float s);
float Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
float Length(Vec3 v);
// The unit vector along v; v itself when its length is 0.
Vec3 Normalize(Vec3 v);

// m[row][column]; m[3][0..2] is the translation.
struct Matrix4 {
  float m[4][4];
};

Matrix4 IdentityMatrix();
Matrix4 Multiply(const Matrix4& a, const Matrix4& b);
Matrix4 ScalingMatrix(Vec3 scale);
// Roll about z, then pitch about x, then yaw about y (radians).
Matrix4 YawPitchRollMatrix(float yaw, float pitch, float roll);
// A 2D transformation in the xy plane: scaling about `scaling_centre`
// along axes turned by `scaling_rotation`, then rotation by `rotation`
// about `rotation_centre`, then the translation (radians; a null pointer
// is no centre, no scaling, no translation).
Matrix4 Transformation2D(const Vec2* scaling_centre, float scaling_rotation, const Vec2* scaling,
                         const Vec2* rotation_centre, float rotation, const Vec2* translation);
// The same as the product of its steps, matrix by matrix, which
// Transformation2D skips where it knows the result (no turn, no centres).
Matrix4 Transformation2DProduct(const Vec2* scaling_centre, float scaling_rotation, const Vec2* scaling,
                                const Vec2* rotation_centre, float rotation, const Vec2* translation);
Matrix4 LookAtLH(Vec3 eye, Vec3 at, Vec3 up);
// The orthographic projection of the box (left..right, bottom..top,
// near..far) onto Direct3D's clip space.
Matrix4 OrthoOffCenterLH(float left, float right, float bottom, float top, float near_z, float far_z);
Matrix4 PerspectiveFovLH(float fov_y, float aspect, float near_z, float far_z);
Matrix4 OrthoLH(float width, float height, float near_z, float far_z);
Matrix4 Transpose(const Matrix4& a);
// False (and `out` the identity) when the matrix cannot be inverted.
bool Inverse(const Matrix4& a, Matrix4* out);
// p x M with the homogeneous divide.
Vec3 TransformCoord(Vec3 p, const Matrix4& m);
// True when every entry is a finite number.
bool IsFinite(const Matrix4& a);
