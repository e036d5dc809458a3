// The requests that answer geometries: Project, Relation, Densify, Simplify and label points.
// Every one works on copies: the caller's geometries and spatial references come back as they
// were, and the results carry no spatial reference.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "geometry/core/ProjectionOperators.h"
#include "geometry/engine/EngineRelations.h"
#include "obcore/wks.h"
#include "server/GeometryServer.h"
#include "server/RequestParameters.h"
#include "server/ServerVocabulary.h"
#include "server/framework/ServerMessages.h"
#include "vexa/bag.h"
#include "vexa/clsid.h"
#include "vexa/coordsys.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/srfactory.h"
#include "xml/GeometryXmlTypes.h"

namespace KOVA {

namespace server {

namespace {

// The calling thread's default transformations, put back as they were when the scope ends,
// whatever the request did meanwhile.
class DefaultTransformationsScope {
 public:
  // Takes no reference: the set must outlive this object. RunProject ensures that by declaring its
  // ComPtr first, since locals are destroyed in reverse order. Construction changes nothing, and
  // until Save has armed the scope the destructor does nothing either.
  explicit DefaultTransformationsScope(IGeoTransformationOperationSet* defaults) : m_defaults(defaults) {}
  // A copy would carry the same saved list and restore it a second time, at the end of its own
  // life.
  DefaultTransformationsScope(const DefaultTransformationsScope&) = delete;
  DefaultTransformationsScope& operator=(const DefaultTransformationsScope&) = delete;
  // Call this before the first change to the set. It rewinds the set's cursor, collects each entry
  // with its direction, and rewinds again so that the request starts with the cursor at the
  // beginning.
  HRESULT Save() {
    HRESULT hr = m_defaults->Reset();
    if (FAILED(hr)) return hr;
    for (;;) {
      kovaTransformDirection direction = kovaTransformForward;
      ComPtr<IGeoTransformation> entry;
      if (m_defaults->Next(&direction, entry.Address()) != S_OK || !entry) break;
      // The move hands the entry's reference to the list, which keeps the transformation alive
      // after the set has been emptied.
      m_saved.emplace_back(direction, std::move(entry));
    }
    // Armed only once the list is complete. Had the first Reset failed, the destructor would
    // otherwise empty the set and have nothing to put back. It comes before the last Reset, so a
    // failure there still leads to a restore.
    m_armed = true;
    return m_defaults->Reset();
  }
  // Empties the set before refilling it, so that entries added by the request do not stay among
  // the old ones. The entries go back in the order they were read. A destructor cannot return an
  // HRESULT, so those of these calls are not looked at.
  ~DefaultTransformationsScope() {
    if (!m_armed) return;
    ErrorRecordScope restoring;
    m_defaults->RemoveAll();
    for (auto& [direction, entry] : m_saved) m_defaults->Set(direction, entry.Get());
    m_defaults->Reset();
  }

