#include "Translate/LiveTranslator.h"

#include "Platform/Core/Clause.h"
#include "Platform/Core/DiagnosticsLog.h"
#include "Platform/Core/MainThread.h"
#include "Platform/Core/OutsideText.h"
#include "Platform/Desktop/ApplicationActivation.h"
#include "Platform/Translation/ChineseScriptTransform.h"
#include "Platform/Translation/LanguageAvailability.h"
#include "Platform/Translation/TranslationEngine.h"
#include "Platform/Translation/TranslationError.h"
#include "Platform/Translation/TranslationLanguage.h"
#include "Platform/Translation/TranslationSession.h"
#include "Translate/RetrySchedule.h"
#include "Translate/WithDeadline.h"

#include <QPointer>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

namespace {

// Texts the user sees. The preparing texts name this platform's engines: a local translation
// server or the built-in dictionary that the setup script builds.
const QString preparingHint = QStringLiteral("正在准备翻译引擎——请稍候");
// %1: the engine's name, with the server's address from the settings.
const QString preparingTimedOut =
    QStringLiteral("翻译引擎还没就绪（%1）。请确认本机翻译服务器已经启动、地址与设置里的一致，或运行 scripts/setup "
                   "生成内置词典；就绪后没译的句子会自动补上，不用重新开始。");
const QString preparingFailedPrefix = QStringLiteral("翻译引擎准备没成功：");
const QString preparingFailedSuffix =
    QStringLiteral("。可检查本机翻译服务器，或运行 scripts/setup 生成内置词典后重试。");
const QString unsupportedPair = QStringLiteral("当前识别语言到中文的翻译不受系统支持。");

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
    m_queue.pushFinal(text, id);
    emit waitingChanged();
}

void LiveTranslator::translateSaved(const QString &text, const QUuid &id)
{
    m_submitted += 1;
    m_queue.pushSaved(text, id);
}

void LiveTranslator::requeue(const QString &text, const QUuid &id, bool saved)
{
    if (saved)
        m_queue.pushSaved(text, id);
    else
        m_queue.pushFinal(text, id);
}

std::optional<QUuid> LiveTranslator::translateDraft(const QString &text, const QUuid &id, int slot)
{
    m_submitted += 1;
    const std::optional<QUuid> replaced = m_queue.pushDraft(slot, text, id);
    if (replaced)
        m_dropped += 1;
    return replaced;
}

std::optional<QUuid> LiveTranslator::withdrawDraft(int slot)
{
    const std::optional<QUuid> withdrawn = m_queue.withdrawDraft(slot);
    if (withdrawn)
        m_dropped += 1;
    return withdrawn;
}

QList<LiveTranslator::Item> LiveTranslator::pending() const
{
    QList<Item> items;
    for (const TranslationQueue::Entry &entry : m_queue.entries())
        items.append({entry.text, entry.id});
    return items;
}

int LiveTranslator::waiting() const
{
    const auto retrying =
        std::count_if(m_retrying.cbegin(), m_retrying.cend(), [](const Scheduled &line) { return !line.saved; });
    return int(outstandingFinals() + retrying);
}

