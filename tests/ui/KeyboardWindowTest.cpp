// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the real keyboard window offscreen, opened from the main window's pad buttons as the
// user opens it: its keys, the physical keys, "Use Key" and Esc.
#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QtTest>
#include <sstream>

#include "WindowDriver.h"
#include "binding/KeyTable.h"
#include "support/FileBytes.h"
#include "ui/Application.h"
#include "ui/keyboard_window/KeyboardWindow.h"
#include "ui/keyboard_window/PhysicalKeys.h"
#include "ui/main_window/MainWindow.h"

using orvandel::PadButton;
using orvandel::ui::KeyboardWindow;
using namespace orvandel::test;

// Opens the virtual keyboard from a pad button through Bind and hands the live KeyboardWindow to a
// callback, which clicks, types or compares, then ends the window by reject, close, Esc or Use
// Key. What was bound is read afterwards from the main window's binding field, and what was merely
// picked from Binding().ChosenKey(). The tests rest on that split: a pick is kept at once, while a
// field changes on Use Key alone. The data-driven tests feed key events as rows and expect a key
// name, or an empty string where nothing may be picked. The test of the right-hand modifiers calls
// KeyNameOf directly instead.
class KeyboardWindowTest : public QObject, protected WindowDriver {
  Q_OBJECT

 private slots:
  // Qt Test runs this pair around each test function and around each data row too. Rows that
  // expect an empty binding field rely on it, since many rows bind the same button A.
  void init() { OpenMainWindow(); }
  void cleanup() { CloseMainWindow(); }

  void keyboardWindowOpensForTheButtonsPadNumber() {
    const QPoint place = Placed(313, 170);
    struct Row {
      PadButton pad;
      QString number;
    };
    // The number follows from the pad button the window was opened for, A giving 3 and Minus 10,
    // while position, title and size must be the same for all three.
    for (const Row& row :
         {Row{PadButton::A, "3"}, Row{PadButton::Minus, "10"}, Row{PadButton::L1, "1"}}) {
      Bind(row.pad, [&](KeyboardWindow* keyboard) {
        QCOMPARE(PadNumberField(keyboard)->text(), row.number);
        QCOMPARE(keyboard->pos(), place);
        QCOMPARE(keyboard->windowTitle(), QStringLiteral("Virtual Keyboard"));
        QCOMPARE(keyboard->size(), QSize(618, 265));
        QVERIFY(!(keyboard->windowFlags() & Qt::WindowCloseButtonHint));
        // Use Key holds the focus from the start, which is what lets Return or Space confirm
        // without a click first.
        QCOMPARE(QApplication::focusWidget(), UseKeyButton(keyboard));
        keyboard->reject();
      });
    }
  }

  void enterActsAsUseKeyAndEscBindsNothing() {
    Bind(PadButton::A, [](KeyboardWindow* keyboard) {
      QTest::mouseClick(KeyWithCaption(keyboard, QStringLiteral("q")), Qt::LeftButton);
      // Clicking a key must leave the focus on Use Key; otherwise the Return below would go to
      // another widget and bind nothing.
      QCOMPARE(QApplication::focusWidget(), UseKeyButton(keyboard));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QVERIFY(!keyboard->isVisible());
    });
    QCOMPARE(BindingField(PadButton::A)->text(), QStringLiteral("key_q"));

    // The pick carries over: Space at once binds key_q again.
    Bind(PadButton::Minus,
         [](KeyboardWindow*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); });
    QCOMPARE(BindingField(PadButton::Minus)->text(), QStringLiteral("key_q"));

