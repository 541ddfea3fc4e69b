/*
 * Checks the TEA routines in `Tea` three ways: against published vectors, by round trips on random
 * blocks, and through the buffer form that pads data and appends a length block. Vectors are given
 * as bytes. `bigEndianWord` turns them into the word pairs that `encryptTea`/`decryptTea` take,
 * while `simpleencrypt`/`simpledecrypt` must match the same bytes directly. The buffer tests fix
 * the layout (zero fill, little-endian word pairs, trailing length block), the refusals of
 * `decryptBlock`, the overflow guard of `encryptBlock`, and what `printBuffer` writes.
 */
#include "FileEncrypt/tea.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Published TEA vectors; blocks as big-endian bytes (first half first).
struct Vector {
  uint32_t key[4];
  uint8_t plain[8];
  uint8_t cipher[8];
};
// Each entry is run forward and back, so one wrong vector fails both directions and points at the
// key through the hex trace.
const Vector kPublishedVectors[] = {
    {{0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0x41, 0xEA, 0x3A, 0x0A, 0x94, 0xBA, 0xA9, 0x40}},
    {{0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8}, {0x6A, 0x2F, 0x9C, 0xF3, 0xFC, 0xCF, 0x3C, 0x55}},
    {{0x01234567, 0x12345678, 0x23456789, 0x3456789A},
     {0, 0, 0, 0, 0, 0, 0, 0},
     {0x34, 0xE9, 0x43, 0xB0, 0x90, 0x0F, 0x5D, 0xCB}},
    {{0x01234567, 0x12345678, 0x23456789, 0x3456789A},
     {1, 2, 3, 4, 5, 6, 7, 8},
     {0x77, 0x3D, 0xC1, 0x79, 0x87, 0x8A, 0x81, 0xC0}},
};

// Builds a word with the first byte most significant. For the bytes 1,2,3,4 this gives 0x01020304,
// the order in which the vectors list each half of a block.
uint32_t bigEndianWord(const uint8_t* b) {
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

// A fixed key shared by the round-trip and buffer tests, so every run enciphers the same bytes and
// a failure repeats.
const uint32_t kKey[4] = {0xDEADBEEF, 0x01234567, 0x89ABCDEF, 0x0BADF00D};

// Because the published bytes are compared straight against the byte form, `simpleencrypt` must
// read and write each half with its first byte most significant, unlike the buffer form below.
TEST(Tea, ByteBlocksMatchPublishedVectorsBothWays) {
  for (const Vector& v : kPublishedVectors) {
    uint8_t block[8];
    std::memcpy(block, v.plain, 8);
    Tea::simpleencrypt(block, v.key);
    // The hex stream modifier in the trace makes the failing vector readable by its first key
    // word.
    EXPECT_EQ(0, std::memcmp(block, v.cipher, 8)) << "key word 0 " << std::hex << v.key[0];
    Tea::simpledecrypt(block, v.key);
    EXPECT_EQ(0, std::memcmp(block, v.plain, 8));
  }
}

// The same vectors as word pairs: each half is packed big-endian before enciphering, and the
// result is compared word by word.
TEST(Tea, WordBlocksMatchPublishedVectorsBothWays) {
  for (const Vector& v : kPublishedVectors) {
    uint32_t words[2] = {bigEndianWord(v.plain), bigEndianWord(v.plain + 4)};
    Tea::encryptTea(words, v.key);
    EXPECT_EQ(bigEndianWord(v.cipher), words[0]);
    EXPECT_EQ(bigEndianWord(v.cipher + 4), words[1]);
    Tea::decryptTea(words, v.key);
    EXPECT_EQ(bigEndianWord(v.plain), words[0]);
    EXPECT_EQ(bigEndianWord(v.plain + 4), words[1]);
  }
}

TEST(Tea, DecipheringUndoesEncipheringForAnyBlock) {
  // A fixed seed makes the 200 random blocks the same on every run. `ASSERT_EQ` stops at the first
  // failing block instead of reporting up to 200.
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    uint8_t plain[8], block[8];
    for (uint8_t& b : plain) b = static_cast<uint8_t>(random());
    std::memcpy(block, plain, 8);
    Tea::simpleencrypt(block, kKey);
    Tea::simpledecrypt(block, kKey);
    ASSERT_EQ(0, std::memcmp(block, plain, 8));

    uint32_t words[2] = {static_cast<uint32_t>(random()), static_cast<uint32_t>(random())};
    const uint32_t original[2] = {words[0], words[1]};
    Tea::encryptTea(words, kKey);
    Tea::decryptTea(words, kKey);
    ASSERT_EQ(original[0], words[0]);
    ASSERT_EQ(original[1], words[1]);
  }
}

// Buffer form: data, zero fill to a multiple of 8, then a length block.
TEST(TeaBuffer, LengthsRoundTripThroughTheLengthBlock) {
  // `blocks` counts the data rounded up to whole 8-byte blocks plus one length block, and
  // `enciphered` is that count times 8. For example, 13 bytes round up to 16 (two blocks), and the
  // length block makes three blocks, 24 bytes. Length 0 still yields the length block alone, 8
  // bytes.
  const struct {
    uint32_t length, blocks, enciphered;
  } kCases[] = {{0, 1, 8}, {1, 2, 16}, {8, 2, 16}, {13, 3, 24}, {16, 3, 24}, {17, 4, 32}};
  for (const auto& c : kCases) {
    std::vector<uint8_t> plain(c.length);
    for (uint32_t i = 0; i < c.length; ++i) plain[i] = static_cast<uint8_t>(i * 37 + 1);
    // The buffer is sized to the enciphered length and prefilled with 0xCC, so the padding starts
    // out non-zero and the round trip must still restore exactly the original bytes.
    std::vector<uint8_t> buffer(c.enciphered, 0xCC);
    std::copy(plain.begin(), plain.end(), buffer.begin());

    uint32_t length = c.length;
    // `length` is in-out: it goes in as the data length and comes back as the enciphered byte
    // count. `decryptBlock` then turns it back into the data length read from the length block.
    EXPECT_EQ(c.blocks, Tea::encryptBlock(buffer.data(), &length, kKey)) << "length " << c.length;
    EXPECT_EQ(c.enciphered, length);
    EXPECT_EQ(c.length, Tea::decryptBlock(buffer.data(), &length, kKey));
    EXPECT_EQ(c.length, length);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), buffer.begin())) << "length " << c.length;
  }
}

