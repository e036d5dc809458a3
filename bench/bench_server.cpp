// The geometry server beside its peers on the same points: a Project of 10^5 points as a text
// request against the typed operation (the document's cost), the typed operation against
// PROJ's proj_trans_generic of the same EPSG operation, the same request posted over HTTP on
// localhost to the server command against the in-process text request, and a 10^3 x 10^3
// intersection Relation against GEOS's STRtree with prepared predicates. Each case checks its
// answer outside the loop.
#include <geos_c.h>
#include <proj.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef VEXA_BENCH_SERVER_COMMAND
#include <curl/curl.h>
#endif

// Times pairs of cases that do the same work by two routes, with the Vexa route beside its peer.
// The Project cases share one lazily built set of inputs, so the text request, the typed call and
// the HTTP post carry the same points, and PROJ starts from the same point generator. The relation
// cases generate equal squares for both engines and must reach one pair count worked out by hand.
// Set-up and checks stay outside the timed loops. The environment declared here is handed on to
// the spawned server process.
extern char** environ;

#include <cmath>
#include <string>
#include <vector>

#include "BenchLibrary.h"
#include "vexa/server.h"
#include "vexa/srfactory.h"

namespace {

using bench::Check;
using bench::New;

constexpr int c_points = 100000;
constexpr int c_side = 1000;

// A grid of 1000 longitudes by 100 latitudes: i % 1000 picks the column and the integer division i
// / 1000 the row. Point 0 is (-170, -80) and point 1001 is (-169.66, -78.4). The last row is at
// 78.4, so the latitudes stay finite in the Mercator target.
std::vector<WKSPoint> LonLat() {
  std::vector<WKSPoint> p(c_points);
  for (int i = 0; i < c_points; ++i) p[static_cast<size_t>(i)] = {-170.0 + 340.0 * (i % 1000) / 1000, -80.0 + 160.0 * (i / 1000) / 100};
  return p;
}

struct ProjectInputs {
  ComPtr<IGeometryServer> server;
  ComPtr<ISpatialReference> from, to;
  ComPtr<IGeometryArray> geometries;
  std::wstring document;
};

// Serializes the object under the given element name and cuts everything through the "?>" of the
// XML declaration, since a declaration may stand only at the start of a document and these
// elements are nested inside Project. A failed serialization gives an empty string.
std::wstring ElementOf(const wchar_t* name, IUnknown* object) {
  ComPtr<IXMLSerializer> serializer;
  CoCreateInstance(CLSID_XMLSerializer, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLSerializer, serializer.VoidAddress());
  BSTR n = SysAllocString(name), text = nullptr;
  if (!serializer || FAILED(serializer->WriteDocument(nullptr, n, nullptr, object, &text))) text = nullptr;
  std::wstring out = text ? text : L"";
  SysFreeString(n);
  SysFreeString(text);
  const size_t declaration = out.find(L"?>");
  return declaration == std::wstring::npos ? out : out.substr(declaration + 2);
}

// The static local runs the lambda once, on the first call, so later cases reuse the same server,
// references and document. Callers should reach it before their timed loop, or the set-up would be
// counted.
const ProjectInputs& Inputs() {
  static const ProjectInputs inputs = [] {
    ProjectInputs in;
    in.server = New<IGeometryServer>(CLSID_GeometryServerImpl);
    ComPtr<IObjectConstruct> construct = bench::As<IObjectConstruct>(in.server);
    ComPtr<IPropertySet> properties;
    CoCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySet, properties.VoidAddress());
    if (construct) construct->Construct(properties.Get());
    ComPtr<ISpatialReferenceFactory2> env = New<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
    env->CreateSpatialReference(4326, in.from.Address());
    env->CreateSpatialReference(3857, in.to.Address());
    ComPtr<IPointCollection> points = New<IPointCollection>(CLSID_Multipoint);
    std::vector<WKSPoint> p = LonLat();
    points->AddWKSPoints(c_points, p.data());
    in.geometries = New<IGeometryArray>(CLSID_GeometryArray);
    // The array holds a single multipoint of all the points, so Project is measured on one large
    // geometry and not on many small ones.
    in.geometries->Add(bench::As<IGeometry>(points).Get());
    in.document = L"<Project xmlns=\"http://www.vexa-geometry.org/schemas/vexa/9.3\">" +
                  ElementOf(L"InSpatialReference", in.from.Get()) + ElementOf(L"OutSpatialReference", in.to.Get()) +
                  ElementOf(L"InGeometryArray", in.geometries.Get()) + L"</Project>";
    return in;
  }();
  return inputs;
}

