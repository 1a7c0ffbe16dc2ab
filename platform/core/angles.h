// π and the one conversion between degrees and radians. Angles are kept in
// radians (documents, the player, the graphics layer) and shown or typed in
// degrees; everything that turns one into the other comes here.
#pragma once

#include <numbers>

namespace platform {

inline constexpr double kPi = std::numbers::pi;
inline constexpr float kPiF = std::numbers::pi_v<float>;
inline constexpr double kTwoPi = 2 * kPi;
inline constexpr float kTwoPiF = 2 * kPiF;

// 180 / π rounded to a float once. A document's orientations were typed in
// degrees and stored as the float that dividing by this factor gives, and the
// tests compare against those floats: float angles go through this factor, so
// the same degrees store the same bits and a stored angle shows the degrees typed.
inline constexpr float kDegreesPerRadian = static_cast<float>(180 / kPi);

constexpr float DegreesToRadians(float degrees) { return degrees / kDegreesPerRadian; }
constexpr float RadiansToDegrees(float radians) { return radians * kDegreesPerRadian; }
constexpr double DegreesToRadians(double degrees) { return degrees * kPi / 180; }
constexpr double RadiansToDegrees(double radians) { return radians * 180 / kPi; }

}  // namespace platform
