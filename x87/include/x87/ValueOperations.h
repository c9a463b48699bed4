#pragma once

// The value operations, the one list of them. Each entry is
//
//   X(Method, Case, name, c, Operands, Result, hardware)
//
//   Method    the engine's function (X87Engine::Method) and the model's
//             (model::op::Method, in the library's model/ValueOperations.h)
//   Case      its enumerator in the case tables' list of operations
//   name      the name the case tables give it
//   c         the C interface's call: x87_c in x87.h, x87_hw_c in
//             x87_hardware.h
//   Operands  Two extended values (a = ST(0), b the source), One (x), YX
//             (y = ST(1), x = ST(0), as the functions of two name them), or
//             the memory operand of a load: I16, I32, I64, F32, F64
//   Result    its form: Extended, a value; Int64 or Store16/32/64, the bits
//             a store writes; Comparison; Remainder, a value with quotient
//             bits and C2; Extract, two values pushed; Class, examine's;
//             Reduced, a value with C2 (out of range: the operand left as it
//             is); ReducedPushed, the same with a value pushed over it that
//             the result leaves out (fptan's 1.0); ReducedPair, two values
//             with C2 (fsincos: the sine, then the cosine pushed)
//   hardware  the instruction on the host's unit, in the form the result's
//             form runs it (with ST(0) = a, ST(1) = b where there are two)
//
// From it follow the engine interface and its engines, the C interface, the
// case tables' names, widths and dispatch. Adding an operation is an entry
// here, its model function, and a form for its result where none fits yet.
// The list is two: the operations whose results the model gives bit for
// bit, and the transcendentals, whose results are faithful to the
// processor's (within one unit in the last place; their flags and C2
// exact), which bit-exact checks leave out.
#define X87_VALUE_OPERATIONS(X) X87_BIT_EXACT_OPERATIONS(X) X87_TRANSCENDENTAL_OPERATIONS(X)

#define X87_BIT_EXACT_OPERATIONS(X)                                                \
  X(Add, Add, "add", fadd, Two, Extended, "fadd %%st(1), %%st")                    \
  X(Subtract, Sub, "sub", fsub, Two, Extended, "fsub %%st(1), %%st")               \
  X(Multiply, Mul, "mul", fmul, Two, Extended, "fmul %%st(1), %%st")               \
  X(Divide, Div, "div", fdiv, Two, Extended, "fdiv %%st(1), %%st")                 \
  X(RoundToIntegral, Rint, "rint", frndint, One, Extended, "frndint")              \
  /* Out of range or NaN raises invalid and gives 8000000000000000. */             \
  X(StoreInt64, Fist, "fist", fist64, One, Int64, "fistpll")                       \
  X(LoadInt32, FromI32, "fromi32", fild32, I32, Extended, "fildl")                 \
  X(LoadDouble, FromF64, "fromf64", fld64, F64, Extended, "fldl")                  \
  /* The ordered compare: any NaN operand raises invalid. */                       \
  X(Compare, Cmp, "cmp", fcom, Two, Comparison, "fcompp")                          \
  X(SquareRoot, Sqrt, "sqrt", fsqrt, One, Extended, "fsqrt")                       \
  /* Stores round by the rounding control, into the smaller format's range; */     \
  /* the precision control does not apply. */                                      \
  X(StoreFloat, ToF32, "tof32", fst32, One, Store32, "fstps")                      \
  X(StoreDouble, ToF64, "tof64", fst64, One, Store64, "fstpl")                     \
  /* Loads, all exact. */                                                          \
  X(LoadFloat, FromF32, "fromf32", fld32, F32, Extended, "flds")                   \
  X(LoadInt16, FromI16, "fromi16", fild16, I16, Extended, "filds")                 \
  X(LoadInt64, FromI64, "fromi64", fild64, I64, Extended, "fildll")                \
  X(StoreInt16, Fist16, "fist16", fist16, One, Store16, "fistps")                  \
  X(StoreInt32, Fist32, "fist32", fist32, One, Store32, "fistpl")                  \
  /* The integer stores that always truncate, whatever the rounding control. */    \
  X(StoreTruncatedInt16, Fisttp16, "fisttp16", fisttp16, One, Store16, "fisttps")  \
  X(StoreTruncatedInt32, Fisttp32, "fisttp32", fisttp32, One, Store32, "fisttpl")  \
  X(StoreTruncatedInt64, Fisttp64, "fisttp64", fisttp64, One, Store64, "fisttpll") \
  /* The unordered compare: only a signalling NaN raises invalid. */               \
  X(UnorderedCompare, Ucom, "ucom", fucom, Two, Comparison, "fucompp")             \
  /* a rem b with the quotient truncated, and with it rounded to nearest. */       \
  X(PartialRemainder, Prem, "prem", fprem, Two, Remainder, "fprem")                \
  X(IeeePartialRemainder, Prem1, "prem1", fprem1, Two, Remainder, "fprem1")        \
  /* a * 2^trunc(b). */                                                            \
  X(Scale, Scale, "scale", fscale, Two, Extended, "fscale")                        \
  X(Extract, Xtract, "xtract", fxtract, One, Extract, "fxtract")                   \
  X(Absolute, Abs, "abs", fabs, One, Extended, "fabs")                             \
  X(ChangeSign, Chs, "chs", fchs, One, Extended, "fchs")                           \
  X(Examine, Xam, "xam", fxam, One, Class, "fxam")

