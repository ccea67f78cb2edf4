// The handle table, the root handle and connections, status callbacks and closing.
#include "platform/net/internet_handles.h"

#include <map>
#include <mutex>

#include "platform/net/net_controls.h"

namespace platform::net {
namespace {

struct HandleTable {
  std::mutex mutex;
  std::map<HINTERNET, std::shared_ptr<InternetObject>> objects;
  std::uintptr_t next = 0x100;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

std::shared_ptr<InternetObject> Lookup(const HINTERNET handle) {
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  const auto it = table.objects.find(handle);
  return it == table.objects.end() ? nullptr : it->second;
}

void Notify(InternetObject& object, const DWORD status, void* information, const DWORD length) {
  if (const INTERNET_STATUS_CALLBACK callback = object.callback.load()) {
    callback(object.handle, object.context, status, information, length);
  }
}

// Takes a handle and those made from it out of the table, children first, telling each one's
// callback that it closes; their transfers stop.
void CloseTree(const std::shared_ptr<InternetObject>& object) {
  std::vector<std::shared_ptr<InternetObject>> children;
  {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    for (const auto& [handle, child] : table.objects)
      if (child->parent == object->handle) children.push_back(child);
  }
  for (const auto& child : children) CloseTree(child);
  if (object->transfer) object->transfer->Abort();
  HINTERNET closing = object->handle;
  Notify(*object, INTERNET_STATUS_HANDLE_CLOSING, &closing, sizeof(closing));
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  table.objects.erase(object->handle);
}

}  // namespace

HINTERNET AddObject(const std::shared_ptr<InternetObject>& object) {
  if (object->parent) {
    if (const auto parent = Lookup(object->parent)) object->callback.store(parent->callback.load());
  }
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  object->handle = reinterpret_cast<HINTERNET>(table.next++);
  table.objects.emplace(object->handle, object);
  return object->handle;
}

std::shared_ptr<InternetObject> FindAnyObject(const HINTERNET handle) {
  std::shared_ptr<InternetObject> object = Lookup(handle);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

std::shared_ptr<InternetObject> FindObject(const HINTERNET handle, const HandleKind kind) {
  std::shared_ptr<InternetObject> object = FindAnyObject(handle);
  if (!object) return nullptr;
  if (object->kind != kind) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return nullptr;
  }
  return object;
}

void DropObject(const HINTERNET handle) {
  HandleTable& table = Table();
  std::lock_guard lock(table.mutex);
  table.objects.erase(handle);
}

void DeliverNotices(InternetObject& object) {
  if (!object.transfer) return;
  for (TransferNotice& notice : object.transfer->TakeNotices()) {
    if (notice.status == INTERNET_STATUS_CONNECTED_TO_SERVER) {
      Notify(object, notice.status, notice.text.data(), static_cast<DWORD>(notice.text.size() + 1));
    } else {
      Notify(object, notice.status, &notice.count, sizeof(notice.count));
    }
  }
}

}  // namespace platform::net

using platform::net::FindObject;
using platform::net::HandleKind;
using platform::net::InternetObject;

DWORD InternetAttemptConnect(DWORD) {
  return platform::net::NetworkAbsent() ? ERROR_INTERNET_CANNOT_CONNECT : ERROR_SUCCESS;
}

HINTERNET InternetOpenA(const LPCSTR agent, const DWORD access_type, LPCSTR, LPCSTR, DWORD) {
  if (platform::net::InternetOpenRefused()) {
    SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
    return nullptr;
  }
  if (access_type != INTERNET_OPEN_TYPE_PRECONFIG && access_type != INTERNET_OPEN_TYPE_DIRECT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto root = std::make_shared<InternetObject>();
  root->kind = HandleKind::root;
  root->proxy_from_environment = access_type == INTERNET_OPEN_TYPE_PRECONFIG;
  if (agent) root->agent = agent;
  return platform::net::AddObject(root);
}

INTERNET_STATUS_CALLBACK InternetSetStatusCallback(const HINTERNET handle, const INTERNET_STATUS_CALLBACK callback) {
  const auto object = platform::net::FindAnyObject(handle);
  return object ? object->callback.exchange(callback) : INTERNET_INVALID_STATUS_CALLBACK;
}

BOOL InternetQueryOptionA(const HINTERNET handle, const DWORD option, const LPVOID buffer, const LPDWORD length) {
  const auto object = platform::net::FindAnyObject(handle);
  if (!object) return FALSE;
  if (option != INTERNET_OPTION_PARENT_HANDLE) {
    SetLastError(ERROR_INTERNET_INVALID_OPTION);
    return FALSE;
  }
  if (!length) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!buffer || *length < sizeof(HINTERNET)) {
    *length = sizeof(HINTERNET);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *static_cast<HINTERNET*>(buffer) = object->parent;
  *length = sizeof(HINTERNET);
  return TRUE;
}

HINTERNET InternetConnectA(const HINTERNET root, const LPCSTR server, const INTERNET_PORT port, const LPCSTR user,
                           const LPCSTR password, const DWORD service, const DWORD flags, const DWORD_PTR context) {
  const auto parent = FindObject(root, HandleKind::root);
  if (!parent) return nullptr;
  if (!server || !*server || service != INTERNET_SERVICE_HTTP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto connection = std::make_shared<InternetObject>();
  connection->kind = HandleKind::connection;
  connection->parent = root;
  connection->context = context;
  connection->flags = flags;
  connection->proxy_from_environment = parent->proxy_from_environment;
  connection->agent = parent->agent;
  connection->host = server;
  connection->port = port != INTERNET_INVALID_PORT_NUMBER ? port
                     : (flags & INTERNET_FLAG_SECURE) ? INTERNET_DEFAULT_HTTPS_PORT
                                                      : INTERNET_DEFAULT_HTTP_PORT;
  if (user) connection->user = user;
  if (password) connection->password = password;
  return platform::net::AddObject(connection);
}

BOOL InternetCloseHandle(const HINTERNET handle) {
  const auto object = platform::net::FindAnyObject(handle);
  if (!object) return FALSE;
  platform::net::CloseTree(object);
  return TRUE;
}

namespace platform::test {
int OpenInternetHandleCount() {
  net::HandleTable& table = net::Table();
  std::lock_guard lock(table.mutex);
  return static_cast<int>(table.objects.size());
}
}  // namespace platform::test