 private:
  IGeoTransformationOperationSet* m_defaults;
  std::vector<std::pair<kovaTransformDirection, ComPtr<IGeoTransformation>>> m_saved;
  bool m_armed = false;
};

// The geographic system of a spatial reference: itself, or a projected system's.
ComPtr<IGeographicCoordinateSystem> GeographicOf(ISpatialReference* sr) {
  // Stays null when the reference is neither geographic nor projected, so a caller has to allow
  // for null. The direct query comes first, and only a projected system is asked for the one
  // beneath it.
  ComPtr<IGeographicCoordinateSystem> gcs;
  if (SUCCEEDED(gcs.QueryFrom(sr))) return gcs;
  ComPtr<IProjectedCoordinateSystem> pcs;
  if (SUCCEEDED(pcs.QueryFrom(sr))) pcs->get_GeographicCoordinateSystem(gcs.Address());
  return gcs;
}

// Goes by the interface the object offers, not by a name or a code.
bool IsUnknownSystem(ISpatialReference* sr) {
  ComPtr<IUnknownCoordinateSystem> unknown;
  return SUCCEEDED(unknown.QueryFrom(sr));
}

HRESULT NewGeometryArray(ComPtr<IGeometryArray>& array) { return array.CreateInstance(CLSID_GeometryArray); }

// Strips the spatial reference the operation needed from a result.
HRESULT ClearSpatialReference(IGeometry* geometry) { return geometry->putref_SpatialReference(nullptr); }

// A multipoint aware of nothing projects as one array of values: its coordinates read once,
// projected in one pass exactly as its own projection would, and handed to a new multipoint,
// with no point object copied, relabelled and walked again for each vertex. S_FALSE for what
// takes the way of a copy: other geometries, attributes, empty points, systems that do not
// project, every point lost (whose failure the copy reports).
HRESULT ProjectPlainMultipoint(IGeometry* input, ISpatialReference* from, ISpatialReference* to,
                               kovaTransformDirection direction, ITransformation* transformation, LONG hint,
                               ComPtr<IGeometry>& projected) {
  // Cleared first so that each S_FALSE return leaves the caller an empty pointer, which RunProject
  // then passes on to CopyWith.
  projected.Reset();
  kovaGeometryType type = kovaGeometryNull;
  // A failed probe is answered with S_FALSE here and in the tests below, not with an error: the
  // input then goes the way of a copy, which does its own checking.
  if (FAILED(input->get_GeometryType(&type)) || type != kovaGeometryMultipoint) return S_FALSE;
  ComPtr<IZAware> z;
  ComPtr<IMAware> m;
  ComPtr<IPointIDAware> id;
  // These start as true, so a getter that succeeded without writing its value would count as aware
  // and send the input to the slower way, where no attribute is dropped.
  VARIANT_BOOL zAware = VARIANT_TRUE, mAware = VARIANT_TRUE, idAware = VARIANT_TRUE;
  if (FAILED(z.QueryFrom(input)) || FAILED(z->get_ZAware(&zAware)) || zAware || FAILED(m.QueryFrom(input)) ||
      FAILED(m->get_MAware(&mAware)) || mAware || FAILED(id.QueryFrom(input)) ||
      FAILED(id->get_PointIDAware(&idAware)) || idAware)
    return S_FALSE;
  ComPtr<IPointCollection> points;
  LONG count = 0;
  if (FAILED(points.QueryFrom(input)) || FAILED(points->get_PointCount(&count)) || count <= 0 ||
      g_PointValuesMove(from, to) != PointValuesMove::Project)
    return S_FALSE;
  std::vector<WKSPoint> xy(static_cast<size_t>(count));
  HRESULT hr = points->QueryWKSPoints(0, count, xy.data());
  // From here on a failure is a real one and ends the request; it is no longer a reason to try the
  // other way.
  if (FAILED(hr)) return hr;
  // Tested before projecting, because afterwards an empty value stands for a point that the
  // projection lost. An input that already held empty points would make the two cases impossible
  // to tell apart.
  for (const WKSPoint& p : xy)
    if (WKS::IsEmpty(p)) return S_FALSE;
  // Works in place on xy. Of five points with two lost, the erase below leaves three for the new
  // multipoint, in their old order; with all five lost, the answer is S_FALSE.
  g_ProjectPointValues(from, to, direction, transformation, hint, count, xy.data());
  std::erase_if(xy, [](const WKSPoint& p) { return WKS::IsEmpty(p); });
  if (xy.empty()) return S_FALSE;
  ComPtr<IPointCollection> made;
  if (FAILED(hr = made.CreateInstance(CLSID_Multipoint)) ||
      FAILED(hr = made->AddWKSPoints(static_cast<LONG>(xy.size()), xy.data())))
    return hr;
  // The new multipoint was never given a spatial reference, so unlike a projected copy it needs no
  // clearing.
  return projected.QueryFrom(made.Get());
}

}  // namespace

// ---- Project -------------------------------------------------------------------------------------

HRESULT GeometryServer::Project(ISpatialReference* inSR, ISpatialReference* outSR, kovaTransformDirection direction,
                                ITransformation* transformation, IEnvelope* extent, IGeometryArray* geometries,
                                IGeometryArray** result) {
  // The out pointer is checked and nulled before anything else is looked at, so a caller finds
  // null there after any later failure. The extent and the transformation are not tested with the
  // other arguments, since both may be null.
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!inSR || !outSR || !geometries) return E_POINTER;
  return vxGuard(this, IID_IGeometryServer, [&]() -> HRESULT {
    return RunProject(inSR, outSR, direction, transformation, extent, geometries, result);
  });
}

// Checks both references and reads all the inputs before it touches the thread's defaults, then
// settles on one transformation, direction and hint for the whole array. The result is handed over
// only after the last element has succeeded: one failure means no array at all, never a partial
// one.
HRESULT GeometryServer::RunProject(ISpatialReference* inSR, ISpatialReference* outSR,
                                   kovaTransformDirection direction, ITransformation* transformation,
                                   IEnvelope* extent, IGeometryArray* geometries, IGeometryArray** result) {
  ComPtr<ISpatialReference> from, to;
  HRESULT hr = CheckDefineSR(inSR, from);
  if (FAILED(hr) || FAILED(hr = CheckDefineSR(outSR, to))) return hr;
  if (IsUnknownSystem(from.Get()) || IsUnknownSystem(to.Get()))
    return ServerError(E_INVALIDARG, c_msgUnknownCoordinateSystem);
  std::vector<ComPtr<IGeometry>> inputs;
  double vertices = 0;
  if (FAILED(hr = ReadElements(geometries, inputs, &vertices, c_msgNullElement)) || FAILED(hr = CheckVertices(vertices)))
    return hr;

  ComPtr<ISpatialReferenceFactory2> factory;
  ComPtr<IGeoTransformationOperationSet> defaults;
  // The call can succeed and still give no set. Then hr holds a success code, so E_FAIL is
  // returned in its place.
  if (FAILED(hr = factory.CreateInstance(CLSID_SpatialReferenceEnvironment)) ||
      FAILED(hr = factory->get_GeoTransformationDefaults(defaults.Address())) || !defaults)
    return FAILED(hr) ? hr : E_FAIL;
  // The server's transformations stand among the thread's defaults for this request only.
  DefaultTransformationsScope restore(defaults.Get());
  // Has to precede the first Set below. If one of those fails halfway, the return destroys
  // restore, which takes the entries already added out again.
  if (FAILED(hr = restore.Save())) return hr;
  for (auto& [entryDirection, entry] : m_entries)
    if (FAILED(hr = defaults->Set(entryDirection, entry.Get()))) return hr;

  // A transformation given by the caller wins in both branches below, together with its direction.
  // The lookups fill in only when there is none.
  ComPtr<ITransformation> chosen(transformation);
  kovaTransformDirection chosenDirection = direction;
  // The hint used when there is no extent; with an extent it is replaced below.
  LONG hint = 7;
  if (!extent) {
    if (!chosen) {
      ErrorRecordScope lookup;
      // Finding no default is not an error: chosen may still be null afterwards, and the
      // projection is then asked for without a transformation.
      ComPtr<IGeographicCoordinateSystem> gcsFrom = GeographicOf(from.Get()), gcsTo = GeographicOf(to.Get());
      GeometryEnvironmentStatics::s_GetDefaultGeoTransforms(gcsFrom.Get(), gcsTo.Get(), chosen.Address(),
                                                            &chosenDirection);
    }
  } else {
    // The hint goes both in and out of ProjectionHint: its starting value depends on whether the
    // caller gave a transformation, and the call may change it.
    hint = chosen ? 0 : 4;
    ComPtr<ISpatialReference3> hinted;
    ComPtr<IGeometry> area;
    // Separate variables receive what the hint finds, so that a transformation and direction given
    // by the caller are not overwritten. They are taken over below only if chosen is null.
    ComPtr<ITransformation> found;
    kovaTransformDirection foundDirection = direction;
    if (FAILED(hr = hinted.QueryFrom(from.Get())) || FAILED(hr = area.QueryFrom(extent)) ||
        FAILED(hr = hinted->ProjectionHint(area.Get(), to.Get(), &foundDirection, found.Address(), &hint)))
      return hr;
    if (!chosen) {
      chosen = found;
      chosenDirection = foundDirection;
    }
  }

  ComPtr<IGeometryArray> projected;
  if (FAILED(hr = NewGeometryArray(projected))) return hr;
  for (auto& input : inputs) {
    ComPtr<IGeometry> copy;
    // Three outcomes: a failure ends the request, S_OK means copy is the finished result, and
    // S_FALSE falls through to the general way. FAILED does not catch S_FALSE, hence the separate
    // test for S_OK.
    if (FAILED(hr = ProjectPlainMultipoint(input.Get(), from.Get(), to.Get(), chosenDirection, chosen.Get(), hint,
                                           copy)))
      return hr;
    if (hr == S_OK) {
      if (FAILED(hr = projected->Add(copy.Get()))) return hr;
      continue;
    }
    ComPtr<IGeometry5> projectable;
    if (FAILED(hr = CopyWith(input.Get(), from.Get(), copy)) || FAILED(hr = projectable.QueryFrom(copy.Get())))
      return hr;
    // Projects the copy in place, so the same object is then cleared and added to the result.
    hr = projectable->ProjectEx5(to.Get(), chosenDirection, chosen.Get(), VARIANT_FALSE, 0.0, 0.0, hint);
    // Runs even when the projection failed, but its own result is kept aside. The test below looks
    // at hr first, and short-circuiting keeps the projection's error from being replaced by that
    // of the clearing.
    HRESULT cleared = ClearSpatialReference(copy.Get());
    if (FAILED(hr) || FAILED(hr = cleared) || FAILED(hr = projected->Add(copy.Get()))) return hr;
  }
  *result = projected.Detach();
  return S_OK;
}

// Unpacks the request, calls the same Project that direct callers use, and writes the answer.
// Nothing is written to the response until Project has succeeded.
HRESULT GeometryServer::ProjectMessage(IMessage* request, IMessage* response) {
  RequestParameters in(this, request);
  ComPtr<ISpatialReference> inSR, outSR;
  // Forward is the starting value because the parameter is optional.
  VARIANT_BOOL forward = VARIANT_TRUE;
  ComPtr<IGeoTransformation> geoTransformation;
  ComPtr<IEnvelope> extent;
  ComPtr<IGeometryArray> geometries;
  HRESULT hr;
  if (FAILED(hr = in.Open()) || FAILED(hr = in.Object(c_inSR, true, VX_SERVER_TYPES_SR, inSR)) ||
      FAILED(hr = in.Object(c_outSR, true, VX_SERVER_TYPES_SR, outSR)) ||
      FAILED(hr = in.Boolean(c_transformForward, false, &forward)) ||
      FAILED(hr = in.Object(c_transformation, false, VX_SERVER_TYPES_TRANSFORMATION, geoTransformation)) ||
      FAILED(hr = in.Object(c_extent, false, VX_SERVER_TYPES_ENVELOPE, extent)) ||
      FAILED(hr = in.Object(c_inGeometryArray, true, {c_xml_type_ArrayOfGeometry}, geometries)))
    return hr;
  ComPtr<ITransformation> transformation;
  // Skipped for null, which is a valid value here: it leaves the choice of transformation to
  // Project. The query is needed because the message carries the narrower interface.
  if (geoTransformation && FAILED(hr = transformation.QueryFrom(geoTransformation.Get()))) return hr;
  ComPtr<IGeometryArray> result;
  if (FAILED(hr = static_cast<IGeometryServer*>(this)->Project(
                 inSR.Get(), outSR.Get(), forward ? kovaTransformForward : kovaTransformReverse, transformation.Get(),
                 extent.Get(), geometries.Get(), result.Address())))
    return hr;
  ResponseWriter out(response);
  if (FAILED(hr = out.Begin(c_response_Project, true, m_xmlBinary))) return hr;
  return out.Add(c_result, result.Get());
}

// ---- Relation ------------------------------------------------------------------------------------

HRESULT GeometryServer::Relation(ISpatialReference* sr, IGeometryArray* geometries1, IGeometryArray* geometries2,
                                 kovaSpatialRelationEnum relation, BSTR relationParameter,
                                 IRelationResultArray** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!sr || !geometries1 || !geometries2) return E_POINTER;
  return vxGuard(this, IID_IGeometryServer, [&]() -> HRESULT {
    return RunRelation(sr, geometries1, geometries2, relation, relationParameter, result);
  });
}

