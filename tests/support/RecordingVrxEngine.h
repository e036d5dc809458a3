// A 3D-library engine that records every call the exports make, as text lines in call order,
// and keeps what the paths received. Uses only the public headers, so unit and client tests
// share it. Knobs make the engine, the geometry or the paths fail.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vexa/vrx.h"

namespace vxtest {
inline namespace recording_vrx_engine_h {

// One Log is shared by an engine and the geometries, parts and paths it makes, so lines from
// different objects fall into one sequence and a test can compare the order across them.
struct Log {
  std::vector<std::string> calls;
  void Add(const std::string& line) { calls.push_back(line); }
};

// %g keeps six significant digits: 1.5 gives "1.5", 2.0 gives "2" and 1234567 gives "1.23457e+06".
// Values that differ only beyond the sixth digit read the same in the log.
inline std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}
inline std::string Pt(const WKSPoint& p) { return Num(p.X) + " " + Num(p.Y); }

struct Knobs {
  HRESULT createResult = S_OK;     // CreateGeometry's answer
  bool pathAccess = true;          // the geometry answers IVRXSimplePathAccess
  // A negative answer leaves the path's arrays as they were; zero or more sizes them first.
  LONG reservation = 0;            // the linear path's ReserveMemoryEx answer
  // The limit applies to each simple path by itself, the geometry's and every part's alike.
  LONG simpleRoom = 1 << 20;       // vertices the simple path takes before it runs out of memory
  HRESULT createPartResult = S_OK;  // CreatePart's answer
  HRESULT addPartResult = S_OK;     // AddPart's answer
};

// COM reference counting for the fakes.
template <class Self>
class Counted {
 public:
  ULONG AddRefImpl() { return ++m_refs; }
  // The count starts at 1, the creator's reference. The delete goes through Self, so Self must be
  // the object's most derived type, which is why the users of this base are final. The remaining
  // count is kept in a local because m_refs is gone after the delete.
  ULONG ReleaseImpl() {
    ULONG left = --m_refs;
    if (!left) delete static_cast<Self*>(this);
    return left;
  }
 private:
  ULONG m_refs = 1;
};

class PathState {
 public:
  explicit PathState(std::shared_ptr<Log> log, const char* name) : m_log(std::move(log)), m_name(name) {}
  ULONG get_Flags() { return flags; }
  // Writes are logged and reads are not: flags 3 on the simple path gives "Simple Flags 0x3".
  void put_Flags(ULONG value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    m_log->Add(m_name + " Flags " + text);
    flags = value;
  }
  void SetExtent(const WKSEnvelope* e, LONG kind) {
    m_log->Add(m_name + " Extent " + Num(e->XMin) + " " + Num(e->YMin) + " " + Num(e->XMax) + " " + Num(e->YMax) +
               " kind " + std::to_string(kind));
    extent = *e;
    extentKind = kind;
  }
  ULONG flags = 0;
  WKSEnvelope extent{};
  LONG extentKind = 0;

