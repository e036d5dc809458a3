// vexa-geometry-server: serves the library's geometry server over HTTP. A client posts a request
// document to /GeometryServer and gets the response document; every request stands alone, so
// several such processes can stand behind one load balancer. Each worker thread holds its own
// server object. docs/server.md describes the requests.
#include <dlfcn.h>
#include <microhttpd.h>
#include <signal.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "vexa/clsid.h"
#include "vexa/platform/oleauto.h"
#include "vexa/platform/windows.h"
#include "vexa/results.h"
#include "vexa/server.h"
#include "vexa/vexa.h"

namespace {

// Loads the geometry library at run time, takes its class-object entry point and feeds it
// requests, either from HTTP workers or, with --stdin, a single one from standard input. Before a
// worker starts, main stores the entry point, the capabilities text and the size limit in globals
// that workers only read, so no lock guards them. Answer gathers a posted body piece by piece in
// an Upload, Serve passes it to the thread's server object, and Reply queues the outcome. A
// failure travels as an HRESULT plus text from the thread's error record. In HTTP mode main waits
// for SIGINT or SIGTERM and then stops the daemon.
struct Options {
  std::string listen = "127.0.0.1:0";
  unsigned threads = 4;
  std::string capabilities;
  std::string library;
  size_t maxRequestBytes = 64u << 20;  // the XML reader's own cap on a document
  bool fromStdin = false;
};

VxDllGetClassObjectProc g_getClassObject = nullptr;
// Null when no capabilities were given; Serve hands it to the handler with every request.
BSTR g_capabilities = nullptr;
size_t g_maxRequestBytes = 0;

// Finds the library relative to the running executable, so the working directory does not matter.
// readlink writes no terminating zero, so its count sets the string's length. If the link cannot
// be read, the plain file name is returned and dlopen has to find it.
std::string DefaultLibrary() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return VEXA_SERVER_FILE;
  std::string path(self, static_cast<size_t>(n));
  path.erase(path.rfind('/') + 1);
  return path + VEXA_BIN_TO_LIB "/" VEXA_SERVER_FILE;
}

