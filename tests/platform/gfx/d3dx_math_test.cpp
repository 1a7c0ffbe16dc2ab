/*
 * Checks the D3DX-style maths: row vectors with translation in the last row, multiplication that
 * applies the left matrix first, left-handed rotations, yaw-pitch-roll order, inverse with
 * determinant, look-at and perspective matrices, vector helpers and colour packing. Apply
 * transforms a point with the divide by w, so the projective cases see the divided result.
 */
#include "platform/gfx/math/d3dx_math.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/angles.h"

namespace {

constexpr float kHalfPi = platform::kPiF / 2;

void ExpectVec(const D3DXVECTOR3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
}

void ExpectMatrix(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], 1e-5f) << "at " << i << "," << j;
}

// Takes the vector by value so callers can pass a brace list. The result is divided by w, as the
// last case of VectorFunctions shows: (2, 4, 2) with w = z = 2 becomes (1, 2, 1).
D3DXVECTOR3 Apply(const D3DXMATRIX& m, D3DXVECTOR3 v) {
  D3DXVECTOR3 r;
  D3DXVec3TransformCoord(&r, &v, &m);
  return r;
}

TEST(D3dxMath, TranslationLivesInTheLastRow) {
  D3DXMATRIX t;
  D3DXMatrixTranslation(&t, 1, 2, 3);
  EXPECT_EQ(t.m[3][0], 1);
  EXPECT_EQ(t.m[3][1], 2);
  EXPECT_EQ(t.m[3][2], 3);
  EXPECT_EQ(t.Data()[12], 1);  // the shaders see row after row
  ExpectVec(Apply(t, {1, 1, 1}), 2, 3, 4);
  D3DXVECTOR3 n(1, 1, 1);
  // A normal transform ignores the translation row, so (1, 1, 1) is unchanged.
  D3DXVec3TransformNormal(&n, &n, &t);
  ExpectVec(n, 1, 1, 1);
}

TEST(D3dxMath, MultiplyAppliesTheLeftMatrixFirst) {
  D3DXMATRIX s, t, st, ts;
  D3DXMatrixScaling(&s, 2, 2, 2);
  D3DXMatrixTranslation(&t, 1, 0, 0);
  // st scales first and then translates, so (1, 0, 0) becomes 2 and then 3. ts translates first,
  // to 2, and then scales, to 4.
  D3DXMatrixMultiply(&st, &s, &t);
  D3DXMatrixMultiply(&ts, &t, &s);
  ExpectVec(Apply(st, {1, 0, 0}), 3, 0, 0);
  ExpectVec(Apply(ts, {1, 0, 0}), 4, 0, 0);
  D3DXMatrixMultiply(&s, &s, &t);  // the output may alias an input
  ExpectMatrix(s, st);
}

TEST(D3dxMath, RotationsAreLeftHanded) {
  struct Case {
    D3DXMATRIX* (*rotate)(D3DXMATRIX*, float);
    D3DXVECTOR3 in, out;
  } cases[] = {
      {D3DXMatrixRotationX, {0, 1, 0}, {0, 0, 1}},
      {D3DXMatrixRotationY, {0, 0, 1}, {1, 0, 0}},
      {D3DXMatrixRotationZ, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    D3DXMATRIX m;
    // A quarter turn: left-handed X takes +y to +z, Y takes +z to +x, and Z takes +x to +y.
    c.rotate(&m, kHalfPi);
    ExpectVec(Apply(m, c.in), c.out.x, c.out.y, c.out.z);
  }
  D3DXMATRIX axis, z;
  const D3DXVECTOR3 zAxis(0, 0, 2);
  // The axis has length 2, so the matching RotationZ result shows the axis is normalised first.
  D3DXMatrixRotationAxis(&axis, &zAxis, 0.7f);
  D3DXMatrixRotationZ(&z, 0.7f);
  ExpectMatrix(axis, z);
}

TEST(D3dxMath, YawPitchRollRollsFirstThenPitchesThenYaws) {
  D3DXMATRIX m;
  D3DXMatrixRotationYawPitchRoll(&m, kHalfPi, kHalfPi, 0);
  // The pitch takes +z to -y, and the yaw about y then leaves -y where it is.
  ExpectVec(Apply(m, {0, 0, 1}), 0, -1, 0);  // yaw first would give (1, 0, 0)
  D3DXMatrixRotationYawPitchRoll(&m, 0, kHalfPi, kHalfPi);
  // The roll takes +x to +y, and the pitch then takes +y to +z.
  ExpectVec(Apply(m, {1, 0, 0}), 0, 0, 1);  // pitch first would give (0, 1, 0)
}

TEST(D3dxMath, InverseAndDeterminant) {
  D3DXMATRIX s, t, m, inv;
  D3DXMatrixScaling(&s, 2, 4, 8);
  D3DXMatrixTranslation(&t, 1, 2, 3);
  m = s * t;
  float det = 0;
  // The determinant is 2 × 4 × 8 = 64. In the inverse, the last row undoes the translation in
  // scaled units: -1/2, -2/4, -3/8.
  ASSERT_EQ(D3DXMatrixInverse(&inv, &det, &m), &inv);
  EXPECT_FLOAT_EQ(det, 64);
  ExpectMatrix(inv, D3DXMATRIX(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1));

  D3DXMATRIX flat, untouched;
  D3DXMatrixScaling(&flat, 1, 0, 1);
  D3DXMatrixIdentity(&untouched);
  D3DXMATRIX out = untouched;
  // A singular matrix returns null with a zero determinant and leaves the output as it was.
  EXPECT_EQ(D3DXMatrixInverse(&out, &det, &flat), nullptr);
  EXPECT_EQ(det, 0);
  EXPECT_EQ(out, untouched);
}

TEST(D3dxMath, LookAtLH) {
  D3DXMATRIX v;
  const D3DXVECTOR3 eye(5, 0, 0), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&v, &eye, &at, &up);
  // From the eye at (5, 0, 0), the origin lies 5 ahead on z, and world +z maps to view +x.
  ExpectVec(Apply(v, {0, 0, 0}), 0, 0, 5);
  ExpectVec(Apply(v, {0, 0, 1}), 1, 0, 5);
  ExpectVec(Apply(v, {0, 2, 0}), 0, 2, 5);
}