HRESULT GeometryServer::RunRelation(ISpatialReference* sr, IGeometryArray* geometries1, IGeometryArray* geometries2,
                                    kovaSpatialRelationEnum relation, BSTR relationParameter,
                                    IRelationResultArray** result) {
  // SysStringLen gives 0 for a null BSTR, so a missing text and an empty one are refused alike.
  // The other relations do not need the text.
  if (relation == kovaGeometryRelationRelation && SysStringLen(relationParameter) == 0)
    return ServerError(E_INVALIDARG, c_msgNoRelationString);
  // RelationMessage casts the number it looked up without checking it, so this range test is what
  // stops a value outside the enumeration. It relies on Disjoint and Relation being the lowest and
  // highest values served.
  if (relation < kovaGeometryRelationDisjoint || relation > kovaGeometryRelationRelation)
    return ServerError(E_NOTIMPL, c_msgRelationNotAvailable);
  ComPtr<ISpatialReference> checked;
  HRESULT hr = CheckDefineSR(sr, checked);
  if (FAILED(hr)) return hr;
  std::vector<ComPtr<IGeometry>> first, second;
  // Both reads get the same total, and it is checked once after them, so the limit applies to the
  // request and not to each side.
  double vertices = 0;
  if (FAILED(hr = ReadElements(geometries1, first, &vertices, c_msgNullElement)) ||
      FAILED(hr = ReadElements(geometries2, second, &vertices, c_msgNullElement)) || FAILED(hr = CheckVertices(vertices)))
    return hr;
  // Multiplied as doubles because the product of two sizes can overflow an integer: 100000 by
  // 100000 members is 10000000000 pairs, more than 32 bits hold.
  if (static_cast<double>(first.size()) * static_cast<double>(second.size()) > c_maxRelationPairs)
    return ServerError(E_INVALIDARG, c_msgTooManyPairs);

  // Straight members are read by the engine as they are, their own spatial references playing no
  // part in the run under the request's: related in place, without copies. Curves are densified
  // under their own geometry's tolerances, a relation text is asked pair by pair under them, and
  // a failed run gives its error record as the bag gives it: those take the bags of copies.
  if (relation != kovaGeometryRelationRelation) {
    // Borrowed pointers: the vectors first and second keep the references for as long as the
    // engine reads them.
    std::vector<IGeometry*> a, b;
    for (auto& g : first) a.push_back(g.Get());
    for (auto& g : second) b.push_back(g.Get());
    std::vector<kovaRelationPair> found;
    bool curved = false;
    // The answer counts only if the run succeeded and met no curve. Otherwise found is dropped and
    // the whole relation is computed again from the bags, so the two ways never mix their pairs.
    if (g_QNRelationNxM(g_QNRelationOption(relation), checked.Get(), a.data(), static_cast<int32_t>(a.size()),
                        b.data(), static_cast<int32_t>(b.size()), found, &curved)
                .code == 0 &&
        !curved)
      return RelationAnswer(found.data(), found.size(), result);
  }

  // Two bags of copies: the caller's geometries keep their spatial references, and one array
  // may stand on both sides.
  ComPtr<IGeometry> bags[2];
  for (int side = 0; side < 2; ++side) {
    ComPtr<IGeometryCollection> members;
    if (FAILED(hr = bags[side].CreateInstance(CLSID_GeometryBag)) ||
        FAILED(hr = bags[side]->putref_SpatialReference(checked.Get())) || FAILED(hr = members.QueryFrom(bags[side].Get())))
      return hr;
    // Both operands are lvalues of one type, so the conditional refers to the vector itself and
    // copies nothing. Members are added in input order, which lets the indexes in the answer refer
    // to positions in the caller's arrays.
    for (auto& geometry : side == 0 ? first : second) {
      ComPtr<IGeometry> copy;
      if (FAILED(hr = CopyWith(geometry.Get(), checked.Get(), copy)) ||
          FAILED(hr = members->AddGeometry(copy.Get(), nullptr, nullptr)))
        return hr;
    }
  }
  ComPtr<IRelationalOperatorNxM> relate;
  ComPtr<IGeometryBag> other;
  ComPtr<IRelationResult> pairs;
  // The first bag is asked and the second is its argument. Exchanging them would turn round any
  // relation that is not symmetric, and would swap the left and right indexes.
  if (FAILED(hr = relate.QueryFrom(bags[0].Get())) || FAILED(hr = other.QueryFrom(bags[1].Get()))) return hr;
  hr = relation == kovaGeometryRelationRelation ? relate->Relation(other.Get(), relationParameter, pairs.Address())
                                                : relate->RelationEx(other.Get(), relation, pairs.Address());
  if (FAILED(hr)) return hr;
  LONG count = 0;
  // A success without a result object counts as no pairs: count stays 0 and the caller gets an
  // empty array.
  if (pairs && FAILED(hr = pairs->get_RelationElementCount(&count))) return hr;
  std::vector<kovaRelationPair> found(static_cast<size_t>(count));
  for (LONG i = 0; i < count; ++i)
    if (FAILED(hr = pairs->get_RelationElement(i, &found[static_cast<size_t>(i)].leftIndex,
                                               &found[static_cast<size_t>(i)].rightIndex)))
      return hr;
  return RelationAnswer(found.data(), found.size(), result);
}

