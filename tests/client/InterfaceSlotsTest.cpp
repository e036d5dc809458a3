// Slot layout of every public interface: a client compiled apart from the library calls each
// method by its position in the vtable, so a method that moves, appears or vanishes breaks
// every such client while both sides still compile.
//
// InterfaceSlots.inc holds one row per interface of include/vexa/: its base and the slot of
// each operation, taken from the interface's documented operation list where there is one,
// and from the header's own numbering only for the library's own interfaces that no list
// gives. The test reads the slot each method really has from its pointer to member, and the
// number of slots an interface has from a probe: the first virtual function that a class
// derived from it declares lands in the slot after the interface's last. On this platform's
// C++ ABI (the Itanium ABI that g++ and clang follow on x86-64) a pointer to a virtual member
// function is {1 + byte offset of its vtable entry, this adjustment}; a non-virtual one holds
// an (even) function address instead. Reading it needs no object and calls nothing, so no fake
// vtable is built and no sanitizer sees a call through a mistyped object. A pointer of another
// shape fails the test instead of passing silently.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "vexa/arrays.h"
#include "vexa/bag.h"
#include "vexa/bezier.h"
#include "vexa/buffer.h"
#include "vexa/circulararc.h"
#include "vexa/coordsys.h"
#include "vexa/ellipticarc.h"
#include "vexa/enumerators.h"
#include "vexa/environment.h"
#include "vexa/envelope.h"
#include "vexa/framework.h"
#include "vexa/geometry.h"
#include "vexa/geometry3d.h"
#include "vexa/geotransformation.h"
#include "vexa/gml.h"
#include "vexa/multipatch.h"
#include "vexa/patches.h"
#include "vexa/engine.h"
#include "vexa/graph.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/segments.h"
#include "vexa/server.h"
#include "vexa/spatialref.h"
#include "vexa/srcomponents.h"
#include "vexa/srfactory.h"
#include "vexa/transform2d.h"
#include "vexa/transformation.h"
#include "vexa/vrx.h"
#include "vexa/xml.h"

