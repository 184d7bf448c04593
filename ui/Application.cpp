#include "ui/Application.h"

#include <QFile>
#include <QFontDatabase>
#include <QProxyStyle>
#include <QStyleFactory>
#include <exception>
#include <functional>

#include "output/OutputError.h"
#include "ui/ErrorBox.h"

namespace orvandel::ui {

namespace {

constexpr const char* kWindowFamily = "MS Sans Serif";
constexpr const char* kLookAlikeFile = "/usr/share/wine/fonts/ms_sans_serif.ttf";

// The platform's style, with the tighter check boxes of the fixed layout: a 41 pixel wide
// "XMS" box must show its whole caption.
class CompactStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_CheckBoxLabelSpacing) return 3;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // Only the name: a display name would be appended to every window title.
  setApplicationName(QStringLiteral("Orvandel"));
  setFont(WindowFont());
  setStyle(new CompactStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
}

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowErrorBox(QString::fromLocal8Bit(ErrorBoxText(e.what())));
  } catch (...) {
    ShowErrorBox(QString::fromLocal8Bit(ErrorBoxText("Unexpected error")));
  }
}

QFont WindowFont() {
  QString family;
  // The family itself, not what fontconfig would substitute for the name.
  if (QFontDatabase::families().contains(QLatin1String(kWindowFamily))) {
    family = QLatin1String(kWindowFamily);
  } else if (QFile::exists(QLatin1String(kLookAlikeFile))) {
    int id = QFontDatabase::addApplicationFont(QLatin1String(kLookAlikeFile));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) family = families.first();
  }
  if (!family.isEmpty()) {
    QFont font(family, 8);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferBitmap | QFont::PreferNoShaping));
    return font;
  }
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(11);
  return font;
}

}  // namespace orvandel::ui
