// Values to and from bytes: the magnitude, or the two's-complement form.
//
// Byte k (k = 0 the least significant) of a magnitude is bits 8k .. 8k+7,
// taken from limb k / 4. The two's-complement bytes of a negative value -m
// in L bytes are those of 2^(8L) - m: m's bytes inverted, plus one, the
// carry running up from byte 0. The byte order only decides where byte k is
// stored, so every conversion works on the little-endian order and places
// each byte as it goes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "bigints/numeric.h"
#include "bigints/operators.h"

namespace bigints {

namespace {

std::size_t at(std::size_t k, std::size_t count, std::endian order) {
  return order == std::endian::little ? k : count - 1 - k;
}

std::byte magnitudeByte(const BigInt& a, std::size_t k) {
  std::size_t limb = k / 4;
  if (limb >= a.limbs.size()) return std::byte{0};
  return static_cast<std::byte>(a.limbs.data()[limb] >> (8 * (k % 4)));
}

std::size_t bytesOf(int64_t bits) { return static_cast<std::size_t>((bits + 7) / 8); }

// The bytes of the magnitude in exactly count bytes, which hold it.
std::vector<std::byte> magnitudeBytes(const BigInt& a, std::size_t count, std::endian order) {
  std::vector<std::byte> bytes(count);
  for (std::size_t k = 0; k < count; ++k) bytes[at(k, count, order)] = magnitudeByte(a, k);
  return bytes;
}

bool isBelowZero(const BigInt& a) { return a.negative && !isZero(a); }

// The fewest bytes that hold a with a sign bit: a value in
// [-2^(8L-1), 2^(8L-1)) fits L bytes. None for zero.
std::size_t signedSize(const BigInt& a) {
  if (isZero(a)) return 0;
  if (!isBelowZero(a)) return bytesOf(bitLength(a) + 1);
  return bytesOf(bitLength(abs(a) - 1) + 1);
}

}  // namespace

std::vector<std::byte> toBytes(const BigInt& a, std::endian order) {
  return magnitudeBytes(a, bytesOf(bitLength(a)), order);
}

std::vector<std::byte> toBytes(const BigInt& a, std::size_t length, std::endian order) {
  if (bytesOf(bitLength(a)) > length) raiseOverflowDefect();
  return magnitudeBytes(a, length, order);
}

std::vector<std::byte> toSignedBytes(const BigInt& a, std::endian order) {
  return toSignedBytes(a, signedSize(a), order);
}

std::vector<std::byte> toSignedBytes(const BigInt& a, std::size_t length, std::endian order) {
  if (signedSize(a) > length) raiseOverflowDefect();
  std::vector<std::byte> bytes = magnitudeBytes(a, length, order);
  if (!isBelowZero(a)) return bytes;
  unsigned carry = 1;
  for (std::size_t k = 0; k < length; ++k) {
    std::byte& b = bytes[at(k, length, order)];
    unsigned sum = static_cast<unsigned>(~b) + carry;
    b = static_cast<std::byte>(sum);
    carry = sum >> 8;
  }
  return bytes;
}

BigInt fromBytes(std::span<const std::byte> bytes, std::endian order) {
  std::size_t count = bytes.size();
  LimbVector limbs;
  limbs.resize(std::max<std::size_t>((count + 3) / 4, 1));
  for (std::size_t k = 0; k < count; ++k) {
    auto byte = static_cast<uint32_t>(bytes[at(k, count, order)]);
    limbs.data()[k / 4] |= byte << (8 * (k % 4));
  }
  BigInt result(std::move(limbs), false);
  normalize(result);
  return result;
}

BigInt fromBytes(std::span<const unsigned char> bytes, std::endian order) {
  return fromBytes(std::as_bytes(bytes), order);
}

BigInt fromSignedBytes(std::span<const std::byte> bytes, std::endian order) {
  BigInt value = fromBytes(bytes, order);
  std::size_t count = bytes.size();
  bool negative =
      count != 0 && (bytes[at(count - 1, count, order)] & std::byte{0x80}) != std::byte{0};
  if (negative) value -= shl(BigInt(1), 8 * static_cast<int64_t>(count));
  return value;
}

BigInt fromSignedBytes(std::span<const unsigned char> bytes, std::endian order) {
  return fromSignedBytes(std::as_bytes(bytes), order);
}

}  // namespace bigints
