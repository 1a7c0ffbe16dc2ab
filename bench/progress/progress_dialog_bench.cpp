// What a busy loop pays per progress update while the worker polls the state.
#include <benchmark/benchmark.h>

#include <memory>

#include "foundation/progress_dialog_worker.h"

namespace {

// Every window call does nothing and cancellation always reads false, so the timing covers only
// the worker's own bookkeeping.
class SilentWindow : public nsTolvar::ProgressWindow {
 public:
  void SetTitle(const std::u16string&) override {}
  void SetCancelMessage(const std::u16string&) override {}
  void SetLine(int, const std::u16string&, bool) override {}
  void Show() override {}
  void SetProgress64(uint64_t, uint64_t) override {}
  void ResetTimer() override {}
  bool HasUserCancelled() override { return false; }
  void Hide() override {}
};

void BM_SetProgressAndIsCancelled(benchmark::State& state) {
  nsTolvar::ProgressDialogWorker worker(new nsTolvar::ProgressDialogState(),
                                        [] { return std::make_unique<SilentWindow>(); });
  // Start must come before SetProgress, and Close at the end.
  worker.Start(u"bench", 0);
  uint64_t frame = 0;
  for (auto _ : state) {
    // With a total of 1,000,000,000, the running count stays below the total in any practical run.
    worker.SetProgress(++frame, 1'000'000'000);
    // DoNotOptimize keeps the IsCancelled call from being dropped.
    benchmark::DoNotOptimize(worker.IsCancelled());
  }
  worker.Close();
}
BENCHMARK(BM_SetProgressAndIsCancelled);

}  // namespace
