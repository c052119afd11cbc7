/*
 * Maps each probe answer to the status card's symbol, headline and explanation. Every answer
 * except available shares the hourglass and the same headline.
 */
#include "UI/History/SummaryCard.h"

SummaryCard SummaryCard::forAvailability(LocalModelAvailability availability)
{
    const QString unavailable = QStringLiteral("本机暂时用不了整理");
    switch (availability) {
    case LocalModelAvailability::available:
        return {QStringLiteral("checkmark.seal"), QStringLiteral("本机支持本地大模型 · 整理功能开发中"),
                QStringLiteral("本机的模型服务器有回应，整理的生成部分还在做。做好之后这里会出"
                               "现「开始整理」按钮，结果存进这段对话，只生成一次。")};
    case LocalModelAvailability::notEnabled:
        return {QStringLiteral("hourglass"), unavailable,
                QStringLiteral("还没有配置本机的模型服务器。按使用指南的翻译一节配好并启动 "
                               "OpenAI 兼容的本机服务器之后，回来点「重新检测」。")};
    case LocalModelAvailability::notReady:
        return {QStringLiteral("hourglass"), unavailable,
                QStringLiteral("本机的模型服务器没有回应（可能还在启动或加载模型）"
                               "。过一会儿回来点「重新检测」。")};
    // other leaves the switch for the generic text below, which also covers any value outside the
    // enum.
    case LocalModelAvailability::other: break;
    }
    return {QStringLiteral("hourglass"), unavailable, QStringLiteral("本地模型当前不可用。")};
}