namespace {

// The vtable slot of a virtual member function, or -1 when pmf is not one on the primary
// vtable of its class.
template <class F>
long SlotOf(F pmf) {
  struct Representation {
    uintptr_t pointer;
    ptrdiff_t adjustment;
  };
  static_assert(sizeof(F) == sizeof(Representation), "a pointer to member is two words on this ABI");
  Representation r;
  std::memcpy(&r, &pmf, sizeof r);
  if ((r.pointer & 1) == 0 || r.adjustment != 0) return -1;
  return static_cast<long>((r.pointer - 1) / sizeof(void*));
}

// The base of an interface that has none (the 3D library's paths are no COM objects).
struct VxNoBase {};

// How many slots the interface has: the slot of a virtual function declared after all of its.
template <class I>
long SlotCount() {
  if constexpr (std::is_same_v<I, VxNoBase>) {
    return 0;
  } else {
    struct Probe : I {
      virtual void VxSlotProbe() = 0;
    };
    return SlotOf(&Probe::VxSlotProbe);
  }
}

enum class Source { documented, own, standard };

struct Method {
  const char* name;
  long expected;
  long actual;
};

struct Row {
  Source source;
  const char* name;
  const char* base;
  long first;  // -1: the row fixes only the slots it lists
  long end;
  long baseSlots;
  long slots;
  std::vector<Method> methods;
};

template <class B, class I>
constexpr bool c_extends = std::is_abstract_v<I> && (std::is_same_v<B, VxNoBase> || std::is_base_of_v<B, I>);

#define VX_ROW(source, I, B, first, end, ...)                                                   \
  Row {                                                                                          \
    source, #I, #B, first, end, SlotCount<B>(), SlotCount<I>(), [] {                             \
      static_assert(c_extends<B, I>, #I " derives from " #B);                                    \
      using T [[maybe_unused]] = I;                                                              \
      return std::vector<Method>{__VA_ARGS__};                                                   \
    }()                                                                                          \
  }
#define VX_DOCUMENTED(...) VX_ROW(Source::documented, __VA_ARGS__)
#define VX_OWN(...) VX_ROW(Source::own, __VA_ARGS__)
#define VX_STANDARD(...) VX_ROW(Source::standard, __VA_ARGS__)
#define VX_SLOT(m, slot) Method{#m, slot, SlotOf(&T::m)}

const std::vector<Row>& Rows() {
  static const std::vector<Row> table = {
#include "InterfaceSlots.inc"
  };
  return table;
}

#undef VX_SLOT
#undef VX_STANDARD
#undef VX_OWN
#undef VX_DOCUMENTED
#undef VX_ROW

// Arguments, where a slot once took other ones: a client compiled apart passes exactly these.
template <class F, class G>
constexpr bool c_same = std::is_same_v<F, G>;
static_assert(c_same<decltype(&IWin32Shape::ExportToWin32Shape),
                     HRESULT (IWin32Shape::*)(ITransformation*, IEnvelope*, LONG*, BYTE**, short, short*)>);
static_assert(c_same<decltype(&ITopologicalOperator2::ConstructBuffers),
                     HRESULT (ITopologicalOperator2::*)(LONG, double*, IEnumGeometry**)>);
static_assert(c_same<decltype(&IConstructMultipoint::ConstructIntersectionEx),
                     HRESULT (IConstructMultipoint::*)(ISegment*, kovaSegmentExtension, ISegment*,
                                                       kovaSegmentExtension, double*, double*, LONG*)>);
static_assert(c_same<decltype(&IConstructMultipoint::ConstructIntersection),
                     HRESULT (IConstructMultipoint::*)(ISegment*, kovaSegmentExtension, ISegment*,
                                                       kovaSegmentExtension, VARIANT*, VARIANT*, VARIANT*)>);
static_assert(c_same<decltype(&IKOVASegment::ImportFromKOVASegment),
                     HRESULT (IKOVASegment::*)(WKSPoint*, WKSPoint*, double*, double*, LONG*, LONG, BYTE*, LONG*)>);
static_assert(c_same<decltype(&ITopologicalSegment::BreakOverlap),
                     HRESULT (ITopologicalSegment::*)(ITopologicalSegment*, ITopologicalSegment*,
                                                      ITopologicalSegment**, LONG*)>);
static_assert(c_same<decltype(&ITransform3D::ProjectToPlane),
                     HRESULT (ITransform3D::*)(IPoint*, IVector3D*, IVector3D*, IGeometry**)>);

// The point forms' element types: device coordinates are 32-bit whatever `long` is here.
static_assert(c_same<decltype(&ITransformation::TransformPointsFI),
                     HRESULT (ITransformation::*)(kovaTransformDirection, LONG, double*, LONG*)>);
static_assert(c_same<decltype(&ITransformation::TransformPointsIF),
                     HRESULT (ITransformation::*)(kovaTransformDirection, LONG, LONG*, double*)>);

// Every operation a row names sits at the slot the row gives; a complete row also fixes where
// the interface starts (right after its base) and where it ends, so nothing was added between
// or after the operations.
void CheckRows(Source source) {
  for (const Row& row : Rows()) {
    if (row.source != source) continue;
    SCOPED_TRACE(row.name);
    for (const Method& m : row.methods) EXPECT_EQ(m.actual, m.expected) << m.name;
    if (row.first < 0) continue;
    EXPECT_EQ(row.baseSlots, row.first) << "slots of " << row.base;
    EXPECT_EQ(row.slots, row.end) << "slots of " << row.name;
    // A complete row names every slot from first to end, in order.
    ASSERT_EQ(static_cast<long>(row.methods.size()), row.end - row.first);
    for (size_t k = 0; k < row.methods.size(); ++k)
      EXPECT_EQ(row.methods[k].expected, row.first + static_cast<long>(k)) << row.methods[k].name;
  }
}

TEST(InterfaceSlots, OperationsSitWhereTheirDocumentedListsPutThem) { CheckRows(Source::documented); }

TEST(InterfaceSlots, OwnInterfacesKeepTheirHeaderNumbering) { CheckRows(Source::own); }

TEST(InterfaceSlots, StandardInterfacesHaveTheStandardLayout) { CheckRows(Source::standard); }

// The reading itself: an inherited operation keeps its base's slot, and the probe counts the
// slots of an interface with and without own operations.
TEST(InterfaceSlots, ReadsInheritedSlotsAndCounts) {
  EXPECT_EQ(SlotOf(&IPoint::AddRef), 1);
  EXPECT_EQ(SlotOf(&IEnumSplitPoint::Next), 3);
  EXPECT_EQ(SlotCount<IUnknown>(), 3);
  EXPECT_EQ(SlotCount<IGeometry>(), 15);
  EXPECT_EQ(SlotCount<IMultipoint>(), SlotCount<IGeometry>());
}

// Every interface a public header declares has a complete row (documented, own or standard),
// so each of its slots is checked, and only one. A forward declaration is no interface.
TEST(InterfaceSlots, EveryDeclaredInterfaceHasOneCompleteRow) {
  // The name after a line's prefix, when the line declares something with a body.
  auto nameAfter = [](const std::string& line, const std::string& prefix) -> std::string {
    if (line.compare(0, prefix.size(), prefix) != 0 || line.find('{') == std::string::npos) return {};
    size_t end = prefix.size();
    while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')) ++end;
    return line.substr(prefix.size(), end - prefix.size());
  };
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(VEXA_PUBLIC_HEADERS)) {
    if (entry.path().extension() != ".h") continue;
    std::ifstream file(entry.path());
    for (std::string line; std::getline(file, line);) {
      std::string name = nameAfter(line, "struct I");
      if (!name.empty()) names.insert("I" + name);
      // The typed arrays are declared through macros, one line each.
      for (const std::string array : {"VX_DECLARE_OBJECT_ARRAY(", "VX_DECLARE_VALUE_ARRAY("}) {
        const size_t comma = line.find(',');
        if (line.compare(0, array.size(), array) == 0 && comma != std::string::npos)
          names.insert(line.substr(array.size(), comma - array.size()));
      }
    }
  }
  ASSERT_GT(names.size(), 200u) << "headers read from " << VEXA_PUBLIC_HEADERS;
  std::multiset<std::string> complete;
  for (const Row& row : Rows())
    if (row.first >= 0) complete.insert(row.name);
  for (const std::string& name : names) EXPECT_EQ(complete.count(name), 1u) << name;
  for (const std::string& name : complete) EXPECT_EQ(names.count(name), 1u) << name << " is declared nowhere";
}

}  // namespace
