/*
 * Expands the shared name list into static BSTR buffers and the constants that point at them,
 * defining what the header declares.
 */
#include "server/ServerVocabulary.h"

#include "obcore/obstaticbstr.h"

namespace KOVA {

namespace server {

#define VX_SERVER_DEFINE_NAME(id, literal)                   \
  namespace {                                                \
  constinit StaticBstr s_##id = MakeStaticBstr(literal);     \
  }                                                          \
  constinit const BSTR c_##id = s_##id.text;
VX_SERVER_NAMES(VX_SERVER_DEFINE_NAME)
#undef VX_SERVER_DEFINE_NAME

}  // namespace server

}  // namespace KOVA
