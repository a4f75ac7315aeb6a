// Every screen readable in both themes: the real window opens each route's screen (and the
// three tab roots and the consent screen) in light and in dark, walks every visible text item
// and measures its colour against what lies behind it: the window drawn with all text
// hidden. Body text must reach 4.5:1 and large text 3:1 (WCAG 2); disabled controls are
// exempt. Pictures of every screen in both themes are saved under screens/ next to the binary.
#include <QFontInfo>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

#include "app/platform/location_provider.h"
#include "app/satellite/tracker_model.h"
#include "app/shell/app_root.h"
#include "app/shell/app_setup.h"
#include "app/shell/desktop_integration.h"
#include "app/shell/privacy_consent_store.h"
#include "app/theme/contrast.h"
#include "app/theme/theme_store.h"
#include "app_fixture.h"
#include "test_support.h"

using namespace velkor::app;

namespace {

constexpr int WINDOW_WIDTH = 400;
constexpr int WINDOW_HEIGHT = 1400;  // tall, so that most of each screen is walked

struct TextItem {
  QQuickItem* item;
  QRect rect;  // in window pixels, clipped to what shows
  QColor colour;
  double opacity;
  double pixelSize;
  bool bold;
  QString text;
};

bool isTextItem(const QQuickItem* item) {
  return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

double effectiveOpacity(const QQuickItem* item) {
  double o = 1;
  for (const QQuickItem* i = item; i; i = i->parentItem()) o *= i->opacity();
  return o;
}

// The part of `item` that shows in the window: its rectangle cut by every clipping ancestor.
QRectF shownRect(const QQuickItem* item, const QRectF& window) {
  QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) & window;
  for (const QQuickItem* i = item->parentItem(); i && !r.isEmpty(); i = i->parentItem()) {
    if (i->clip()) r &= i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
  }
  return r;
}

// Who a finding is about: the item's objectName or the nearest named ancestor.
QString describe(const QQuickItem* item) {
  QStringList chain;
  for (const QQuickItem* i = item; i && chain.size() < 3; i = i->parentItem()) {
    if (!i->objectName().isEmpty()) chain << i->objectName();
  }
  return chain.isEmpty() ? QString(item->metaObject()->className()) : chain.join(" < ");
}

void collect(QQuickItem* item, const QRectF& window, QList<TextItem>& out) {
  if (!item->isVisible() || item->opacity() <= 0.0) return;
  if (isTextItem(item) && item->isEnabled()) {
    const QString text = item->property("text").toString().trimmed();
    const QRectF shown = shownRect(item, window);
    const double opacity = effectiveOpacity(item);
    if (!text.isEmpty() && shown.width() >= 1 && shown.height() >= 1 && opacity > 0.01) {
      const QFont font = item->property("font").value<QFont>();
      const double px = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
      out.append({item, shown.toAlignedRect(), item->property("color").value<QColor>(), opacity, px,
                  font.weight() >= QFont::Bold, text});
    }
  }
  for (QQuickItem* child : item->childItems()) collect(child, window, out);
}

// The colours behind a text: each colour covering at least a fifth of its rectangle, or the
// most common one when none does (pictures, gradients).
QList<QColor> backgroundsOf(const QImage& image, const QRect& rect) {
  QHash<QRgb, int> counts;
  const QRect r = rect & image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
  }
  QList<QColor> out;
  QRgb most = 0;
  int mostCount = 0;
  const int area = std::max(1, r.width() * r.height());
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() * 5 >= area) out.append(QColor(it.key()));
    if (it.value() > mostCount) {
      mostCount = it.value();
      most = it.key();
    }
  }
  if (out.isEmpty() && mostCount > 0) out.append(QColor(most));
  return out;
}

}  // namespace

class ContrastWalkTest : public QObject {
  Q_OBJECT

  velkor::test::AppFixture app_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QQuickWindow* window_ = nullptr;

  QQuickItem* find(const char* name) { return window_->findChild<QQuickItem*>(name); }

  static QList<Route> allRoutes() {
    QList<Route> routes;
    for (int k = 0; k < Route::CASE_COUNT; ++k) {
      const auto kind = static_cast<Route::Kind>(k);
      routes.append(Route::hasNorad(kind) ? Route::satellite(kind, 25544) : Route::plain(kind));
    }
    return routes;
  }

