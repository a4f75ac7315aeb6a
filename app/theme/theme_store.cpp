/*
 * Holds the appearance and accent choice, stores them as raw strings in user defaults, and derives
 * every theme colour from them. isDark resolves the appearance and follows the system palette when
 * it is set to System. Colours are picked from light/dark pairs, and text colours go through
 * readable, which darkens or lightens a hue until it reaches body-text contrast on the backgrounds
 * it may sit on. Setters and system palette changes emit styleChanged so that bindings read the
 * colours again.
 */
#include "app/theme/theme_store.h"

#include <array>

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include "app/platform/user_defaults.h"
#include "app/theme/contrast.h"

namespace velkor::app {

namespace {

const QString APPEARANCE_KEY = QStringLiteral("velkor.theme.appearance");
const QString ACCENT_KEY = QStringLiteral("velkor.theme.accent");

// accentInfo indexes this array by the enum's numeric value, so each entry's position has to equal
// its accent's value; the raw value is what gets stored and the label is what the picker shows.
constexpr std::array<AccentInfo, 9> ACCENTS{{
    {MiuixAccent::Blue, "blue", 0x3482FF, 0x4C9BFF, "MIUI 蓝"},
    {MiuixAccent::Indigo, "indigo", 0x4F5BD5, 0x8B93FF, "靛青"},
    {MiuixAccent::Purple, "purple", 0x8B5CF6, 0xB18CFF, "紫"},
    {MiuixAccent::Pink, "pink", 0xD6438C, 0xFF7AB8, "粉"},
    {MiuixAccent::Red, "red", 0xE5484D, 0xFF6369, "红"},
    {MiuixAccent::Orange, "orange", 0xE8730C, 0xFF9F45, "橙"},
    {MiuixAccent::Green, "green", 0x1F9D55, 0x4CC38A, "绿"},
    {MiuixAccent::Teal, "teal", 0x0E8F8F, 0x3FD0D0, "青"},
    {MiuixAccent::Gray, "gray", 0x5C5C5C, 0xA0A0A0, "灰"},
}};

constexpr std::array<MiuixAppearance, 3> APPEARANCES{MiuixAppearance::System, MiuixAppearance::Light,
                                                     MiuixAppearance::Dark};

}  // namespace

QColor MiuixTheme::rgb(quint32 value) {
  // 0xRRGGBB with the top byte ignored: 0x123456 gives red 0x12, green 0x34 and blue 0x56.
  return QColor::fromRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

QColor MiuixTheme::dynamic(quint32 light, quint32 dark, bool darkStyle) { return rgb(darkStyle ? dark : light); }

const AccentInfo& accentInfo(MiuixAccent accent) { return ACCENTS[static_cast<std::size_t>(accent)]; }

QString appearanceRawValue(MiuixAppearance a) {
  switch (a) {
    case MiuixAppearance::Light: return QStringLiteral("light");
    case MiuixAppearance::Dark: return QStringLiteral("dark");
    case MiuixAppearance::System: break;
  }
  return QStringLiteral("system");
}

QString appearanceDisplayName(MiuixAppearance a) {
  switch (a) {
    case MiuixAppearance::Light: return QStringLiteral("浅色");
    case MiuixAppearance::Dark: return QStringLiteral("深色");
    case MiuixAppearance::System: break;
  }
  return QStringLiteral("跟随系统");
}

// An unknown or empty string matches no entry and gives none, which callers either turn into a
// default or ignore.
std::optional<MiuixAppearance> appearanceFromRaw(const QString& raw) {
  for (MiuixAppearance a : APPEARANCES) {
    if (appearanceRawValue(a) == raw) return a;
  }
  return std::nullopt;
}

std::optional<MiuixAccent> accentFromRaw(const QString& raw) {
  for (const AccentInfo& info : ACCENTS) {
    if (raw == QLatin1String(info.rawValue)) return info.accent;
  }
  return std::nullopt;
}

ThemeStore::ThemeStore(UserDefaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {
  // Unknown or mistyped values fall back without being rewritten.
  appearance_ =
      appearanceFromRaw(defaults_.stringValue(APPEARANCE_KEY).value_or(QString())).value_or(MiuixAppearance::System);
  accent_ = accentFromRaw(defaults_.stringValue(ACCENT_KEY).value_or(QString())).value_or(MiuixAccent::Blue);
  // Without a GUI application there is no palette to read, so systemDark_ keeps its starting value
  // and System follows that value.
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    readSystemPalette();
    gui->installEventFilter(this);
  }
}

ThemeStore& ThemeStore::shared() {
  // Created on first use and never deleted, so it outlives every screen that binds to it.
  static ThemeStore* instance = new ThemeStore(UserDefaults::standard());
  return *instance;
}

void ThemeStore::setAppearance(MiuixAppearance a) {
  appearance_ = a;
  // Saves and signals every time, even when the value has not changed.
  defaults_.setString(APPEARANCE_KEY, appearanceRawValue(a));
  emit appearanceChanged();
  emit styleChanged();
}

void ThemeStore::setAccent(MiuixAccent a) {
  accent_ = a;
  defaults_.setString(ACCENT_KEY, QString::fromLatin1(accentInfo(a).rawValue));
  emit accentChanged();
  emit styleChanged();
}

void ThemeStore::setAppearanceRaw(const QString& raw) {
  // Unknown raw strings coming from QML are ignored, which leaves both the current choice and the
  // stored value untouched.
  if (const auto a = appearanceFromRaw(raw)) setAppearance(*a);
}

void ThemeStore::setAccentRaw(const QString& raw) {
  if (const auto a = accentFromRaw(raw)) setAccent(*a);
}

bool ThemeStore::isDark() const {
  switch (appearance_) {
    case MiuixAppearance::Light: return false;
    case MiuixAppearance::Dark: return true;
    case MiuixAppearance::System: break;
  }
  return systemDark_;
}

QColor ThemeStore::accentColor() const {
  const AccentInfo& info = accentInfo(accent_);
  return MiuixTheme::dynamic(info.light, info.dark, isDark());
}

QColor ThemeStore::background() const {
  return MiuixTheme::dynamic(MiuixTheme::BACKGROUND_LIGHT, MiuixTheme::BACKGROUND_DARK, isDark());
}

QColor ThemeStore::card() const { return MiuixTheme::dynamic(MiuixTheme::CARD_LIGHT, MiuixTheme::CARD_DARK, isDark()); }

QColor ThemeStore::text() const { return pick(MiuixTheme::TEXT_LIGHT, MiuixTheme::TEXT_DARK); }
QColor ThemeStore::secondaryText() const {
  return readable(pick(MiuixTheme::SECONDARY_TEXT_LIGHT, MiuixTheme::SECONDARY_TEXT_DARK));
}
QColor ThemeStore::tertiary() const { return pick(MiuixTheme::TERTIARY_LIGHT, MiuixTheme::TERTIARY_DARK); }
QColor ThemeStore::separator() const { return pick(MiuixTheme::SEPARATOR_LIGHT, MiuixTheme::SEPARATOR_DARK); }
QColor ThemeStore::fill() const { return pick(MiuixTheme::FILL_LIGHT, MiuixTheme::FILL_DARK); }

QColor ThemeStore::readable(const QColor& hue) const {
  // Every binding of every screen asks again: the answer depends on the hue and the style only.
  const quint64 key = quint64(hue.rgb()) | (isDark() ? quint64(1) << 32 : 0);
  if (const auto found = readableCache_.constFind(key); found != readableCache_.constEnd()) return *found;
  // Also on chips and badges of its own hue.
  const QList<QColor> grounds{background(), card(), fill(), contrast::over(hue, card(), MiuixTheme::TINT_OPACITY),
                              contrast::over(hue, background(), MiuixTheme::TINT_OPACITY)};
  // In the light style text is darkened and in the dark style it is lightened, the direction that
  // raises contrast on that style's backgrounds.
  const QColor colour = contrast::readableOn(hue, grounds, !isDark());
  // Entries cannot go stale, because hue and style, the only inputs, form the key; the cache only
  // grows.
  readableCache_.insert(key, colour);
  return colour;
}

QColor ThemeStore::accentTint() const { return contrast::over(accentColor(), card(), MiuixTheme::TINT_OPACITY); }

QColor ThemeStore::accentText() const { return readable(accentColor()); }
QColor ThemeStore::blueText() const { return readable(blue()); }

QColor ThemeStore::onAccent() const { return onColour(accentColor()); }

QColor ThemeStore::onColour(const QColor& fill) {
  // Picks whichever of white or black contrasts more with the fill, and a tie goes to white.
  return contrast::ratio(Qt::white, fill) >= contrast::ratio(Qt::black, fill) ? QColor(Qt::white) : QColor(Qt::black);
}

QColor ThemeStore::destructive() const {
  return readable(pick(MiuixTheme::DESTRUCTIVE_LIGHT, MiuixTheme::DESTRUCTIVE_DARK));
}
QColor ThemeStore::success() const { return readable(pick(MiuixTheme::SUCCESS_LIGHT, MiuixTheme::SUCCESS_DARK)); }
QColor ThemeStore::warning() const { return readable(pick(MiuixTheme::WARNING_LIGHT, MiuixTheme::WARNING_DARK)); }

QVariantList ThemeStore::appearances() const {
  QVariantList out;
  for (MiuixAppearance a : APPEARANCES) {
    out.append(QVariantMap{{"value", appearanceRawValue(a)}, {"name", appearanceDisplayName(a)}});
  }
  return out;
}

QVariantList ThemeStore::accents() const {
  QVariantList out;
  for (const AccentInfo& info : ACCENTS) {
    // The colours follow the style at the time of the call.
    const QColor colour = MiuixTheme::dynamic(info.light, info.dark, isDark());
    out.append(QVariantMap{{"value", QString::fromLatin1(info.rawValue)},
                           {"name", QString::fromUtf8(info.label)},
                           {"color", colour},
                           {"onColor", onColour(colour)}});
  }
  return out;
}

void ThemeStore::setSystemDark(bool dark) {
  // Signals only on a real change, and only while the appearance follows the system, since the
  // fixed styles ignore systemDark_.
  if (systemDark_ == dark) return;
  systemDark_ = dark;
  if (appearance_ == MiuixAppearance::System) emit styleChanged();
}

bool ThemeStore::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
    readSystemPalette();
  }
  // Passes the event on, so the application still handles it.
  return QObject::eventFilter(watched, event);
}

void ThemeStore::readSystemPalette() {
  // Qt 6.4 has no colour-scheme hint: a window colour darker than its text means dark.
  const QPalette p = QGuiApplication::palette();
  // Compares lightness on its 0–255 scale: a window at 30 under text at 220 counts as dark.
  setSystemDark(p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness());
}

}  // namespace velkor::app