// The first projected point, for the checks.
WKSPoint FirstOf(IGeometryArray* result) {
  ComPtr<IGeometry> g;
  WKSPoint p{NAN, NAN};
  // On any failure the point stays NaN, and a comparison with NaN is false, so Near rejects it and
  // the caller's check fails.
  if (result && SUCCEEDED(result->get_Element(0, g.Address()))) {
    ComPtr<IPointCollection> points = bench::As<IPointCollection>(g);
    if (points) points->QueryWKSPoints(0, 1, &p);
  }
  return p;
}

WKSPoint ProjFirst() {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:4326", "EPSG:3857", nullptr);
  // EPSG:4326 defines its axes as latitude, longitude; the normalized operation takes longitude
  // first, matching the X, Y order of LonLat. It is a new object, so both it and the raw one are
  // destroyed, before their context.
  PJ* op = proj_normalize_for_visualization(ctx, raw);
  PJ_COORD c = proj_trans(op, PJ_FWD, proj_coord(LonLat()[0].X, LonLat()[0].Y, 0, 0));
  proj_destroy(op);
  proj_destroy(raw);
  proj_context_destroy(ctx);
  return {c.xy.x, c.xy.y};
}

// The tolerance is absolute, a millimetre in the projected metres.
bool Near(WKSPoint a, WKSPoint b) { return std::fabs(a.X - b.X) < 1e-3 && std::fabs(a.Y - b.Y) < 1e-3; }

void BM_ServerTextProject_Vexa(benchmark::State& state) {
  const ProjectInputs& in = Inputs();
  ComPtr<IRequestHandler> handler = bench::As<IRequestHandler>(in.server);
  BSTR request = SysAllocString(in.document.c_str());
  std::wstring last;
  for (auto _ : state) {
    BSTR response = nullptr;
    handler->HandleStringRequest(nullptr, request, &response);
    benchmark::DoNotOptimize(response);
    // The copy keeps the last response for the check after the loop, because the BSTR itself is
    // freed in each iteration.
    if (response) last.assign(response, SysStringLen(response));
    SysFreeString(response);
  }
  SysFreeString(request);
  Check(state, last.find(L"ProjectResponse") != std::wstring::npos, "the text request failed");
}

void BM_ServerTextProject_Std(benchmark::State& state) {
  const ProjectInputs& in = Inputs();
  ComPtr<IGeometryArray> result;
  for (auto _ : state) {
    in.server->Project(in.from.Get(), in.to.Get(), kovaTransformForward, nullptr, nullptr, in.geometries.Get(),
                       result.Address());
    benchmark::DoNotOptimize(result.Get());
  }
  Check(state, Near(FirstOf(result.Get()), ProjFirst()), "the typed Project differs from PROJ");
}

// The typed call serves as the peer of the text request and as the subject against PROJ, so the
// same body runs under a second name.
void BM_ServerTypedProject_Vexa(benchmark::State& state) { BM_ServerTextProject_Std(state); }

void BM_ServerTypedProject_Std(benchmark::State& state) {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:4326", "EPSG:3857", nullptr);
  PJ* op = proj_normalize_for_visualization(ctx, raw);
  const std::vector<WKSPoint> source = LonLat();
  std::vector<WKSPoint> p;
  for (auto _ : state) {
    // proj_trans_generic overwrites its input, so each iteration starts from fresh degrees;
    // without the copy the second pass would project metres. The copy is part of the measured
    // time.
    p = source;
    // The stride of one WKSPoint lets PROJ walk the interleaved X and Y values in place; the null
    // Z and T arrays have zero counts.
    proj_trans_generic(op, PJ_FWD, &p[0].X, sizeof(WKSPoint), p.size(), &p[0].Y, sizeof(WKSPoint), p.size(), nullptr,
                       0, 0, nullptr, 0, 0);
    benchmark::DoNotOptimize(p.data());
  }
  proj_destroy(op);
  proj_destroy(raw);
  proj_context_destroy(ctx);
  Check(state, Near(p[0], ProjFirst()), "PROJ's run differs");
}

