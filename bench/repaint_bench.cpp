// Repainting a screen like the room client's main screen, against the cost
// of copying one 800×600 frame: a full repaint (targets: at most 20 times
// the copy) and a repaint of the message line alone, as a marquee tick does
// (at most a tenth of the full repaint). Prints the ratios after the runs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "artwork.h"
#include "text/gbk.h"
#include "vcl/buttons.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl/testing.h"
#include "vcl/windows.h"

using namespace vcl;

namespace {

// The main screen's parts: background, main menu, control bar, song lines
// and the message line.
struct MainScreen {
  test::Session session;
  TForm* form = new TForm(Application);
  TLabel* marquee = nullptr;

  MainScreen() {
    form->BorderStyle = bsNone;
    form->ClientWidth = 800;
    form->ClientHeight = 600;
    TImage* background = new TImage(form);
    background->Parent = form;
    background->SetBounds(0, 0, 800, 600);
    background->Picture->Assign(artwork::Background());
    auto button = [&](int x, int y, int w, int h, const char* label, int pw, int ph) {
      TBitBtn* b = new TBitBtn(form);
      b->Parent = form;
      b->SetBounds(x, y, w, h);
      b->Glyph->Assign(artwork::ButtonPicture(pw, ph, label));
      SetWindowRgn(b->Handle, CreateRoundRectRgn(0, 0, w, h, 8, 8), TRUE);
    };
    const int tops[6] = {82, 144, 209, 272, 336, 400};
    const char* menu[6] = {"歌手选歌", "歌曲类型", "歌曲语言", "拼音编码", "呼叫服务", "已选歌曲"};
    for (int i = 0; i < 6; ++i) button(40, tops[i], 119, 48, menu[i], 120, 49);
    const int lefts[8] = {51, 143, 234, 509, 597, 683, 327, 418};
    const char* bar[8] = {"播放", "暂停", "下曲", "声道", "音量+", "音量-", "快进", "快退"};
    for (int i = 0; i < 8; ++i) button(lefts[i], 515, 67, 39, bar[i], 68, 40);
    for (int k = 0; k < 7; ++k) {
      TLabel* line = new TLabel(form);
      line->Parent = form;
      line->AutoSize = false;
      line->Transparent = true;
      line->SetBounds(297, 75 + 56 * k, 477, 35);
      line->Font->Name = text::Utf8ToGbk("宋体");
      line->Font->Height = -28;
      line->Font->Style = TFontStyles{fsBold};
      line->Font->Color = k == 2 ? 0xFF0000 : 0xFFFFFF;
      line->Caption = text::Utf8ToGbk("1234" + std::to_string(k) + " 林志远.月光下的海风");
    }
    marquee = new TLabel(form);
    marquee->Parent = form;
    marquee->AutoSize = false;
    marquee->Transparent = true;
    marquee->Alignment = taCenter;
    marquee->SetBounds(300, 25, 381, 22);
    marquee->Font->Name = text::Utf8ToGbk("宋体");
    marquee->Font->Height = -21;
    marquee->Font->Style = TFontStyles{fsBold};
    marquee->Font->Color = 0xFFFFFF;
    marquee->Caption = text::Utf8ToGbk("欢迎使用澄舟KTV视频点播系统  ");
    form->Show();
    test::Snapshot(form);
  }
};

MainScreen& Screen() {
  static MainScreen* screen = new MainScreen();
  return *screen;
}

void FrameCopy(benchmark::State& state) {
  std::vector<std::uint32_t> from(800 * 600, 0xFF102030u), to(800 * 600);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
    benchmark::ClobberMemory();
  }
}

void FullRepaint(benchmark::State& state) {
  MainScreen& s = Screen();
  for (auto _ : state) {
    s.form->Invalidate();
    benchmark::DoNotOptimize(test::Snapshot(s.form).Data());
  }
}

void MarqueeRepaint(benchmark::State& state) {
  MainScreen& s = Screen();
  const std::string texts[2] = {text::Utf8ToGbk("迎使用澄舟KTV视频点播系统  欢"), text::Utf8ToGbk("欢迎使用澄舟KTV视频点播系统  ")};
  int i = 0;
  for (auto _ : state) {
    s.marquee->Caption = texts[i ^= 1];
    benchmark::DoNotOptimize(test::Snapshot(s.form).Data());
  }
}

BENCHMARK(FrameCopy);
BENCHMARK(FullRepaint);
BENCHMARK(MarqueeRepaint);

// Keeps each run's time an iteration to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double copy = reporter.times["FrameCopy"], full = reporter.times["FullRepaint"],
         marquee = reporter.times["MarqueeRepaint"];
  if (copy > 0 && full > 0) {
    std::printf("full repaint    = %6.2f x one frame copy (target <= 20)\n", full / copy);
    std::printf("marquee repaint = %6.3f x one full repaint (target <= 0.1)\n", marquee / full);
  }
  benchmark::Shutdown();
  return 0;
}