qint64 LiveTranslator::outstandingFinals() const
{
    return m_queue.finalCount() + m_finalsInFlight;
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
                onSessionError(preparingTimedOut.arg(session->engine()->name()));
            co_return;
        }
        if (failure) {
            log(QStringLiteral("❌ 语言包准备失败: ") + *failure);
            if (onSessionError)
                onSessionError(preparingFailedPrefix + Clause::inner(*failure) + preparingFailedSuffix);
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
    auto loop = std::make_shared<Loop>();
    // An earlier loop still reading ends: one reader at a time.
    if (auto earlier = std::exchange(m_loop, loop)) {
        earlier->cancelled = true;
        m_queue.interrupt();
    }
    connect(session.get(), &TranslationSession::cancelled, this, [this, loop] {
        loop->cancelled = true;
        if (m_loop == loop)
            m_loop.reset();
        m_queue.interrupt();
    });
    // A ready engine is worth another try for every line that failed before.
    retryAllNow();

    const QString engineName = session->engine()->name();
    int translated = 0;
    while (true) {
        QCoro::Task<std::optional<TranslationQueue::Entry>> taking = m_queue.next();
        std::optional<TranslationQueue::Entry> entry = co_await taking;
        if (!self)
            co_return;
        if (loop->cancelled) {
            // Taken but not sent: it goes back for the next session.
            if (entry)
                m_queue.putBack(*entry);
            break;
        }
        if (!entry)
            continue;
        const TranslationQueue::Entry current = *entry;
        // A cancelled session's loop may still finish its last one while the next loop sends.
        const int finalInFlight = current.slot || current.saved ? 0 : 1;
        m_finalsInFlight += finalInFlight;
        std::optional<QString> target;
        QString failure;
        bool answeredAtOnce = false;
        try {
            QCoro::Task<TranslationResponse> translating = session->translate(current.text);
            answeredAtOnce = translating.isReady();
            target = (co_await translating).targetText;
        } catch (const std::exception &error) {
            failure = errorText(error);
        }
        if (!self)
            co_return;
        m_finalsInFlight -= finalInFlight;
        m_completed += 1;
        QString converted;
        if (target) {
            // What the engine answered is stored, shown and exported: no control or direction
            // marks. Cleaned first, so the script transform sees no NUL that would end its text.
            const QString answer = OutsideText::clean(*target);
            converted = ChineseScriptTransform::hantToHans(answer);
            if (converted.isEmpty())
                converted = answer;
            if (converted.trimmed().isEmpty()) {
                target.reset();
                failure = QStringLiteral("翻译引擎的回应里没有可用的文字");
            }
        }
        if (target) {
            if (translated == 0)
                log(QStringLiteral("首句翻译成功 (%1 字)").arg(characterCount(converted)));
            translated += 1;
            m_failures.remove(current.id);
            if (onResult)
                onResult(current.id, converted);
            succeeded();
        } else {
            log(QStringLiteral("❌ 翻译失败: ") + failure);
            failed(current, failure, engineName);
        }
        emit waitingChanged();
        // An engine that answers at once (the built-in dictionary) would work through a long
        // backlog of saved lines in one go: the event loop gets a turn after each of them, so the
        // window never waits for the backlog.
        if (current.saved && answeredAtOnce) {
            auto turn = MainThread::yield();
            co_await turn;
            if (!self)
                co_return;
        }
    }
    log(QStringLiteral("翻译工作循环结束 (共译 %1 句)").arg(translated));
}

void LiveTranslator::failed(const TranslationQueue::Entry &entry, const QString &reason, const QString &engine)
{
    m_failuresInARow += 1;
    bool retrying = false;
    // A draft is not worth another try: a newer one or the line itself follows.
    if (!entry.slot) {
        const int failures = ++m_failures[entry.id];
        retrying = failures < RetrySchedule::attempts;
        const quint64 token = ++m_nextToken;
        if (retrying) {
            m_retrying.insert(entry.id, {entry.text, token, entry.saved});
            retryLater(QPointer<LiveTranslator>(this), m_clock, entry.id, token, RetrySchedule::delay(failures));
        } else {
            // A line sent to see whether the engine is back was given up on before.
            if (m_probing != entry.id)
                log(QStringLiteral("⚠️ 一句翻译失败 %1 次，等翻译引擎恢复后再试").arg(failures));
            m_givenUp.insert(entry.id, {entry.text, token, entry.saved});
        }
    }
    if (onFailure)
        onFailure(entry.id, reason, retrying);
    if (m_failuresInARow < RetrySchedule::troubleAfter)
        return;
    if (!m_troubled) {
        m_troubled = true;
        m_troubleReason = reason;
        log(QStringLiteral("❌ 翻译连续 %1 次失败: ").arg(m_failuresInARow) + reason);
        if (onTrouble)
            onTrouble(reason, engine);
        probeWhileGivenUp();
        return;
    }
    probeWhileGivenUp();
    // A server that answered garbage may now refuse outright: what is said follows it.
    if (reason == m_troubleReason)
        return;
    m_troubleReason = reason;
    log(QStringLiteral("❌ 翻译仍然失败，原因变了: ") + reason);
    if (onTroubleChanged)
        onTroubleChanged(reason, engine);
}