// Shared by both ways of computing a relation. With a count of 0 the pointer is not read, so the
// data of an empty vector will do, and the result is an empty array rather than null.
HRESULT GeometryServer::RelationAnswer(const kovaRelationPair* pairs, size_t count, IRelationResultArray** result) {
  ComPtr<IRelationResultArray> answer;
  HRESULT hr = answer.CreateInstance(CLSID_RelationResultArray);
  if (FAILED(hr)) return hr;
  for (size_t i = 0; i < count; ++i) {
    // Add is given the address of a local copy because the source pairs are const.
    kovaRelationPair pair = pairs[i];
    if (FAILED(hr = answer->Add(&pair))) return hr;
  }
  *result = answer.Detach();
  return S_OK;
}

HRESULT GeometryServer::RelationMessage(IMessage* request, IMessage* response) {
  RequestParameters in(this, request);
  ComPtr<ISpatialReference> sr;
  ComPtr<IGeometryArray> first, second;
  BString name, parameter;
  HRESULT hr;
  if (FAILED(hr = in.Open()) || FAILED(hr = in.Object(c_sr, true, VX_SERVER_TYPES_SR, sr)) ||
      FAILED(hr = in.Object(c_inGeometryArray1, true, {c_xml_type_ArrayOfGeometry}, first)) ||
      FAILED(hr = in.Object(c_inGeometryArray2, true, {c_xml_type_ArrayOfGeometry}, second)) ||
      FAILED(hr = in.Text(c_relationName, true, name)) || FAILED(hr = in.Text(c_relationParameter, false, parameter)))
    return hr;
  // A std::wstring must not be built from a null pointer, so a null name becomes an empty text.
  // The length is passed along, as a BSTR knows its own.
  const LONG relation = AsKovaSpatialRelationEnum(name.Get() ? std::wstring(name.Get(), name.Length()) : L"");
  ComPtr<IRelationResultArray> result;
  if (FAILED(hr = static_cast<IGeometryServer*>(this)->Relation(sr.Get(), first.Get(), second.Get(),
                                                                 static_cast<kovaSpatialRelationEnum>(relation),
                                                                 parameter.Get(), result.Address())))
    return hr;
  ResponseWriter out(response);
  if (FAILED(hr = out.Begin(c_response_Relation, false, m_xmlBinary))) return hr;
  return out.Add(c_result, result.Get());
}

