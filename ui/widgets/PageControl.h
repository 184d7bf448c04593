// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QStackedWidget;
class QTabBar;

namespace orvandel::ui {

// A tab control whose pages sit at a fixed place (4,28; 553 x 425 in a 561 x 457 control),
// so that page coordinates are the same whatever the style makes of the tabs.
class PageControl : public QWidget {
  Q_OBJECT

 public:
  explicit PageControl(QWidget* parent = nullptr);

  QWidget* AddPage(const QString& name, const QString& caption);
  int CurrentPage() const;
  int PageCount() const;
  void ShowPage(int index);
  // Called with a page's index just before that page is first shown, to fill it.
  void SetPageFiller(std::function<void(int)> fill) { fill_ = std::move(fill); }

 private:
  QTabBar* tabs_;
  QStackedWidget* pages_;
  std::function<void(int)> fill_;
  std::vector<bool> filled_;
};

}  // namespace orvandel::ui
