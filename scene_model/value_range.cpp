/*
 * Keeps a ValueRange ordered and carries it to and from a ByteStream in its stored field order.
 */
#include "scene_model/value_range.h"

namespace scene_model {

void ValueRange::Set(float a, float b) {
  set = 1;
  second = 0;
  reserved = 0;
  // Set(5, 2) and Set(2, 5) both give minimum 2 and maximum 5.
  minimum = a < b ? a : b;
  maximum = a < b ? b : a;
}

bool ValueRange::Differs(const ValueRange& other) const {
  return set != other.set || second != other.second || minimum != other.minimum || maximum != other.maximum;
}

ValueRange ValueRange::ReadFrom(ByteStream& stream) {
  ValueRange r;
  r.set = stream.ReadU8();
  r.second = stream.ReadU8();
  // The u16 is written back as read, so a read and write keeps the bytes unchanged.
  r.reserved = stream.ReadU16();
  r.minimum = stream.ReadF32();
  r.maximum = stream.ReadF32();
  return r;
}

void ValueRange::WriteTo(ByteStream& stream) const {
  stream.WriteU8(set);
  stream.WriteU8(second);
  stream.WriteU16(reserved);
  stream.WriteF32(minimum);
  stream.WriteF32(maximum);
}

}  // namespace scene_model