 protected:
  std::shared_ptr<Log> m_log;
  std::string m_name;
};

// The flag word and extent of either path form, kept in a PathState.
template <class I>
class PathForm : public I {
 public:
  PathForm(std::shared_ptr<Log> log, const char* name) : state(std::move(log), name) {}
  ULONG get_Flags() override { return state.get_Flags(); }
  void put_Flags(ULONG value) override { state.put_Flags(value); }
  void SetExtent(const WKSEnvelope* e, LONG kind) override { state.SetExtent(e, kind); }
  PathState state;
};

class SimplePath : public PathForm<IVRXSimplePath> {
 public:
  // The base takes a copy of log and m_log then takes the original. Bases are initialized first,
  // so moving log into the base would leave m_log null.
  SimplePath(std::shared_ptr<Log> log, LONG room) : PathForm(log, "Simple"), m_log(std::move(log)), m_room(room) {}
  void MoveTo(const WKSPoint* p) override { Add("MoveTo " + Pt(*p), 1); }
  void LineTo(const WKSPoint* p) override { Add("LineTo " + Pt(*p), 1); }
  // The whole run goes through Add once, so it is logged and counted completely or not at all.
  void PolylineTo(const WKSPoint* points, LONG count) override {
    std::string line = "PolylineTo";
    for (LONG i = 0; i < count; ++i) line += (i ? ", " : " ") + Pt(points[i]);
    Add(line, count);
  }
  // Reads three consecutive points from p but counts as a single vertex, so a curve takes one
  // entry in ids, as a LineTo does.
  void BezierTo(const WKSPoint* p) override { Add("BezierTo " + Pt(p[0]) + ", " + Pt(p[1]) + ", " + Pt(p[2]), 1); }
  void ArcTo(const WKSPoint* end, const WKSPoint* radii, const WKSPoint* center, double rotation, BOOL clockwise,
             LONG kind) override {
    Add("ArcTo " + Pt(*end) + " radii " + Pt(*radii) + " center " + Pt(*center) + " rotation " + Num(rotation) +
            (clockwise ? " cw" : " ccw") + " kind " + std::to_string(kind),
        1);
  }
  // Closing adds no vertex and bypasses Add, so it is logged even after the path has run out of
  // room.
  void CloseFigure() override { m_log->Add("CloseFigure"); }
  void CloseAllOpenFigures() override { m_log->Add("CloseAllOpenFigures"); }
  LONG get_VertexCount() override { return static_cast<LONG>(ids.size()); }
  // The vertex must already have been added: at() throws std::out_of_range for an index past the
  // end, and a negative one turns into a huge index and throws too.
  void SetVertexID(LONG vertex, BOOL id) override { ids.at(static_cast<size_t>(vertex)) = id ? 1 : 0; }
  BOOL get_OutOfMemory() override { return outOfMemory; }

  std::vector<int> ids;  // per vertex: 1 ID flag set, 0 cleared, -1 never set
  BOOL outOfMemory = FALSE;

 private:
  // A call that does not fit sets outOfMemory and leaves no trace in the log or in ids. With room
  // 5 and 3 vertices held, a PolylineTo of 3 is refused, yet a LineTo after it still fits (3 + 1)
  // and is logged. Nothing here sets the flag back.
  void Add(const std::string& line, LONG vertices) {
    if (static_cast<LONG>(ids.size()) + vertices > m_room) {
      outOfMemory = TRUE;
      return;
    }
    m_log->Add(line);
    ids.insert(ids.end(), static_cast<size_t>(vertices), -1);
  }
  std::shared_ptr<Log> m_log;
  LONG m_room;
};

class LinearPath : public PathForm<IVRXLinearPath> {
 public:
  LinearPath(std::shared_ptr<Log> log, LONG reservation)
      : PathForm(log, "Linear"), m_log(std::move(log)), m_reservation(reservation) {}
  // Must come before the array getters, which hand out the vectors' own storage; a later
  // reservation may move it and leave earlier pointers dangling. The call is logged even when it
  // is set to fail.
  LONG ReserveMemoryEx(LONG pointCount, LONG partCount, BYTE* buffer, ULONG flags) override {
    char text[96];
    std::snprintf(text, sizeof text, "Reserve %d %d buffer %p flags 0x%X", static_cast<int>(pointCount),
                  static_cast<int>(partCount), static_cast<void*>(buffer), static_cast<unsigned>(flags));
    m_log->Add(text);
    if (m_reservation < 0) return m_reservation;
    // The -1 fill makes entries the caller never wrote show up in SetCounts' line.
    points.assign(static_cast<size_t>(pointCount), WKSPoint{-1, -1});
    partStarts.assign(static_cast<size_t>(partCount), -1);
    partFlags.assign(static_cast<size_t>(partCount), -1);
    return m_reservation;
  }
  WKSPoint* get_Points() override { return points.data(); }
  LONG* get_PartStarts() override { return partStarts.data(); }
  LONG* get_PartFlags() override { return partFlags.data(); }
  // Logs the arrays as they stand at this moment, so they must be filled before the call. Points
  // (0, 0) and (1, 0) in one part with start 0 and flag 1 give "Linear 2 1: 0 0, 1 0 | 0/1".
  // Counts above the reservation are printed as passed, but the loops stop at the reserved sizes;
  // partFlags needs no check of its own since it is sized with partStarts.
  void SetCounts(LONG pointCount, LONG partCount) override {
    std::string line = "Linear " + std::to_string(pointCount) + " " + std::to_string(partCount) + ":";
    for (LONG i = 0; i < pointCount && i < static_cast<LONG>(points.size()); ++i)
      line += (i ? ", " : " ") + Pt(points[static_cast<size_t>(i)]);
    line += " |";
    for (LONG i = 0; i < partCount && i < static_cast<LONG>(partStarts.size()); ++i)
      line += " " + std::to_string(partStarts[static_cast<size_t>(i)]) + "/" +
              std::to_string(partFlags[static_cast<size_t>(i)]);
    m_log->Add(line);
  }

