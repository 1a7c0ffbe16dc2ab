/*
 * Matrix steps for object motion in the D3DX row-vector convention (v x M): prefix translation and
 * scaling that change only the affected rows, closed-form and single-axis rotations, axis offsets
 * on an instance's placement, and a guard for the angles passed to the rotations.
 */
#include "player/runtime/scene/motion_math.h"

#include <cmath>

#include "platform/core/angles.h"

namespace player::runtime {

namespace {

using platform::kTwoPi;

}  // namespace

void PreTranslate(D3DXMATRIX& m, float x, float y, float z) {
  // Rows 0 to 2 stay unchanged; row 3 becomes x*row0 + y*row1 + z*row2 + row3, so an identity m
  // with (1, 2, 3) gets translation (1, 2, 3).
  for (int j = 0; j < 4; ++j) m.m[3][j] = x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j] + m.m[3][j];
}

void PreScale(D3DXMATRIX& m, float x, float y, float z) {
  const float f[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) m.m[i][j] *= f[i];
  }
}

void YawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
  const float cy = std::cos(yaw), sy = std::sin(yaw);
  const float cp = std::cos(pitch), sp = std::sin(pitch);
  const float cr = std::cos(roll), sr = std::sin(roll);
  *out = D3DXMATRIX(cr * cy + sr * sp * sy, sr * cp, -cr * sy + sr * sp * cy, 0.0f,  //
                    -sr * cy + cr * sp * sy, cr * cp, sr * sy + cr * sp * cy, 0.0f,  //
                    cp * sy, -sp, cp * cy, 0.0f,                                      //
                    0.0f, 0.0f, 0.0f, 1.0f);
}

void RotationAbout(D3DXMATRIX* out, uint8_t axis, float angle) {
  // Any axis value other than 0 or 1 rotates about z.
  if (axis == 0) {
    D3DXMatrixRotationX(out, angle);
  } else if (axis == 1) {
    D3DXMatrixRotationY(out, angle);
  } else {
    D3DXMatrixRotationZ(out, angle);
  }
}

void TranslatePlacement(CdxObjectInstance& I, uint8_t axis, float offset, bool turned) {
  const float x = axis == 0 ? offset : 0.0f, y = axis == 1 ? offset : 0.0f, z = axis == 2 ? offset : 0.0f;
  if (turned) {
    D3DXMATRIX t, m;
    D3DXMatrixTranslation(&t, x, y, z);
    D3DXMatrixMultiply(&m, &I.motionOrientationInverse, &t);
    D3DXMatrixMultiply(&m, &m, &I.motionOrientationMatrix);
    D3DXMatrixMultiply(&I.placementMatrix, &m, &I.placementMatrix);
  } else {
    PreTranslate(I.placementMatrix, x, y, z);
  }
}

float SafeAngle(double angle) {
  if (!std::isfinite(angle)) return 0.0f;
  // Angles up to 1e6 pass unchanged; fmod keeps the sign, so -1e7 stays negative.
  if (std::fabs(angle) > 1.0e6) angle = std::fmod(angle, kTwoPi);
  return static_cast<float>(angle);
}

}  // namespace player::runtime