// ---- Densify and Simplify ------------------------------------------------------------------------

HRESULT GeometryServer::Densify(ISpatialReference* sr, IGeometryArray* geometries, double maxSegmentLength,
                                short useDeviation, double densificationParameter, IGeometryArray** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!sr || !geometries) return E_POINTER;
  return vxGuard(this, IID_IGeometryServer, [&]() -> HRESULT {
    return RunDensify(sr, geometries, maxSegmentLength, useDeviation, densificationParameter, result);
  });
}

HRESULT GeometryServer::RunDensify(ISpatialReference* sr, IGeometryArray* geometries, double maxSegmentLength,
                                   short useDeviation, double densificationParameter, IGeometryArray** result) {
  // The finite tests are needed beside the sign tests: NaN < 0 is false, so a NaN would pass those
  // alone. Zero is accepted for both values.
  if (!std::isfinite(maxSegmentLength) || !std::isfinite(densificationParameter) || maxSegmentLength < 0 ||
      densificationParameter < 0)
    return ServerError(E_INVALIDARG, c_msgNotFinite);
  ComPtr<ISpatialReference> checked;
  HRESULT hr = CheckDefineSR(sr, checked);
  if (FAILED(hr)) return hr;
  // A length far below the tolerance asks for more pieces than the grid can tell apart.
  ComPtr<ISpatialReferenceTolerance> tolerance;
  // Stays 0 if the reference offers no tolerance, and then no positive length falls below the
  // limit.
  double xyTolerance = 0;
  // A length of 0 is left alone. Were the factor 2 and the tolerance 0.001, a length of 0.0005
  // would be raised to 0.002, while 0.01 would stay as it is. This comes before the estimate,
  // which divides by the raised value.
  if (SUCCEEDED(tolerance.QueryFrom(checked.Get())) && SUCCEEDED(tolerance->get_XYTolerance(&xyTolerance)) &&
      std::isfinite(xyTolerance) && maxSegmentLength > 0 && maxSegmentLength < c_minSegmentTolerances * xyTolerance)
    maxSegmentLength = c_minSegmentTolerances * xyTolerance;

  std::vector<ComPtr<IGeometry>> inputs;
  double vertices = 0;
  if (FAILED(hr = ReadElements(geometries, inputs, &vertices, c_msgNullElement)) || FAILED(hr = CheckVertices(vertices)))
    return hr;
  // What the densification would make, from the lengths, before anything is made.
  double estimate = vertices;
  for (size_t i = 0; i < inputs.size(); ++i) {
    ComPtr<IPolycurve> curve;
    // The index tells the caller which element was wrong. All elements pass this test before the
    // first copy is made.
    if (FAILED(curve.QueryFrom(inputs[i].Get()))) return ServerError(E_FAIL, c_msgNotPolycurve, static_cast<LONG>(i));
    double length = 0;
    // A curve 100 long with a maximum of 0.5 adds 200 to the estimate. With a maximum of 0 nothing
    // is added and there is no division by zero, so only the existing vertices count.
    if (maxSegmentLength > 0 && SUCCEEDED(curve->get_Length(&length)) && std::isfinite(length))
      estimate += length / maxSegmentLength;
  }
  // Written as a negated <= so that a NaN is refused too; a plain > would be false for it and let
  // it through.
  if (!(estimate <= c_maxDensifiedVertices)) return ServerError(E_INVALIDARG, c_msgDensifyTooLarge);

  ComPtr<IGeometryArray> densified;
  if (FAILED(hr = NewGeometryArray(densified))) return hr;
  for (auto& input : inputs) {
    ComPtr<IGeometry> copy;
    if (FAILED(hr = CopyWith(input.Get(), checked.Get(), copy))) return hr;
    // Any nonzero value selects the deviation, which covers VARIANT_TRUE, whose value is -1. The
    // same parameter is thus read as a deviation in one branch and as an angle in the other.
    if (useDeviation) {
      ComPtr<IPolycurve> curve;
      hr = curve.QueryFrom(copy.Get());
      if (SUCCEEDED(hr)) hr = curve->Densify(maxSegmentLength, densificationParameter);
    } else {
      ComPtr<IPolycurve3> curve;
      hr = curve.QueryFrom(copy.Get());
      if (SUCCEEDED(hr)) hr = curve->DensifyByAngle(maxSegmentLength, densificationParameter);
    }
    // Cleared whether or not the densification worked; the test below still reports the
    // densification's error first.
    HRESULT cleared = ClearSpatialReference(copy.Get());
    if (FAILED(hr) || FAILED(hr = cleared) || FAILED(hr = densified->Add(copy.Get()))) return hr;
  }
  *result = densified.Detach();
  return S_OK;
}

