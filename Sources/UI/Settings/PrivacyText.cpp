/*
 * Assembles the privacy policy as one plain string from fixed paragraphs. It splices in the data
 * folder inside the paragraph on stored transcripts, an update paragraph chosen by whether a host
 * is given, and the support address as its last words.
 */
#include "UI/Settings/PrivacyText.h"

namespace PrivacyText {

QString text(const QString &dataFolder, const QString &updateHost, const QString &supportAddress)
{
    // Update checks run only in a build configured with a signed feed; there is no switch for them.
    const QString updates =
        updateHost.isEmpty()
            ? QStringLiteral("· 这个版本没有配置更新源，不检查更新，也不会为此联网。\n")
            : QStringLiteral("· 检查更新时，App 会向 ") + updateHost
                  + QStringLiteral(
                      " 请求一个版本清单文件，不携带任何个人信息或使用数据；只有配置了更新源的版本才检查更新。\n");
    // The pieces are joined as fixed text, data folder, fixed text, update paragraph, fixed text,
    // then the address; no newline follows the address.
    return QStringLiteral(
               "闻澜 Vornalis 隐私政策（v1.1 · 2026-09-09）\n\n"
               "一句话：你的声音和文字不离开你的电脑。\n\n"
               "· 语音识别使用本机的 pocketsphinx 英语模型，在本机完成，不联网。\n"
               "· "
               "翻译使用内置词典，或你在本机运行的翻译服务，在本机完成，不联网（除非你明确设置了别处的翻译服务器）。\n"
               "· 转录历史与对话录音仅保存在本机（")
           + dataFolder
           + QStringLiteral(
               "），删除这个文件夹或在历史里删除即彻底删除；录音可在设置中关闭。"
               "收进生词本的句子（连同译文和所在对话的标题）是你自己留下的，在历史里删除对话不会删掉它们，"
               "要在生词本里删除。\n"
               "· 本 App 不收集任何分析数据、无账号系统。用到的第三方组件（Qt、pocketsphinx 等）都是开源的；"
               "检查更新由 App 自己完成，不用第三方更新框架。\n")
           + updates
           + QStringLiteral("· "
                            "「导出诊断报告」生成的文件保存在你选择的位置，是否发送给我们完全由你决定；报告只含系统版本"
                            "、输入设备名称和 App "
                            "运行日志，不含转录内容。\n"
                            "· "
                            "用到的系统能力：麦克风（听你说话）、默认输出设备的监听源（听电脑声音）——均为功能必需，不用"
                            "于其他目的。\n\n"
                            "联系：")
           + supportAddress;
}

} // namespace PrivacyText
