// The WinINet calls the HTTP client makes, over libcurl: a root handle, connections and requests
// as internet handles, GET by URL, POST with gathered bodies, the reply's status and length, and
// blocking reads. Every request runs on a transfer thread of its own with bounded buffering;
// TLS peers are verified, and only https, or plain http to the loopback address while the test
// control allows it, is ever asked (redirects included).
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"

using HINTERNET = void*;
using INTERNET_PORT = WORD;
using INTERNET_SCHEME = std::int32_t;

constexpr INTERNET_SCHEME INTERNET_SCHEME_UNKNOWN = -1;
constexpr INTERNET_SCHEME INTERNET_SCHEME_DEFAULT = 0;
constexpr INTERNET_SCHEME INTERNET_SCHEME_HTTP = 3;
constexpr INTERNET_SCHEME INTERNET_SCHEME_HTTPS = 4;

constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;

constexpr DWORD INTERNET_MAX_URL_LENGTH = 2084;  // a URL of 2,083 characters and its terminator

// InternetOpenA's access types and InternetConnectA's service.
constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;  // the system's proxy settings (the environment's)
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;

// Request and connection flags.
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_EXISTING_CONNECT = 0x20000000;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;

// HttpAddRequestHeadersA's modifiers.
constexpr DWORD HTTP_ADDREQ_FLAG_ADD_IF_NEW = 0x10000000;
constexpr DWORD HTTP_ADDREQ_FLAG_ADD = 0x20000000;
constexpr DWORD HTTP_ADDREQ_FLAG_REPLACE = 0x80000000;

// HttpQueryInfoA's levels and modifiers.
constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER64 = 0x08000000;

// InternetQueryOptionA's options.
constexpr DWORD INTERNET_OPTION_PARENT_HANDLE = 21;

// Status notices. Information: CONNECTED_TO_SERVER the server's address as narrow text,
// REQUEST_SENT and RESPONSE_RECEIVED a DWORD count of bytes, HANDLE_CLOSING the HINTERNET.
constexpr DWORD INTERNET_STATUS_CONNECTED_TO_SERVER = 21;
constexpr DWORD INTERNET_STATUS_REQUEST_SENT = 31;
constexpr DWORD INTERNET_STATUS_RESPONSE_RECEIVED = 41;
constexpr DWORD INTERNET_STATUS_HANDLE_CLOSING = 70;

// WinINet's GetLastError codes.
constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_INVALID_OPTION = 12009;
constexpr DWORD ERROR_INTERNET_OPERATION_CANCELLED = 12017;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr DWORD ERROR_HTTP_INVALID_HEADER = 12153;
constexpr DWORD ERROR_HTTP_HEADER_ALREADY_EXISTS = 12155;
constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;
constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;

using INTERNET_STATUS_CALLBACK = void (*)(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information,
                                          DWORD information_length);
inline const INTERNET_STATUS_CALLBACK INTERNET_INVALID_STATUS_CALLBACK =
    reinterpret_cast<INTERNET_STATUS_CALLBACK>(static_cast<LONG_PTR>(-1));

// The parts of a URL. A part with a buffer and a nonzero length is copied there (the length is
// the capacity in, the characters copied out); with no buffer and a nonzero length it is pointed
// at inside the URL; with both 0 it is not asked for.
struct URL_COMPONENTSA {
  DWORD dwStructSize;
  LPSTR lpszScheme;
  DWORD dwSchemeLength;
  INTERNET_SCHEME nScheme;
  LPSTR lpszHostName;
  DWORD dwHostNameLength;
  INTERNET_PORT nPort;
  LPSTR lpszUserName;
  DWORD dwUserNameLength;
  LPSTR lpszPassword;
  DWORD dwPasswordLength;
  LPSTR lpszUrlPath;
  DWORD dwUrlPathLength;
  LPSTR lpszExtraInfo;  // the query and the fragment, with their "?" or "#"
  DWORD dwExtraInfoLength;
};

struct INTERNET_BUFFERSA {
  DWORD dwStructSize;
  INTERNET_BUFFERSA* Next;
  LPCSTR lpcszHeader;
  DWORD dwHeadersLength;
  DWORD dwHeadersTotal;
  LPVOID lpvBuffer;
  DWORD dwBufferLength;
  DWORD dwBufferTotal;  // the body's whole length when known (a Content-Length header wins)
  DWORD dwOffsetLow;
  DWORD dwOffsetHigh;
};