// Encodes each wchar_t as one whole code point, which fits the 32-bit wchar_t of Linux; surrogate
// pairs are not joined. Null gives an empty string. Example: U+00E9 is below 0x800, so it becomes
// 0xC0 | 3 = 0xC3 and then 0x80 | 0x29 = 0xA9.
std::string Utf8(const wchar_t* text) {
  std::string out;
  for (; text && *text; ++text) {
    const auto c = static_cast<uint32_t>(*text);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Falls back to "error" for a code without a case; FailureText prints the hexadecimal value in
// front of the name, so such a code can still be identified.
const char* CodeName(HRESULT hr) {
  switch (hr) {
    case E_FAIL: return "E_FAIL";
    case E_INVALIDARG: return "E_INVALIDARG";
    case E_POINTER: return "E_POINTER";
    case E_NOTIMPL: return "E_NOTIMPL";
    case E_ACCESSDENIED: return "E_ACCESSDENIED";
    case E_OUTOFMEMORY: return "E_OUTOFMEMORY";
    case E_NOINTERFACE: return "E_NOINTERFACE";
    case REGDB_E_CLASSNOTREG: return "REGDB_E_CLASSNOTREG";
    case VX_E_SERVER_AUTHORITY_TOO_LONG: return "VX_E_SERVER_AUTHORITY_TOO_LONG";
    case VX_E_SERVER_TEXT_TOO_LONG: return "VX_E_SERVER_TEXT_TOO_LONG";
    default: return "error";
  }
}

// "0x80070057 E_INVALIDARG: <the error record's text>", the record taken.
std::string FailureText(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  std::string text = std::string(code) + " " + CodeName(hr) + ": ";
  IErrorInfo* info = nullptr;
  // The error record belongs to the thread, so this must run on the thread whose call failed.
  // Taking the record also clears it, which keeps its text from turning up with a later failure.
  if (GetErrorInfo(0, &info) == S_OK && info) {
    BSTR description = nullptr;
    info->GetDescription(&description);
    text += Utf8(description);
    SysFreeString(description);
    info->Release();
  }
  return text + "\n";
}

// The calling thread's own server object, made on its first request and released when the
// thread ends.
struct ThreadServer {
  IRequestHandler2* handler = nullptr;
  ~ThreadServer() {
    if (handler) handler->Release();
  }
  // Lends the thread's handler: the caller must not release it, as the destructor does. On first
  // use it creates the object through the class factory, constructs it with a new property set
  // that gets no entries here, and only then asks for the request interface. Because handler is
  // assigned in that last step, a failure earlier leaves it null and the thread's next request
  // starts the creation again.
  HRESULT Get(IRequestHandler2** out) {
    if (!handler) {
      IClassFactory* factory = nullptr;
      HRESULT hr = g_getClassObject(CLSID_GeometryServerImpl, IID_IClassFactory, reinterpret_cast<void**>(&factory));
      if (FAILED(hr)) return hr;
      IObjectConstruct* construct = nullptr;
      hr = factory->CreateInstance(nullptr, IID_IObjectConstruct, reinterpret_cast<void**>(&construct));
      factory->Release();
      if (FAILED(hr)) return hr;
      IPropertySet* properties = nullptr;
      hr = CoCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySet,
                            reinterpret_cast<void**>(&properties));
      if (SUCCEEDED(hr)) hr = construct->Construct(properties);
      if (properties) properties->Release();
      if (SUCCEEDED(hr)) hr = construct->QueryInterface(IID_IRequestHandler2, reinterpret_cast<void**>(&handler));
      // Drops only the reference to the construction interface; the one that QueryInterface added
      // keeps the object alive in handler.
      construct->Release();
      if (FAILED(hr)) return hr;
    }
    *out = handler;
    return S_OK;
  }
};
thread_local ThreadServer t_server;

// One request's bytes through the thread's server: the HRESULT and the response or failure text.
HRESULT Serve(const std::string& request, std::string& answer) {
  IRequestHandler2* handler = nullptr;
  HRESULT hr = t_server.Get(&handler);
  if (FAILED(hr)) {
    answer = FailureText(hr);
    return hr;
  }
  // The cast to ULONG loses nothing: both callers hold the body to g_maxRequestBytes, which
  // ParseOptions caps at 64 MiB (67108864).
  SAFEARRAY* in = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(request.size()));
  if (!in) {
    answer = FailureText(E_OUTOFMEMORY);
    return E_OUTOFMEMORY;
  }
  void* data = nullptr;
  SafeArrayAccessData(in, &data);
  if (!request.empty()) std::memcpy(data, request.data(), request.size());
  SafeArrayUnaccessData(in);
  SAFEARRAY* out = nullptr;
  hr = handler->HandleBinaryRequest2(g_capabilities, in, &out);
  SafeArrayDestroy(in);
  if (FAILED(hr)) {
    answer = FailureText(hr);
    return hr;
  }
  SafeArrayAccessData(out, &data);
  // The response is counted bytes without a terminator, so its length comes from the array's
  // bound.
  answer.assign(static_cast<const char*>(data), out->rgsabound[0].cElements);
  SafeArrayUnaccessData(out);
  SafeArrayDestroy(out);
  return S_OK;
}

// Queues a complete reply. The body is copied because callers pass strings that die when they
// return, while the daemon may send later. Destroying the response gives up only this function's
// reference; the queued one keeps it alive until it has been sent.
enum MHD_Result Reply(struct MHD_Connection* connection, unsigned status, const std::string& body,
                      const char* type) {
  struct MHD_Response* response =
      MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
  if (!response) return MHD_NO;
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type);
  enum MHD_Result queued = MHD_queue_response(connection, status, response);
  MHD_destroy_response(response);
  return queued;
}

// What one connection's request has received so far.
struct Upload {
  std::string body;
  bool tooLarge = false;
};

