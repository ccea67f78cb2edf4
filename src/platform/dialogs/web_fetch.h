// The web control's reading of its pages: a local page with the files it names, at once on the
// caller's thread; an online page with its pictures and style sheets through the layer's HTTP
// calls (https, or plain http to the loopback address in tests; their time-outs and refusals),
// on a thread of its own that posts a message to the control when the page is ready. An online
// page reads web addresses only, a local page local files only.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/dialogs/html_page.h"
#include "platform/kernel/types.h"
#include "platform/net/wininet.h"

namespace platform::dialogs {

// Whether an address is a web address (http or https).
bool IsWebAddress(const std::u16string& address);
// The file address ("file:///...") of a local page's address: a path, with or without the
// scheme; its query and fragment dropped.
std::string LocalPageAddress(const std::u16string& address);

// The outcome of reading a page: the page, or none with the reason.
struct PageReading {
  std::unique_ptr<HtmlPage> page;
  bool missing = false;  // nothing there (else: there but not readable as a page)
};

// A local page, read now.
PageReading ReadLocalPage(const std::u16string& address);

// An online page read on its own thread; `ready_message` is posted to `window` with `tag` as
// its wParam when it is done.
class WebPageFetch {
 public:
  WebPageFetch(std::string address, HWND window, UINT ready_message, WPARAM tag);
  // Aborts a transfer still running and waits for the thread.
  ~WebPageFetch();
  WebPageFetch(const WebPageFetch&) = delete;
  WebPageFetch& operator=(const WebPageFetch&) = delete;

  // The outcome once the message came (the thread has ended), taken.
  PageReading Take();

 private:
  void Run(std::string address, HWND window, UINT ready_message, WPARAM tag);
  std::optional<std::string> Get(const std::string& address, std::size_t limit);
  void CloseRoot();

  std::mutex mutex_;
  HINTERNET root_ = nullptr;
  PageReading reading_;
  std::thread thread_;
};

}  // namespace platform::dialogs