#ifdef VEXA_BENCH_SERVER_COMMAND
// The server command on a free port of localhost, one worker, stopped with SIGTERM at the end.
class ServerCommand {
 public:
  ServerCommand() {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, so the parent can read the address
    // the server announces.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char command[] = VEXA_BENCH_SERVER_COMMAND;
    // Port 0 asks the system for a free port, which is why the real one has to be read back from
    // the output.
    char listen[] = "--listen", address[] = "127.0.0.1:0", threads[] = "--threads", one[] = "1";
    char* argv[] = {command, listen, address, threads, one, nullptr};
    if (posix_spawn(&m_pid, command, &actions, nullptr, argv, ::environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or the read below would never see end of file if the
    // child exits without printing a line.
    close(out[1]);
    // "listening on http://127.0.0.1:PORT" once it serves.
    std::string line;
    char c = 0;
    while (m_pid > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    // The port follows the last colon: a line ending in ":8080" yields "8080". If the line has
    // another start, the URL stays empty, which callers take as no server.
    const size_t colon = line.rfind(':');
    if (line.rfind("listening on http://", 0) == 0 && colon != std::string::npos)
      m_url = "http://127.0.0.1:" + line.substr(colon + 1) + "/GeometryServer";
  }
  ~ServerCommand() {
    // The guard matters because kill with a pid of -1 signals every process the caller may signal.
    // After SIGTERM, waitpid reaps the child so no zombie remains.
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
  }
  const std::string& Url() const { return m_url; }

 private:
  pid_t m_pid = -1;
  std::string m_url;
};

// Encodes each unit in one, two or three bytes by its size: 0xE9 becomes C3 A9, and 0x20AC becomes
// E2 82 AC.
std::string Utf8Of(const std::wstring& text) {
  std::string out;
  for (wchar_t w : text) {
    const auto c = static_cast<uint32_t>(w);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// libcurl may deliver one response in several pieces, hence the append. Returning any count other
// than the one received would abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

void BM_ServerHttpProject_Vexa(benchmark::State& state) {
  const ProjectInputs& in = Inputs();
  ServerCommand server;
  const std::string document = Utf8Of(in.document);
  CURL* curl = curl_easy_init();
  std::string body;
  long code = 0;
  if (curl && !server.Url().empty()) {
    curl_easy_setopt(curl, CURLOPT_URL, server.Url().c_str());
    // libcurl keeps this pointer without copying, so the document must outlive every request made
    // with the handle.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, document.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(document.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // One request before the clock: the server process makes its references and projection
    // once, as the in-process peer did before its row.
    curl_easy_perform(curl);
    for (auto _ : state) {
      body.clear();
      curl_easy_perform(curl);
      benchmark::DoNotOptimize(body.data());
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  } else {
    // Without a server the loop still runs to its end, and code stays 0, so the check below
    // reports the failure.
    for (auto _ : state) benchmark::DoNotOptimize(code);
  }
  if (curl) curl_easy_cleanup(curl);
  Check(state, code == 200 && body.find("ProjectResponse") != std::string::npos, "the HTTP request failed");
}

// The peer of the HTTP row: the same request handed to the server object in process.
void BM_ServerHttpProject_Std(benchmark::State& state) { BM_ServerTextProject_Vexa(state); }
#endif

// 10^3 small squares on each side, on a grid offset by a third of a cell: each meets a few.
std::vector<WKSPoint> SquareAt(int i, double shift) {
  // Squares of side 2 on a pitch of 3, 40 to a row, so 1000 squares fill 25 rows. Square 41 with
  // shift 1 starts at (4, 4). The ring is clockwise and closed.
  const double x = (i % 40) * 3.0 + shift, y = (i / 40) * 3.0 + shift;
  return {{x, y}, {x, y + 2}, {x + 2, y + 2}, {x + 2, y}, {x, y}};
}

void BM_ServerRelation_Vexa(benchmark::State& state) {
  const ProjectInputs& in = Inputs();
  ComPtr<IGeometryArray> a = New<IGeometryArray>(CLSID_GeometryArray), b = New<IGeometryArray>(CLSID_GeometryArray);
  for (int i = 0; i < c_side; ++i)
    for (int side = 0; side < 2; ++side) {
      ComPtr<IPointCollection> polygon = New<IPointCollection>(CLSID_Polygon);
      std::vector<WKSPoint> ring = SquareAt(i, side ? 1.0 : 0.0);
      polygon->AddWKSPoints(5, ring.data());
      (side ? b : a)->Add(bench::As<IGeometry>(polygon).Get());
    }
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  ComPtr<IRelationResultArray> result;
  for (auto _ : state) {
    in.server->Relation(sr.Get(), a.Get(), b.Get(), static_cast<kovaSpatialRelationEnum>(1), nullptr, result.Address());
    benchmark::DoNotOptimize(result.Get());
  }
  LONG n = 0;
  if (result) result->get_Count(&n);
  state.counters["pairs"] = static_cast<double>(n);
  // On each axis, a square overlaps the shifted one of its own index and touches the one before
  // it, so it meets up to 2 x 2 squares. The first column and row have no predecessor: 4000 - 80 -
  // 50 + 1 = 3871, which is 79 x 49. Pairs that only touch are counted.
  Check(state, n == 4 * c_side - 2 * 40 - 2 * (c_side / 40) + 1, "the relation found another number of pairs");
}

void BM_ServerRelation_Geos(benchmark::State& state) {
  GEOSContextHandle_t h = GEOS_init_r();
  auto make = [&](double shift) {
    std::vector<GEOSGeometry*> out;
    for (int i = 0; i < c_side; ++i) {
      std::vector<WKSPoint> ring = SquareAt(i, shift);
      GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, 5, 2);
      for (unsigned k = 0; k < 5; ++k) GEOSCoordSeq_setXY_r(h, s, k, ring[k].X, ring[k].Y);
      out.push_back(GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, s), nullptr, 0));
    }
    return out;
  };
  std::vector<GEOSGeometry*> a = make(0), b = make(1);
  size_t pairs = 0;
  for (auto _ : state) {
    pairs = 0;
    // Building the tree and preparing each square are timed along with the queries; only making
    // the polygons is left out.
    GEOSSTRtree* tree = GEOSSTRtree_create_r(h, 10);
    for (GEOSGeometry* g : b) GEOSSTRtree_insert_r(h, tree, g, g);
    for (GEOSGeometry* g : a) {
      const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, g);
      // The query takes a plain C callback, which a lambda can become only without captures, so
      // its state travels through this struct.
      struct Ask {
        GEOSContextHandle_t h;
        const GEOSPreparedGeometry* prepared;
        size_t* pairs;
      } ask{h, prepared, &pairs};
      GEOSSTRtree_query_r(
          h, tree, g,
          [](void* item, void* data) {
            auto* q = static_cast<Ask*>(data);
            // The predicate returns 2 on an exception, so comparing with 1 counts true answers
            // only.
            if (GEOSPreparedIntersects_r(q->h, q->prepared, static_cast<GEOSGeometry*>(item)) == 1) ++*q->pairs;
          },
          &ask);
      GEOSPreparedGeom_destroy_r(h, prepared);
    }
    GEOSSTRtree_destroy_r(h, tree);
    benchmark::DoNotOptimize(pairs);
  }
  // The tree and the prepared geometries only refer to these polygons, so they are destroyed first
  // and the context last.
  for (GEOSGeometry* g : a) GEOSGeom_destroy_r(h, g);
  for (GEOSGeometry* g : b) GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
  state.counters["pairs"] = static_cast<double>(pairs);
  Check(state, pairs == static_cast<size_t>(4 * c_side - 2 * 40 - 2 * (c_side / 40) + 1), "GEOS found another number");
}

BENCHMARK(BM_ServerTextProject_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerTextProject_Std)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerTypedProject_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerTypedProject_Std)->Unit(benchmark::kMillisecond);
#ifdef VEXA_BENCH_SERVER_COMMAND
// The projection runs in another process, whose work this process's CPU time would miss, so both
// HTTP rows are measured by wall clock.
BENCHMARK(BM_ServerHttpProject_Vexa)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ServerHttpProject_Std)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
BENCHMARK(BM_ServerRelation_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerRelation_Geos)->Unit(benchmark::kMillisecond);

}  // namespace
