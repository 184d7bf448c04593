#include "ui/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

namespace orvandel::ui {

void ShowErrorBox(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.exec();
}

}  // namespace orvandel::ui
