// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/PageControl.h"

#include <QPainter>
#include <QStackedWidget>
#include <QTabBar>

#include "ui/look/Shading.h"

namespace orvandel::ui {

namespace {

constexpr QRect kPages{4, 28, 553, 425};
constexpr int kTabHeight = 21;

// Tabs drawn as flat buttons, the page shown pressed; narrow enough that all three stay
// clear of the "Help" button over the control's corner.
class FlatTabBar : public QTabBar {
 public:
  using QTabBar::QTabBar;

 protected:
  QSize tabSizeHint(int index) const override {
    return {fontMetrics().horizontalAdvance(tabText(index)) + 14, kTabHeight};
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::ButtonText));
    for (int i = 0; i < count(); ++i) {
      const QRect face = tabRect(i).adjusted(0, 0, -2, 0);
      const bool current = i == currentIndex();
      DrawButtonFace(painter, face, palette(), current);
      painter.drawText(current ? face.translated(1, 1) : face, Qt::AlignCenter, tabText(i));
    }
  }
};

}  // namespace

PageControl::PageControl(QWidget* parent)
    : QWidget(parent), tabs_(new FlatTabBar(this)), pages_(new QStackedWidget(this)) {
  tabs_->setObjectName(QStringLiteral("Tabs"));
  tabs_->setFocusPolicy(Qt::NoFocus);
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  tabs_->setUsesScrollButtons(false);
  tabs_->move(kPages.left(), 3);
  pages_->setGeometry(kPages);
  connect(tabs_, &QTabBar::currentChanged, pages_, [this](int index) {
    // Filled before it is shown, so that what is built on it shows with it.
    if (index >= 0 && !filled_[static_cast<std::size_t>(index)]) {
      filled_[static_cast<std::size_t>(index)] = true;
      if (fill_) fill_(index);
    }
    pages_->setCurrentIndex(index);
  });
}

QWidget* PageControl::AddPage(const QString& name, const QString& caption) {
  auto* page = new QWidget;
  page->setObjectName(name);
  pages_->addWidget(page);
  // The first page is shown as it is added.
  filled_.push_back(filled_.empty());
  tabs_->addTab(caption);
  tabs_->resize(tabs_->sizeHint().width(), kTabHeight);
  return page;
}

int PageControl::CurrentPage() const { return tabs_->currentIndex(); }

int PageControl::PageCount() const { return tabs_->count(); }

void PageControl::ShowPage(int index) { tabs_->setCurrentIndex(index); }

}  // namespace orvandel::ui
