// The exceptions the framework throws. Each carries a fixed text and allocates nothing, so it
// can be thrown when memory is short; the exception guard of the interface methods turns them
// into result codes (a lack of memory or resources into E_OUTOFMEMORY, the rest into E_FAIL).
#pragma once

#include <exception>
#include <new>

namespace KOVA {

template <class Base>
class VxFixedTextError : public Base {
 public:
  explicit VxFixedTextError(const char* text) noexcept : m_text(text) {}
  const char* what() const noexcept override { return m_text; }

 private:
  const char* m_text;
};

// Memory or another per-process resource (a thread-local slot) is exhausted.
using VxOutOfMemory = VxFixedTextError<std::bad_alloc>;
// An operation that the object's state does not allow (growing a buffer it does not own).
using VxUsageError = VxFixedTextError<std::exception>;

}  // namespace KOVA
