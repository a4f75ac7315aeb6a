/*
 * Supplies the about and privacy screens with fixed facts. These are the build and core versions,
 * the element-set mirror host, the repository and contact addresses, the contributor lists and the
 * policy texts. They come from build macros, the core, or the ServiceConfig held by reference, so
 * that config must outlive the instance. Contributor records become maps for QML, and profile and
 * avatar addresses are built on the configured code-host base.
 */
#include "app/settings/app_info.h"

#include <QVariantMap>

#include "app/platform/service_config.h"
#include "core/facade/velkor_api.h"
#include "core/shared/net/service_hosts.h"

namespace velkor::app {

namespace {

QVariantList toVariant(const QList<Contributor>& list) {
  QVariantList out;
  for (const Contributor& c : list) {
    out.append(QVariantMap{{"name", c.name}, {"callsign", c.callsign}, {"githubId", c.githubId}});
  }
  return out;
}

// The element-set mirror the core fetches from.
QString mirrorHost() { return QString::fromLatin1(shared::net::DEFAULT_MIRROR_HOST); }

}  // namespace

AppInfo::AppInfo(const ServiceConfig& config, QObject* parent) : QObject(parent), config_(config) {}

AppInfo& AppInfo::shared() {
  // Function-local static: built on the first call from the current config and never deleted, so
  // it lasts until process exit.
  static AppInfo* instance = new AppInfo(ServiceConfig::current());
  return *instance;
}

QString AppInfo::versionText(const QString& version, const QString& revision) {
  const QString dash = QStringLiteral("—");
  // Each empty part becomes the dash: version "1.2" with no revision gives "1.2 (—)".
  return (version.isEmpty() ? dash : version) + " (" + (revision.isEmpty() ? dash : revision) + ")";
}

QString AppInfo::versionText() const {
  return versionText(QStringLiteral(VELKOR_APP_VERSION), QStringLiteral(VELKOR_BUILD_REVISION));
}

QString AppInfo::coreVersion() const { return QString::fromStdString(facade::VelkorApi::version()); }

// The host comes from the core's constant, so this text names the host the core fetches from.
QString AppInfo::tleSourceText() const { return mirrorHost() + QStringLiteral("（amateur + satnogs + active）"); }

QString AppInfo::sourceRepository() const { return config_.sourceRepository(); }
QString AppInfo::contactEmail() const { return config_.contactEmail(); }

QList<Contributor> AppInfo::developerList() const { return config_.contributors("developers"); }
QList<Contributor> AppInfo::donorList() const { return config_.contributors("donors"); }
QVariantList AppInfo::developers() const { return toVariant(developerList()); }
QVariantList AppInfo::donors() const { return toVariant(donorList()); }

QUrl AppInfo::profileUrl(const QString& githubId) const {
  const QString base = config_.codeHostUrl();
  const QUrl url(base + "/" + githubId, QUrl::StrictMode);
  // A handle that is empty, contains '/' or '?', or forms a URL that StrictMode rejects falls back
  // to the base. A handle therefore cannot reach another path or add a query: "a/b" yields the
  // home page.
  if (githubId.isEmpty() || !url.isValid() || githubId.contains('/') || githubId.contains('?')) {
    return QUrl(base);
  }
  return url;
}

QUrl AppInfo::avatarUrl(const QString& githubId) const {
  const QUrl profile = profileUrl(githubId);
  // Matching the base detects that fallback, so an unusable handle gets an empty URL and no avatar
  // request. Otherwise ".png?size=120" is appended to the profile address.
  if (profile == QUrl(config_.codeHostUrl())) return {};
  return QUrl(profile.toString() + ".png?size=120");
}

QString AppInfo::aiConsentText() const {
  return QStringLiteral(
      "需要你自己填写 API Key。对话内容与附件会发送给你配置的服务商；Key 只保存在系统密钥环中（加密存储），"
      "会话记录只保存在本机。");
}

QString AppInfo::privacyPolicyText() const {
  // %1 takes the mirror host and %2 the configured contact address, filled by the .arg call at the
  // end.
  return QStringLiteral(
             "1. 我们处理哪些信息\n"
             "• 精确位置（敏感个人信息）：仅在本机用于计算分区、卫星过境与地图定位；只有在你开启 APRS "
             "位置上报或查询天气时才会离开本机。\n"
             "• 麦克风与音频：仅在你进行 CW、FT8、SSTV 或 HF 传真接收时采集，在本机解码，从不上传。\n"
             "• 呼号、APRS 与 QSO 日志：保存在本机；开启 APRS 上报后，呼号、位置和消息会发布到 APRS-IS "
             "及关联网站，可能被任何人看到。\n"
             "• 设置与图片：保存在本机的应用数据目录中，不做云同步。\n"
             "\n"
             "2. 第三方服务\n"
             "• 卫星轨道根数：匿名地从 %1 与 CelesTrak 获取，不携带任何用户身份。\n"
             "• 天气与城市名：高德 Web 服务会收到当前坐标，不包含呼号或其他个人信息。\n"
             "• APRS-IS：你配置的服务器，属于境外网络，可能传输你的呼号、位置和消息。\n"
             "• AI 助手（可选）：只有在你填写 API Key "
             "并使用时，对话（可能包含坐标、呼号与卫星记录）才会发送给你选择的服务商；"
             "Key 保存在系统密钥环中，会话记录只保存在本机，是否清除由你决定。\n"
             "\n"
             "3. 数据出境\n"
             "APRS-IS、CelesTrak、SatNOGS、AMSAT 与 GitHub 位于境外，使用相关功能时请求可能出境；AI "
             "请求是否出境取决于你配置的服务商"
             "（选择境内服务商或内网地址时不会出境）。\n"
             "\n"
             "4. 你的权利\n"
             "• 可随时在系统设置中关闭定位与麦克风权限。\n"
             "• 可在「设置 → 隐私」中撤回同意，之后 Velkor 会重新进入首次启动的同意流程。\n"
             "• 可删除本机数据：卸载 Velkor 并删除它的数据与配置目录，即可移除全部本地记录（QSO "
             "日志、对话历史、设置）。\n"
             "\n"
             "5. 其他\n"
             "Velkor 没有广告，不含统计分析组件，也不接受第三方跟踪。如需撤回同意、删除数据或有疑问，请发送邮件至 %2。")
      .arg(mirrorHost(), config_.contactEmail());
}

}  // namespace velkor::app
