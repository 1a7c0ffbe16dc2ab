// One HTTP GET over libcurl with the rules every download of the product
// follows: only http and https (redirects included), TLS peers and host names
// verified, a connect timeout, a low-speed timeout and an overall timeout, a cap
// on the body's size, and a transfer that breaks or ends short reported as a
// failure. The machine's proxy settings (the *_proxy environment) apply. A
// program may install an abort hook that every transfer asks about while it
// waits, so a quit never waits for a slow server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/hresult.h"

namespace platform::net {

// Win32 codes of the internet layer, wrapped as HRESULT_FROM_WIN32.
inline constexpr uint32_t ERROR_FILE_TOO_LARGE = 223;
inline constexpr uint32_t ERROR_INTERNET_TIMEOUT = 12002;
inline constexpr uint32_t ERROR_INTERNET_INTERNAL_ERROR = 12004;
inline constexpr uint32_t ERROR_INTERNET_INVALID_URL = 12005;
inline constexpr uint32_t ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
inline constexpr uint32_t ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
inline constexpr uint32_t ERROR_INTERNET_OPERATION_CANCELLED = 12017;
inline constexpr uint32_t ERROR_INTERNET_CANNOT_CONNECT = 12029;
inline constexpr uint32_t ERROR_INTERNET_CONNECTION_ABORTED = 12030;
inline constexpr uint32_t ERROR_INTERNET_CONNECTION_RESET = 12031;
inline constexpr uint32_t ERROR_HTTP_REDIRECT_FAILED = 12156;
inline constexpr uint32_t ERROR_INTERNET_SECURE_FAILURE = 12175;

struct HttpLimits {
  long connectTimeoutSeconds = 20;
  // A transfer slower than lowSpeedBytesPerSecond for lowSpeedSeconds is aborted.
  long lowSpeedBytesPerSecond = 16;
  long lowSpeedSeconds = 30;
  long totalTimeoutSeconds = 600;
  uint64_t maxBodyBytes = uint64_t{64} << 20;
  long maxRedirects = 10;
};

struct HttpRequest {
  std::string url;                   // UTF-8
  std::string userAgent;             // empty: none sent
  std::vector<std::string> headers;  // "Name: value"
  bool followRedirects = true;
  HttpLimits limits;
  // This transfer's own abort question, asked like the program's hook (see
  // SetAbortHook); true ends it the same way. Empty: only the hook is asked.
  std::function<bool()> abort;
};

// Receives the body in pieces with the response's status; a failure stops the
// transfer and is returned.
using BodySink = std::function<HRESULT(long status, const char* data, size_t size)>;

// Runs the request. *status receives the final HTTP status (0 when none came).
// S_OK only when the whole body arrived (Content-Length honoured) and every
// piece was accepted; the status itself is the caller's to judge.
HRESULT HttpGet(const HttpRequest& request, const BodySink& sink, long* status);

// Asked before a transfer starts and about ten times a second while it runs
// (from the transfer's own thread); true ends it with
// HRESULT_FROM_WIN32(ERROR_INTERNET_OPERATION_CANCELLED). The player installs
// one that reads its quit flag. Null (the default) never aborts. Safe to call
// from any thread; the hook itself must be.
using AbortHook = bool (*)();
void SetAbortHook(AbortHook hook);

}  // namespace platform::net