// Every parameter is asked for as required here, so the zeros and the false above the reads are
// only starting values and not defaults offered to the client.
HRESULT GeometryServer::DensifyMessage(IMessage* request, IMessage* response) {
  RequestParameters in(this, request);
  ComPtr<ISpatialReference> sr;
  ComPtr<IGeometryArray> geometries;
  double maxSegmentLength = 0, parameter = 0;
  VARIANT_BOOL useDeviation = VARIANT_FALSE;
  HRESULT hr;
  if (FAILED(hr = in.Open()) || FAILED(hr = in.Object(c_sr, true, VX_SERVER_TYPES_SR, sr)) ||
      FAILED(hr = in.Object(c_inGeometryArray, true, {c_xml_type_ArrayOfGeometry}, geometries)) ||
      FAILED(hr = in.Double(c_maxSegmentLength, true, &maxSegmentLength)) ||
      FAILED(hr = in.Boolean(c_useDeviation, true, &useDeviation)) ||
      FAILED(hr = in.Double(c_densificationParameter, true, &parameter)))
    return hr;
  ComPtr<IGeometryArray> result;
  if (FAILED(hr = static_cast<IGeometryServer*>(this)->Densify(sr.Get(), geometries.Get(), maxSegmentLength,
                                                                useDeviation, parameter, result.Address())))
    return hr;
  ResponseWriter out(response);
  if (FAILED(hr = out.Begin(c_response_Densify, true, m_xmlBinary))) return hr;
  return out.Add(c_result, result.Get());
}

