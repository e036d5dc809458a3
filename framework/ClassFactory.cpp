#include "framework/ClassFactory.h"

#include <cwchar>
#include <mutex>

namespace KOVA {

HRESULT vxPendingClassError(const wchar_t* name) {
  wchar_t source[256];
  swprintf(source, 256, L"kovaGeometry.%ls", name);
  return s_Error(source, L"vexa.hlp", E_NOTIMPL, VX_MSG_CLASS_NOT_AVAILABLE, 0, IID_IClassFactory);
}

HRESULT vxCreationFailed(HRESULT hr) {
  return vxGuardStatic(c_classFactorySource, IID_IClassFactory, [hr] { return hr; });
}

namespace {

// Constant-initialised and without destructors, so that the list serves factories made and
// destroyed by the library's load and unload steps whatever the order of static construction
// and destruction. Releasing a dropped instance must not destroy a singleton factory (the
// class table holds them until unload), which would wait for this lock.
std::mutex s_singletonFactoriesLock;
SingletonThreadEntries* s_singletonFactories = nullptr;

}  // namespace

void vxRegisterSingletonFactory(SingletonThreadEntries* factory) noexcept {
  std::scoped_lock guard(s_singletonFactoriesLock);
  factory->m_nextSingletonFactory = s_singletonFactories;
  s_singletonFactories = factory;
}

void vxUnregisterSingletonFactory(SingletonThreadEntries* factory) noexcept {
  std::scoped_lock guard(s_singletonFactoriesLock);
  for (SingletonThreadEntries** link = &s_singletonFactories; *link; link = &(*link)->m_nextSingletonFactory) {
    if (*link == factory) {
      *link = factory->m_nextSingletonFactory;
      break;
    }
  }
}

void vxDropThreadSingletons() {
  // Held throughout so that no factory goes away while it is asked.
  std::scoped_lock guard(s_singletonFactoriesLock);
  for (SingletonThreadEntries* f = s_singletonFactories; f; f = f->m_nextSingletonFactory) f->DropThreadInstance();
}

}  // namespace KOVA
