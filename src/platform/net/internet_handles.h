// The internet handles: one table of root, connection and request objects by handle value, each
// with its parent, context and inherited status callback. Internal to the network calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/http_transfer.h"
#include "platform/net/wininet.h"

namespace platform::net {

enum class HandleKind { root, connection, request };

struct InternetObject {
  HandleKind kind = HandleKind::root;
  HINTERNET handle = nullptr;
  HINTERNET parent = nullptr;
  DWORD_PTR context = 0;
  std::atomic<INTERNET_STATUS_CALLBACK> callback{nullptr};
  DWORD flags = 0;
  // Root: its proxy choice and agent. Connection: where it leads.
  bool proxy_from_environment = true;
  std::string agent;
  std::string host, user, password;
  INTERNET_PORT port = INTERNET_INVALID_PORT_NUMBER;
  // Request: what it asks, and its transfer once sent. The body is gathered between
  // HttpSendRequestExA and HttpEndRequestA, never more than the declared length.
  TransferRequest request;
  bool gathering = false;
  bool sent = false;
  std::uint64_t body_written = 0;
  std::optional<std::uint64_t> total_given;  // INTERNET_BUFFERSA's dwBufferTotal
  std::unique_ptr<HttpTransfer> transfer;
};

// Adds the object and gives it its handle; inherits the parent's callback.
HINTERNET AddObject(const std::shared_ptr<InternetObject>& object);
// The object of a handle; null with ERROR_INVALID_HANDLE when there is none.
std::shared_ptr<InternetObject> FindAnyObject(HINTERNET handle);
// The object of a handle when it is of that kind; otherwise null with the last error set
// (ERROR_INVALID_HANDLE, ERROR_INTERNET_INCORRECT_HANDLE_TYPE).
std::shared_ptr<InternetObject> FindObject(HINTERNET handle, HandleKind kind);
// Removes an object no caller has seen (a GET that failed before its handle was returned).
void DropObject(HINTERNET handle);
// Calls the object's callback with the notices its transfer queued.
void DeliverNotices(InternetObject& object);

}  // namespace platform::net
