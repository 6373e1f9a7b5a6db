// The room client exactly as Tunedesk.exe runs it, with one addition: the
// backend it chose is wrapped so that its first presented frame is
// announced, by one byte written to the descriptor in
// TUNEDESK_BENCH_FRAME_FD. This lets client_first_frame time the start-up of
// a client that has no window to watch (the headless backend).
//
// Like Tunedesk.exe it must lie in an installed program folder: the client
// finds its settings, pictures and dataset engine beside its own file.
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/client_main.h"
#include "vcl/backend.h"

namespace {

class FirstFrameSignal : public vcl::Backend {
 public:
  FirstFrameSignal(std::unique_ptr<vcl::Backend> inner, int fd) : inner_(std::move(inner)), fd_(fd) {}

  std::string Name() const override { return inner_->Name(); }
  void CreateWindow(vcl::HWND window, const vcl::WindowSpec& spec) override { inner_->CreateWindow(window, spec); }
  void UpdateWindow(vcl::HWND window, const vcl::WindowSpec& spec) override { inner_->UpdateWindow(window, spec); }
  void ShowWindow(vcl::HWND window, bool shown) override { inner_->ShowWindow(window, shown); }
  void DestroyWindow(vcl::HWND window) override { inner_->DestroyWindow(window); }
  void Present(vcl::HWND window, const vcl::paint::Bitmap& frame, const std::vector<vcl::TRect>& dirty) override {
    inner_->Present(window, frame, dirty);
    if (fd_ >= 0) {
      const char byte = 'f';
      if (write(fd_, &byte, 1) != 1) {
        // The measuring side has gone; nothing else depends on the byte.
      }
      close(fd_);
      fd_ = -1;
    }
  }
  void SetCursor(vcl::HWND window, vcl::TCursor cursor) override { inner_->SetCursor(window, cursor); }
  void WaitEvents(int timeout_ms) override { inner_->WaitEvents(timeout_ms); }
  std::uint32_t Now() override { return inner_->Now(); }
  bool GrabHotKey(vcl::WORD vk) override { return inner_->GrabHotKey(vk); }
  void ReleaseHotKey(vcl::WORD vk) override { inner_->ReleaseHotKey(vk); }
  std::vector<vcl::DisplayMode> DisplayModes() override { return inner_->DisplayModes(); }
  vcl::DisplayMode CurrentDisplayMode() override { return inner_->CurrentDisplayMode(); }
  bool SetDisplayMode(const vcl::DisplayMode& mode) override { return inner_->SetDisplayMode(mode); }
  void AllowScreenSaver(bool allowed) override { inner_->AllowScreenSaver(allowed); }
  bool NothingLeft() override { return inner_->NothingLeft(); }
  void BusyWaitStep() override { inner_->BusyWaitStep(); }

 private:
  std::unique_ptr<vcl::Backend> inner_;
  int fd_;
};

}  // namespace

int main() {
  const char* fd_text = std::getenv("TUNEDESK_BENCH_FRAME_FD");
  const int fd = fd_text && *fd_text ? std::atoi(fd_text) : -1;
  // The backend the environment selects, created as the client would at its
  // first need, then taken out and put back inside the wrapper.
  vcl::CurrentBackend();
  std::unique_ptr<vcl::Backend> chosen = vcl::InstallBackend(nullptr);
  vcl::InstallBackend(std::make_unique<FirstFrameSignal>(std::move(chosen), fd));
  return ClientMain();
}