// libmicrohttpd calls this several times for one request: first with the headers, when *state is
// still null, then once or more with body pieces, and last with a size of zero, when the reply is
// made. The Upload in *state links these calls. Returning MHD_YES without a reply asks for the
// next call; MHD_NO closes the connection.
enum MHD_Result Answer(void*, struct MHD_Connection* connection, const char* url, const char* method, const char*,
                       const char* uploadData, size_t* uploadSize, void** state) {
  if (std::strcmp(url, "/GeometryServer") != 0)
    return Reply(connection, MHD_HTTP_NOT_FOUND, "only /GeometryServer answers requests\n", "text/plain");
  if (std::strcmp(method, MHD_HTTP_METHOD_POST) != 0)
    return Reply(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "requests are posted\n", "text/plain");
  auto* upload = static_cast<Upload*>(*state);
  if (!upload) {
    // A declared length over the limit is refused before a byte of the body is read.
    const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    // A chunked request declares no length, so it passes here and is measured as its pieces
    // arrive.
    if (length && std::strtoull(length, nullptr, 10) > g_maxRequestBytes)
      return Reply(connection, MHD_HTTP_CONTENT_TOO_LARGE, "the request is larger than the server takes\n",
                   "text/plain");
    upload = new (std::nothrow) Upload;
    if (!upload) return MHD_NO;
    *state = upload;
    return MHD_YES;
  }
  if (*uploadSize != 0) {
    // The check comes before the append, so the body never grows past the limit. With a limit of
    // 10 and 6 bytes held, a piece of 5 makes 11 and sets tooLarge; a later piece of 2 would fit,
    // but the flag keeps it out, so a body with a gap is never served.
    if (!upload->tooLarge && upload->body.size() + *uploadSize <= g_maxRequestBytes)
      upload->body.append(uploadData, *uploadSize);
    else
      upload->tooLarge = true;  // the rest is discarded unread into memory
    *uploadSize = 0;
    return MHD_YES;
  }
  if (upload->tooLarge)
    return Reply(connection, MHD_HTTP_CONTENT_TOO_LARGE, "the request is larger than the server takes\n",
                 "text/plain");
  std::string answer;
  const HRESULT hr = Serve(upload->body, answer);
  if (SUCCEEDED(hr)) return Reply(connection, MHD_HTTP_OK, answer, "application/xml; charset=utf-8");
  return Reply(connection, hr == E_ACCESSDENIED ? MHD_HTTP_FORBIDDEN : MHD_HTTP_BAD_REQUEST, answer, "text/plain");
}

// The daemon calls this when a request ends, whether answered or broken off, so it is the one
// place that frees the Upload. A request refused before its Upload was made has a null state, and
// deleting null does nothing.
void Completed(void*, struct MHD_Connection*, void** state, enum MHD_RequestTerminationCode) {
  delete static_cast<Upload*>(*state);
  *state = nullptr;
}

int Usage() {
  std::fprintf(stderr,
               "usage: vexa-geometry-server [--listen ADDRESS:PORT] [--threads N] [--capabilities LIST]\n"
               "                            [--library PATH] [--max-request-bytes B] [--stdin]\n");
  return 2;
}

// Returns false for an unknown argument, a missing value or a number out of range, and main then
// prints the usage. If an option is repeated, the last one wins.
bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--stdin") {
      o.fromStdin = true;
    } else if (arg == "--listen") {
      if (!value(o.listen)) return false;
    } else if (arg == "--capabilities") {
      if (!value(o.capabilities)) return false;
    } else if (arg == "--library") {
      if (!value(o.library)) return false;
    } else if (arg == "--threads") {
      if (!value(v)) return false;
      char* end = nullptr;
      unsigned long n = std::strtoul(v.c_str(), &end, 10);
      // *end is nonzero when anything follows the digits, so "8x" is refused. An empty value
      // parses as 0 and fails the lower bound, and "-1" wraps to the largest unsigned long and
      // fails the upper one.
      if (*end || n < 1 || n > 256) return false;
      o.threads = static_cast<unsigned>(n);
    } else if (arg == "--max-request-bytes") {
      if (!value(v)) return false;
      char* end = nullptr;
      unsigned long long n = std::strtoull(v.c_str(), &end, 10);
      if (*end || n < 1 || n > (64ull << 20)) return false;
      o.maxRequestBytes = static_cast<size_t>(n);
    } else {
      return false;
    }
  }
  return true;
}

