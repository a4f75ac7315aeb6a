#pragma once
// The app's appearance (follow the system, light or dark) and accent colour, kept in the
// settings and published to every screen. The shared colours and card metrics live here too.

#include <optional>

#include <QColor>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/platform/qml_shared.h"

namespace velkor::app {

class UserDefaults;

// Appearance choices, in display order; raw values are the lower-case names.
enum class MiuixAppearance { System, Light, Dark };
// The nine accents, in display order; raw values are the lower-case names.
enum class MiuixAccent { Blue, Indigo, Purple, Pink, Red, Orange, Green, Teal, Gray };

struct AccentInfo {
  MiuixAccent accent;
  const char* rawValue;
  quint32 light;  // 0xRRGGBB
  quint32 dark;   // 0xRRGGBB
  const char* label;
};

namespace MiuixTheme {
constexpr quint32 BACKGROUND_LIGHT = 0xF7F7F7;
constexpr quint32 BACKGROUND_DARK = 0x000000;
constexpr quint32 CARD_LIGHT = 0xFFFFFF;
constexpr quint32 CARD_DARK = 0x1A1A1A;
// Text and the small parts around it; every text colour reaches 4.5:1 on the page, the card
// and the fill of its theme.
constexpr quint32 TEXT_LIGHT = 0x000000;
constexpr quint32 TEXT_DARK = 0xFFFFFF;
constexpr quint32 SECONDARY_TEXT_LIGHT = 0x6C6C70;
constexpr quint32 SECONDARY_TEXT_DARK = 0x98989D;
constexpr quint32 TERTIARY_LIGHT = 0x8E8E93;  // glyphs beside text (chevrons): 3:1
constexpr quint32 TERTIARY_DARK = 0x7C7C80;
constexpr quint32 SEPARATOR_LIGHT = 0xC6C6C8;
constexpr quint32 SEPARATOR_DARK = 0x38383A;
constexpr quint32 FILL_LIGHT = 0xEEEEEF;  // search fields, pressed rows
constexpr quint32 FILL_DARK = 0x2C2C2E;
// Hues of the state colours, made readable as text by ThemeStore.
constexpr quint32 DESTRUCTIVE_LIGHT = 0xE5484D;
constexpr quint32 DESTRUCTIVE_DARK = 0xFF6369;
constexpr quint32 SUCCESS_LIGHT = 0x1F9D55;
constexpr quint32 SUCCESS_DARK = 0x4CC38A;
constexpr quint32 WARNING_LIGHT = 0xE8730C;
constexpr quint32 WARNING_DARK = 0xFF9F45;
// The platform's named colours for drawings (tracks, markers, stars), not for text.
constexpr quint32 ORANGE_LIGHT = 0xFF9500;
constexpr quint32 ORANGE_DARK = 0xFF9F0A;
constexpr quint32 BLUE_LIGHT = 0x007AFF;
constexpr quint32 BLUE_DARK = 0x0A84FF;
constexpr quint32 YELLOW_LIGHT = 0xFFCC00;
constexpr quint32 YELLOW_DARK = 0xFFD60A;
constexpr double TINT_OPACITY = 0.14;   // accent behind badges and chips
constexpr int RADIUS = 16;              // card corner radius, points
constexpr int CONTENT_MAX_WIDTH = 720;  // wider windows centre a column this wide, points
constexpr int CARD_PADDING = 16;        // card inner padding, points

QColor rgb(quint32 value);
// The light or the dark value, as the current style resolves it.
QColor dynamic(quint32 light, quint32 dark, bool darkStyle);
}  // namespace MiuixTheme

const AccentInfo& accentInfo(MiuixAccent accent);
QString appearanceRawValue(MiuixAppearance a);
QString appearanceDisplayName(MiuixAppearance a);
// Exact raw values only; anything else gives nothing.
std::optional<MiuixAppearance> appearanceFromRaw(const QString& raw);
std::optional<MiuixAccent> accentFromRaw(const QString& raw);

class ThemeStore : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Theme)
  QML_SINGLETON
  Q_PROPERTY(QString appearance READ appearanceRaw WRITE setAppearanceRaw NOTIFY appearanceChanged)
  Q_PROPERTY(QString accent READ accentRaw WRITE setAccentRaw NOTIFY accentChanged)
  Q_PROPERTY(QString appearanceName READ appearanceName NOTIFY appearanceChanged)
  Q_PROPERTY(QString accentName READ accentName NOTIFY accentChanged)
  Q_PROPERTY(bool dark READ isDark NOTIFY styleChanged)
  Q_PROPERTY(QColor accentColor READ accentColor NOTIFY styleChanged)
  Q_PROPERTY(QColor background READ background NOTIFY styleChanged)
  Q_PROPERTY(QColor card READ card NOTIFY styleChanged)
  // Every colour a screen draws comes from here, resolved for the current style.
  Q_PROPERTY(QColor text READ text NOTIFY styleChanged)
  Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY styleChanged)
  Q_PROPERTY(QColor tertiary READ tertiary NOTIFY styleChanged)
  Q_PROPERTY(QColor separator READ separator NOTIFY styleChanged)
  Q_PROPERTY(QColor fill READ fill NOTIFY styleChanged)
  // The accent as text (links, values, selected names): the accent's hue, darkened in
  // light style or lightened in dark style just enough to read on page, card and tint.
  Q_PROPERTY(QColor accentText READ accentText NOTIFY styleChanged)
  // The accent at TINT_OPACITY over the card, behind badges and chips.
  Q_PROPERTY(QColor accentTint READ accentTint NOTIFY styleChanged)
  // Text and glyphs on an accent-filled surface. The state colours below are text colours
  // too, readable also on chips of their own hue.
  Q_PROPERTY(QColor onAccent READ onAccent NOTIFY styleChanged)
  Q_PROPERTY(QColor destructive READ destructive NOTIFY styleChanged)
  Q_PROPERTY(QColor success READ success NOTIFY styleChanged)
  Q_PROPERTY(QColor warning READ warning NOTIFY styleChanged)
  Q_PROPERTY(QColor blueText READ blueText NOTIFY styleChanged)  // the named blue as text
  // Named colours for drawings only.
  Q_PROPERTY(QColor orange READ orange NOTIFY styleChanged)
  Q_PROPERTY(QColor blue READ blue NOTIFY styleChanged)
  Q_PROPERTY(QColor yellow READ yellow NOTIFY styleChanged)
  Q_PROPERTY(int radius READ radius CONSTANT)
  Q_PROPERTY(int cardPadding READ cardPadding CONSTANT)
  Q_PROPERTY(int contentMaxWidth READ contentMaxWidth CONSTANT)
  Q_PROPERTY(QVariantList appearances READ appearances CONSTANT)
  Q_PROPERTY(QVariantList accents READ accents NOTIFY styleChanged)

 public:
  explicit ThemeStore(UserDefaults& defaults, QObject* parent = nullptr);
  static ThemeStore& shared();
  // The QML singleton is the process-wide instance, owned by C++.
  static ThemeStore* create(QQmlEngine*, QJSEngine*) { return qmlSharedInstance(shared()); }

  MiuixAppearance appearance() const { return appearance_; }
  MiuixAccent accent() const { return accent_; }
  void setAppearance(MiuixAppearance a);
  void setAccent(MiuixAccent a);

  QString appearanceRaw() const { return appearanceRawValue(appearance_); }
  void setAppearanceRaw(const QString& raw);
  QString accentRaw() const { return QString::fromLatin1(accentInfo(accent_).rawValue); }
  void setAccentRaw(const QString& raw);
  QString appearanceName() const { return appearanceDisplayName(appearance_); }
  QString accentName() const { return QString::fromUtf8(accentInfo(accent_).label); }

  // Dark when chosen, or when following a system whose palette is dark.
  bool isDark() const;
  QColor accentColor() const;
  QColor background() const;
  QColor card() const;
  QColor text() const;
  QColor secondaryText() const;
  QColor tertiary() const;
  QColor separator() const;
  QColor fill() const;
  QColor accentText() const;
  QColor accentTint() const;
  QColor onAccent() const;
  QColor destructive() const;
  QColor success() const;
  QColor warning() const;
  QColor blueText() const;
  QColor orange() const { return pick(MiuixTheme::ORANGE_LIGHT, MiuixTheme::ORANGE_DARK); }
  QColor blue() const { return pick(MiuixTheme::BLUE_LIGHT, MiuixTheme::BLUE_DARK); }
  QColor yellow() const { return pick(MiuixTheme::YELLOW_LIGHT, MiuixTheme::YELLOW_DARK); }
  int radius() const { return MiuixTheme::RADIUS; }
  int cardPadding() const { return MiuixTheme::CARD_PADDING; }
  int contentMaxWidth() const { return MiuixTheme::CONTENT_MAX_WIDTH; }
  // [{value, name}] for the appearance picker.
  QVariantList appearances() const;
  // [{value, name, color, onColor}] for the palette, colours resolved for the current
  // style; onColor reads on color.
  QVariantList accents() const;

  // The desktop tells light from dark only through the palette; tests set it directly.
  void setSystemDark(bool dark);

 signals:
  void appearanceChanged();
  void accentChanged();
  void styleChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void readSystemPalette();
  // White or black, whichever reads better on `fill`.
  static QColor onColour(const QColor& fill);
  QColor pick(quint32 light, quint32 dark) const { return MiuixTheme::dynamic(light, dark, isDark()); }
  // `hue` made readable as text on the page, the card, the fill and its own tint.
  QColor readable(const QColor& hue) const;

  UserDefaults& defaults_;
  MiuixAppearance appearance_ = MiuixAppearance::System;
  MiuixAccent accent_ = MiuixAccent::Blue;
  mutable QHash<quint64, QColor> readableCache_;  // (hue, dark) → its readable form
  bool systemDark_ = false;
};

}  // namespace velkor::app
