// The exceptions the framework throws. Each carries a fixed text and allocates nothing, so it
// can be thrown when memory is short; the exception guard of the interface methods turns them
// into result codes (a lack of memory or resources into E_OUTOFMEMORY, the rest into E_FAIL).
#pragma once

#include <exception>
#include <new>

// Memory or another per-process resource (a thread-local slot) is exhausted.
class VxOutOfMemory : public std::bad_alloc {
 public:
  explicit VxOutOfMemory(const char* text) noexcept : m_text(text) {}
  const char* what() const noexcept override { return m_text; }

 private:
  const char* m_text;
};

// An operation that the object's state does not allow (growing a buffer it does not own).
class VxUsageError : public std::exception {
 public:
  explicit VxUsageError(const char* text) noexcept : m_text(text) {}
  const char* what() const noexcept override { return m_text; }

 private:
  const char* m_text;
};
