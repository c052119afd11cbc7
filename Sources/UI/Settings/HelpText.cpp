/*
 * Holds the help sheet's fixed text as a list of titled sections: getting started, the one-time
 * setup of recognition and translation, an order for troubleshooting, shortcuts and privacy. Each
 * body is one string whose lines are split by "\n", with the numbered steps and bullets written
 * into the text itself.
 */
#include "UI/Settings/HelpText.h"

namespace HelpText {

const QList<Section> &sections()
{
    // A function-local static, built on the first call with thread-safe initialisation. Every
    // later call returns a reference to the same list, which lasts until the program ends.
    static const QList<Section> all = {
        {QStringLiteral("快速上手"),
         QStringLiteral("1. "
                        "选音源：默认「同时听」——你和电脑的声音都记下并标注来源，适合会议和面对面；只看视频可选「听电脑"
                        "」，只记自己说话选「听我说」\n"
                        "2. 点「新对话」，或在任何 App 里按全局快捷键 Super+Alt+L\n"
                        "3. 英文原文+中文翻译实时滚动；看视频建议点右上角开「悬浮字幕条」\n"
                        "4. 「结束」后回到历史对话列表，点任意一条回看，可导出 Markdown / TXT / SRT")},
        {QStringLiteral("首次使用要装两样东西（都只装一次）"),
         QStringLiteral("· 本地识别模型：本机的 pocketsphinx 英语模型（Debian 软件包 pocketsphinx-en-us），运行一次 "
                        "scripts/setup 就装好，不联网下载\n"
                        "· 翻译：默认用内置词典（逐词释义，不是整句翻译），也由 scripts/setup "
                        "一次建好；要整句翻译，在本机启动翻译服务"
                        "（llama.cpp、Ollama 或 LibreTranslate），在 ~/.config/Vornalis/Vornalis.conf 的 [translation] "
                        "里填 serverURL"
                        "（如 http://127.0.0.1:8080/v1），然后重开 App")},
        {QStringLiteral("没字幕？照这个顺序查"),
         QStringLiteral("1. 看底部电平表：不动 = 声音根本没进来\n"
                        "   · "
                        "电脑声音：确认视频真的在响；闻澜听的是默认输出设备的监听源（monitor），在系统的声音设置里确认"
                        "输出设备选对了\n"
                        "   · 麦克风：检查 系统的声音设置 › 输入 选的设备对不对\n"
                        "2. 电平在动但没英文：看状态点是否「等待声音」——说话声音再大点、离麦近点\n"
                        "3. 有英文但中文一直「翻译中」：翻译还没就绪（词典没建好，或本机翻译服务没响应），见上一条\n"
                        "4. 还不行：按 Ctrl+D 打开诊断面板 →「导出报告」→ 反馈给我们")},
        {QStringLiteral("常用快捷键"), QStringLiteral("Super+Alt+L 全局开始/暂停 · 空格 暂停/继续 · Ctrl+. 结束\n"
                                                      "Ctrl+Y 历史 · Ctrl+D 诊断 · Ctrl+, 设置")},
        {QStringLiteral("隐私"),
         QStringLiteral(
             "识别和翻译全部在你的电脑本机完成。声音和文字不上传任何服务器，我们也看不到。详见「隐私政策」。")},
    };
    return all;
}

} // namespace HelpText