    // Here a new pick is made and then abandoned with Esc, so the field of B has to stay empty
    // although a key was clicked.
    Bind(PadButton::B, [](KeyboardWindow* keyboard) {
      QTest::mouseClick(KeyWithCaption(keyboard, QStringLiteral("w")), Qt::LeftButton);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      QVERIFY(!keyboard->isVisible());
    });
    // Closing by code counts as a cancel as well: the pick left from before must not reach the
    // field of Select.
    Bind(PadButton::Select, [](KeyboardWindow* keyboard) { keyboard->close(); });
    QCOMPARE(BindingField(PadButton::B)->text(), QString());
    QCOMPARE(BindingField(PadButton::Select)->text(), QString());
    // Esc drops the binding but not the pick: the w clicked for B has replaced q and would be the
    // next key offered.
    QCOMPARE(Binding().ChosenKey(), "key_w");
  }

  void keyButtonsLieWhereTheTableSays() {
    Bind(PadButton::R1, [](KeyboardWindow* keyboard) {
      for (const auto& key : orvandel::KeyTable()) {
        // The table's control name is the button's object name. The temporary std::string supplies
        // a null-terminated copy that lives until Find returns.
        auto* button = Find<QAbstractButton>(keyboard, std::string(key.control).c_str());
        QCOMPARE(button->geometry(), QRect(key.left, key.top, key.width, key.height));
        // No focus on the keys is what keeps Use Key focused after a mouse click; not being
        // checkable means that no key stays down.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(!button->isCheckable());
      }
      QCOMPARE(PadNumberField(keyboard)->geometry(), QRect(488, 200, 121, 21));
      QCOMPARE(UseKeyButton(keyboard)->geometry(), QRect(8, 232, 601, 25));
      QCOMPARE(PadNumberField(keyboard)->accessibleName(), QStringLiteral("Pad Number"));
      keyboard->reject();
    });
  }

  void physicalKeysPickTheirKey_data() {
    // The columns hold plain int, and QFETCH must name the same type, so the enums are cast on the
    // way in and back again when the event is sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inNumberField");
    QTest::addColumn<QString>("chosen");  // the key picked; empty: none
    const int shift = Qt::ShiftModifier, keypad = Qt::KeypadModifier;
    struct Row {
      const char* name;
      Qt::Key key;
      int modifiers;
      const char* text;
      const char* chosen;
    };
    for (const Row& row : {
             // Qt names the key by its symbol, so Shift+1 arrives as Key_Exclam and must still
             // give key_1. The keypad modifier separates twins: Key_Home gives key_kp_7 with it
             // and key_home without.
             Row{"q", Qt::Key_Q, 0, "q", "key_q"},
             Row{"Shift+Q", Qt::Key_Q, shift, "Q", "key_q"},
             Row{"5", Qt::Key_5, 0, "5", "key_5"},
             Row{"Shift+1 is the 1 key", Qt::Key_Exclam, shift, "!", "key_1"},
             Row{"Shift+; is the ; key", Qt::Key_Colon, shift, ":", "key_semicolon"},
             Row{"keypad 5", Qt::Key_5, keypad, "5", "key_kp_5"},
             Row{"keypad 7 without Num Lock", Qt::Key_Home, keypad, "", "key_kp_7"},
             Row{"Home", Qt::Key_Home, 0, "", "key_home"},
             Row{"keypad divide", Qt::Key_Slash, keypad, "/", "key_kp_divide"},
             Row{"keypad plus", Qt::Key_Plus, keypad, "+", "key_kp_plus"},
             Row{"F12", Qt::Key_F12, 0, "", "key_f12"},
             Row{"Backspace", Qt::Key_Backspace, 0, "", "key_bspace"},
             Row{"Shift", Qt::Key_Shift, shift, "", "key_lshift"},
             Row{"AltGr", Qt::Key_AltGr, 0, "", "key_ralt"},
             Row{"Caps Lock", Qt::Key_CapsLock, 0, "", "key_capslock"},
             Row{"Up arrow picks nothing", Qt::Key_Up, 0, "", ""},
             Row{"grave accent picks nothing", Qt::Key_QuoteLeft, 0, "`", ""},
             Row{"Menu picks nothing", Qt::Key_Menu, 0, "", ""},
         }) {
      QTest::newRow(row.name) << int(row.key) << row.modifiers << row.text << false << row.chosen;
    }
    // A digit typed into the number field does two things: it edits the field, 3 becoming 7, and
    // it picks key_7.
    QTest::newRow("typed into the number field") << int(Qt::Key_7) << 0 << "7" << true << "key_7";
  }
  void physicalKeysPickTheirKey() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(bool, inNumberField);
    QFETCH(QString, chosen);
    Bind(PadButton::A, [&](KeyboardWindow* keyboard) {
      auto* number = PadNumberField(keyboard);
      // Tab moves the focus from Use Key to the number field, so the same event is tried on both
      // widgets.
      if (inNumberField) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(),
               inNumberField ? static_cast<QWidget*>(number) : UseKeyButton(keyboard));
      // Press and release are sent separately so that the row can state the text itself, such as
      // none for Home.
      QTest::sendKeyEvent(QTest::Press, QApplication::focusWidget(), Qt::Key(key), text,
                          Qt::KeyboardModifiers(modifiers));
      QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), Qt::Key(key), text,
                          Qt::KeyboardModifiers(modifiers));
      // A physical key only picks. The window has to stay open, and nothing is bound until the
      // click on Use Key below.
      QVERIFY(keyboard->isVisible());
      QCOMPARE(number->text(), inNumberField ? text : QStringLiteral("3"));  // Tab selects all
      QTest::mouseClick(UseKeyButton(keyboard), Qt::LeftButton);
    });
    QCOMPARE(BindingField(PadButton::A)->text(), chosen);
  }

  // Key presses as each platform delivers them, X keycodes (evdev code + 8) included: xcb marks
  // the numeric pad's keys with the keypad modifier, Wayland marks none. Each physical key
  // picks the same key on both.
  void everyPlatformsKeysPickTheSameKey_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<uint>("keycode");
    QTest::addColumn<QString>("chosen");
    const int keypad = Qt::KeypadModifier, shift = Qt::ShiftModifier;
    struct Row {
      const char* name;
      Qt::Key key;
      const char* text;
      int modifiers;  // as xcb gives them; Wayland drops the keypad modifier
      uint keycode;
      const char* chosen;
    };
    // KP_1 and the main 1 show why the keycode matters: without the keypad modifier both are Key_1
    // with text "1", and just 87 against 10 tells them apart. Keycode 91 gives key_kp_period
    // whether the layout or Num Lock makes it a period, a comma or Delete.
    for (const Row& row : {
             Row{"KP_Add", Qt::Key_Plus, "+", keypad, 86, "key_kp_plus"},
             Row{"KP_Subtract", Qt::Key_Minus, "-", keypad, 82, "key_kp_minus"},
             Row{"KP_Multiply", Qt::Key_Asterisk, "*", keypad, 63, "key_kp_multiply"},
             Row{"KP_Divide", Qt::Key_Slash, "/", keypad, 106, "key_kp_divide"},
             Row{"KP_Decimal", Qt::Key_Period, ".", keypad, 91, "key_kp_period"},
             Row{"KP_Separator", Qt::Key_Comma, ",", keypad, 91, "key_kp_period"},
             Row{"KP_0", Qt::Key_0, "0", keypad, 90, "key_kp_0"},
             Row{"KP_1", Qt::Key_1, "1", keypad, 87, "key_kp_1"},
             Row{"KP_5", Qt::Key_5, "5", keypad, 84, "key_kp_5"},
             Row{"KP_9", Qt::Key_9, "9", keypad, 81, "key_kp_9"},
             Row{"KP_Insert", Qt::Key_Insert, "", keypad, 90, "key_kp_0"},
             Row{"KP_End", Qt::Key_End, "", keypad, 87, "key_kp_1"},
             Row{"KP_Begin", Qt::Key_Clear, "", keypad, 84, "key_kp_5"},
             Row{"KP_Home", Qt::Key_Home, "", keypad, 79, "key_kp_7"},
             Row{"KP_Up", Qt::Key_Up, "", keypad, 80, "key_kp_8"},
             Row{"KP_Delete", Qt::Key_Delete, "", keypad, 91, "key_kp_period"},
             // The main block's keys of the same symbols stay what they are.
             Row{"plus", Qt::Key_Plus, "+", shift, 21, "key_equals"},
             Row{"minus", Qt::Key_Minus, "-", 0, 20, "key_minus"},
             Row{"asterisk", Qt::Key_Asterisk, "*", shift, 17, "key_8"},
             Row{"slash", Qt::Key_Slash, "/", 0, 61, "key_slash"},
             Row{"period", Qt::Key_Period, ".", 0, 60, "key_period"},
             Row{"1", Qt::Key_1, "1", 0, 10, "key_1"},
             Row{"Home", Qt::Key_Home, "", 0, 110, "key_home"},
             Row{"End", Qt::Key_End, "", 0, 115, "key_end"},
             Row{"Delete", Qt::Key_Delete, "", 0, 119, "key_delete"},
             Row{"Up arrow", Qt::Key_Up, "", 0, 111, ""},
         }) {
      QTest::addRow("xcb %s", row.name)
          << int(row.key) << row.text << row.modifiers << row.keycode << row.chosen;
      // The mask clears the keypad bit alone, so Shift survives and the main block's plus still
      // arrives shifted. Rows that never had the bit are the same under both prefixes.
      QTest::addRow("wayland %s", row.name)
          << int(row.key) << row.text << (row.modifiers & ~keypad) << row.keycode << row.chosen;
    }
  }
  void everyPlatformsKeysPickTheSameKey() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(uint, keycode);
    QFETCH(QString, chosen);
    Bind(PadButton::A, [&](KeyboardWindow* keyboard) {
      // The event is built by hand because this constructor takes the native scan code, which
      // carries the row's keycode.
      for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::KeyboardModifiers(modifiers), keycode, 0, 0, text);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
      }
      QTest::mouseClick(UseKeyButton(keyboard), Qt::LeftButton);
    });
    QCOMPARE(BindingField(PadButton::A)->text(), chosen);
  }

  // The same rule as for a mouse pick, now with a physical key. Esc is not taken as a pick itself,
  // since key_w is still the chosen key afterwards.
  void escapeClosesTheKeyboardAndAppliesNothing() {
    Bind(PadButton::A, [](KeyboardWindow* keyboard) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_W);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      QVERIFY(!keyboard->isVisible());
    });
    QCOMPARE(BindingField(PadButton::A)->text(), QString());
    QCOMPARE(Binding().ChosenKey(), "key_w");
  }

  // X keycodes (evdev plus 8) tell the right-hand modifiers where the platform has them.
  void rightModifiersByKeycode_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<uint>("keycode");
    QTest::addColumn<bool>("xkb");
    QTest::addColumn<QString>("name");
    // The keycode decides the side: 50 is evdev 42 plus 8, the left Shift, and 62 is 54 plus 8,
    // the right one. With xkb false the same 62 is ignored and the left key is given.
    QTest::newRow("left Shift") << int(Qt::Key_Shift) << 50u << true << "key_lshift";
    QTest::newRow("right Shift") << int(Qt::Key_Shift) << 62u << true << "key_rshift";
    QTest::newRow("left Ctrl") << int(Qt::Key_Control) << 37u << true << "key_lctrl";
    QTest::newRow("right Ctrl") << int(Qt::Key_Control) << 105u << true << "key_rctrl";
    QTest::newRow("left Alt") << int(Qt::Key_Alt) << 64u << true << "key_lalt";
    QTest::newRow("right Alt") << int(Qt::Key_Alt) << 108u << true << "key_ralt";
    QTest::newRow("no keycodes: the left one")
        << int(Qt::Key_Shift) << 62u << false << "key_lshift";
  }
  void rightModifiersByKeycode() {
    QFETCH(int, key);
    QFETCH(uint, keycode);
    QFETCH(bool, xkb);
    QFETCH(QString, name);
    // The view points into a temporary string, which lives until the whole comparison is done. An
    // empty optional would differ from every row's name.
    QCOMPARE(orvandel::ui::KeyNameOf(key, {}, keycode, xkb),
             std::optional<std::string_view>(name.toStdString()));
  }

  void keyButtonsAreSpokenInWords() {
    Bind(PadButton::R1, [](KeyboardWindow* keyboard) {
      std::istringstream fixture(Fixture("ui/key_spoken_names.tsv"));
      int rows = 0;
      // Each fixture line holds an object name, a tab and the words to be spoken; blank lines and
      // those starting with # are skipped.
      for (std::string line; std::getline(fixture, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        auto* key = Find(keyboard, line.substr(0, tab).c_str());
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(key);
        QCOMPARE(spoken->role(), QAccessible::Button);
        QCOMPARE(spoken->text(QAccessible::Name), QString::fromStdString(line.substr(tab + 1)));
        ++rows;
      }
      // The count makes a short or empty fixture fail, as the loop alone would pass over keys that
      // have no row.
      QCOMPARE(rows, int(orvandel::kKeyButtonCount));
      QCOMPARE(KeyWithCaption(keyboard, QStringLiteral("pUp"))->objectName(),
               QStringLiteral("SpeedButton83"));

      // The small squares of the function-key row are decoration, not controls.
      QAccessibleInterface* window = QAccessible::queryAccessibleInterface(keyboard);
      // The squares are recognised by their size, 9 by 9, so no accessible child of the window may
      // measure that.
      for (int i = 0; i < window->childCount(); ++i) {
        const QRect place = window->child(i)->rect();
        QVERIFY2(place.size() != QSize(9, 9),
                 qPrintable(window->child(i)->text(QAccessible::Name)));
      }
      keyboard->reject();
    });
  }
};

// The application object has to exist before any widget is made, and the result of qExec becomes
// the exit code, zero when no test failed.
int main(int argc, char** argv) {
  orvandel::ui::Application application(argc, argv);
  KeyboardWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "KeyboardWindowTest.moc"
