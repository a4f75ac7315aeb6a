// The gallery in the running window: a picture sent from its detail goes to the transmit
// screen, and going back from there shows the same picture again.
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include "app/platform/location_provider.h"
#include "app/satellite/tracker_model.h"
#include "app/shell/app_root.h"
#include "app/shell/app_setup.h"
#include "app/shell/privacy_consent_store.h"
#include "app/sstv/sstv_store.h"
#include "app_fixture.h"
#include "sstv/sstv_fixtures.h"
#include "test_support.h"

using namespace velkor::app;
using velkor::test::findItem;

// Drives the whole app window: it decodes one picture into the shared store, opens the gallery
// route on the home path, and follows the detail sheet through a send and back.
class SstvGalleryFlowTest : public QObject {
  Q_OBJECT

  velkor::test::AppFixture app_;
  QQuickWindow* window_ = nullptr;

  // Looked up by objectName on every call, so it finds the StackView that the loaded QML names
  // homeStack.
  QQuickItem* stack() { return window_->findChild<QQuickItem*>("homeStack"); }
  // The page now on top; comparing it before and after the pop checks that the same gallery page
  // object came back.
  QQuickItem* top() { return stack()->property("currentItem").value<QQuickItem*>(); }

 private slots:
  void initTestCase() {
    app_.startAsDesktop();
    PrivacyConsentStore::shared().acceptForSession(false);
    window_ = app_.openMainWindow();
    QVERIFY(window_);
  }
  void cleanupTestCase() { app_.stop(); }

  void backFromSendingShowsThePictureAgain() {
    SstvStore& store = SstvStore::shared();
    const SstvDecodeOutcome received = store.decode(velkor::test::sstvSignal("Robot 8 B/W"));
    QVERIFY2(received.success, qPrintable(received.message));
    // The detail's recordId is the uppercase UUID without braces, so the decoded id is formatted
    // the same way for both comparisons below.
    const QString id = received.image.id.toString(QUuid::WithoutBraces).toUpper();
    NavigationPath& path = *app_.objects().root->homePath();
    path.append(Route::sstvGallery(false));
    // Waiting until busy clears lets the push transition finish before the top page and its
    // children are read.
    QTRY_VERIFY(!stack()->property("busy").toBool());
    QQuickItem* gallery = top();
    QObject* detail = gallery->findChild<QObject*>("detailView");
    QVERIFY(detail);
    QQuickItem* cell = nullptr;
    QTRY_VERIFY((cell = findItem(gallery, "cell0")) != nullptr);
    // Emitting clicked directly runs the cell's handler without a mouse press, so the window's
    // position and size do not matter.
    QMetaObject::invokeMethod(cell, "clicked");
    QTRY_VERIFY(detail->property("opened").toBool());
    QCOMPARE(detail->property("recordId").toString(), id);
    QQuickItem* send = findItem(detail->property("contentItem").value<QQuickItem*>(), "sendButton");
    QVERIFY(send && send->isEnabled());
    QMetaObject::invokeMethod(send, "clicked");
    // Sending pushes the transmit route, so the path grows from one entry (the gallery) to two.
    QTRY_COMPARE(path.count(), 2);
    QTRY_VERIFY(!stack()->property("busy").toBool());
    QTRY_VERIFY(!detail->property("visible").toBool());
    // Popping the transmit route returns to the gallery, where the detail must reopen on its own
    // with the same record.
    path.removeLast();
    QTRY_VERIFY(!stack()->property("busy").toBool());
    QCOMPARE(top(), gallery);
    QTRY_VERIFY(detail->property("opened").toBool());
    QCOMPARE(detail->property("recordId").toString(), id);
    // The store is shared by the whole app, so the decoded picture is removed and later tests do
    // not find it.
    store.remove(received.image);
    // A QML warning collected at any point in the flow fails the test.
    QVERIFY(app_.takeWarnings().isEmpty());
  }
};

QTEST_MAIN(SstvGalleryFlowTest)
#include "sstv_gallery_flow_test.moc"