// The trigonometric ones after the processor's reduction by its 66-bit pi;
// C2 set for |x| >= 2^63, the operand left as it is and nothing pushed.
// fpatan: atan2(y, x); fyl2x: y log2 x; fyl2xp1: y log2(1 + x); all three
// pop, leaving the result where y was.
#define X87_TRANSCENDENTAL_OPERATIONS(X)                                  \
  X(Sine, Fsin, "fsin", fsin, One, Reduced, "fsin")                       \
  X(Cosine, Fcos, "fcos", fcos, One, Reduced, "fcos")                     \
  X(SineCosine, Fsincos, "fsincos", fsincos, One, ReducedPair, "fsincos") \
  X(Tangent, Fptan, "fptan", fptan, One, ReducedPushed, "fptan")          \
  X(Arctangent, Fpatan, "fpatan", fpatan, YX, Extended, "fpatan")         \
  X(TwoToXMinusOne, F2xm1, "f2xm1", f2xm1, One, Extended, "f2xm1")        \
  X(YLog2X, Fyl2x, "fyl2x", fyl2x, YX, Extended, "fyl2x")                 \
  X(YLog2XPlus1, Fyl2xp1, "fyl2xp1", fyl2xp1, YX, Extended, "fyl2xp1")

// An entry's operands as parameters and as arguments.
#define X87_OPERANDS_Two Extended80 a, Extended80 b
#define X87_OPERANDS_One Extended80 x
#define X87_OPERANDS_YX Extended80 y, Extended80 x
#define X87_OPERANDS_I16 std::int16_t n
#define X87_OPERANDS_I32 std::int32_t n
#define X87_OPERANDS_I64 std::int64_t n
#define X87_OPERANDS_F32 std::uint32_t bits
#define X87_OPERANDS_F64 std::uint64_t bits
#define X87_ARGUMENTS_Two a, b
#define X87_ARGUMENTS_One x
#define X87_ARGUMENTS_YX y, x
#define X87_ARGUMENTS_I16 n
#define X87_ARGUMENTS_I32 n
#define X87_ARGUMENTS_I64 n
#define X87_ARGUMENTS_F32 bits
#define X87_ARGUMENTS_F64 bits

// An entry's result form as the engine's result type.
#define X87_RESULT_Extended ExtendedResult
#define X87_RESULT_Int64 Int64Result
#define X87_RESULT_Store16 StoreResult
#define X87_RESULT_Store32 StoreResult
#define X87_RESULT_Store64 StoreResult
#define X87_RESULT_Comparison ComparisonResult
#define X87_RESULT_Remainder RemainderResult
#define X87_RESULT_Extract ExtractResult
#define X87_RESULT_Class ExamineResult
#define X87_RESULT_Reduced ReducedResult
#define X87_RESULT_ReducedPushed ReducedResult
#define X87_RESULT_ReducedPair ReducedPairResult

// An engine's function for an entry: X87_VALUE_OPERATIONS(X87_ENGINE_OVERRIDE)
// declares them all in a class derived from X87Engine.
#define X87_ENGINE_FUNCTION(Method, Operands, Result) \
  X87_RESULT_##Result Method(X87_OPERANDS_##Operands, ControlWord word) const
#define X87_ENGINE_OVERRIDE(Method, Case, name, c, Operands, Result, hardware) \
  X87_ENGINE_FUNCTION(Method, Operands, Result) override;
