/*
 * Checks the control word first as a plain value, then as an engine holds it. The value tests
 * cover the fields of the program's arithmetic context, the truncation mode derived from it,
 * equality, and the flags a word leaves unmasked. The StartUp test is run for the engines of the
 * shared fixture: it loads words, reads them back and resets.
 */
#include <gtest/gtest.h>

#include "numeric/ArithmeticContext.h"
#include "numeric/Startup.h"
#include "support/EngineFixture.h"
#include "x87/ControlWord.h"

namespace {

using numeric::ArithmeticContext;
using x87::ControlWord;
using x87::PrecisionControl;
using x87::RoundingControl;
using x87::X87Flag;
using x87::X87Flags;

TEST(ArithmeticContext, FieldsAreTheStatedOnes) {
  // 0x1332 by fields: the masks 0x32 are bits 1, 4 and 5, bits 8-9 are 11 for 64 bits, bits 10-11
  // are 00 for nearest, and bit 12 is the infinity control.
  EXPECT_EQ(ArithmeticContext.Bits(), 0x1332);
  EXPECT_EQ(ArithmeticContext.Masked(),
            X87Flag::Denormal | X87Flag::Underflow | X87Flag::Precision);
  EXPECT_EQ(ArithmeticContext.Precision(), PrecisionControl::Extended64);
  EXPECT_EQ(ArithmeticContext.Rounding(), RoundingControl::NearestEven);
  EXPECT_TRUE(ArithmeticContext.InfinityControl());
}

TEST(ArithmeticContext, TruncationModeChangesOnlyPrecisionAndRounding) {
  const ControlWord truncation = ArithmeticContext.TruncationMode();
  EXPECT_EQ(truncation.Bits(), 0x1F32);
  EXPECT_EQ(truncation.Rounding(), RoundingControl::TowardZero);
  EXPECT_EQ(truncation.Precision(), PrecisionControl::Extended64);
  EXPECT_EQ(truncation.Masked(), ArithmeticContext.Masked());
  // From single precision and round-up alike.
  EXPECT_EQ(ControlWord(0x087F).TruncationMode().Bits(), 0x0F7F);
}

TEST(ControlWord, EqualityIgnoresReservedBits) {
  EXPECT_EQ(ControlWord(0x1372), ArithmeticContext);  // bit 6 reads back as 1
  EXPECT_EQ(ControlWord(0xF332), ArithmeticContext);
  EXPECT_NE(ControlWord(0x1333), ArithmeticContext);
  // Bit 12 counts in a comparison, although it is the only bit that differs here.
  EXPECT_NE(ControlWord(0x0332), ArithmeticContext);
}

TEST(ControlWord, UnmaskedKeepsOnlyFlagsTheWordDoesNotMask) {
  const X87Flags all = X87Flags::FromBits(0x3F);
  // 0x3F without the masked 0x32 leaves 0x0D: invalid, zero-divide and overflow.
  EXPECT_EQ(ArithmeticContext.Unmasked(all),
            X87Flag::Invalid | X87Flag::ZeroDivide | X87Flags(X87Flag::Overflow));
  EXPECT_TRUE(ControlWord(0x037F).Unmasked(all).None());
}

TEST(X87Flags, LettersInIdzoupOrder) {
  EXPECT_EQ(X87Flags().Letters(), "-");
  EXPECT_EQ(X87Flags::FromBits(0x3F).Letters(), "idzoup");
  EXPECT_EQ((X87Flag::Precision | X87Flag::Invalid).Letters(), "ip");
}

using StartUp = testing_support::EngineTest;

TEST_P(StartUp, ResetThenLoadLeavesTheArithmeticContext) {
  // A word with other precision and rounding goes in first, so the check cannot pass on what the
  // engine held before.
  Engine().LoadControlWord(ControlWord(0x0C7F));
  numeric::EstablishArithmeticContext(Engine());
  EXPECT_EQ(Engine().CurrentControlWord(), ArithmeticContext);
  // Read back as the unit stores it: reserved bit 6 set, bits 13-15 clear.
  EXPECT_EQ(Engine().CurrentControlWord().Bits(), 0x1372);
  Engine().LoadControlWord(ControlWord(0xFFFF));
  // Bit 7 reads back clear as well.
  EXPECT_EQ(Engine().CurrentControlWord().Bits(), 0x1F7F);
  Engine().Reset();
  EXPECT_EQ(Engine().CurrentControlWord(), ControlWord(0x037F));
}

INSTANTIATE_FOR_ALL_ENGINES(StartUp);

}  // namespace
