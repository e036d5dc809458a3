// Areas, lengths and buffers: the requests that answer arrays of doubles or take one.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/Messages.h"
#include "vexa/buffer.h"
#include "vexa/clsid.h"
#include "vexa/envelope.h"
#include "vexa/polycurve.h"
#include "server/GeometryServer.h"
#include "server/RequestParameters.h"
#include "server/ServerVocabulary.h"
#include "server/framework/ServerMessages.h"
#include "xml/GeometryXmlTypes.h"

namespace KOVA {

namespace server {

namespace {

// A new double array holding the values.
HRESULT MakeDoubles(const std::vector<double>& values, ComPtr<IDoubleArray>& out) {
  // Element i of the array is values[i], and an empty vector gives an array without elements
  // rather than null. When an Add fails, out still holds the partly filled array, so callers pass
  // it on only after success.
  HRESULT hr = out.CreateInstance(CLSID_DoubleArray);
  if (FAILED(hr)) return hr;
  for (double v : values)
    if (FAILED(hr = out->Add(v))) return hr;
  return S_OK;
}

}  // namespace

// Measures each polygon in turn and answers two parallel arrays: areas[i] and lengths[i] belong to
// polygon i. One polygon that cannot be measured fails the whole request, since skipping it would
// shift the positions of those behind it.
HRESULT GeometryServer::GetAreasAndLengths(ISpatialReference* sr, IPolygonArray* polygons, IDoubleArray** areas,
                                           IDoubleArray** lengths) {
  // Both outputs are needed, and both are nulled before the inputs are looked at, so that every
  // later failure leaves the caller with two null pointers.
  if (!areas || !lengths) return E_POINTER;
  *areas = *lengths = nullptr;
  if (!sr || !polygons) return E_POINTER;
  return vxGuard(this, IID_IGeometryServer, [&]() -> HRESULT {
    ComPtr<ISpatialReference> checked;
    HRESULT hr = CheckDefineSR(sr, checked);
    if (FAILED(hr)) return hr;
    std::vector<ComPtr<IPolygon>> inputs;
    double vertices = 0;
    // ReadElements adds to vertices, which therefore has to start at 0. The total is checked
    // before the first copy is made, so an oversized request costs no geometry work.
    if (FAILED(hr = ReadElements(polygons, inputs, &vertices, c_msgNullPolygon)) || FAILED(hr = CheckVertices(vertices)))
      return hr;
    std::vector<double> areaValues, lengthValues;
    areaValues.reserve(inputs.size());
    lengthValues.reserve(inputs.size());
    for (auto& polygon : inputs) {
      // Measured on a copy in the request's spatial reference: the caller's keeps its own.
      ComPtr<IGeometry> copy;
      ComPtr<IArea> area;
      ComPtr<ICurve> curve;
      double a = 0, l = 0;
      if (FAILED(hr = CopyWith(polygon.Get(), checked.Get(), copy)) || FAILED(hr = area.QueryFrom(copy.Get())) ||
          FAILED(hr = curve.QueryFrom(copy.Get())) || FAILED(hr = area->get_Area(&a)) || FAILED(hr = curve->get_Length(&l)))
        return hr;
      areaValues.push_back(a);
      lengthValues.push_back(l);
    }
    // Both arrays are complete before either output is set; if the second cannot be built, the
    // first is released and the caller gets neither.
    ComPtr<IDoubleArray> areaArray, lengthArray;
    if (FAILED(hr = MakeDoubles(areaValues, areaArray)) || FAILED(hr = MakeDoubles(lengthValues, lengthArray)))
      return hr;
    *areas = areaArray.Detach();
    *lengths = lengthArray.Detach();
    return S_OK;
  });
}

// The counterpart of GetAreasAndLengths for polylines: the same checks in the same order and a
// measured copy for each element, with the lengths answered in input order.
HRESULT GeometryServer::GetLengths(ISpatialReference* sr, IPolylineArray* polylines, IDoubleArray** lengths) {
  if (!lengths) return E_POINTER;
  *lengths = nullptr;
  if (!sr || !polylines) return E_POINTER;
  return vxGuard(this, IID_IGeometryServer, [&]() -> HRESULT {
    ComPtr<ISpatialReference> checked;
    HRESULT hr = CheckDefineSR(sr, checked);
    if (FAILED(hr)) return hr;
    std::vector<ComPtr<IPolyline>> inputs;
    double vertices = 0;
    if (FAILED(hr = ReadElements(polylines, inputs, &vertices, c_msgNullPolyline)) || FAILED(hr = CheckVertices(vertices)))
      return hr;
    std::vector<double> values;
    values.reserve(inputs.size());
    for (auto& polyline : inputs) {
      // The copy carries the checked reference, so the length is taken under the request's
      // reference and the caller's polyline is not touched.
      ComPtr<IGeometry> copy;
      ComPtr<ICurve> curve;
      double l = 0;
      if (FAILED(hr = CopyWith(polyline.Get(), checked.Get(), copy)) || FAILED(hr = curve.QueryFrom(copy.Get())) ||
          FAILED(hr = curve->get_Length(&l)))
        return hr;
      values.push_back(l);
    }
    ComPtr<IDoubleArray> array;
    if (FAILED(hr = MakeDoubles(values, array))) return hr;
    *lengths = array.Detach();
    return S_OK;
  });
}

// bufferSR, outSR and unit may be null and are not tested here: RunBuffer fills in the missing
// references and passes the unit on as given.
HRESULT GeometryServer::Buffer(ISpatialReference* inSR, ISpatialReference* bufferSR, ISpatialReference* outSR,
                               IDoubleArray* distances, IUnit* unit, short unionResults, IGeometryArray* geometries,
                               IGeometryArray** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!inSR || !distances || !geometries) return E_POINTER;
  return vxGuard(this, IID_IGeometryServer, [&]() -> HRESULT {
    return RunBuffer(inSR, bufferSR, outSR, distances, unit, unionResults, geometries, result);
  });
}

// Answers the buffers distance by distance. With n inputs, the buffer of input i at distance k
// stands at index k * n + i: for 2 distances and 3 inputs, the last input at the second distance
// is element 5. With a union, element k is the one polygon of distance k. The answer is handed
// over only when it is complete.
HRESULT GeometryServer::RunBuffer(ISpatialReference* inSR, ISpatialReference* bufferSR, ISpatialReference* outSR,
                                  IDoubleArray* distances, IUnit* unit, short unionResults, IGeometryArray* geometries,
                                  IGeometryArray** result) {
  LONG count = 0;
  HRESULT hr = distances->get_Count(&count);
  if (FAILED(hr)) return hr;
  if (count <= 0) return ServerError(E_INVALIDARG, c_msgNoDistances);
  if (count > c_maxBufferDistances) return ServerError(E_INVALIDARG, c_msgTooManyDistances);
  // All distances are checked before any geometry is read, so a bad last one does not surface
  // after the earlier runs are done. NaN and infinities are refused with their index; zero and
  // negative values pass.
  for (LONG i = 0; i < count; ++i) {
    double d = 0;
    if (FAILED(hr = distances->get_Element(i, &d))) return hr;
    if (!std::isfinite(d)) return ServerError(E_INVALIDARG, c_msgNotFiniteDistance, i);
  }
  std::vector<ComPtr<IGeometry>> inputs;
  double vertices = 0;
  if (FAILED(hr = ReadElements(geometries, inputs, &vertices, c_msgNullElement)) || FAILED(hr = CheckVertices(vertices)))
    return hr;
  // Every distance gives each input its own buffer: the answer is an array too, bounded alike.
  if (static_cast<double>(count) * static_cast<double>(inputs.size()) > c_maxArrayGeometries)
    return ServerError(E_INVALIDARG, c_msgTooManyGeometries);
  ComPtr<IGeometryArray> answer;
  if (FAILED(hr = answer.CreateInstance(CLSID_GeometryArray))) return hr;
  // No inputs give an empty answer, with a union as well: 3 distances then yield 0 polygons, not 3
  // empty ones. This exit comes before the spatial references are checked.
  if (inputs.empty()) {
    *result = answer.Detach();
    return S_OK;
  }

  // Missing references default outward: the output to the input, the buffer's to the output.
  if (!outSR) outSR = inSR;
  // Has to follow the line above. With both references missing, outSR has just become inSR and
  // bufferSR takes that; in the other order bufferSR would stay null and CheckDefineSR would
  // refuse it.
  if (!bufferSR) bufferSR = outSR;
  ComPtr<ISpatialReference> from, within, to;
  if (FAILED(hr = CheckDefineSR(inSR, from))) return hr;
  // Equal references share one checked copy, because the pointer comparisons further down decide
  // whether to project. With only inSR given, from, within and to are the same object and nothing
  // is projected. With only bufferSR added, to is from again, so the inputs are projected into
  // within and the buffers back.
  if (bufferSR == inSR) within = from;
  else if (FAILED(hr = CheckDefineSR(bufferSR, within))) return hr;
  if (outSR == bufferSR) to = within;
  else if (outSR == inSR) to = from;
  else if (FAILED(hr = CheckDefineSR(outSR, to))) return hr;

  // The inputs are copies in a bag: the caller's array and geometries come back as they were.
  ComPtr<IGeometry> inBag;
  ComPtr<IGeometryCollection> inMembers;
  if (FAILED(hr = inBag.CreateInstance(CLSID_GeometryBag)) || FAILED(hr = inBag->putref_SpatialReference(from.Get())) ||
      FAILED(hr = inMembers.QueryFrom(inBag.Get())))
    return hr;
  // Members are added in input order, the order on which the matching of buffers to inputs below
  // relies.
  for (auto& input : inputs) {
    ComPtr<IGeometry> copy;
    if (FAILED(hr = CopyWith(input.Get(), from.Get(), copy)) || FAILED(hr = inMembers->AddGeometry(copy.Get(), nullptr, nullptr)))
      return hr;
  }
  // One call projects the whole bag. It has to come before the first run, since the distances are
  // applied to the members as they stand in the bag.
  if (within.Get() != from.Get() && FAILED(hr = inBag->Project(within.Get()))) return hr;

  ComPtr<IBufferConstruction> construction;
  ComPtr<IBufferConstructionProperties> properties;
  if (FAILED(hr = construction.CreateInstance(CLSID_BufferConstruction)) ||
      FAILED(hr = properties.QueryFrom(construction.Get())) ||
      FAILED(hr = properties->put_GenerateCurves(VARIANT_FALSE)) || FAILED(hr = properties->putref_Unit(unit)))
    return hr;
  // Any nonzero unionResults counts as true. The two settings go together: overlapping buffers are
  // merged and the result is not split into its parts, which fits the single slot a distance gets
  // below.
  if (unionResults && (FAILED(hr = properties->put_UnionOverlappingBuffers(VARIANT_TRUE)) ||
                       FAILED(hr = properties->put_ExplodeBuffers(VARIANT_FALSE))))
    return hr;
  // One construction run a distance: each run's empty buffers are then known by input, so that
  // every input keeps its position in the answer (distance by distance, an empty polygon where
  // a buffer came out empty; a union answers one polygon a distance, empty when nothing is left).
  ComPtr<IEnumGeometry> members;
  if (FAILED(hr = members.QueryFrom(inBag.Get()))) return hr;
  const LONG n = static_cast<LONG>(inputs.size());
  for (LONG k = 0; k < count; ++k) {
    double distance = 0;
    if (FAILED(hr = distances->get_Element(k, &distance))) return hr;
    // The buffers stand in the buffer's reference until they are projected to the output's.
    ComPtr<IGeometry> outBag;
    ComPtr<IGeometryCollection> outMembers;
    // Each run fills a bag of its own, so get_GeometryCount below counts the buffers of this
    // distance only.
    if (FAILED(hr = outBag.CreateInstance(CLSID_GeometryBag)) ||
        FAILED(hr = outBag->putref_SpatialReference(within.Get())) || FAILED(hr = outMembers.QueryFrom(outBag.Get())) ||
        FAILED(hr = construction->ConstructBuffers(members.Get(), distance, outMembers.Get())))
      return hr;
    if (to.Get() != within.Get() && FAILED(hr = outBag->Project(to.Get()))) return hr;
    LONG made = 0, emptyCount = 0;
    ComPtr<ILongArray> emptyIds;
    // The list of empty IDs may be null. emptyCount then stays 0, and the loop that reads the list
    // does not run.
    if (FAILED(hr = outMembers->get_GeometryCount(&made)) ||
        FAILED(hr = construction->get_EmptyBufferIDs(emptyIds.Address())) ||
        (emptyIds && FAILED(hr = emptyIds->get_Count(&emptyCount))))
      return hr;
    // The construction answers the non-empty buffers in input order and names the empty ones.
    std::vector<bool> empty(static_cast<size_t>(n), false);
    // An ID is used as the input's position. One outside 0 to n - 1 is ignored, and one listed
    // twice marks its slot just once.
    for (LONG e = 0; e < emptyCount; ++e) {
      LONG id = -1;
      if (FAILED(hr = emptyIds->get_Element(e, &id))) return hr;
      if (id >= 0 && id < n) empty[static_cast<size_t>(id)] = true;
    }
    // For 4 inputs with IDs 1 and 3 empty, separate buffers need 4 slots and 2 made geometries; a
    // union needs 1 slot and 1 geometry. A union expects no geometry only when the empty IDs
    // number at least as many as the inputs.
    const LONG slots = unionResults ? 1 : n;
    const LONG expected = unionResults ? (emptyCount < n ? 1 : 0)
                                       : n - static_cast<LONG>(std::count(empty.begin(), empty.end(), true));
    // A different count means that buffers can no longer be matched to inputs. The request fails
    // rather than answer with shifted positions.
    if (made != expected) return ServerError(E_FAIL, c_msgBufferMismatch);
    // Counts the made geometries, apart from the slots: it moves on only when a slot takes one.
    // With inputs 1 and 3 of 4 empty, slot 0 takes geometry 0, slot 1 an empty polygon, slot 2
    // geometry 1 and slot 3 an empty polygon.
    LONG next = 0;
    for (LONG i = 0; i < slots; ++i) {
      const bool none = unionResults ? made == 0 : empty[static_cast<size_t>(i)];
      ComPtr<IGeometry> polygon;
      if (none) {
        if (FAILED(hr = polygon.CreateInstance(CLSID_Polygon))) return hr;
      } else if (FAILED(hr = outMembers->get_Geometry(next++, polygon.Address())) || !polygon ||
                 FAILED(hr = polygon->putref_SpatialReference(nullptr))) {
        // A call that succeeds but gives no polygon arrives here with a success code in hr, which
        // must not be returned as it is; E_FAIL takes its place.
        return FAILED(hr) ? hr : E_FAIL;
      }
      if (FAILED(hr = answer->Add(polygon.Get()))) return hr;
    }
  }
  *result = answer.Detach();
  return S_OK;
}

HRESULT GeometryServer::GetAreasAndLengthsMessage(IMessage* request, IMessage* response) {
  RequestParameters in(this, request);
  ComPtr<ISpatialReference> sr;
  ComPtr<IPolygonArray> polygons;
  HRESULT hr;
  if (FAILED(hr = in.Open()) || FAILED(hr = in.Object(c_sr, true, VX_SERVER_TYPES_SR, sr)) ||
      FAILED(hr = in.Object(c_inPolygonArray, true, {c_xml_type_ArrayOfPolygon}, polygons)))
    return hr;
  // Two plain out arguments of one call: after success both arrays are set, so both can be written
  // to the response.
  ComPtr<IDoubleArray> areas, lengths;
  if (FAILED(hr = static_cast<IGeometryServer*>(this)->GetAreasAndLengths(sr.Get(), polygons.Get(), areas.Address(),
                                                                           lengths.Address())))
    return hr;
  ResponseWriter out(response);
  // The areas are added before the lengths, and a failure at either ends the message with that
  // error.
  if (FAILED(hr = out.Begin(c_response_GetAreasAndLengths, false, m_xmlBinary)) ||
      FAILED(hr = out.Add(c_areas, areas.Get())))
    return hr;
  return out.Add(c_lengths, lengths.Get());
}

HRESULT GeometryServer::GetLengthsMessage(IMessage* request, IMessage* response) {
  RequestParameters in(this, request);
  ComPtr<ISpatialReference> sr;
  ComPtr<IPolylineArray> polylines;
  HRESULT hr;
  if (FAILED(hr = in.Open()) || FAILED(hr = in.Object(c_sr, true, VX_SERVER_TYPES_SR, sr)) ||
      FAILED(hr = in.Object(c_inPolylineArray, true, {c_xml_type_ArrayOfPolyline}, polylines)))
    return hr;
  ComPtr<IDoubleArray> lengths;
  if (FAILED(hr = static_cast<IGeometryServer*>(this)->GetLengths(sr.Get(), polylines.Get(), lengths.Address())))
    return hr;
  // Reached only with a finished lengths array, so errors in the parameters or the measuring come
  // back before the response is begun.
  ResponseWriter out(response);
  if (FAILED(hr = out.Begin(c_response_GetLengths, false, m_xmlBinary))) return hr;
  return out.Add(c_result, lengths.Get());
}

HRESULT GeometryServer::BufferMessage(IMessage* request, IMessage* response) {
  RequestParameters in(this, request);
  ComPtr<ISpatialReference> inSR, bufferSR, outSR;
  ComPtr<IDoubleArray> distances;
  ComPtr<IUnit> unit;
  VARIANT_BOOL unionResults = VARIANT_FALSE;
  ComPtr<IGeometryArray> geometries;
  HRESULT hr;
  // Parameters are read in this order and the first failure ends the message. The references for
  // buffer and output and the unit are read as optional and start as null, which Buffer accepts;
  // inSR, the distances, the union flag and the geometries are required.
  if (FAILED(hr = in.Open()) || FAILED(hr = in.Object(c_inSR, true, VX_SERVER_TYPES_SR, inSR)) ||
      FAILED(hr = in.Object(c_bufferSR, false, VX_SERVER_TYPES_SR, bufferSR)) ||
      FAILED(hr = in.Object(c_outSR, false, VX_SERVER_TYPES_SR, outSR)) ||
      FAILED(hr = in.Object(c_distances, true, {c_type_ArrayOfDouble}, distances)) ||
      FAILED(hr = in.Object(c_unit, false, VX_SERVER_TYPES_UNIT, unit)) ||
      FAILED(hr = in.Boolean(c_unionResults, true, &unionResults)) ||
      FAILED(hr = in.Object(c_inGeometryArray, true, {c_xml_type_ArrayOfGeometry}, geometries)))
    return hr;
  ComPtr<IGeometryArray> result;
  // The flag goes on as read: RunBuffer tests it for nonzero, so VARIANT_TRUE, which is -1,
  // selects the union.
  if (FAILED(hr = static_cast<IGeometryServer*>(this)->Buffer(inSR.Get(), bufferSR.Get(), outSR.Get(), distances.Get(),
                                                               unit.Get(), unionResults, geometries.Get(),
                                                               result.Address())))
    return hr;
  ResponseWriter out(response);
  if (FAILED(hr = out.Begin(c_response_Buffer, true, m_xmlBinary))) return hr;
  return out.Add(c_result, result.Get());
}

}  // namespace server

}  // namespace KOVA
