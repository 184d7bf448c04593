#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDialog>

#include "binding/KeyBinding.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace orvandel::ui {
namespace {

class NoTarget : public BindingTarget {
 public:
  void SetBinding(PadButton, const KeyName&) override {}
};

// Until the window is drawn: show, then let the event loop expose and paint it.
void ShowAndSettle(QWidget& window) {
  window.show();
  QApplication::processEvents();
}

void BM_KeyboardWindow(benchmark::State& state) {
  KeyBinding binding;
  NoTarget target;
  binding.BeginBinding(3);
  for (auto _ : state) {
    TForm2 keyboard(binding, target);
    ShowAndSettle(keyboard);
    keyboard.close();
  }
}
BENCHMARK(BM_KeyboardWindow)->Unit(benchmark::kMillisecond);

void BM_EmptyDialog(benchmark::State& state) {
  for (auto _ : state) {
    QDialog dialog;
    dialog.setFixedSize(618, 265);
    ShowAndSettle(dialog);
    dialog.close();
  }
}
BENCHMARK(BM_EmptyDialog)->Unit(benchmark::kMillisecond);

void BM_MainWindow(benchmark::State& state) {
  KeyBinding binding;
  for (auto _ : state) {
    TForm1 form(binding);
    ShowAndSettle(form);
  }
}
BENCHMARK(BM_MainWindow)->Unit(benchmark::kMillisecond);

void BM_EmptyWindow(benchmark::State& state) {
  for (auto _ : state) {
    QWidget window;
    window.setFixedSize(572, 475);
    ShowAndSettle(window);
  }
}
BENCHMARK(BM_EmptyWindow)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvandel::ui
