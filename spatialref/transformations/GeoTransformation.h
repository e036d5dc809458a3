// A geographic (datum) transformation over one engine definition: a name, two geographic
// coordinate systems, a method and sixteen parameter slots. The class is creatable itself and
// is the base of the ten method classes (GeoTransformationMethods.h), which override the
// virtual operations below where their method differs; every operation that the family
// shares is written here once.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/NumericConstants.h"
#include "framework/Unknown.h"
#include "qv/qv.h"
#include "spatialref/transformations/TransformationDeclarations.h"
#include "vexa/geotransformation.h"
#include "vexa/spatialref.h"
#include "vexa/srcomponents.h"
#include "vexa/xml.h"

namespace KOVA {

// Owns an engine definition until it is handed on.
struct GeoDefinitionDeleter {
  void operator()(qv_struct_t* definition) const { qv_struct_del(definition); }
};
using OwnedDefinition = std::unique_ptr<qv_struct_t, GeoDefinitionDeleter>;

// Message numbers of the transformations' error records.
enum GeoTransformationMessage : unsigned short {
  VX_MSG_GT_AUTHORITY_UNDEFINED = 313,  // Define without a definition (VX_E_UNDEFINED)
  VX_MSG_GT_NOT_CREATABLE = 407,        // a definition the engine cannot make
  VX_MSG_GT_NOT_PERSISTABLE = 419,      // IsEqual/Assign with an object without a stream form
  VX_MSG_GT_STREAM_VERSION = 452,       // a stream of a later version
  VX_MSG_GT_GRID_NAME_TOO_LONG = 468,   // a grid dataset name of 63 characters or more
  VX_MSG_GT_UNDEFINED = 470,            // Unload / parameters without a definition
  // ---- GeoTransformation.cpp: messages ----
  VX_MSG_GT_GRID_MISSING = 60930,        // a grid file is not found (its name follows the text)
  VX_MSG_GT_ENGINE_REFUSED = 60931,      // the engine cannot run the definition
  VX_MSG_GT_DEFINITION_REFUSED = 60932,  // the engine refused a changed definition
  VX_MSG_GT_NAME_NOT_TEXT = 60933,       // a name that is no Unicode text
  VX_MSG_GT_NO_GRID_SLOT = 60934,        // a grid dataset name for a method without a grid
  VX_MSG_GT_FOREIGN_REFERENCE = 60938,   // an end that is not this library's coordinate system
  // ---- end GeoTransformation.cpp ----
  // ---- GeoTransformationPoints.cpp: messages ----
  VX_MSG_GT_ARRAY_TYPE = 60940,       // a SAFEARRAY of another element type or shape
  VX_MSG_GT_ARRAY_SHORT = 60941,      // an output array shorter than the input
  VX_MSG_GT_NEGATIVE_COUNT = 60942,   // a negative point count
  VX_MSG_GT_POINTS_MISSING = 60944,   // null point arrays with a count
  // ---- end GeoTransformationPoints.cpp ----
  // ---- GeoTransformationForms.cpp: messages ----
  VX_MSG_GT_STREAM_DAMAGED = 60935,      // a short read, a bad length or a NUL in the text
  VX_MSG_GT_STREAM_TEXT_UNREADABLE = 60936,  // a stored text the engine cannot read
  VX_MSG_GT_TEXT_TOO_LONG = 60937,       // an XML text over 1023 bytes
  // ---- end GeoTransformationForms.cpp ----
  // ---- GeoTransformationMethods.cpp: messages ----
  VX_MSG_GT_PARAMETER_SLOT_EMPTY = 60943,  // PutParameters into a slot the definition lacks
  VX_MSG_GT_PARAMETER_VALUE = 87,          // PutParameters with a value that is not finite
  // ---- end GeoTransformationMethods.cpp ----
};

class GeoTransformation : public Unknown,
                          public IGridTransformation,
                          public ITransformationGEN,
                          public IPersistStream,
                          public IClone,
                          public IGeoTransformationImpl,
                          public IXMLSerialize,
                          public IXMLVersionSupport,
                          public IDocumentVersionSupportGEN,
                          public ISpatialReferenceAuthority {
 public:
  // Stream versions written for document versions 0 to 3 (-1: not written at all).
  static constexpr short cSupportedVersions[4] = {1, 1, 1, 1};
  // Longest stored text, in bytes (the engine's text buffer less its terminator).
  static constexpr int32_t c_maxStoredText = QV_TEXT_SIZE - 1;

  // ---- GeoTransformation.cpp: construction, identity, names, authority, grid, copies ----
  // Undefined (no engine definition).
  explicit GeoTransformation(IUnknown* outer);
  // Adopts the definition (owned from here on; null leaves the object undefined).
  explicit GeoTransformation(qv_struct_t* definition);
  // Deep copy of the definition; the ends are shared (one more reference each); the switches
  // and the prime-meridian delta copied; constants not loaded, factory code not known.
  GeoTransformation(const GeoTransformation& other);
  GeoTransformation& operator=(const GeoTransformation&) = delete;
  ~GeoTransformation() override;

  VX_DELEGATE_IUNKNOWN

  VX_DECLARE_SPATIALREF_OBJECT(GeoTransformation)

  // The names here; the ends are in GeoTransformationEnds.cpp.
  VX_DECLARE_IGEOTRANSFORMATION
  // IGridTransformation
  HRESULT put_GridDatasetName(BSTR name) override;
  HRESULT get_GridDatasetName(BSTR* name) override;
  HRESULT Load() override;
  HRESULT Unload() override;
  // Class, dirt and size here; Load and Save are in GeoTransformationForms.cpp.
  VX_DECLARE_IPERSISTSTREAM_SPATIALREF
  VX_DECLARE_ICLONE_SPATIALREF
  // get_GeoTransformationImpl here; the ends are in GeoTransformationEnds.cpp.
  VX_DECLARE_IGEOTRANSFORMATIONIMPL
  // ISpatialReferenceAuthority
  HRESULT get_AuthorityName(BSTR* name) override;
  HRESULT get_Version(BSTR* version) override;
  HRESULT get_Code(LONG* code) override;
  HRESULT Define(BSTR name, LONG code, BSTR version) override;

  // The definition's factory code, asked of the engine once per definition.
  int32_t GetFactoryCode();
  // Replaces the definition (taken over; null makes the object undefined) and drops what was
  // derived from the old one: the factory code, the prime-meridian delta, loaded constants.
  void ReplaceDefinition(qv_struct_t* definition);
  // The error record of an engine refusal (QV_GEOGTRAN_UNUSABLE, QV_GEOGTRAN_GRID_MISSING):
  // a missing grid names its file. Answers the failure code.
  HRESULT EngineFailure(int status, REFIID iid);
  // ---- end GeoTransformation.cpp ----

  // ---- GeoTransformationEnds.cpp: the two ends ----
  // GetSpatialReferences, PutSpatialReferences, get_PrimeMeridianDelta and GetGCSs (declared
  // above with their interfaces).
  // Makes the geographic objects of both ends from the definition, through the thread's cache.
  void UpdateSpatialReferences();
  // Releases and clears the four end fields.
  void ClearSpatialReferences();
  // ---- end GeoTransformationEnds.cpp ----

  // ---- GeoTransformationPoints.cpp: point transformation ----
  VX_DECLARE_ITRANSFORMATION
  VX_DECLARE_ITRANSFORMATIONGEN
  // ---- end GeoTransformationPoints.cpp ----

  // ---- GeoTransformationForms.cpp: stream, XML and document versions ----
  // Load and Save (declared above with IPersistStream).
  VX_DECLARE_IXMLSERIALIZE_SPATIALREF
  HRESULT IsSupportedAtVersion(LONG version, VARIANT_BOOL* supported) override;
  HRESULT ConvertToSupportedObject(LONG version, VARIANT* object) override;
  // ---- end GeoTransformationForms.cpp ----

  // Used by the composite, which runs its steps with side keeping off.
  bool SideKeeping() const { return m_sideKeeping; }
  void SetSideKeeping(bool on) { m_sideKeeping = on; }
  bool PoleClamping() const { return m_poleClamping; }
  qv_struct_t* Definition() const { return m_definition; }

 protected:
  // The stream versions of the class (4 entries, by document version).
  virtual const short* SupportedVersions() const { return cSupportedVersions; }
  // The method classes' grid methods never clamp latitudes near the poles.
  void SetPoleClamping(bool on) { m_poleClamping = on; }

  qv_struct_t* m_definition = nullptr;
  IGeographicCoordinateSystem* m_fromGCS = nullptr;
  IGeographicCoordinateSystem* m_toGCS = nullptr;
  IProjectedCoordinateSystem* m_fromProjected = nullptr;
  IProjectedCoordinateSystem* m_toProjected = nullptr;
  bool m_sideKeeping = true;
  bool m_poleClamping = true;
  bool m_constantsLoaded = false;
  double m_primeMeridianDelta = NumericConstants::TheNaN;
  int32_t m_factoryCode = -1;
};

}  // namespace KOVA