  std::vector<WKSPoint> points;
  std::vector<LONG> partStarts, partFlags;

 private:
  std::shared_ptr<Log> m_log;
  LONG m_reservation;
};

// Fills an interface's numbered slots so that the fakes can be instantiated. These calls answer
// E_NOTIMPL and are not logged.
#define VRXFAKE_RESERVED(n) \
  HRESULT Reserved##n() override { return E_NOTIMPL; }

// A part object of a geometry: its own simple path, logged as the geometry's is.
class Part final : public IVRXSimplePathAccess, public Counted<Part> {
 public:
  explicit Part(std::shared_ptr<Log> log, LONG room) : simple(std::move(log), room) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IVRXSimplePathAccess) return E_NOINTERFACE;
    *out = static_cast<IVRXSimplePathAccess*>(this);
    AddRefImpl();
    return S_OK;
  }
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }
  // The path is a member handed out without a reference, so the pointer is good only while the
  // part lives.
  HRESULT get_SimplePath(IVRXSimplePath** path) override {
    *path = &simple;
    return S_OK;
  }
  HRESULT get_LinearPath(IVRXLinearPath** path) override {
    *path = nullptr;
    return E_NOTIMPL;
  }
  SimplePath simple;
};

class Geometry final : public IVRXGeometry, public IVRXSimplePathAccess, public Counted<Geometry> {
 public:
  // simple and linear are declared before m_log and so initialized first: they must copy log, and
  // only m_log may move it.
  Geometry(std::shared_ptr<Log> log, const Knobs& knobs)
      : simple(log, knobs.simpleRoom),
        linear(log, knobs.reservation),
        m_log(std::move(log)),
        m_pathAccess(knobs.pathAccess),
        m_addPartResult(knobs.addPartResult) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both bases carry an IUnknown. Answering it from the IVRXGeometry side every time gives the
    // object one identity, and AsGeometry's downcast relies on that side.
    if (iid == IID_IUnknown || iid == IID_IVRXGeometry) *out = static_cast<IVRXGeometry*>(this);
    else if (iid == IID_IVRXSimplePathAccess && m_pathAccess) *out = static_cast<IVRXSimplePathAccess*>(this);
    else return E_NOINTERFACE;
    AddRefImpl();
    return S_OK;
  }
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }
  ~Geometry() {
    for (Part* p : parts) p->Release();
  }
  // The attempt is logged before it can fail, and a failure set by the knob takes no reference.
  // The position is only logged: parts are stored in call order whatever it says.
  HRESULT AddPart(LONG position, IUnknown* part) override {
    m_log->Add("AddPart " + std::to_string(position));
    if (FAILED(m_addPartResult)) return m_addPartResult;
    IVRXSimplePathAccess* access = nullptr;
    if (!part || FAILED(part->QueryInterface(IID_IVRXSimplePathAccess, reinterpret_cast<void**>(&access))))
      return E_INVALIDARG;
    // Keeps the reference QueryInterface added, which the destructor releases. The cast requires
    // an object made by Engine::CreatePart; another object answering the same interface would be
    // misread as a Part.
    parts.push_back(static_cast<Part*>(access));
    return S_OK;
  }
  VRXFAKE_RESERVED(4) VRXFAKE_RESERVED(5) VRXFAKE_RESERVED(6) VRXFAKE_RESERVED(7) VRXFAKE_RESERVED(8)
  VRXFAKE_RESERVED(9) VRXFAKE_RESERVED(10) VRXFAKE_RESERVED(11) VRXFAKE_RESERVED(12) VRXFAKE_RESERVED(13)
  VRXFAKE_RESERVED(14) VRXFAKE_RESERVED(15) VRXFAKE_RESERVED(16) VRXFAKE_RESERVED(17) VRXFAKE_RESERVED(18)
  VRXFAKE_RESERVED(19) VRXFAKE_RESERVED(20) VRXFAKE_RESERVED(21) VRXFAKE_RESERVED(22) VRXFAKE_RESERVED(23)
  VRXFAKE_RESERVED(24) VRXFAKE_RESERVED(25) VRXFAKE_RESERVED(26) VRXFAKE_RESERVED(27) VRXFAKE_RESERVED(28)
  VRXFAKE_RESERVED(29) VRXFAKE_RESERVED(30) VRXFAKE_RESERVED(31) VRXFAKE_RESERVED(32) VRXFAKE_RESERVED(33)
  VRXFAKE_RESERVED(34) VRXFAKE_RESERVED(35) VRXFAKE_RESERVED(36) VRXFAKE_RESERVED(37) VRXFAKE_RESERVED(38)
  VRXFAKE_RESERVED(39)
  HRESULT SelectPathForm(LONG linearForm) override {
    m_log->Add("SelectPathForm " + std::to_string(linearForm));
    return S_OK;
  }
  HRESULT get_SimplePath(IVRXSimplePath** path) override {
    *path = &simple;
    return S_OK;
  }
  HRESULT get_LinearPath(IVRXLinearPath** path) override {
    *path = &linear;
    return S_OK;
  }

  SimplePath simple;
  LinearPath linear;
  std::vector<Part*> parts;  // added parts, in order, one reference each

 private:
  std::shared_ptr<Log> m_log;
  bool m_pathAccess;
  HRESULT m_addPartResult;
};

