#include "Translate/LiveTranslator.h"

#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Desktop/ApplicationActivation.h"
#include "Platform/Translation/ChineseScriptTransform.h"
#include "Platform/Translation/LanguageAvailability.h"
#include "Platform/Translation/TranslationError.h"
#include "Platform/Translation/TranslationLanguage.h"
#include "Platform/Translation/TranslationSession.h"
#include "Translate/WithDeadline.h"

#include <QPointer>
#include <QTextBoundaryFinder>

#include <optional>

namespace {

// Texts the user sees. The preparing texts name this platform's engines: a local translation
// server or the built-in dictionary that the setup script builds.
const QString preparingHint = QStringLiteral("正在准备翻译引擎——请稍候");
const QString preparingTimedOut =
    QStringLiteral("翻译引擎还没就绪。请确认本机翻译服务器已经启动，或运行 scripts/setup 生成内置词典，然后重新开始。");
const QString preparingFailedPrefix = QStringLiteral("翻译引擎准备没成功：");
const QString preparingFailedSuffix =
    QStringLiteral("。可检查本机翻译服务器，或运行 scripts/setup 生成内置词典后重试。");
const QString unsupportedPair = QStringLiteral("当前识别语言到中文的翻译不受系统支持。");
const QString lineFailed = QStringLiteral("⚠️ 这句翻译失败");

void log(const QString &message)
{
    DiagnosticsLog::shared().log(message);
}

QString errorText(const std::exception &error)
{
    if (const auto *translation = dynamic_cast<const TranslationError *>(&error))
        return translation->message();
    return QString::fromUtf8(error.what());
}

// User-perceived characters, not UTF-16 units.
qsizetype characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

LiveTranslator::LiveTranslator(Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
}

void LiveTranslator::translate(const QString &text, const QUuid &id)
{
    m_submitted += 1;
    // A queue whose session was cancelled takes nothing more, even before its loop has ended;
    // the text waits for the next session instead of being lost.
    if (!m_continuation || m_continuation->ended || m_continuation->cancelled) {
        m_pending.append({text, id});
        return;
    }
    m_continuation->items.push({text, id});
}

QCoro::Task<> LiveTranslator::run(std::shared_ptr<TranslationSession> session)
{
    QPointer<LiveTranslator> self(this);
    log(QStringLiteral("翻译 session 已获取"));

    LanguageAvailability availability(session->engine());
    QCoro::Task<LanguageAvailability::Status> asking = availability.status(
        QString::fromLatin1(TranslationLanguage::english), QString::fromLatin1(TranslationLanguage::simplifiedChinese));
    const LanguageAvailability::Status status = co_await asking;
    if (!self || session->isCancelled())
        co_return;
    log(QStringLiteral("语言包状态 en→zh-Hans: ") + LanguageAvailability::text(status));

    switch (status) {
    case LanguageAvailability::Status::supported: {
        if (onStatus)
            onStatus(preparingHint);
        ApplicationActivation::activate();
        bool timedOut = false;
        std::optional<QString> failure;
        try {
            // Named outside the co_await: GCC 12 destroys a capturing lambda passed there twice.
            auto prepare = [session] { return session->prepareTranslation(); };
            QCoro::Task<> prepared = withDeadline(downloadDeadline, std::move(prepare), m_clock);
            co_await prepared;
        } catch (const DeadlineExceeded &) {
            timedOut = true;
        } catch (const std::exception &error) {
            failure = errorText(error);
        }
        if (!self || session->isCancelled())
            co_return;
        if (timedOut) {
            log(QStringLiteral("❌ 语言包下载确认超时"));
            if (onSessionError)
                onSessionError(preparingTimedOut);
            co_return;
        }
        if (failure) {
            log(QStringLiteral("❌ 语言包准备失败: ") + *failure);
            if (onSessionError)
                onSessionError(preparingFailedPrefix + *failure + preparingFailedSuffix);
            co_return;
        }
        log(QStringLiteral("语言包准备完成"));
        if (onStatus)
            onStatus(QString());
        break;
    }
    case LanguageAvailability::Status::unsupported:
        if (onSessionError)
            onSessionError(unsupportedPair);
        co_return;
    case LanguageAvailability::Status::installed:
        if (onStatus)
            onStatus(QString());
        break;
    }

    log(QStringLiteral("翻译模型就绪"));
    auto queue = std::make_shared<Queue>();
    m_continuation = queue;
    connect(session.get(), &TranslationSession::cancelled, this, [queue] {
        queue->cancelled = true;
        queue->items.close();
    });

    const QList<Item> waiting = std::exchange(m_pending, {});
    for (const Item &item : waiting)
        queue->items.push(item);

    int translated = 0;
    QList<Item> untaken;
    while (auto item = co_await queue->items.next()) {
        // NOLINTNEXTLINE(bugprone-unchecked-optional-access): the loop condition checked it
        const Item &current = *item;
        if (!self)
            co_return;
        if (queue->cancelled) {
            untaken.append(current);
            continue;
        }
        const auto &[text, id] = current;
        std::optional<QString> target;
        QString failure;
        try {
            target = (co_await session->translate(text)).targetText;
        } catch (const std::exception &error) {
            failure = errorText(error);
        }
        if (!self)
            co_return;
        if (target) {
            QString converted = ChineseScriptTransform::hantToHans(*target);
            if (converted.isEmpty())
                converted = *target;
            if (translated == 0)
                log(QStringLiteral("首句翻译成功 (%1 字)").arg(characterCount(converted)));
            if (onResult)
                onResult(id, converted);
            m_completed += 1;
            translated += 1;
        } else {
            log(QStringLiteral("❌ 翻译失败: ") + failure);
            if (onResult)
                onResult(id, lineFailed);
            m_completed += 1;
        }
    }
    if (!self)
        co_return;
    queue->ended = true;
    // What a cancelled session had not taken yet is translated first by the next one.
    if (!untaken.isEmpty())
        m_pending = untaken + m_pending;
    log(QStringLiteral("翻译工作循环结束 (共译 %1 句)").arg(translated));
}

QCoro::Task<> LiveTranslator::drain(double timeout)
{
    if (!hasActiveSession())
        co_return;
    QPointer<LiveTranslator> self(this);
    Clock &clock = m_clock;
    const double start = clock.now();
    while (outstanding() > 0 && clock.now() - start < timeout) {
        co_await clock.sleep(drainPollInterval);
        if (!self)
            co_return;
    }
    if (outstanding() > 0)
        log(QStringLiteral("⚠️ 翻译收尾超时: %1 句未翻完").arg(outstanding()));
}

void LiveTranslator::detach()
{
    if (m_continuation)
        m_continuation->items.close();
    m_continuation.reset();
    m_dropped += m_pending.size();
    m_pending.clear();
}
