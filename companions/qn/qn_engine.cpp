/*
 * Opens and closes GEOS contexts, each paired with a heap record holding the latest error and
 * notice text GEOS reported through it. The opaque pointer callers receive is that record, and the
 * accessors cast it back to reach its handle or messages. Opening a context also sets a
 * process-wide started flag, which closing leaves set.
 */
#include "qn/qn.h"
#include "qn/qn_private.h"

#include <geos_c.h>

#include <atomic>
#include <cstring>
#include <new>

namespace {

std::atomic<bool> g_started{false};

constexpr size_t kMessageBytes = 1024;

struct QnContext {
  GEOSContextHandle_t handle = nullptr;
  char lastError[kMessageBytes] = {};
  char lastNotice[kMessageBytes] = {};
};

void StoreMessage(char* target, const char* message) {
  if (!message) message = "";
  size_t n = std::strlen(message);
  // A message of 1024 bytes or more is cut to 1023, leaving room for the terminator.
  if (n >= kMessageBytes) n = kMessageBytes - 1;
  std::memcpy(target, message, n);
  target[n] = '\0';
}

void OnError(const char* message, void* userdata) {
  StoreMessage(static_cast<QnContext*>(userdata)->lastError, message);
}

void OnNotice(const char* message, void* userdata) {
  StoreMessage(static_cast<QnContext*>(userdata)->lastNotice, message);
}

}  // namespace

int QN_Engine_Start(void) {
  g_started.store(true);
  return QN_OK;
}

int QN_Engine_Stop(void) {
  // Only the flag changes; open contexts keep their handles.
  g_started.store(false);
  return QN_OK;
}

bool QN_Engine_IsStarted(void) { return g_started.load(); }

int QN_Context_Open(void** context) {
  if (!context) return QN_BAD_ARGUMENT;
  *context = nullptr;
  QN_Engine_Start();
  QnContext* record = new (std::nothrow) QnContext;
  if (!record) return QN_ERROR;
  record->handle = GEOS_init_r();
  if (!record->handle) {
    delete record;
    return QN_ERROR;
  }
  GEOSContext_setErrorMessageHandler_r(record->handle, OnError, record);
  GEOSContext_setNoticeMessageHandler_r(record->handle, OnNotice, record);
  *context = record;
  return QN_OK;
}

int QN_Context_Close(void* context) {
  if (!context) return QN_BAD_ARGUMENT;
  QnContext* record = static_cast<QnContext*>(context);
  // The handle goes first, as its message handlers hold the record's address.
  GEOS_finish_r(record->handle);
  delete record;
  return QN_OK;
}

// The text stays until another error overwrites it, and the pointer is valid only until the
// context closes.
const char* QN_Context_LastError(void* context) {
  return context ? static_cast<QnContext*>(context)->lastError : nullptr;
}

const char* QN_Context_LastNotice(void* context) {
  return context ? static_cast<QnContext*>(context)->lastNotice : nullptr;
}

GEOSContextHandle_t QnGeosHandle(void* context) {
  return context ? static_cast<QnContext*>(context)->handle : nullptr;
}
