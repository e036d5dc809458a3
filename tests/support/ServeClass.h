// Class objects for unit-test binaries, which have no class table: a test's class source
// answers a class identifier with ServeClass<T>.
#pragma once

#include "framework/ClassFactory.h"

namespace vxtest {
inline namespace serve_class_h {

// A new factory of T asked for iid.
template <class T>
HRESULT ServeClass(REFIID iid, void** out) {
  auto* factory = new KOVA::ClassFactory<T>();
  HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

}  // namespace serve_class_h
}  // namespace vxtest
