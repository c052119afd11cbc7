// The road of a line through the controller: partial text and drafts, final lines, translation
// results through the glossary, translator errors and the language-pack check and watch.

#include "App/SessionFakes.h"
#include "Support/SettingsText.h"

#include <QSignalSpy>
#include <QtTest>

using namespace fakes;

namespace {

// Alerts raised by translator session errors and by a missing language pack are expected to point
// the user at this settings pane; both the error and launch-check cases compare against it.
constexpr SettingsPane kTranslationPane = SettingsPane::translationLanguages;

// Builds a glossary rule from a search text and its replacement; every other member of
// GlossaryRule keeps its default value.
GlossaryRule rule(const QString &find, const QString &replace)
{
    GlossaryRule r;
    r.find = find;
    r.replace = replace;
    return r;
}

// The identifiers the translator was given, in order.
QList<QUuid> submittedIDs(const SessionController &c)
{
    QList<QUuid> ids;
    // Each pending entry pairs the submitted text with its identifier, so only the second half is
    // collected, keeping the translator's queue order.
    for (const auto &[text, id] : c.translator()->pending())
        ids << id;
    return ids;
}

} // namespace

class TestSessionWiring : public QObject {
    Q_OBJECT

private slots:
    // A live line is stored at once, but it becomes a translation draft only when it is long
    // enough and that channel's draft clock allows it.
    void partialTextBecomesTheLiveLineAndDraftsAreThrottledPerChannel()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::both);
        Transcriber *mic = rig.transcribers.at(0);
        Transcriber *sys = rig.transcribers.at(1);

        // Seven characters are one short of the length that triggers a draft, so the text is
        // stored and nothing is queued.
        mic->onVolatile(QStringLiteral("1234567")); // 7 characters: shown, not translated
        QCOMPARE(c.store()->volatiles().value(AudioChannel::mic), QStringLiteral("1234567"));
        QVERIFY(c.recognitionActive());
        QCOMPARE(c.translator()->pending().size(), 0);
        // Eight user-perceived characters, even though some take two UTF-16 units.
        mic->onVolatile(QStringLiteral("😀😀😀😀abcd"));
        QCOMPARE(c.translator()->pending().size(), 1);

        // Every 0.5 s: the microphone asks again only after 1.2 s; the computer has its own clock.
        QList<int> counts;
        // Traced: the calls fall at 0.5, 1.0, 1.5, 2.0 and 2.5 s. Only the one at 1.5 s is at
        // least 1.2 s after the draft at 0, so it replaces the waiting draft. The next would be
        // allowed at 2.7 s, after the loop ends.
        for (int i = 0; i < 5; ++i) {
            rig.clock.advance(0.5);
            mic->onVolatile(QStringLiteral("partial text number %1").arg(i));
            counts << int(c.translator()->pending().size());
        }
        // A newer draft replaces the one still waiting: one per channel at most.
        QCOMPARE(counts, (QList<int>{1, 1, 1, 1, 1}));
        QCOMPARE(c.translator()->pending().first().first, QStringLiteral("partial text number 2"));
        // The system channel has not drafted yet, so its first long enough text is queued at once
        // beside the microphone's, giving two entries.
        sys->onVolatile(QStringLiteral("the computer speaks"));
        QCOMPARE(c.translator()->pending().size(), 2);
        QCOMPARE(c.translator()->pending().last().first, QStringLiteral("the computer speaks"));
    }

    // Results come back by identifier: a draft result updates the channel's draft, a final result
    // updates its line, and both pass through the glossary first.
    void draftsAndFinalsMatchTheirResults()
    {
        Rig rig;
        SessionController &c = rig.make();
        c.glossary()->setRules({rule(QStringLiteral("Anna"), QStringLiteral("安娜"))});
        rig.startListening(AudioSource::both);
        Transcriber *mic = rig.transcribers.at(0);
        Transcriber *sys = rig.transcribers.at(1);

        mic->onVolatile(QStringLiteral("first draft text"));
        const QUuid first = submittedIDs(c).at(0);
        // The throttle compares with at least 1.2 s, so a call at exactly 1.2 s already counts as
        // a new draft.
        rig.clock.advance(1.2); // exactly 1.2 s later is allowed
        mic->onVolatile(QStringLiteral("second draft text"));
        // The second replaces the first, which is never sent.
        const QList<QUuid> drafts{first, submittedIDs(c).at(0)};
        QCOMPARE(submittedIDs(c).size(), 1);
        // An answer to the first (had it been sent) is stale once a newer draft was asked for.
        c.translator()->onResult(drafts.at(0), QStringLiteral("旧的 Anna"));
        QVERIFY(!c.store()->volatileDrafts().contains(AudioChannel::mic));
        c.translator()->onResult(drafts.at(1), QStringLiteral("新的 Anna"));
        // The glossary is applied to draft results as well: the rule for "Anna" replaces the name
        // inside the returned translation.
        QCOMPARE(c.store()->volatileDrafts().value(AudioChannel::mic), QStringLiteral("新的 安娜"));
        QVERIFY(!c.lastTranslateLatency()); // drafts never set it

        // A final line clears the live line and draft and is marked with its channel.
        sys->onFinal(QStringLiteral("  Hello Anna \n"), 1.0, 2.5);
        QVERIFY(!c.store()->volatiles().contains(AudioChannel::system));
        const Segment line = c.store()->segments().last();
        QCOMPARE(line.english, QStringLiteral("Hello Anna"));
        QCOMPARE(line.origin, std::optional<AudioChannel>(AudioChannel::system));
        QCOMPARE(line.end, std::optional<double>(2.5));
        // Translation, speaker and language stay empty until something fills them; a new final
        // line sets none of them.
        QVERIFY(!line.chinese && !line.speaker && !line.language);
        // The translator gets the text as it arrived, before any draft.
        QCOMPARE(c.translator()->pending().first(), (LiveTranslator::Item{QStringLiteral("  Hello Anna \n"), line.id}));

        rig.clock.advance(0.8);
        // The final line was sent at the clock time before the advance, so the measured translate
        // latency is the 0.8 s advance, compared within 1e-9.
        c.translator()->onResult(line.id, QStringLiteral("你好 Anna"));
        QCOMPARE(c.store()->segments().last().chinese, std::optional<QString>(QStringLiteral("你好 安娜")));
        QVERIFY(c.lastTranslateLatency());
        QVERIFY(qAbs(*c.lastTranslateLatency() - 0.8) < 1e-9);

        // A draft answer that comes after its line was final never touches the line; the final
        // text takes the queued draft out.
        mic->onVolatile(QStringLiteral("third draft of the mic"));
        const QUuid late = submittedIDs(c).last();
        mic->onFinal(QStringLiteral("Final mic line"), 3.0, 4.0);
        QVERIFY(!submittedIDs(c).contains(late));
        // The late answer matches neither a current draft nor a stored line, so the last line
        // keeps no translation.
        c.translator()->onResult(late, QStringLiteral("草稿"));
        QCOMPARE(c.store()->segments().last().english, QStringLiteral("Final mic line"));
        QVERIFY(!c.store()->segments().last().chinese);

        // Only spaces: the live line goes, nothing is added or sent.
        const qsizetype lines = c.store()->segments().size();
        const qsizetype sent = c.translator()->pending().size();
        // A single character is too short to draft, so only the live line is set, and the
        // whitespace final then clears it.
        mic->onVolatile(QStringLiteral("x"));
        mic->onFinal(QStringLiteral(" \n "), 5.0, 5.5);
        QVERIFY(!c.store()->volatiles().contains(AudioChannel::mic));
        QCOMPARE(c.store()->segments().size(), lines);
        QCOMPARE(c.translator()->pending().size(), sent);
    }

    // A result whose identifier is neither a current draft nor a stored line leaves the store
    // alone, but it still counts toward latency when the identifier was sent.
    void resultForALineNoLongerStoredIsDropped()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::microphone);
        rig.transcribers.at(0)->onFinal(QStringLiteral("Old line"), 0.0, 1.0);
        const QUuid old = c.store()->segments().first().id;
        auto stop = c.stop();
        // Starting again creates a second transcriber, which is why the new line comes from index
        // 1.
        rig.startListening(AudioSource::microphone);
        rig.transcribers.at(1)->onFinal(QStringLiteral("New line"), 0.0, 1.0);
        rig.clock.advance(2.0);
        c.translator()->onResult(old, QStringLiteral("旧句"));
        // After the restart the store holds only the new line, so the answer for the old
        // identifier has no line to fill.
        QCOMPARE(c.store()->segments().size(), 1);
        QVERIFY(!c.store()->segments().first().chinese);
        // Its latency still counts: the line was sent.
        QVERIFY(c.lastTranslateLatency());
        // An identifier nobody asked for changes nothing.
        c.translator()->onResult(QUuid::createUuid(), QStringLiteral("无"));
        QVERIFY(!c.store()->segments().first().chinese);
    }

    // With a single source there is no other channel to tell apart, so the line's origin stays
    // empty.
    void singleChannelLinesCarryNoOrigin()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.startListening(AudioSource::system);
        rig.transcribers.at(0)->onFinal(QStringLiteral("Line"), 0.0, 1.0);
        QVERIFY(!c.store()->segments().first().origin);
    }

    void glossaryRulesApplyInOrder_data()
    {
        QTest::addColumn<QList<GlossaryRule>>("rules");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("shown");
        // Matching is case-sensitive: both "Kubernetes" are replaced and the lowercase word is
        // kept.
        QTest::newRow("same capitals only")
            << QList<GlossaryRule>{rule(QStringLiteral("Kubernetes"), QStringLiteral("K8s集群"))}
            << QStringLiteral("Kubernetes 和 kubernetes、Kubernetes")
            << QStringLiteral("K8s集群 和 kubernetes、K8s集群");
        // A rule with an empty search text changes nothing, and the rules after it still run.
        QTest::newRow("empty find is skipped") << QList<GlossaryRule>{rule(QString(), QStringLiteral("X")),
                                                                      rule(QStringLiteral("A"), QStringLiteral("甲"))}
                                               << QStringLiteral("A B") << QStringLiteral("甲 B");
        // Rules run in list order, each on the text the previous one produced, so "Bob" becomes
        // "Robert" and then the second replacement.
        QTest::newRow("second sees the first")
            << QList<GlossaryRule>{rule(QStringLiteral("Bob"), QStringLiteral("Robert")),
                                   rule(QStringLiteral("Robert"), QStringLiteral("罗伯特"))}
            << QStringLiteral("Bob 来了") << QStringLiteral("罗伯特 来了");
        // An empty replacement removes every match, including the one at the end of the text.
        QTest::newRow("empty replacement deletes") << QList<GlossaryRule>{rule(QStringLiteral("嗯"), QString())}
                                                   << QStringLiteral("嗯，好的嗯") << QStringLiteral("，好的");
        QTest::newRow("the Chinese only") << QList<GlossaryRule>{rule(QStringLiteral("翻译"), QStringLiteral("译文"))}
                                          << QStringLiteral("这句翻译很准") << QStringLiteral("这句译文很准");
    }

    // Each row goes through both paths, a draft result and then a final line's result, and must
    // produce the same shown text.
    void glossaryRulesApplyInOrder()
    {
        QFETCH(QList<GlossaryRule>, rules);
        QFETCH(QString, translation);
        QFETCH(QString, shown);
        Rig rig;
        SessionController &c = rig.make();
        c.glossary()->setRules(rules);
        rig.startListening(AudioSource::microphone);
        Transcriber *t = rig.transcribers.at(0);
        t->onVolatile(QStringLiteral("a long enough draft"));
        c.translator()->onResult(submittedIDs(c).at(0), translation);
        QCOMPARE(c.store()->volatileDrafts().value(AudioChannel::mic), shown);
        // The final removes the mic's queued draft, so the only pending identifier left is the
        // final line's.
        t->onFinal(QStringLiteral("a final line"), 0.0, 1.0);
        c.translator()->onResult(submittedIDs(c).at(0), translation);
        QCOMPARE(c.store()->segments().first().chinese, std::optional<QString>(shown));
    }

    void statusAndErrorsOfTheTranslator()
    {
        Rig rig;
        SessionController &c = rig.make();
        rig.engine->setReadiness(LanguageAvailability::Status::supported);
        rig.startListening(AudioSource::microphone);
        const QString listening = c.statusMessage();
        // An empty status is ignored, and the listening message stays.
        c.translator()->onStatus(QString());
        QCOMPARE(c.statusMessage(), listening);
        c.translator()->onStatus(QStringLiteral("正在准备翻译引擎——请稍候"));
        QCOMPARE(c.statusMessage(), QStringLiteral("正在准备翻译引擎——请稍候"));

        const QStringList before = logLines();
        // Each session error replaces the alert with its own text, but watching for the language
        // pack starts only once, so its log line appears once.
        c.translator()->onSessionError(QStringLiteral("第一个错误"));
        c.translator()->onSessionError(QStringLiteral("第二个错误"));
        QCOMPARE(c.alert(), std::optional<AppAlert>(AppAlert{QStringLiteral("第二个错误"), kTranslationPane}));
        QVERIFY(c.watchingLanguagePack());
        QCOMPARE(logSince(before).count(QStringLiteral("开始监测语言包安装…")), 1);
    }

    // Each row gives the pack status at launch and after six seconds. Only "supported" at launch
    // leads to a second check, and only if the pack is still missing then does the watch start and
    // an alert appear.
    void launchCheck_data()
    {
        QTest::addColumn<LanguageAvailability::Status>("atLaunch");
        QTest::addColumn<LanguageAvailability::Status>("sixSecondsLater");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("alerted");
        using S = LanguageAvailability::Status;
        QTest::newRow("installed") << S::installed << S::installed
                                   << QStringList{QStringLiteral("启动检查 语言包 en→zh: installed")} << false;
        QTest::newRow("unsupported") << S::unsupported << S::unsupported
                                     << QStringList{QStringLiteral("启动检查 语言包 en→zh: unsupported")} << false;
        QTest::newRow("installed while waiting") << S::supported << S::installed
                                                 << QStringList{QStringLiteral("启动检查 语言包 en→zh: supported"),
                                                                QStringLiteral("启动复查 语言包: installed")}
                                                 << false;
        QTest::newRow("still missing") << S::supported << S::supported
                                       << QStringList{QStringLiteral("启动检查 语言包 en→zh: supported"),
                                                      QStringLiteral("启动复查 语言包: supported"),
                                                      QStringLiteral("开始监测语言包安装…")}
                                       << true;
    }

    void launchCheck()
    {
        QFETCH(LanguageAvailability::Status, atLaunch);
        QFETCH(LanguageAvailability::Status, sixSecondsLater);
        QFETCH(QStringList, lines);
        QFETCH(bool, alerted);
        Rig rig;
        // Readiness is set before the controller exists because the launch check reads it.
        rig.engine->setReadiness(atLaunch);
        SessionController &c = rig.make();
        // The check starts from the event loop, after construction.
        const QStringList before = logLines();
        Rig::pump();
        rig.engine->setReadiness(sixSecondsLater);
        // At 5.9 s the second check has not run. The extra 0.1 s reaches 6.0 s, where it is due,
        // and the pump lets it run.
        rig.clock.advance(5.9);
        QVERIFY(!c.alert());
        rig.clock.advance(0.1);
        Rig::pump();
        QCOMPARE(logSince(before), lines);
        QCOMPARE(bool(c.alert()), alerted);
        QCOMPARE(c.watchingLanguagePack(), alerted);
        if (alerted) {
            QCOMPARE(c.alert()->settingsPane, std::optional<SettingsPane>(kTranslationPane));
            QVERIFY(c.alert()->message.startsWith(QStringLiteral("还差一步")));
        }
    }

    void watchEndsWhenThePackIsInstalled_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::newRow("no conversation yet") << false;
        QTest::newRow("configuration active") << true;
    }

    // Once the watch sees the pack installed, it clears the alert and stops, whether or not a
    // conversation has set up a translation configuration.
    void watchEndsWhenThePackIsInstalled()
    {
        QFETCH(bool, configured);
        Rig rig;
        rig.engine->setReadiness(LanguageAvailability::Status::supported);
        SessionController &c = rig.make();
        Rig::pump();
        rig.clock.advance(6.0);
        Rig::pump();
        QVERIFY(c.alert() && c.watchingLanguagePack());
        if (configured) {
            rig.startListening(AudioSource::microphone);
            // A different alert replaces the pack alert here, and the check below expects the
            // install to clear it as well.
            c.setAlert(AppAlert{QStringLiteral("另一个提示"), std::nullopt});
        }
        const std::optional<TranslationConfiguration> config = c.translationConfig();
        QSignalSpy configChanges(&c, &SessionController::translationConfigChanged);
        const QStringList before = logLines();

        // The source language changed meanwhile: the next query uses it. French is not offered.
        rig.settings.setSourceLocaleID(settingsText(u"fr-FR"));
        rig.engine->setReadiness(LanguageAvailability::Status::installed);
        rig.clock.advance(4.0);
        Rig::pump();
        QVERIFY(c.alert());
        // Back to an English source, the next query after another 4 s finds the pack installed and
        // ends the watch.
        rig.settings.setSourceLocaleID(settingsText(u"en-GB"));
        rig.clock.advance(4.0);
        Rig::pump();
        // (A running conversation may log its standby meanwhile.)
        QCOMPARE(logSince(before).filter(QStringLiteral("语言包")),
                 QStringList{QStringLiteral("语言包已装好, 自动恢复翻译")});
        QVERIFY(!c.alert());
        if (configured) {
            QCOMPARE(c.statusMessage(), QStringLiteral("翻译已就绪，补翻积压句子…"));
            QCOMPARE(configChanges.size(), 1);
            // An active conversation gets a new configuration: its version goes up by one and its
            // source stays the same, with exactly one change signal.
            QCOMPARE(c.translationConfig()->version(), config->version() + 1);
            QCOMPARE(c.translationConfig()->source(), config->source());
        } else {
            QCOMPARE(c.statusMessage(), QStringLiteral("翻译语言包已就绪"));
            QVERIFY(!c.translationConfig());
            QCOMPARE(configChanges.size(), 0);
        }
        QVERIFY(!c.watchingLanguagePack());
        // Nothing more is asked.
        rig.clock.advance(40.0);
        Rig::pump();
        QCOMPARE(logSince(before).filter(QStringLiteral("语言包")).size(), 1);
    }
};

// Runs the test slots under a core application, with no GUI.
QTEST_GUILESS_MAIN(TestSessionWiring)
#include "tst_SessionWiring.moc"