HRESULT GeometryServer::Simplify(ISpatialReference* sr, IGeometryArray* geometries, IGeometryArray** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!sr || !geometries) return E_POINTER;
  return vxGuard(this, IID_IGeometryServer, [&]() -> HRESULT { return RunSimplify(sr, geometries, result); });
}

// Works on one copy per input, in input order, and picks the operation by geometry type. As in the
// other requests, a single failure gives up the whole array.
HRESULT GeometryServer::RunSimplify(ISpatialReference* sr, IGeometryArray* geometries, IGeometryArray** result) {
  ComPtr<ISpatialReference> checked;
  HRESULT hr = CheckDefineSR(sr, checked);
  if (FAILED(hr)) return hr;
  std::vector<ComPtr<IGeometry>> inputs;
  double vertices = 0;
  if (FAILED(hr = ReadElements(geometries, inputs, &vertices, c_msgNullElement)) || FAILED(hr = CheckVertices(vertices)))
    return hr;
  ComPtr<IGeometryArray> simplified;
  if (FAILED(hr = NewGeometryArray(simplified))) return hr;
  for (auto& input : inputs) {
    ComPtr<IGeometry> copy;
    kovaGeometryType type = kovaGeometryNull;
    if (FAILED(hr = CopyWith(input.Get(), checked.Get(), copy)) || FAILED(hr = copy->get_GeometryType(&type))) return hr;
    // Compares the enumeration by value, so it takes in every type numbered up to multipoint. A
    // new type with a low number would land here as well.
    if (type <= kovaGeometryMultipoint) {
      // A point is simple as it is; a multipoint loses its duplicates.
      ComPtr<ITopologicalOperator2> topology;
      // A geometry without this interface is no failure: hr still holds the success from above and
      // the copy is added unchanged. The known-simple mark is withdrawn first, so that Simplify
      // examines the points instead of relying on it.
      if (SUCCEEDED(topology.QueryFrom(copy.Get())) && SUCCEEDED(hr = topology->put_IsKnownSimple(VARIANT_FALSE)))
        hr = topology->Simplify();
    } else if (type == kovaGeometryPolyline) {
      ComPtr<IPolyline> polyline;
      hr = polyline.QueryFrom(copy.Get());
      if (SUCCEEDED(hr)) hr = polyline->SimplifyNetwork();
    } else {
      // Here a missing interface does fail the request, unlike in the first branch: a geometry
      // that cannot be simplified is not passed off as a simplified one.
      ComPtr<ITopologicalOperator> topology;
      hr = topology.QueryFrom(copy.Get());
      if (SUCCEEDED(hr)) hr = topology->Simplify();
    }
    HRESULT cleared = ClearSpatialReference(copy.Get());
    if (FAILED(hr) || FAILED(hr = cleared) || FAILED(hr = simplified->Add(copy.Get()))) return hr;
  }
  *result = simplified.Detach();
  return S_OK;
}

