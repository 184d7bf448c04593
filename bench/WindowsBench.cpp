// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "binding/KeyBinding.h"
#include "binding/KeyTable.h"
#include "ui/Latin1.h"
#include "ui/keyboard_window/KeyboardWindow.h"
#include "ui/keyboard_window/KeyboardWindowLayout.h"
#include "ui/main_window/MainWindow.h"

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
    KeyboardWindow keyboard(binding, target);
    ShowAndSettle(keyboard);
    keyboard.close();
  }
}
BENCHMARK(BM_KeyboardWindow)->Unit(benchmark::kMillisecond);

// The floor of the keyboard window: the same controls as plain Qt widgets, built the plainest
// way - the frames as sunken boxes, a push button at each key's place, the label, the number
// field and the default "Use Key" button.
void BM_KeyboardWindowFloor(benchmark::State& state) {
  for (auto _ : state) {
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Virtual Keyboard"));
    dialog.setFixedSize(618, 265);
    for (const ControlRow& row : KeyboardWindowControls()) {
      if (row.kind != ControlKind::Bevel) continue;
      auto* frame = new QFrame(&dialog);
      frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
      frame->setGeometry(row.place);
    }
    const auto& keys = KeyTable();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const KeyButton& key = keys[i];
      auto* button = new QPushButton(Latin1(key.caption), &dialog);
      button->setFocusPolicy(Qt::NoFocus);
      button->setGeometry(key.left, key.top, key.width, key.height);
      QObject::connect(button, &QPushButton::clicked, &dialog,
                       [i] { benchmark::DoNotOptimize(i); });
    }
    (new QLabel(QStringLiteral("Click on a keyboard key and 'Use Key' to bind it to your gp2x pad"),
                &dialog))
        ->move(16, 208);
    (new QLineEdit(QStringLiteral("3"), &dialog))->setGeometry(488, 200, 121, 21);
    auto* useKey = new QPushButton(QStringLiteral("Use Key"), &dialog);
    useKey->setGeometry(8, 232, 601, 25);
    useKey->setDefault(true);
    ShowAndSettle(dialog);
    dialog.close();
  }
}
BENCHMARK(BM_KeyboardWindowFloor)->Unit(benchmark::kMillisecond);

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
    MainWindow form(binding);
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
