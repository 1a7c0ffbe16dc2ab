#include "platform/net/http_get.h"

#include <atomic>
#include <memory>

#include "platform/net/curl_library.h"

namespace platform::net {
namespace {

std::atomic<AbortHook> g_abortHook{nullptr};

// How long the transfer waits for its sockets before asking about an abort again.
constexpr int kAbortPollMs = 100;

bool AbortRequested(const HttpRequest& request) {
  const AbortHook hook = g_abortHook.load();
  return (hook && hook()) || (request.abort && request.abort());
}

HRESULT FromWin32(uint32_t code) { return HRESULT_FROM_WIN32(code); }

HRESULT HrFromCurl(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return S_OK;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return FromWin32(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    case CURLE_URL_MALFORMAT:
      return FromWin32(ERROR_INTERNET_INVALID_URL);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return FromWin32(ERROR_INTERNET_NAME_NOT_RESOLVED);
    case CURLE_COULDNT_CONNECT:
      return FromWin32(ERROR_INTERNET_CANNOT_CONNECT);
    case CURLE_OPERATION_TIMEDOUT:
      return FromWin32(ERROR_INTERNET_TIMEOUT);
    case CURLE_TOO_MANY_REDIRECTS:
      return FromWin32(ERROR_HTTP_REDIRECT_FAILED);
    case CURLE_FILESIZE_EXCEEDED:
      return FromWin32(ERROR_FILE_TOO_LARGE);
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
      return FromWin32(ERROR_INTERNET_CONNECTION_RESET);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
      return FromWin32(ERROR_INTERNET_SECURE_FAILURE);
    case CURLE_OUT_OF_MEMORY:
      return E_OUTOFMEMORY;
    case CURLE_ABORTED_BY_CALLBACK:
      return FromWin32(ERROR_INTERNET_CONNECTION_ABORTED);
    default:
      return FromWin32(ERROR_INTERNET_INTERNAL_ERROR);
  }
}

struct Transfer {
  const CurlLibrary& lib;
  CURL* curl;
  const HttpRequest* request;
  const BodySink* sink;
  uint64_t maxBytes;
  uint64_t received = 0;
  HRESULT sinkResult = S_OK;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (n > t->maxBytes - t->received) {
    t->sinkResult = FromWin32(ERROR_FILE_TOO_LARGE);
    return 0;
  }
  t->received += n;
  long status = 0;
  t->lib.easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
  const HRESULT hr = (*t->sink)(status, data, n);
  if (FAILED(hr)) {
    t->sinkResult = hr;
    return 0;  // not n: curl stops with CURLE_WRITE_ERROR
  }
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return AbortRequested(*static_cast<Transfer*>(user)->request) ? 1 : 0;
}

struct CurlDeleter {
  void operator()(CURL* c) const { Curl()->easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { Curl()->slist_free_all(l); }
};

// curl_easy_perform, but in steps short enough that an abort is seen within a
// tenth of a second even while the server sends nothing at all.
CURLcode Perform(const CurlLibrary& lib, CURL* c, const HttpRequest& request) {
  CURLM* multi = lib.multi_init();
  if (!multi) return CURLE_OUT_OF_MEMORY;
  if (lib.multi_add_handle(multi, c) != CURLM_OK) {
    lib.multi_cleanup(multi);
    return CURLE_OUT_OF_MEMORY;
  }
  CURLcode code = CURLE_OK;
  bool done = false;
  while (!done) {
    int running = 0;
    if (lib.multi_perform(multi, &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int left = 0;
      code = CURLE_GOT_NOTHING;
      while (CURLMsg* msg = lib.multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) code = msg->data.result;
      }
      done = true;
    } else if (AbortRequested(request)) {
      code = CURLE_ABORTED_BY_CALLBACK;
      done = true;
    } else if (lib.multi_poll(multi, nullptr, 0, kAbortPollMs, nullptr) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      done = true;
    }
  }
  lib.multi_remove_handle(multi, c);
  lib.multi_cleanup(multi);
  return code;
}

}  // namespace

void SetAbortHook(AbortHook hook) { g_abortHook.store(hook); }

HRESULT HttpGet(const HttpRequest& request, const BodySink& sink, long* status) {
  if (status) *status = 0;
  if (!sink) return E_POINTER;
  if (AbortRequested(request)) return FromWin32(ERROR_INTERNET_OPERATION_CANCELLED);
  const CurlLibrary* loaded = Curl();
  if (!loaded) return FromWin32(ERROR_MOD_NOT_FOUND);
  const CurlLibrary& lib = *loaded;
  std::unique_ptr<CURL, CurlDeleter> curl(lib.easy_init());
  if (!curl) return E_OUTOFMEMORY;
  CURL* c = curl.get();

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const std::string& h : request.headers) {
    curl_slist* next = lib.slist_append(headers.get(), h.c_str());
    if (!next) return E_OUTOFMEMORY;
    headers.release();
    headers.reset(next);
  }

  Transfer transfer{lib, c, &request, &sink, request.limits.maxBodyBytes};
  const HttpLimits& lim = request.limits;
  bool ok = lib.easy_setopt(c, CURLOPT_URL, request.url.c_str()) == CURLE_OK &&
            lib.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            lib.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            lib.easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L) == CURLE_OK &&
            lib.easy_setopt(c, CURLOPT_MAXREDIRS, lim.maxRedirects) == CURLE_OK &&
            lib.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
            lib.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
            lib.easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            lib.easy_setopt(c, CURLOPT_CONNECTTIMEOUT, lim.connectTimeoutSeconds) == CURLE_OK &&
            lib.easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, lim.lowSpeedBytesPerSecond) == CURLE_OK &&
            lib.easy_setopt(c, CURLOPT_LOW_SPEED_TIME, lim.lowSpeedSeconds) == CURLE_OK &&
            lib.easy_setopt(c, CURLOPT_TIMEOUT, lim.totalTimeoutSeconds) == CURLE_OK &&
            lib.easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE,
                             static_cast<curl_off_t>(lim.maxBodyBytes)) == CURLE_OK &&
            lib.easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody) == CURLE_OK &&
            lib.easy_setopt(c, CURLOPT_WRITEDATA, &transfer) == CURLE_OK &&
            lib.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnProgress) == CURLE_OK &&
            lib.easy_setopt(c, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK &&
            lib.easy_setopt(c, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
            lib.easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK;
  if (ok && !request.userAgent.empty()) {
    ok = lib.easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str()) == CURLE_OK;
  }
  // Without these the transfer could run unverified or over another scheme.
  if (!ok) return FromWin32(ERROR_INTERNET_INTERNAL_ERROR);

  const CURLcode code = Perform(lib, c, request);
  long httpStatus = 0;
  lib.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &httpStatus);
  if (status) *status = httpStatus;
  if (code == CURLE_WRITE_ERROR && FAILED(transfer.sinkResult)) return transfer.sinkResult;
  if (code == CURLE_ABORTED_BY_CALLBACK) return FromWin32(ERROR_INTERNET_OPERATION_CANCELLED);
  return HrFromCurl(code);
}

}  // namespace platform::net