TEST(TeaBuffer, BlocksAreLittleEndianWordPairs) {
  // Sixteen bytes are needed because 8 data bytes produce one data block plus the length block.
  // Only the first block is checked here.
  uint8_t buffer[16] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint32_t length = 8;
  Tea::encryptBlock(buffer, &length, kKey);
  // Bytes 1..8 read as little-endian words give 0x04030201 and 0x08070605. Enciphering these with
  // the word routine and writing the result back low byte first must reproduce the buffer's first
  // block.
  uint32_t words[2] = {0x04030201, 0x08070605};
  Tea::encryptTea(words, kKey);
  const uint8_t expected[8] = {uint8_t(words[0]),       uint8_t(words[0] >> 8), uint8_t(words[0] >> 16),
                               uint8_t(words[0] >> 24), uint8_t(words[1]),      uint8_t(words[1] >> 8),
                               uint8_t(words[1] >> 16), uint8_t(words[1] >> 24)};
  EXPECT_EQ(0, std::memcmp(buffer, expected, 8));
}

// Whatever the buffer held behind the data, the enciphered bytes are the same.
TEST(TeaBuffer, StaleBytesBehindTheDataDoNotReachTheOutput) {
  // Both buffers hold the same 13 bytes, but differ in what lies behind them (0x00 versus 0xA5).
  // Equal output over all 24 bytes, length block included, shows that the padding is filled rather
  // than taken from the buffer.
  uint8_t first[24], second[24];
  std::memset(first, 0x00, sizeof first);
  std::memset(second, 0xA5, sizeof second);
  std::memcpy(first, "thirteen byte", 13);
  std::memcpy(second, "thirteen byte", 13);
  uint32_t firstLength = 13, secondLength = 13;
  Tea::encryptBlock(first, &firstLength, kKey);
  Tea::encryptBlock(second, &secondLength, kKey);
  EXPECT_EQ(0, std::memcmp(first, second, sizeof first));
}

TEST(TeaBuffer, DecipheringRefusesWhatWouldLeadPastTheData) {
  uint8_t enciphered[24] = {};
  std::memcpy(enciphered, "thirteen byte", 13);
  uint32_t length = 13;
  Tea::encryptBlock(enciphered, &length, kKey);

  // Each case must come back as 0 with `length` set to 0. The cases are: a length under one block,
  // an empty length, the wrong key, a length block with one bit flipped, and only the first 16
  // bytes, so a data block is read as the length block.
  const uint32_t otherKey[4] = {1, 2, 3, 4};
  const struct {
    const char* why;
    uint32_t length;
    const uint32_t* key;
    int damagedByte;
  } kCases[] = {
      {"shorter than one block", 7, kKey, -1}, {"empty", 0, kKey, -1},
      {"another key", 24, otherKey, -1},       {"damaged length block", 24, kKey, 20},
      {"length block missing", 16, kKey, -1},
  };
  for (const auto& c : kCases) {
    uint8_t buffer[24];
    std::memcpy(buffer, enciphered, sizeof buffer);
    // Byte 20 lies in the third block (bytes 16..23), the length block of the 13-byte text. XOR
    // with 0x40 flips a single bit there.
    if (c.damagedByte >= 0) buffer[c.damagedByte] ^= 0x40;
    uint32_t in = c.length;
    EXPECT_EQ(0u, Tea::decryptBlock(buffer, &in, c.key)) << c.why;
    EXPECT_EQ(0u, in) << c.why;
  }
}

TEST(TeaBuffer, LengthTooLargeForThirtyTwoBitsChangesNothing) {
  uint8_t buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  // UINT32_MAX - 14 is 4294967281. Rounding up to a multiple of 8 gives 4294967288, which is 2^32
  // - 8, and adding the 8-byte length block reaches 2^32, which does not fit in 32 bits.
  uint32_t length = UINT32_MAX - 14;
  // The expected result of 0 blocks, an unchanged `length` and untouched bytes shows the request
  // is turned down before anything is written.
  EXPECT_EQ(0u, Tea::encryptBlock(buffer, &length, kKey));
  EXPECT_EQ(UINT32_MAX - 14, length);
  for (uint8_t b : buffer) EXPECT_EQ(9, b);
}

TEST(Tea, PrintBufferWritesTheBytesThenALineFeed) {
  const unsigned char text[] = {'a', 'b', 'c'};
  const struct {
    const unsigned char* buffer;
    int count;
    const char* printed;
  } kCases[] = {{text, 3, "abc\n"}, {text, 0, "\n"}, {text, -4, "\n"}, {nullptr, 3, "\n"}};
  for (const auto& c : kCases) {
    testing::internal::CaptureStdout();
    Tea::printBuffer(c.buffer, c.count);
    // Flushing before taking the capture makes sure the bytes still buffered in `stdout` reach the
    // captured text.
    std::fflush(stdout);
    EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout()) << "count " << c.count;
  }
}

}  // namespace
