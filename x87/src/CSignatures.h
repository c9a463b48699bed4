#pragma once

// The C interface's call for an entry of the value operations' list
// (x87/ValueOperations.h), as x87.h and x87_hardware.h declare it:
// X87_C_CALL(prefix, c, Operands, Result) names x87_c or x87_hw_c with its
// parameters. The control word comes after the operands, but for fxam,
// which takes none; a call that pushes two values gives the second through
// a pointer after it. The functions of two take ST(1) first, as they are
// named: fpatan(y, x) is atan2(y, x).
#include "x87/x87.h"

#define X87_C_OPERANDS_Two x87_f80 a, x87_f80 b
#define X87_C_OPERANDS_One x87_f80 a
#define X87_C_OPERANDS_YX x87_f80 y, x87_f80 x
#define X87_C_OPERANDS_I16 int16_t n
#define X87_C_OPERANDS_I32 int32_t n
#define X87_C_OPERANDS_I64 int64_t n
#define X87_C_OPERANDS_F32 uint32_t bits
#define X87_C_OPERANDS_F64 uint64_t bits

#define X87_C_RESULT_Extended x87_result
#define X87_C_RESULT_Int64 x87_bits_result
#define X87_C_RESULT_Store16 x87_bits_result
#define X87_C_RESULT_Store32 x87_bits_result
#define X87_C_RESULT_Store64 x87_bits_result
#define X87_C_RESULT_Comparison uint16_t
#define X87_C_RESULT_Remainder x87_result
#define X87_C_RESULT_Extract x87_result
#define X87_C_RESULT_Class uint16_t
#define X87_C_RESULT_Reduced x87_result
#define X87_C_RESULT_ReducedPushed x87_result
#define X87_C_RESULT_ReducedPair x87_result

// What follows the operands.
#define X87_C_AFTER_Extended , uint16_t cw
#define X87_C_AFTER_Int64 , uint16_t cw
#define X87_C_AFTER_Store16 , uint16_t cw
#define X87_C_AFTER_Store32 , uint16_t cw
#define X87_C_AFTER_Store64 , uint16_t cw
#define X87_C_AFTER_Comparison , uint16_t cw
#define X87_C_AFTER_Remainder , uint16_t cw
#define X87_C_AFTER_Extract , uint16_t cw, x87_f80 *significand
#define X87_C_AFTER_Class
#define X87_C_AFTER_Reduced , uint16_t cw
#define X87_C_AFTER_ReducedPushed , uint16_t cw
#define X87_C_AFTER_ReducedPair , uint16_t cw, x87_f80 *cosine

#define X87_C_CALL(prefix, c, Operands, Result) \
  X87_C_RESULT_##Result prefix##c(X87_C_OPERANDS_##Operands X87_C_AFTER_##Result)