HRESULT GeometryServer::SimplifyMessage(IMessage* request, IMessage* response) {
  RequestParameters in(this, request);
  ComPtr<ISpatialReference> sr;
  ComPtr<IGeometryArray> geometries;
  HRESULT hr;
  if (FAILED(hr = in.Open()) || FAILED(hr = in.Object(c_sr, true, VX_SERVER_TYPES_SR, sr)) ||
      FAILED(hr = in.Object(c_inGeometryArray, true, {c_xml_type_ArrayOfGeometry}, geometries)))
    return hr;
  ComPtr<IGeometryArray> result;
  if (FAILED(hr = static_cast<IGeometryServer*>(this)->Simplify(sr.Get(), geometries.Get(), result.Address())))
    return hr;
  ResponseWriter out(response);
  if (FAILED(hr = out.Begin(c_response_Simplify, true, m_xmlBinary))) return hr;
  return out.Add(c_result, result.Get());
}

// ---- label points ---------------------------------------------------------------------------------

HRESULT GeometryServer::GetLabelPoints(ISpatialReference* sr, IPolygonArray* polygons, IPointArray** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!sr || !polygons) return E_POINTER;
  return vxGuard(this, IID_IGeometryServer, [&]() -> HRESULT { return RunLabelPoints(sr, polygons, result); });
}

// Gives one point for each polygon, in the same order, so a caller can match them by index.
HRESULT GeometryServer::RunLabelPoints(ISpatialReference* sr, IPolygonArray* polygons, IPointArray** result) {
  ComPtr<ISpatialReference> checked;
  HRESULT hr = CheckDefineSR(sr, checked);
  if (FAILED(hr)) return hr;
  std::vector<ComPtr<IPolygon>> inputs;
  double vertices = 0;
  if (FAILED(hr = ReadElements(polygons, inputs, &vertices, c_msgNullPolygon)) || FAILED(hr = CheckVertices(vertices)))
    return hr;
  ComPtr<IPointArray> points;
  if (FAILED(hr = points.CreateInstance(CLSID_PointArray))) return hr;
  for (auto& polygon : inputs) {
    ComPtr<IGeometry> copy;
    ComPtr<IArea> area;
    ComPtr<IPoint> label;
    ComPtr<IGeometry> labelGeometry;
    // The chain stops at the first failure. The null test on label can stop it while hr still
    // holds a success, which is why the return falls back to E_FAIL. labelGeometry is another
    // interface of the same point, so clearing the reference through it affects the point that is
    // added. The polygon's copy is not cleared, since it is dropped at the end of the turn.
    if (FAILED(hr = CopyWith(polygon.Get(), checked.Get(), copy)) || FAILED(hr = area.QueryFrom(copy.Get())) ||
        FAILED(hr = area->get_LabelPoint(label.Address())) || !label || FAILED(hr = labelGeometry.QueryFrom(label.Get())) ||
        FAILED(hr = ClearSpatialReference(labelGeometry.Get())) || FAILED(hr = points->Add(label.Get())))
      return FAILED(hr) ? hr : E_FAIL;
  }
  *result = points.Detach();
  return S_OK;
}

HRESULT GeometryServer::GetLabelPointsMessage(IMessage* request, IMessage* response) {
  RequestParameters in(this, request);
  ComPtr<ISpatialReference> sr;
  ComPtr<IPolygonArray> polygons;
  HRESULT hr;
  if (FAILED(hr = in.Open()) || FAILED(hr = in.Object(c_sr, true, VX_SERVER_TYPES_SR, sr)) ||
      FAILED(hr = in.Object(c_inPolygonArray, true, {c_xml_type_ArrayOfPolygon}, polygons)))
    return hr;
  ComPtr<IPointArray> result;
  // Goes through the public method, so a message passes the same argument checks as a direct call,
  // and the response is begun only after the points exist.
  if (FAILED(hr = static_cast<IGeometryServer*>(this)->GetLabelPoints(sr.Get(), polygons.Get(), result.Address())))
    return hr;
  ResponseWriter out(response);
  if (FAILED(hr = out.Begin(c_response_GetLabelPoints, true, m_xmlBinary))) return hr;
  return out.Add(c_result, result.Get());
}

}  // namespace server

}  // namespace KOVA