void LiveTranslator::succeeded()
{
    m_failuresInARow = 0;
    if (!m_troubled)
        return;
    m_troubled = false;
    m_troubleReason.clear();
    log(QStringLiteral("翻译引擎恢复"));
    if (onRecovered)
        onRecovered();
    // The engine answers again: what failed meanwhile need not wait for its back-off.
    retryAllNow();
}

void LiveTranslator::retryAllNow()
{
    // Lines given up on count their tries afresh; the others keep theirs.
    for (auto it = m_givenUp.cbegin(); it != m_givenUp.cend(); ++it)
        m_failures.remove(it.key());
    QList<std::pair<QUuid, Scheduled>> all;
    for (const QHash<QUuid, Scheduled> *from : {&m_givenUp, &m_retrying}) {
        for (auto it = from->cbegin(); it != from->cend(); ++it)
            all.append({it.key(), it.value()});
    }
    m_givenUp.clear();
    m_retrying.clear();
    m_probing = QUuid();
    // In the order they failed.
    std::sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.second.token < b.second.token; });
    for (const auto &[id, line] : all)
        requeue(line.text, id, line.saved);
}

void LiveTranslator::probeWhileGivenUp()
{
    if (m_probeScheduled || !m_troubled || m_givenUp.isEmpty())
        return;
    m_probeScheduled = true;
    probeLater(QPointer<LiveTranslator>(this), m_clock, RetrySchedule::longestDelay);
}

QCoro::Task<> LiveTranslator::probeLater(QPointer<LiveTranslator> self, Clock &clock, double delay)
{
    co_await clock.sleep(delay);
    if (!self)
        co_return;
    self->m_probeScheduled = false;
    if (!self->m_troubled || self->m_givenUp.isEmpty())
        co_return;
    // The line that failed first: it answers for the rest, which follow once the engine does.
    auto oldest = self->m_givenUp.begin();
    for (auto it = self->m_givenUp.begin(); it != self->m_givenUp.end(); ++it) {
        if (it->token < oldest->token)
            oldest = it;
    }
    const QUuid id = oldest.key();
    const Scheduled line = *oldest;
    self->m_givenUp.erase(oldest);
    // One failure more gives it up again.
    self->m_failures.insert(id, RetrySchedule::attempts - 1);
    self->m_probing = id;
    self->requeue(line.text, id, line.saved);
}

QCoro::Task<> LiveTranslator::retryLater(QPointer<LiveTranslator> self, Clock &clock, QUuid id, quint64 token,
                                         double delay)
{
    co_await clock.sleep(delay);
    if (!self)
        co_return;
    const auto found = self->m_retrying.constFind(id);
    // Sent again meanwhile, or translated.
    if (found == self->m_retrying.constEnd() || found->token != token)
        co_return;
    Scheduled line = *found; // a copy: the entry goes now
    self->m_retrying.erase(found);
    self->requeue(line.text, id, line.saved);
}

QCoro::Task<> LiveTranslator::drain(double timeout)
{
    if (!hasActiveSession())
        co_return;
    QPointer<LiveTranslator> self(this);
    Clock &clock = m_clock;
    const double start = clock.now();
    while (outstandingFinals() > 0 && clock.now() - start < timeout) {
        co_await clock.sleep(drainPollInterval);
        if (!self)
            co_return;
    }
    if (outstandingFinals() > 0)
        log(QStringLiteral("⚠️ 翻译收尾超时: %1 句未翻完").arg(outstandingFinals()));
}

void LiveTranslator::detach()
{
    m_dropped += m_queue.dropDrafts().size();
}