class Engine final : public IVRXEngine, public Counted<Engine> {
 public:
  explicit Engine(Knobs knobs = {}) : log(std::make_shared<Log>()), knobs(knobs) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IVRXEngine) return E_NOINTERFACE;
    *out = static_cast<IVRXEngine*>(this);
    AddRefImpl();
    return S_OK;
  }
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }
  // The result is null on failure; otherwise the caller owns the new geometry's first reference.
  HRESULT CreateGeometry(IVRXGeometry** geometry) override {
    log->Add("CreateGeometry");
    *geometry = nullptr;
    if (FAILED(knobs.createResult)) return knobs.createResult;
    *geometry = new Geometry(log, knobs);
    return S_OK;
  }
  HRESULT CreatePart(IUnknown** part) override {
    log->Add("CreatePart");
    *part = nullptr;
    if (FAILED(knobs.createPartResult)) return knobs.createPartResult;
    *part = static_cast<IVRXSimplePathAccess*>(new Part(log, knobs.simpleRoom));
    return S_OK;
  }
  VRXFAKE_RESERVED(5) VRXFAKE_RESERVED(6) VRXFAKE_RESERVED(7) VRXFAKE_RESERVED(8) VRXFAKE_RESERVED(9)
  VRXFAKE_RESERVED(10) VRXFAKE_RESERVED(11) VRXFAKE_RESERVED(12)
  HRESULT BeginExport() override {
    log->Add("Begin");
    return S_OK;
  }
  VRXFAKE_RESERVED(14)
  HRESULT EndExport() override {
    log->Add("End");
    return S_OK;
  }

  // Tests can keep a copy of this pointer and read the calls after the engine is released.
  std::shared_ptr<Log> log;
  // Read at each creation, so a change affects only geometries and parts made afterwards.
  Knobs knobs;
};

#undef VRXFAKE_RESERVED

// The fake geometry behind an export's result (which holds IVRXGeometry's IUnknown).
inline Geometry* AsGeometry(IUnknown* result) { return static_cast<Geometry*>(static_cast<IVRXGeometry*>(result)); }

}  // namespace recording_vrx_engine_h
}  // namespace vxtest
