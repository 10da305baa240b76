// The headless driver: images stay in memory, input is injected by tests, and the clipboard
// and alarm log are its own.
#pragma once

#include "display/driver.h"

#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace pm::display {

class HeadlessDriver final : public Driver {
 public:
  HeadlessDriver();
  ~HeadlessDriver() override;

  const char* Name() const override { return "headless"; }
  SIZEL ScreenSize() override;
  // 96 dots per inch unless PM_HEADLESS_DPI names another: a test of a whole program at a high
  // resolution sets it for its process.
  int Resolution() override;

  bool CreateSurface(HWND window, SurfaceKind kind, HWND owner, const RECTL& rect) override;
  void DestroySurface(HWND window) override;
  void SetSurfaceRect(HWND window, const RECTL& rect) override;
  void ShowSurface(HWND window, bool show) override;
  void RaiseSurface(HWND window) override;
  void MinimizeSurface(HWND window, bool minimize) override;
  void FocusSurface(HWND window) override;
  void SetSurfaceTitle(HWND window, const std::string& utf8) override;
  void SetSurfaceIcon(HWND window, const uint32_t* argb, LONG width, LONG height) override;
  void Present(HWND window, cairo_surface_t* image, const RECTL& rect) override;
  void Flush() override {}

  int EventFd() override { return eventFd_; }
  bool NextEvent(InputEvent* event) override;

  bool SetClipboardText(const std::string& utf8) override;
  bool QueryClipboardText(std::string* utf8, size_t maxBytes) override;
  bool ClipboardHasText() override;
  void EmptyClipboard() override;
  bool SetPrimaryText(const std::string& utf8) override;
  bool QueryPrimaryText(std::string* utf8) override;

  void Alarm(ULONG kind) override;
  void SetPointer(LONG systemPointer, const uint32_t* argb, LONG width, LONG height, LONG hotX,
                  LONG hotY) override;
  POINTL PointerPosition() override;

  bool GrabKey(ULONG keyCode, ULONG shift) override;
  void UngrabKey(ULONG keyCode, ULONG shift) override;

  // Test side.
  void Inject(const InputEvent& event);
  void SetScreenSize(LONG cx, LONG cy);
  void SetClipboardRaw(const char* utf8);
  size_t ClipboardBytesRead();  // by the last query
  void SetPrimaryRaw(const char* utf8);
  std::vector<ULONG> Alarms();
  void ClearAlarms();
  LONG CurrentSystemPointer();
  std::string SurfaceTitle(HWND window);
  // A key typed while another program has the keyboard: it comes here only when held as a global
  // key, else it counts as passed on to that program, as does a press that comes back (releases and
  // auto-repeats that no press froze go nowhere).
  void InjectElsewhere(const InputEvent& event);
  ULONG PassedOnKeys();
  void SetHeldByOther(ULONG keyCode, ULONG shift, bool held);
  bool HoldsKey(ULONG keyCode, ULONG shift);

 private:
  struct Surface {
    RECTL rect{};
    bool visible = false;
    bool minimized = false;
    std::string title;
  };
  std::mutex mutex_;
  int eventFd_ = -1;
  std::deque<InputEvent> events_;
  SIZEL screen_{1024, 768};
  bool clipboardHasText_ = false;
  std::string clipboard_;
  size_t clipboardRead_ = 0;
  bool primaryHasText_ = false;
  std::string primary_;
  std::vector<ULONG> alarms_;
  LONG pointer_ = 0;
  POINTL pointerPosition_{0, 0};
  std::map<HWND, Surface> surfaces_;
  std::vector<std::pair<ULONG, ULONG>> heldKeys_;  // key code and shift state of each global key
  std::vector<std::pair<ULONG, ULONG>> keysOfOthers_;  // the same, held by other programs
  ULONG passedOnKeys_ = 0;
};

HeadlessDriver* Headless();  // the headless driver when it is the current one, else nullptr

}  // namespace pm::display
