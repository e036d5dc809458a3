// The multipatch: a three-dimensional surface geometry kept whole in one multipatch shape
// buffer (MultiPatchBuffer), answering the shape-buffer, stream, clone and basic geometry
// interfaces. What waits for the multipatch geometry operations answers E_NOTIMPL with its
// record through the pending mixins.
#pragma once

#include "framework/ClassFactory.h"
#include "framework/Unknown.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry3d/multipatch/MultiPatchBuffer.h"
#include "geometry3d/multipatch/MultiPatchInfo.h"
#include "vexa/geometry.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

namespace KOVA {

template <class T>
class VRXShapePending : public IVRXShape {
 public:
  HRESULT ExportToVRXShape(IUnknown*, WKSEnvelope*, LONG, LONG_PTR, IUnknown** geometry) override {
    if (geometry) *geometry = nullptr;
    return PendingAnswer(static_cast<T*>(this), IID_IVRXShape);
  }
  HRESULT DbgIsSlowMode(VARIANT_BOOL* slow) override {
    if (slow) *slow = VARIANT_FALSE;
    return S_FALSE;
  }
};

template <class T>
class Win32ShapePending : public IWin32Shape {
 public:
  HRESULT ExportToWin32Shape(ITransformation*, IEnvelope*, LONG*, BYTE**, short, short*) override {
    return PendingAnswer(static_cast<T*>(this), IID_IWin32Shape);
  }
};

class MultiPatch : public Unknown,
                   public ShapeForms<MultiPatch>,
                   public Win32ShapePending<MultiPatch>,
                   public PersistStreamBase<MultiPatch>,
                   public IGeometry5,
                   public MAwareMask<MultiPatch>,
                   public IZAware,
                   public PointIDAwareMask<MultiPatch>,
                   public CloneBase<MultiPatch>,
                   public IAttributeAwareness,
                   public Transform2DPending<MultiPatch>,
                   public Transform3DPending<MultiPatch>,
                   public IZCollection,
                   public IMCollection,
                   public IXMLSerialize,
                   public XMLVersionSupport90,
                   public HitTestPending<MultiPatch>,
                   public ProximityOperator3DPending<MultiPatch>,
                   public RelationalOperator3DPending<MultiPatch>,
                   public VRXShapePending<MultiPatch>,
                   public GeneralMultiPatchInfoImpl<MultiPatch> {
 public:
  static constexpr short cCurVers = 2;

  explicit MultiPatch(IUnknown* outer);
  MultiPatch(const MultiPatch& other);
  ~MultiPatch() override;

  VX_DECLARE_GEOMETRY_OBJECT(MultiPatch)
  VX_DECLARE_IGEOMETRY5
  VX_PENDING_PROJECTION

  // Awareness as kovaAttr bits (Z 128, M 64, ID 16) of the type word.
  LONG Awareness() const;
  const MultiPatchFormat::MultiPatchBuffer& Buffer() const { return m_buffer; }

  // IKOVAShape2 (the pass-on entries come from ShapeForms)
  VX_DECLARE_IKOVASHAPE2

  VX_DECLARE_IPERSISTSTREAM
  VX_DECLARE_ICLONE

  // ---- MultiPatchXml.cpp ----
  // The binary form ("MultiPatchB": the shape buffer, through the bounded reader) is live; the
  // normal form ("MultiPatchN": the parts as patch objects in a surface patch array) waits for
  // the patch classes and answers E_NOTIMPL with its record, writing and reading nothing.
  VX_DECLARE_IXMLSERIALIZE
  // ---- end MultiPatchXml.cpp ----

  // ---- MultiPatchAwareness.cpp ----
  // IMAware, IZAware, IPointIDAware, IAttributeAwareness: a multipatch is always Z aware; a
  // switch that needs a section missing rebuilds the buffer, one that turns awareness off
  // keeps the section.
  VX_DECLARE_IMAWARE_REST
  HRESULT get_ZAware(VARIANT_BOOL* aware) override;
  VX_DECLARE_IZAWARE_REST
  VX_DECLARE_IPOINTIDAWARE_REST
  VX_DECLARE_IATTRIBUTEAWARENESS
  // IZCollection, IMCollection
  HRESULT get_ZMin(double* z) override;
  HRESULT get_ZMax(double* z) override;
  HRESULT MultiplyZs(double factor) override;
  HRESULT OffsetZs(double offset) override;
  HRESULT get_MMin(double* m) override;
  HRESULT get_MMax(double* m) override;
  HRESULT MultiplyMs(double factor) override;
  HRESULT OffsetMs(double offset) override;
  // ---- end MultiPatchAwareness.cpp ----

 private:
  HRESULT Pending(REFIID iid) { return PendingAnswer(this, iid); }
  // Every change of the buffer drops what was derived from it.
  void Changed();
  HRESULT ShapeSize(LONG flags, LONG* size, REFIID iid);
  // Sets the type word's modifier bits and rebuilds when a section they ask for is missing.
  HRESULT SetModifiers(uint32_t modifiers, REFIID iid);
  HRESULT NoMs();
  HRESULT NoIDs();

  MultiPatchFormat::MultiPatchBuffer m_buffer;
  MultiPatchFormat::SectionOffsets m_offsets;
  ISpatialReference* m_sr = nullptr;
  VARIANT_BOOL m_changed = VARIANT_FALSE;
  bool m_knownSimple = false;
};

}  // namespace KOVA