// ERROR_SUCCESS when the machine can reach the network.
DWORD InternetAttemptConnect(DWORD reserved);
HINTERNET InternetOpenA(LPCSTR agent, DWORD access_type, LPCSTR proxy, LPCSTR proxy_bypass, DWORD flags);
// The callback of a handle; handles made from it later inherit it. Notices reach the callback
// on the thread that calls into the handle, while it waits in a call. Returns the previous one.
INTERNET_STATUS_CALLBACK InternetSetStatusCallback(HINTERNET handle, INTERNET_STATUS_CALLBACK callback);
BOOL InternetQueryOptionA(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD length);
// A GET request; returns once the reply's status line and headers have arrived.
HINTERNET InternetOpenUrlA(HINTERNET root, LPCSTR url, LPCSTR headers, DWORD headers_length, DWORD flags,
                           DWORD_PTR context);
// url_length 0: the URL ends at its terminator. Schemes http and https, default ports 80, 443;
// a part longer than its buffer fails with ERROR_INSUFFICIENT_BUFFER.
BOOL InternetCrackUrlA(LPCSTR url, DWORD url_length, DWORD flags, URL_COMPONENTSA* components);
HINTERNET InternetConnectA(HINTERNET root, LPCSTR server, INTERNET_PORT port, LPCSTR user, LPCSTR password,
                           DWORD service, DWORD flags, DWORD_PTR context);
// INTERNET_FLAG_SECURE (on the request or its connection) makes it https.
HINTERNET HttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR object_name, LPCSTR version, LPCSTR referrer,
                           LPCSTR* accept_types, DWORD flags, DWORD_PTR context);
// Header lines "Name: value" separated by CR LF; length -1 (0xFFFFFFFF) reads to the terminator.
BOOL HttpAddRequestHeadersA(HINTERNET request, LPCSTR headers, DWORD length, DWORD modifiers);
// Sends the request with the optional body; returns once the reply's headers have arrived.
BOOL HttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headers_length, LPVOID optional,
                      DWORD optional_length);
// Starts a request whose body follows through InternetWriteFile; HttpEndRequestA sends it and
// waits for the reply's headers. A body of fewer or more bytes than the declared length fails
// the end.
BOOL HttpSendRequestExA(HINTERNET request, INTERNET_BUFFERSA* buffers_in, INTERNET_BUFFERSA* buffers_out,
                        DWORD flags, DWORD_PTR context);
BOOL InternetWriteFile(HINTERNET request, LPCVOID buffer, DWORD size, LPDWORD written);
BOOL HttpEndRequestA(HINTERNET request, INTERNET_BUFFERSA* buffers_out, DWORD flags, DWORD_PTR context);
// The status code or the Content-Length of the reply, as text or (with a number flag) a DWORD
// or a 64-bit number. A header the reply lacks is ERROR_HTTP_HEADER_NOT_FOUND.
BOOL HttpQueryInfoA(HINTERNET request, DWORD level, LPVOID buffer, LPDWORD length, LPDWORD index);
// The bytes received and not yet read; waits for at least one unless the reply is complete.
BOOL InternetQueryDataAvailable(HINTERNET request, LPDWORD available, DWORD flags, DWORD_PTR context);
// Waits for data or the end; 0 bytes only at the end (or at once for a size of 0).
BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD size, LPDWORD read);
// Closes a handle and every handle made from it, aborting their transfers.
BOOL InternetCloseHandle(HINTERNET handle);

namespace platform {
// Whether a request may go to this absolute URL: https to any host, or plain http to the
// loopback address (127.0.0.1, ::1, localhost) while test::AllowLoopbackHttp is on.
bool WebAddressAllowed(const char* url);
}  // namespace platform

namespace platform::test {
// Plain http to the loopback address is allowed while on (off unless a test turns it on).
void AllowLoopbackHttp(bool on);
// While set, InternetAttemptConnect reports that the network cannot be reached.
void SetNetworkAbsent(bool absent);
// While set, InternetOpenA answers null.
void SetInternetOpenRefused(bool refused);
// Time-outs of the transfers started from now on, in milliseconds; 0 restores the default
// (10 s to connect, 30 s without any data moving).
void SetInternetTimeouts(DWORD connect_ms, DWORD idle_ms);
// The overall deadline of the requests started from now on, counted from each one's start, in
// milliseconds; 0 restores the default (60 s).
void SetRequestDeadline(DWORD ms);
// The most reply bytes a request holds unread before its transfer waits; 0 restores the default.
void SetReplyBufferLimit(DWORD bytes);
// Internet handles open now.
int OpenInternetHandleCount();
}  // namespace platform::test
