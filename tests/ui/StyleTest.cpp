// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' look, drawn more cheaply than the platform draws it: the style copies the
// text-field frames (as their ends and a strip) and check-box marks it has drawn once, looks up
// a menu bar's overflow icon only when it is drawn, and the window font skips text shaping.
// Each shortcut must leave the pixels as the platform draws them.
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "ui/Application.h"
#include "ui/look/WindowFont.h"

namespace {

struct Look {
  const char* name;
  QStyle::PrimitiveElement element;
  QSize size;
  QStyle::State state;
  QPalette::ColorRole tinted;  // given an odd colour, to tell palettes apart
};

QImage Draw(const QStyle& style, const Look& look, qreal ratio) {
  QImage image(look.size * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  QPalette palette = QApplication::palette();
  if (look.tinted != QPalette::NoRole) palette.setColor(look.tinted, QColor(0xc0, 0x20, 0x80));
  image.fill(palette.color(QPalette::Window));
  QPainter painter(&image);
  const auto draw = [&](auto option) {
    option.rect = QRect(QPoint(), look.size);
    option.state = look.state;
    option.palette = palette;
    style.drawPrimitive(look.element, &option, &painter);
  };
  if (look.element == QStyle::PE_FrameLineEdit || look.element == QStyle::PE_PanelLineEdit) {
    QStyleOptionFrame frame;
    frame.lineWidth = 1;
    draw(frame);
  } else {
    draw(QStyleOptionButton());
  }
  return image;
}

// Rounding of the copy's blend may move a channel by one.
bool Alike(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1 ||
          std::abs(qBlue(p) - qBlue(q)) > 1 || std::abs(qAlpha(p) - qAlpha(q)) > 1) {
        return false;
      }
    }
  }
  return true;
}

class StyleTest : public QObject {
  Q_OBJECT

 private slots:
  void copiesLookAsDrawn() {
    using S = QStyle;
    const S::State on = S::State_Enabled | S::State_Active;
    // Alike sizes in turn, so that a copy made for one state or palette would show in the next.
    const Look looks[] = {
        {"field", S::PE_FrameLineEdit, {57, 21}, on, QPalette::NoRole},
        {"focused field", S::PE_FrameLineEdit, {57, 21}, on | S::State_HasFocus, QPalette::NoRole},
        {"disabled field", S::PE_FrameLineEdit, {57, 21}, S::State_Active, QPalette::NoRole},
        {"tinted field", S::PE_FrameLineEdit, {57, 21}, on, QPalette::Window},
        {"tinted focused field",
         S::PE_FrameLineEdit,
         {57, 21},
         on | S::State_HasFocus,
         QPalette::Highlight},
        {"wider field", S::PE_FrameLineEdit, {145, 21}, on, QPalette::NoRole},
        // A field's frame is copied as its ends and a middle strip: around the narrowest
        // width that is copied so, and a height of its own.
        {"narrow field", S::PE_FrameLineEdit, {28, 21}, on, QPalette::NoRole},
        {"field a pixel wider", S::PE_FrameLineEdit, {29, 21}, on, QPalette::NoRole},
        {"field of one strip and a pixel", S::PE_FrameLineEdit, {45, 21}, on, QPalette::NoRole},
        {"taller focused field",
         S::PE_FrameLineEdit,
         {145, 30},
         on | S::State_HasFocus,
         QPalette::NoRole},
        // The panel draws its frame over the base fill.
        {"field's panel", S::PE_PanelLineEdit, {57, 21}, on, QPalette::NoRole},
        {"wider panel", S::PE_PanelLineEdit, {145, 21}, on, QPalette::NoRole},
        {"tinted panel", S::PE_PanelLineEdit, {145, 21}, on, QPalette::Base},
        {"narrow panel", S::PE_PanelLineEdit, {28, 21}, on, QPalette::NoRole},
        {"check box", S::PE_IndicatorCheckBox, {13, 13}, on | S::State_Off, QPalette::NoRole},
        {"ticked", S::PE_IndicatorCheckBox, {13, 13}, on | S::State_On, QPalette::NoRole},
        {"pressed",
         S::PE_IndicatorCheckBox,
         {13, 13},
         on | S::State_On | S::State_Sunken,
         QPalette::NoRole},
        {"tinted tick", S::PE_IndicatorCheckBox, {13, 13}, on | S::State_On, QPalette::Text},
    };
    const std::unique_ptr<QStyle> platform(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const qreal ratio : {1.0, 2.0}) {
      for (int round = 0; round < 2; ++round) {  // drawn, then copied
        for (const Look& look : looks) {
          QVERIFY2(Alike(Draw(*QApplication::style(), look, ratio), Draw(*platform, look, ratio)),
                   qPrintable(
                       QStringLiteral("%1 at %2x, round %3").arg(look.name).arg(ratio).arg(round)));
        }
      }
    }
  }

  void menuOverflowShowsThePlatformsIcon() {
    // Menus too many for the bar: its overflow button shows, with the icon looked up late.
    QMenuBar bar;
    for (int i = 0; i < 12; ++i) bar.addMenu(QStringLiteral("Menu %1").arg(i));
    bar.resize(120, bar.sizeHint().height());
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const auto* more = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(more);
    QVERIFY(more->isVisible());
    QVERIFY(!more->icon().isNull());
    const std::unique_ptr<QStyle> platform(QStyleFactory::create(QStringLiteral("Fusion")));
    const QIcon expected = platform->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    QCOMPARE(more->icon().availableSizes(), expected.availableSizes());
    for (const int side : {8, 16, 20, 32}) {
      QCOMPARE(more->icon().pixmap(QSize(side, side), 1.0).toImage(),
               expected.pixmap(QSize(side, side), 1.0).toImage());
    }
  }

  void captionsNeedNoShaping() {
    const QFont cheap = orvandel::ui::WindowFont();
    // The comparison means something only if the window font asks to skip shaping: a font
    // that shapes would be compared with itself.
    QVERIFY2(cheap.styleStrategy() & QFont::PreferNoShaping,
             qPrintable(QStringLiteral("%1 shapes its text").arg(QFontInfo(cheap).family())));
    QFont shaped = cheap;
    shaped.setStyleStrategy(QFont::StyleStrategy(cheap.styleStrategy() & ~QFont::PreferNoShaping));
    QVERIFY(shaped.styleStrategy() != cheap.styleStrategy());
    // Captions of both windows, and pairs a kerning font would move closer.
    for (const char* caption :
         {"Set New Game For GP2X DosBox", "Gp2X DosBox Main Configuration",
          "Preview PATHS:", "Load Compatibility Settings", "SoundBlaster", "Workin on it :D",
          "key_space", "Click on a keyboard key and 'Use Key' to bind it to your gp2x pad",
          "AVATAR To Ty LT Yo", "fi fl ff"}) {
      const QString text = QString::fromLatin1(caption);
      QImage images[2];
      int i = 0;
      for (const QFont& font : {cheap, shaped}) {
        QImage& image = images[i++];
        image = QImage(QFontMetrics(font).horizontalAdvance(text) + 8, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
      }
      QVERIFY2(images[0] == images[1], caption);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  orvandel::ui::Application application(argc, argv);
  StyleTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "StyleTest.moc"