  // Walks what the window shows under `root`; one line per unreadable text.
  QStringList unreadableTexts(QQuickItem* root, const QString& picture) {
    QCoreApplication::processEvents();
    // Drawn first: drawing lays the screen out, so the texts are found where they are shown.
    const QImage shown = window_->grabWindow();
    shown.save(QString(VELKOR_TEST_OUTPUT_DIR) + "/screens/" + picture + ".png");
    const QRectF window(0, 0, window_->width(), window_->height());
    QList<TextItem> texts;
    collect(root, window, texts);
    // Everything but the text, at the same place.
    QList<double> opacities;
    for (const TextItem& t : texts) {
      opacities.append(t.item->opacity());
      t.item->setOpacity(0);
    }
    const QImage behind = window_->grabWindow().convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < texts.size(); ++i) texts[i].item->setOpacity(opacities[i]);
    const double scale = behind.width() / window.width();

    QStringList findings;
    for (const TextItem& t : texts) {
      const QRect pixels(QPoint(int(t.rect.left() * scale), int(t.rect.top() * scale)),
                         QSize(std::max(1, int(t.rect.width() * scale)), std::max(1, int(t.rect.height() * scale))));
      const double needed = contrast::isLargeText(t.pixelSize, t.bold) ? contrast::LARGE_TEXT : contrast::BODY_TEXT;
      for (const QColor& ground : backgroundsOf(behind, pixels)) {
        const QColor ink = contrast::over(t.colour, ground, t.opacity);
        const double r = contrast::ratio(ink, ground);
        if (r < needed) {
          findings << QString("\"%1\" (%2): %3 on %4 = %5 < %6")
                          .arg(t.text.left(30), describe(t.item), ink.name(), ground.name())
                          .arg(r, 0, 'f', 2)
                          .arg(needed);
          break;
        }
      }
    }
    return findings;
  }

  void waitForStack(QQuickItem* stack) { QTRY_VERIFY(!stack->property("busy").toBool()); }

 private slots:
  void initTestCase() {
    app_.startAsDesktop();
    QDir().mkpath(QString(VELKOR_TEST_OUTPUT_DIR) + "/screens");
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->load(QUrl("qrc:/qt-project.org/imports/Velkor/shell/Main.qml"));
    QCOMPARE(engine_->rootObjects().size(), 1);
    window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().at(0));
    window_->resize(WINDOW_WIDTH, WINDOW_HEIGHT);
    QVERIFY(QTest::qWaitForWindowExposed(window_));
  }

  void cleanupTestCase() {
    engine_.reset();
    app_.stop();
  }

  void consentScreen_data() {
    QTest::addColumn<QString>("style");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
  }
  void consentScreen() {
    QFETCH(QString, style);
    ThemeStore::shared().setAppearanceRaw(style);
    PrivacyConsentStore::shared().revoke();
    QQuickItem* layer = find("consentLayer");
    QTRY_VERIFY(layer->property("active").toBool());
    QTRY_COMPARE(layer->opacity(), 1.0);
    const QStringList findings = unreadableTexts(layer, "Consent-" + style);
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join("\n")));
  }

  void everyScreen_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QVariant>("route");  // none: the tab's root
    const QMetaEnum kinds = QMetaEnum::fromType<Route::Kind>();
    for (const QString style : {"light", "dark"}) {
      const QStringList tabs{"HomeTab", "ToolsTab", "SettingsTab"};
      for (int tab = 0; tab < tabs.size(); ++tab) {
        QTest::addRow("%s-%s", qPrintable(tabs[tab]), qPrintable(style)) << style << tab << QVariant();
      }
      for (const Route& route : allRoutes()) {
        QTest::addRow("%s-%s", kinds.valueToKey(route.kind()), qPrintable(style))
            << style << 0 << QVariant::fromValue(route);
      }
    }
  }
  void everyScreen() {
    QFETCH(QString, style);
    QFETCH(int, tab);
    QFETCH(QVariant, route);
    PrivacyConsentStore::shared().acceptForSession(false);
    QTRY_VERIFY(!find("consentLayer")->property("active").toBool());
    ThemeStore::shared().setAppearanceRaw(style);
    app_.objects().root->homePath()->truncate(0);
    find("tabBar")->setProperty("currentIndex", tab);
    QQuickItem* stack = find(tab == 0 ? "homeStack" : tab == 1 ? "toolsStack" : "settingsStack");
    waitForStack(stack);
    if (route.isValid()) {
      app_.objects().root->homePath()->append(route.value<Route>());
      QTRY_COMPARE(stack->property("depth").toInt(), 2);
      waitForStack(stack);
    }
    auto* page = stack->property("currentItem").value<QQuickItem*>();
    QVERIFY(page);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QStringList findings = unreadableTexts(page, name);
    // The tab bar is part of every screen.
    findings += unreadableTexts(find("tabBar"), name);
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join("\n")));
    app_.takeWarnings();
  }
};

QTEST_MAIN(ContrastWalkTest)
#include "contrast_walk_test.moc"
