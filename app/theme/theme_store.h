#pragma once
// The app's appearance (follow the system, light or dark) and accent colour, kept in the
// settings and published to every screen. The shared colours and card metrics live here too.

#include "app/platform/qml_shared.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <optional>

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
constexpr int RADIUS = 16;        // card corner radius, points
constexpr int CARD_PADDING = 16;  // card inner padding, points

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
    // Errors and destructive actions, and warnings: readable on the background in both styles.
    Q_PROPERTY(QColor danger READ danger NOTIFY styleChanged)
    Q_PROPERTY(QColor warning READ warning NOTIFY styleChanged)
    Q_PROPERTY(int radius READ radius CONSTANT)
    Q_PROPERTY(int cardPadding READ cardPadding CONSTANT)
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
    QColor danger() const;
    QColor warning() const;
    int radius() const { return MiuixTheme::RADIUS; }
    int cardPadding() const { return MiuixTheme::CARD_PADDING; }
    // [{value, name}] for the appearance picker.
    QVariantList appearances() const;
    // [{value, name, color}] for the palette, colours resolved for the current style.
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

    UserDefaults& defaults_;
    MiuixAppearance appearance_ = MiuixAppearance::System;
    MiuixAccent accent_ = MiuixAccent::Blue;
    bool systemDark_ = false;
};

}  // namespace velkor::app
