// Topology engine: our engine API over the GEOS C API. No GEOS type appears here.
#pragma once

#include <cstdint>

// Answers of the start, stop and context calls.
enum QN_Code { QN_OK = 0, QN_ERROR = 1, QN_NOT_STARTED = 2, QN_BAD_ARGUMENT = 3 };

// The status of every shape operation: code 0 is success whatever the category.
struct QN_Status {
  int32_t category;
  int32_t code;
};
inline constexpr QN_Status QN_Success{0, 0};
// GEOS answered nothing or threw (a topology exception): the operation may be retried on copies.
inline constexpr QN_Status QN_TopologyFailure{3, 109};
// Non-finite or malformed input, refused before GEOS sees it.
inline constexpr QN_Status QN_BadInput{2, 13};
inline constexpr QN_Status QN_OutOfMemory{0, 2};

// Process-wide started flag; both are idempotent and answer QN_OK.
int QN_Engine_Start(void);
int QN_Engine_Stop(void);
bool QN_Engine_IsStarted(void);

// A new engine context for the calling thread (the caller keeps it in its thread's globals
// record); starts the engine when needed. QN_BAD_ARGUMENT for a null out pointer, QN_ERROR
// when the context cannot be made (*context is then null).
int QN_Context_Open(void** context);
// Ends a context from QN_Context_Open; QN_BAD_ARGUMENT for null.
int QN_Context_Close(void* context);
// The last error message the engine reported in this context ("" when none), null for a null
// context. Valid until the next call into the context.
const char* QN_Context_LastError(void* context);
// The last notice (warning) message, with the same rules.
const char* QN_Context_LastNotice(void* context);
