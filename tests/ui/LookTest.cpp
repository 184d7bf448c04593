// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' look under whatever the platform sets: its theme's font, its palette.
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "binding/KeyBinding.h"
#include "ui/Application.h"
#include "ui/keyboard_window/KeyboardWindow.h"
#include "ui/look/Ink.h"
#include "ui/main_window/MainWindow.h"
#include "ui/widgets/PageControl.h"

using orvandel::KeyBinding;
using orvandel::ui::KeyboardWindow;
using orvandel::ui::MainWindow;

namespace {

// Relative luminance and contrast ratio as WCAG 2 defines them.
double Luminance(QRgb colour) {
  double sum = 0;
  const double weights[] = {0.2126, 0.7152, 0.0722};
  const int channels[] = {qRed(colour), qGreen(colour), qBlue(colour)};
  for (int i = 0; i < 3; ++i) {
    const double c = channels[i] / 255.0;
    sum += weights[i] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return sum;
}

double Contrast(QRgb a, QRgb b) {
  const double one = Luminance(a), other = Luminance(b);
  return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

// The strongest contrast against background of each 8-connected run of pixels that differ
// from it, with the run's first pixel.
std::vector<std::pair<QPoint, double>> Strokes(const QImage& image, QRgb background) {
  std::vector<std::pair<QPoint, double>> strokes;
  std::vector<bool> seen(static_cast<std::size_t>(image.width() * image.height()));
  const auto index = [&](int x, int y) { return static_cast<std::size_t>(y * image.width() + x); };
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (seen[index(x, y)] || image.pixel(x, y) == background) continue;
      double strongest = 0;
      std::vector<QPoint> open{{x, y}};
      seen[index(x, y)] = true;
      while (!open.empty()) {
        const QPoint p = open.back();
        open.pop_back();
        strongest = std::max(strongest, Contrast(image.pixel(p), background));
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            if (!image.rect().contains(q) || seen[index(q.x(), q.y())] ||
                image.pixel(q) == background) {
              continue;
            }
            seen[index(q.x(), q.y())] = true;
            open.push_back(q);
          }
        }
      }
      strokes.emplace_back(QPoint(x, y), strongest);
    }
  }
  return strokes;
}

}  // namespace

class LookTest : public QObject {
  Q_OBJECT

 private slots:
  // A platform theme sets the application's font as it starts and again whenever its
  // settings change; the windows' controls keep theirs, lists' drop-downs included.
  void aThemesFontChangesNoControl() {
    KeyBinding binding;
    MainWindow form(binding);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* pages = form.findChild<orvandel::ui::PageControl*>(QStringLiteral("PageControl1"));
    for (int page = pages->PageCount() - 1; page >= 0; --page) pages->ShowPage(page);
    KeyboardWindow keyboard(binding, form);
    for (auto* list : form.findChildren<QComboBox*>()) list->view();
    const auto fonts = [&] {
      QStringList seen;
      for (QWidget* window : {static_cast<QWidget*>(&form), static_cast<QWidget*>(&keyboard)}) {
        for (QWidget* control : window->findChildren<QWidget*>()) {
          const QFontInfo font(control->font());
          seen << QStringLiteral("%1 %2 %3 px")
                      .arg(control->objectName(), font.family())
                      .arg(font.pixelSize());
        }
      }
      return seen;
    };
    const QStringList before = fonts();
    const QFont platforms = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 17));
    QCoreApplication::processEvents();
    const QStringList after = fonts();
    QApplication::setFont(platforms);
    QCOMPARE(after, before);
  }

  // The line ink is the first of 64 steps from the page towards the text that holds 3:1.
  void lineInkIsTheLightestStepThatHolds() {
    const std::pair<QRgb, QRgb> palettes[] = {
        {qRgb(0xef, 0xef, 0xef), qRgb(0, 0, 0)},           // Fusion's light grey
        {qRgb(0x30, 0x30, 0x30), qRgb(0xe0, 0xe0, 0xe0)},  // dark
        {qRgb(0xf6, 0xf0, 0xd8), qRgb(0x20, 0x30, 0x80)},  // tinted
        {qRgb(0xff, 0xff, 0xff), qRgb(0x80, 0x80, 0x80)},  // text too faint: the text itself
    };
    for (const auto& [page, text] : palettes) {
      QRgb expected = text;
      for (int step = 1; step < 64; ++step) {
        const auto mix = [&](int from, int to) { return from + (to - from) * step / 64; };
        const QRgb ink = qRgb(mix(qRed(page), qRed(text)), mix(qGreen(page), qGreen(text)),
                              mix(qBlue(page), qBlue(text)));
        if (Contrast(ink, page) >= 3) {
          expected = ink;
          break;
        }
      }
      QPalette colours;
      colours.setColor(QPalette::Window, QColor(page));
      colours.setColor(QPalette::WindowText, QColor(text));
      QCOMPARE(QString::number(orvandel::ui::LineInk(colours).rgb(), 16),
               QString::number(expected, 16));
    }
  }

  // The pad drawing's outline and leader lines, and the edges of the empty binding fields, in
  // the palette the platform gives: each holds 3:1 against the page, the figure for graphics
  // a user must make out.
  void padDrawingStandsOutFromThePage() {
    KeyBinding binding;
    MainWindow form(binding);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The drawing alone, without the controls that lie on it, over the page as it shows.
    QWidget* picture = form.findChild<QWidget*>(QStringLiteral("Image1"));
    const QRgb page = picture->parentWidget()->grab(picture->geometry()).toImage().pixel(0, 0);
    const qreal ratio = form.devicePixelRatio();
    QImage drawing(picture->size() * ratio, QImage::Format_RGB32);
    drawing.setDevicePixelRatio(ratio);
    drawing.fill(page);
    picture->render(&drawing, {}, {}, QWidget::DrawChildren);
    QStringList faint;
    const auto strokes = Strokes(drawing, page);
    QVERIFY(strokes.size() > 14);
    for (const auto& [at, contrast] : strokes) {
      if (contrast < 3) {
        faint << QStringLiteral("stroke at %1,%2 (%3:1)")
                     .arg(at.x() / ratio)
                     .arg(at.y() / ratio)
                     .arg(contrast, 0, 'f', 2);
      }
    }
    int empty = 0;
    for (auto* field : form.findChildren<QLineEdit*>()) {
      if (!field->isReadOnly() || !field->text().isEmpty()) continue;
      ++empty;
      // The strongest pixel of the outer pixel's width at the middle of each side.
      const QImage image = field->grab().toImage();
      const int w = image.width(), h = image.height(), edge = qCeil(ratio);
      const QRect sides[] = {{w / 2, 0, 1, edge},
                             {w / 2, h - edge, 1, edge},
                             {0, h / 2, edge, 1},
                             {w - edge, h / 2, edge, 1}};
      for (const QRect& side : sides) {
        double strongest = 0;
        for (int y = side.top(); y <= side.bottom(); ++y) {
          for (int x = side.left(); x <= side.right(); ++x) {
            strongest = std::max(strongest, Contrast(image.pixel(x, y), page));
          }
        }
        if (strongest < 3) {
          faint << QStringLiteral("%1's edge at %2,%3 (%4:1)")
                       .arg(field->objectName())
                       .arg(side.x() / ratio)
                       .arg(side.y() / ratio)
                       .arg(strongest, 0, 'f', 2);
        }
      }
    }
    QVERIFY(empty > 0);
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(", ")));
  }
};

int main(int argc, char** argv) {
  orvandel::ui::Application application(argc, argv);
  LookTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "LookTest.moc"
