// Return and Enter press the focused button or list row; text fields keep their own Enter,
// and a disabled button stays unpressed.
#include "app/shell/key_activation.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using velkor::app::KeyActivation;

// Each key is checked by counting clicks on a QML window built from inline source, so the counters
// on the root object show exactly which presses went through.
class KeyActivationTest : public QObject {
  Q_OBJECT

 private slots:
  void enterPressesTheFocusedButton() {
    // Installed before the component is created, so it is in place for the first key sent to the
    // window.
    KeyActivation::install();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The disabled button adds 100 rather than 1, so any press reaching it would push buttonClicks
    // past 2 at once.
    component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            Window {
                width: 300; height: 300; visible: true
                property int buttonClicks: 0
                property int rowClicks: 0
                property int submits: 0
                Column {
                    Button { objectName: "button"; text: "b"; onClicked: buttonClicks++ }
                    ItemDelegate { objectName: "row"; text: "r"; focusPolicy: Qt.StrongFocus; onClicked: rowClicks++ }
                    TextField { objectName: "field"; onAccepted: submits++ }
                    Button { objectName: "disabled"; text: "d"; enabled: false; onClicked: buttonClicks += 100 }
                }
            })",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const auto item = [&](const char* name) { return window->findChild<QQuickItem*>(name); };

    // Return and keypad Enter count once each, taking buttonClicks from 0 to 2.
    item("button")->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(root->property("buttonClicks").toInt(), 2);
    // A modified Return is someone else's shortcut.
    QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(root->property("buttonClicks").toInt(), 2);

    // The row is given StrongFocus so it can hold the focus; Return and Space each count, giving
    // 2.
    item("row")->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_Space);
    QCOMPARE(root->property("rowClicks").toInt(), 2);

    // Typing "o" shows the field has the keys; Return then fires accepted once while buttonClicks
    // stays at 2, so the field's Enter never reaches a button.
    item("field")->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_O);
    QCOMPARE(item("field")->property("text").toString(), QString("o"));
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(root->property("submits").toInt(), 1);
    QCOMPARE(root->property("buttonClicks").toInt(), 2);

    // Had the press reached the disabled button, the count would read 102.
    item("disabled")->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(root->property("buttonClicks").toInt(), 2);
  }
};

QTEST_MAIN(KeyActivationTest)
#include "key_activation_test.moc"