TEST(D3dxMath, PerspectiveFovLHMapsNearToZeroAndFarToOne) {
  D3DXMATRIX p;
  D3DXMatrixPerspectiveFovLH(&p, kHalfPi, 2.0f, 1.0f, 11.0f);
  // The x scale is cot(45°) / aspect 2 = 0.5. The z terms are 11/10 = 1.1 and -1 × 11/10 = -1.1.
  // So depth 1 maps to (1.1 - 1.1) / 1 = 0, and depth 11 maps to (12.1 - 1.1) / 11 = 1.
  ExpectMatrix(p, D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0));
  ExpectVec(Apply(p, {2, 1, 1}), 1, 1, 0);
  ExpectVec(Apply(p, {0, 0, 11}), 0, 0, 1);
}

TEST(D3dxMath, VectorFunctions) {
  D3DXVECTOR3 v(0, 3, 4), n;
  D3DXVec3Normalize(&n, &v);
  ExpectVec(n, 0, 0.6f, 0.8f);
  const D3DXVECTOR3 zero;
  // A zero vector normalises to zero rather than to NaN, in both 3D and 2D.
  D3DXVec3Normalize(&n, &zero);
  EXPECT_EQ(n, zero);
  D3DXVECTOR2 v2(3, 4), n2;
  D3DXVec2Normalize(&n2, &v2);
  EXPECT_FLOAT_EQ(n2.x, 0.6f);
  EXPECT_FLOAT_EQ(n2.y, 0.8f);
  const D3DXVECTOR2 zero2;
  D3DXVec2Normalize(&n2, &zero2);
  EXPECT_EQ(n2, zero2);

  const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
  D3DXVECTOR3 c;
  D3DXVec3Cross(&c, &x, &y);
  EXPECT_EQ(c, D3DXVECTOR3(0, 0, 1));
  EXPECT_EQ(D3DXVec3Dot(&v, &v), 25);
  EXPECT_EQ(D3DXVec3Length(&v), 5);

  D3DXMATRIX w;  // a projective matrix: w = z
  D3DXMatrixIdentity(&w);
  w.m[2][3] = 1;
  w.m[3][3] = 0;
  ExpectVec(Apply(w, {2, 4, 2}), 1, 2, 1);
}

TEST(D3dxMath, Colours) {
  // ARGB packs into 0xAARRGGBB. The test expects the blue byte first in memory and alpha last.
  const D3DCOLOR c = D3DCOLOR_ARGB(0x11, 0x22, 0x33, 0x44);
  unsigned char bytes[4];
  std::memcpy(bytes, &c, 4);
  EXPECT_EQ(bytes[0], 0x44);  // B, G, R, A in memory
  EXPECT_EQ(bytes[3], 0x11);
  EXPECT_EQ(D3DCOLOR_XRGB(1, 2, 3), 0xFF010203u);
  // Green 0.5 × 255 = 127.5 becomes 0x80, so the conversion rounds to nearest.
  EXPECT_EQ(static_cast<D3DCOLOR>(D3DXCOLOR(1, 0.5f, 0, 1)), 0xFFFF8000u);
  // Each channel is clamped to 0..1 before packing: 2 becomes 0xFF, -1 becomes 0, and alpha 0.5
  // becomes 0x80.
  EXPECT_EQ(static_cast<D3DCOLOR>(D3DXCOLOR(2, -1, 0, 0.5f)), 0x80FF0000u);  // clamped
  const D3DXCOLOR back(0x80FF0000u);
  EXPECT_FLOAT_EQ(back.r, 1.0f);
  // Alpha 0x80 reads back as 128/255, not as 0.5.
  EXPECT_FLOAT_EQ(back.a, 128 / 255.0f);
}

}  // namespace
