/*
 * Turns Euler angles, axes and directions into quaternions and back, blends between rotations, and
 * builds the matrices that place objects and project the camera's view. Products of quaternions
 * and of matrices both apply the right-hand factor first, and the compositions here depend on that
 * order. Near-zero quaternions, a zero look direction and singular matrices yield the identity
 * instead of dividing by almost nothing.
 */
#include "platform/engine/core/Math.hpp"

namespace rr {

// The vector part carries the sine of half the angle: 90 degrees about Y gives about (0, 0.707, 0,
// 0.707).
Quat Quat::AxisAngle(Vec3 axis, float degrees) {
  Vec3 n = Normalize(axis);
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(Vec3 d) {
  Quat qx = AxisAngle({1, 0, 0}, d.x);
  Quat qy = AxisAngle({0, 1, 0}, d.y);
  Quat qz = AxisAngle({0, 0, 1}, d.z);
  // ToEuler() is derived from exactly this product, so changing the order here means rederiving
  // its formulas.
  return qy * qx * qz;
}

// fmod keeps the sign of its input, so -90 comes out as 270. A tiny negative such as -1e-9 rounds
// to exactly 360 after the addition, and the second test turns that into 0.
static float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

Vec3 Quat::ToEuler() const {
  // Inverse of Euler(): q = qy * qx * qz.
  Quat q = Normalized();
  float sinX = 2.0f * (q.w * q.x - q.y * q.z);
  float ex, ey, ez;
  // Beyond about 89.74 degrees of pitch, both arguments of the usual yaw and roll atan2 calls
  // shrink towards zero and their angles become noise.
  if (std::fabs(sinX) >= 0.99999f) {
    // Gimbal lock: pitch is +-90 and roll folds into yaw.
    ex = std::copysign(90.0f, sinX);
    ey = std::atan2(2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * kRad2Deg;
    // With roll taken as 0, the atan2 above yields minus the yaw.
    ey = -ey;
    ez = 0;
  } else {
    ex = std::asin(sinX) * kRad2Deg;
    ey = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * kRad2Deg;
    ez = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * kRad2Deg;
  }
  return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

// Dividing the conjugate by the squared length makes this a true inverse for non-unit quaternions
// too.
Quat Quat::Inverse() const {
  float n = x * x + y * y + z * z + w * w;
  if (n < 1e-12f) return {};
  return {-x / n, -y / n, -z / n, w / n};
}

Quat Quat::Normalized() const {
  float n = std::sqrt(x * x + y * y + z * z + w * w);
  if (n < 1e-12f) return {};
  return {x / n, y / n, z / n, w / n};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = Normalize(forward);
  if (LengthSquared(f) < 1e-12f) return {};
  Vec3 r = Cross(up, f);
  // A forward parallel to up leaves no right vector, so another reference axis stands in: looking
  // straight up with up = Y gives right = -X and up = +Z. The X axis covers a forward that lies
  // along Z as well.
  if (LengthSquared(r) < 1e-12f) r = Cross(Vec3{0, 0, 1}, f);
  if (LengthSquared(r) < 1e-12f) r = Cross(Vec3{1, 0, 0}, f);
  r = Normalize(r);
  Vec3 u = Cross(f, r);
  // Columns of the rotation matrix are right, up, forward.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // Each branch divides by four times a quaternion component known to be large, which keeps s away
  // from zero. Looking along -Z gives diagonal (-1, 1, -1) and trace -1, so the m11 branch runs
  // with s = 4 and returns (0, 1, 0, 0).
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quat Quat::FromTo(Vec3 from, Vec3 to) {
  Vec3 a = Normalize(from), b = Normalize(to);
  float d = Dot(a, b);
  if (d > 0.999999f) return {};
  if (d < -0.999999f) {
    // Opposite directions have a zero cross product, so any axis perpendicular to a serves for the
    // half turn; Y replaces X when a itself lies along X.
    Vec3 axis = Cross(Vec3{1, 0, 0}, a);
    if (LengthSquared(axis) < 1e-6f) axis = Cross(Vec3{0, 1, 0}, a);
    return AxisAngle(axis, 180.0f);
  }
  Vec3 c = Cross(a, b);
  // The cross product and 1 + d are the half-angle sine and cosine times one common factor, which
  // normalizing removes. At 90 degrees both are 1, giving 0.707 each.
  return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

float Angle(Quat a, Quat b) {
  // q and -q are the same rotation, hence the absolute value; the min stops rounding above 1 from
  // making acos return NaN.
  float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
  return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

Quat Slerp(Quat a, Quat b, float t) {
  t = Clamp01(t);
  float d = Dot(a, b);
  // Negating b keeps its rotation but makes the blend take the shorter arc.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal rotations would divide by a sine close to zero, so they are blended linearly and
  // renormalized.
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return r.Normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

// The step becomes a fraction of the whole angle: 90 degrees apart with a limit of 30 gives t =
// 1/3. The tiny-angle test also avoids dividing by zero.
Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle <= maxDegrees || angle < 1e-4f) return to;
  return Slerp(from, to, maxDegrees / angle);
}

Mat4 Mat4::Translation(Vec3 t) {
  Mat4 r;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Mat4 Mat4::Rotation(Quat q) {
  q = q.Normalized();
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  Mat4 r;
  r.m[0] = 1 - 2 * (yy + zz);
  r.m[1] = 2 * (xy + wz);
  r.m[2] = 2 * (xz - wy);
  r.m[4] = 2 * (xy - wz);
  r.m[5] = 1 - 2 * (xx + zz);
  r.m[6] = 2 * (yz + wx);
  r.m[8] = 2 * (xz + wy);
  r.m[9] = 2 * (yz - wx);
  r.m[10] = 1 - 2 * (xx + yy);
  return r;
}

Mat4 Mat4::Scaling(Vec3 s) {
  Mat4 r;
  r.m[0] = s.x;
  r.m[5] = s.y;
  r.m[10] = s.z;
  return r;
}

// Scaling the rotation's columns and writing the last column gives Translation * Rotation *
// Scaling without two full products, so scale acts first.
Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
  Mat4 r = Rotation(q);
  for (int i = 0; i < 3; ++i) {
    r.m[i] *= s.x;
    r.m[4 + i] *= s.y;
    r.m[8 + i] *= s.z;
  }
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

Mat4 Mat4::Perspective(float fovY, float aspect, float n, float f) {
  float t = 1.0f / std::tan(fovY * kDeg2Rad * 0.5f);
  Mat4 r;
  // A default matrix is the identity, and its leftover m[15] = 1 would spoil the w = -z set up
  // below.
  for (float& v : r.m) v = 0;
  r.m[0] = t / aspect;
  r.m[5] = t;
  // Maps z = -n to -1 and z = -f to 1 after the divide by w. With n = 1 and f = 3 the terms are -2
  // and -3, so z = -3 gives 3 / 3 = 1. n and f must differ.
  r.m[10] = (f + n) / (n - f);
  r.m[11] = -1;
  r.m[14] = 2 * f * n / (n - f);
  return r;
}

Mat4 Mat4::Orthographic(float l, float rt, float b, float t, float n, float f) {
  Mat4 r;
  r.m[0] = 2 / (rt - l);
  r.m[5] = 2 / (t - b);
  r.m[10] = -2 / (f - n);
  r.m[12] = -(rt + l) / (rt - l);
  r.m[13] = -(t + b) / (t - b);
  r.m[14] = -(f + n) / (f - n);
  return r;
}

Mat4 Mat4::View(Vec3 eye, Quat rot) {
  // Inverse of the camera's pose, then Z flipped so the camera's forward becomes GL's -Z.
  Mat4 inv = Rotation(rot.Conjugate()) * Translation(-eye);
  Mat4 flip = Scaling({1, 1, -1});
  return flip * inv;
}

// Ignores the bottom row and does no divide by w, so projection matrices need Transform() instead.
Vec3 Mat4::TransformPoint(Vec3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 Mat4::TransformDirection(Vec3 d) const {
  return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
          m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

Vec4 Mat4::Transform(Vec4 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
          m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Mat4 Mat4::AffineInverse() const {
  // Upper 3x3 is R*S; its inverse is S^-1 * R^T, computed through the general 3x3 inverse.
  float a = m[0], b = m[4], c = m[8];
  float d = m[1], e = m[5], f = m[9];
  float g = m[2], h = m[6], i = m[10];
  float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  float det = a * A + b * B + c * C;
  Mat4 r;
  // The determinant is the volume scale, so a uniform scale of 0.0001 already sits at this limit.
  if (std::fabs(det) < 1e-12f) return r;
  float id = 1.0f / det;
  r.m[0] = A * id;
  r.m[4] = -(b * i - c * h) * id;
  r.m[8] = (b * f - c * e) * id;
  r.m[1] = B * id;
  r.m[5] = (a * i - c * g) * id;
  r.m[9] = -(a * f - c * d) * id;
  r.m[2] = C * id;
  r.m[6] = -(a * h - b * g) * id;
  r.m[10] = (a * e - b * d) * id;
  Vec3 t{m[12], m[13], m[14]};
  // The inverse translation is the original one passed through the inverted 3x3 and negated, so
  // the 3x3 must be filled in first.
  Vec3 it = r.TransformDirection(t);
  r.m[12] = -it.x;
  r.m[13] = -it.y;
  r.m[14] = -it.z;
  return r;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int rw = 0; rw < 4; ++rw) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[k * 4 + rw] * b.m[c * 4 + k];
      r.m[c * 4 + rw] = s;
    }
  return r;
}

// fmod leaves a value between -360 and 360, and one correction suffices: from 350 to 10 gives
// -340, then 20. Exactly -180 becomes 180.
float DeltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

// Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4.
float RoundHalfEven(float v) { return std::nearbyint(v); }

}  // namespace rr
