// The spatial reference without a coordinate system: it carries only the precision model
// (XY, Z and M grids on a 32- or 64-bit range, and a tolerance per dimension) that every
// geometry's spatial reference supplies.
#pragma once

#include <atomic>

#include "framework/Unknown.h"
#include "hx/hx.h"
#include "spatialref/CoordSysDeclarations.h"
#include "spatialref/PrecisionImpl.h"
#include "spatialref/PrecisionModel.h"
#include "obcore/obstring.h"
#include "obcore/wks.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

namespace KOVA {

class UnknownCoordinateSystem : public Unknown,
                                public IClone,
                                public ICompareCoordinateSystems,
                                public ISpatialReference2,
                                public ISpatialReference2GEN,
                                public IUnknownCoordinateSystem,
                                public IKOVASpatialReference,
                                public IKOVASpatialReferenceGEN,
                                public IPersistStream,
                                public IControlPrecision3,
                                public IXMLSerialize,
                                public IXMLVersionSupport,
                                public ISpatialReferenceTolerance,
                                public ISpatialReferenceResolution,
                                public IConstructUnknownCoordinateSystem,
                                public IKOVAPrecisionImpl,
                                private PrecisionPolicy {
 public:
  // Stream version written for document versions 0, 1 and 2.
  static constexpr short cSupportedVersions[3] = {1, 1, 3};
  // Longest name, alias, abbreviation or remarks a stream may carry, in characters.
  static constexpr ULONG c_maxStoredChars = 1023;

  explicit UnknownCoordinateSystem(IUnknown* outer);
  ~UnknownCoordinateSystem() override;

  VX_DELEGATE_IUNKNOWN

  VX_DECLARE_SPATIALREF_OBJECT(UnknownCoordinateSystem)

  // IClone, ICompareCoordinateSystems
  VX_DECLARE_ICLONE_AND_COMPARE

  // ISpatialReferenceInfo, ISpatialReference
  VX_DECLARE_ISPATIALREFERENCE

  // IKOVASpatialReference, IKOVASpatialReferenceGEN
  VX_DECLARE_IKOVASPATIALREFERENCE

  // IPersistStream
  VX_DECLARE_IPERSISTSTREAM_SPATIALREF

  // IXMLSerialize, IXMLVersionSupport
  VX_DECLARE_IXMLSERIALIZE_SPATIALREF

  // ISpatialReferenceResolution
  HRESULT ConstructFromHorizon() override;

  // IConstructUnknownCoordinateSystem
  HRESULT ConstructFromEnvelope(IEnvelope* envelope) override;

  // IKOVAPrecisionImpl
  HxCoordRefEx* GetPrecisionPair() override { return &m_precision.Pair(); }

  // The precision operations of ISpatialReference, ISpatialReference2(GEN), IControlPrecision3,
  // ISpatialReferenceTolerance and ISpatialReferenceResolution.
  VX_FORWARD_PRECISION_MODEL(m_precision)

  // Where the XY tolerance is kept, for readers that must see a change without asking the
  // object (the shared default grids' published tolerance).
  const double* XYToleranceCell() { return &m_precision.XYTolerance(); }

 private:
  struct StreamContent;

  // Precision policy: a grid without units, so standard and native units are one; PCS-like
  // defaults; the same grids, exactly, for precision equality; partners checked strictly.
  double XYNativePerStandard() override { return 1.0; }
  double DefaultXYResolution(bool highPrecision) override;
  double DefaultXYTolerance() override { return 0.001; }
  WKSPoint HorizonOrigin() override { return m_horizonOrigin; }
  bool RaiseToleranceAfterSetXY(double tolerance, double /*units*/) override { return tolerance != tolerance; }
  unsigned short SetFalseOriginMessage(HRESULT hr) override;
  bool ComparableGrid(ISpatialReference* /*other*/) override { return true; }
  bool StrictPartners() override { return true; }
  bool ExactPrecisionEquality() override { return true; }
  bool ZUnitsAtLeastOne() override { return true; }

  HRESULT ReadStream(IStream* stream, StreamContent& content);
  HRESULT SaveChecked(IStream* stream);

  PrecisionModel m_precision;
  WKSPoint m_horizonOrigin{};
  BString m_alias;
  BString m_abbreviation;
  BString m_remarks;
  BString m_name;
};

// A grid for geometries without a spatial reference, chosen under the engine's lock: the first
// of five shared grids (64-bit, XY, Z and M domains of +-2^k for k = 33, 37, 41, 45, 49) whose
// XY domain holds the extent. A finite extent beyond every square gets a new grid of its own
// (XY domain set from the extent, Z and M domains its X range); the shared grids never change. An extent
// with NaN or infinite bounds gets the largest square. Null only when memory runs out; the
// caller releases it.
void g_SelectDefaultGrid(const WKSEnvelope& extent, ISpatialReference** grid);
// The XY tolerance of the grid g_SelectDefaultGrid chooses for extent. Once the shared grids
// exist they are read without the lock and without a reference: the per-call cost of a pairwise
// operation on geometries without a spatial reference. Records no error.
double g_DefaultGridXYTolerance(const WKSEnvelope& extent);

// The smallest shared grid's XY domain and tolerance, published once that grid is made (its
// domain never changes after). Pairwise calls on small geometries without a reference read them inline.
struct SmallestDefaultGrid {
  std::atomic<bool> made{false};
  WKSEnvelope domain{};
  // The grid's own tolerance, read where it is kept: a client may change a shared grid's.
  const double* xyTolerance = nullptr;
};
extern SmallestDefaultGrid g_smallestDefaultGrid;

// g_DefaultGridXYTolerance of WKS::Union(a, b), without a call, when the smallest shared grid
// exists and holds that union (a box with a NaN bound is empty and adds nothing, as in the
// union; both empty is no union); false otherwise, and the caller asks g_DefaultGridXYTolerance.
inline bool g_DefaultGridXYToleranceOfBoxes(const WKSEnvelope& a, const WKSEnvelope& b, double* tolerance) {
  if (!g_smallestDefaultGrid.made.load(std::memory_order_acquire)) return false;
  // False for a box with a NaN bound, empty ones included: those are looked at only then.
  auto inside = [](const WKSEnvelope& e) {
    const WKSEnvelope& d = g_smallestDefaultGrid.domain;
    return d.XMin <= e.XMin && e.XMax <= d.XMax && d.YMin <= e.YMin && e.YMax <= d.YMax;
  };
  const bool inA = inside(a), inB = inside(b);
  if (!(inA && inB) && !(inA && WKS::IsEmpty(b)) && !(inB && WKS::IsEmpty(a))) return false;
  *tolerance = *g_smallestDefaultGrid.xyTolerance;
  return true;
}

// The two deviations curves are densified with before an engine run, from the XY tolerance of
// sr and its default XY tolerance (read on a private copy: sr is never changed, so no lock is
// taken): the finer is half the smaller of the two, the coarser the larger; a NaN tolerance
// gives half the default and the default. Both NaN for a null sr or one without tolerances.
void g_DefineDensificationTolerances(ISpatialReference* sr, double& tolerance1, double& tolerance2);

}  // namespace KOVA