// Reads standard input to its end and serves it as one request on the calling thread. The response
// goes to stdout and a failure text to stderr, so redirected output holds nothing but a response;
// the exit status is 0 or 1 accordingly.
int ServeStdin() {
  std::string request;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
    if (request.size() + n > g_maxRequestBytes) {
      std::fprintf(stderr, "the request is larger than the server takes\n");
      return 1;
    }
    request.append(chunk, n);
  }
  std::string answer;
  const HRESULT hr = Serve(request, answer);
  std::fwrite(answer.data(), 1, answer.size(), SUCCEEDED(hr) ? stdout : stderr);
  return SUCCEEDED(hr) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  const std::string library = options.library.empty() ? DefaultLibrary() : options.library;
  // RTLD_NOW resolves the library's functions at load, so a missing one is reported here and not
  // in the middle of a request.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "vexa-geometry-server: cannot load %s: %s\n", library.c_str(), dlerror());
    return 1;
  }
  g_getClassObject = reinterpret_cast<VxDllGetClassObjectProc>(dlsym(handle, "DllGetClassObject"));
  if (!g_getClassObject) {
    std::fprintf(stderr, "vexa-geometry-server: %s is not the geometry library\n", library.c_str());
    return 1;
  }
  std::wstring capabilities(options.capabilities.begin(), options.capabilities.end());
  g_capabilities = capabilities.empty() ? nullptr : SysAllocString(capabilities.c_str());
  g_maxRequestBytes = options.maxRequestBytes;

  int status = 0;
  if (options.fromStdin) {
    status = ServeStdin();
  } else {
    const size_t colon = options.listen.rfind(':');
    sockaddr_in address{};
    address.sin_family = AF_INET;
    char* end = nullptr;
    const unsigned long port = colon == std::string::npos ? 0 : std::strtoul(options.listen.c_str() + colon + 1, &end, 10);
    if (colon == std::string::npos || *end || port > 65535 ||
        inet_pton(AF_INET, options.listen.substr(0, colon).c_str(), &address.sin_addr) != 1)
      return Usage();
    address.sin_port = htons(static_cast<uint16_t>(port));
    // The signals are waited for here, not delivered to the workers.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Must come before the daemon starts, because new threads inherit the mask of the thread that
    // creates them. sigwait below also needs both signals blocked.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    struct MHD_Daemon* daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL, 0, nullptr, nullptr, &Answer, nullptr, MHD_OPTION_SOCK_ADDR,
        reinterpret_cast<sockaddr*>(&address), MHD_OPTION_THREAD_POOL_SIZE, options.threads,
        MHD_OPTION_NOTIFY_COMPLETED, &Completed, nullptr, MHD_OPTION_CONNECTION_TIMEOUT, 60u, MHD_OPTION_END);
    if (!daemon) {
      std::fprintf(stderr, "vexa-geometry-server: cannot listen on %s\n", options.listen.c_str());
      return 1;
    }
    // Asks for the port actually bound, which differs from the requested one when that was 0.
    const union MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    std::printf("listening on http://%s:%u\n", options.listen.substr(0, colon).c_str(),
                info ? static_cast<unsigned>(info->port) : static_cast<unsigned>(port));
    // stdout is fully buffered when it is a pipe; without the flush, a parent process waiting for
    // this line to learn the port would not see it.
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    MHD_stop_daemon(daemon);  // the workers end, and their server objects with them
  }
  SysFreeString(g_capabilities);
  dlclose(handle);
  return status;
}
