// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accessibility/AccessibleFactories.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QTabBar>
#include <vector>

#include "ui/widgets/PageControl.h"

namespace orvandel::ui {

namespace {

// One tab: pressed, it shows its page. The tab bar never takes the focus, so neither does it.
class PageTab : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  PageTab(QTabBar* tabs, int index) : tabs_(tabs), index_(index) {}

  // False once the tab bar is destroyed, which nulls the QPointer, or once it has too few tabs for
  // this index. The methods below use tabs_ unchecked, so they count on this being true.
  bool isValid() const override { return tabs_ && index_ < tabs_->count(); }
  // A tab is no QObject, so Qt can't find this interface by object; the list keeps it by its id
  // instead.
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(tabs_);
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name ? tabs_->tabText(index_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const QRect tab = tabs_->tabRect(index_);
    // tabRect is relative to the bar, while accessibility wants screen coordinates.
    return {tabs_->mapToGlobal(tab.topLeft()), tab.size()};
  }
  QAccessible::Role role() const override { return QAccessible::PageTab; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.selectable = true;
    state.selected = index_ == tabs_->currentIndex();
    state.invisible = !tabs_->isVisible();
    state.disabled = !tabs_->isTabEnabled(index_);
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    // Changing the index emits currentChanged, on which PageControl fills and shows the page.
    // Pressing the current tab changes nothing.
    if (action == pressAction()) tabs_->setCurrentIndex(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<QTabBar> tabs_;
  int index_;
};

// The tabs and nothing else: the bar's scroll buttons are never shown.
class PageTabList : public QAccessibleWidget {
 public:
  explicit PageTabList(QTabBar* tabs) : QAccessibleWidget(tabs, QAccessible::PageTabList) {}
  ~PageTabList() override {
    // The tabs have no object whose end would remove them from Qt's registry, so they are deleted
    // by id here. An id of 0 marks a tab that was not asked for.
    for (const QAccessible::Id id : tabs_) {
      if (id) QAccessible::deleteAccessibleInterface(id);
    }
  }

  int childCount() const override { return Tabs()->count(); }
  // Makes a tab's interface on first request and returns the same one afterwards. If tab 2 is
  // asked for first, the vector grows to 3 and slots 0 and 1 stay 0.
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    const auto i = static_cast<std::size_t>(index);
    if (tabs_.size() <= i) tabs_.resize(i + 1);
    if (!tabs_[i]) tabs_[i] = QAccessible::registerAccessibleInterface(new PageTab(Tabs(), index));
    return QAccessible::accessibleInterface(tabs_[i]);
  }
  int indexOfChild(const QAccessibleInterface* tab) const override {
    for (int i = 0; i < childCount(); ++i) {
      // Comparing pointers works because child returns one lasting interface per index.
      if (child(i) == tab) return i;
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // Where there is no tab, tabAt gives -1, which child turns into null.
    return child(Tabs()->tabAt(Tabs()->mapFromGlobal(QPoint(x, y))));
  }

 private:
  QTabBar* Tabs() const { return static_cast<QTabBar*>(widget()); }

  mutable std::vector<QAccessible::Id> tabs_;
};

}  // namespace

QAccessibleInterface* PageControlAccessible(const QString& className, QObject* object) {
  auto* tabs = qobject_cast<QTabBar*>(object);
  // Qt also asks factories about base class names, so the name must match as well as the object.
  // The page control's bar has no Q_OBJECT and goes by QTabBar. Tab bars with other parents get
  // null, which leaves them to Qt.
  if (className != QLatin1String("QTabBar") || !tabs ||
      !qobject_cast<PageControl*>(tabs->parent())) {
    return nullptr;
  }
  return new PageTabList(tabs);
}

}  // namespace orvandel::ui
