/*
 * Checks that ShutdownSequence runs its registered steps once and in its own fixed order, and that
 * it powers off only when the flag in TProgramFlags asks for it. The steps are lambdas that write
 * to locals of the test, so what they leave there shows which ran and when. The power-off goes to
 * a service that only counts its calls, so a test run does not switch the computer off.
 */
#include "core/ordnerverwaltung.h"
#include "core/shutdownsequence.h"
#include "outside/shutdownservice.h"

#include <QtTest>

namespace {
class CountingShutdownService final : public ShutdownService {
public:
    bool powerOff() override {
        ++calls;
        return true;
    }
    int calls = 0;
};
} // namespace

class TestShutdownSequence : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsStepsInOrderOnce();
    void powersOffOnlyWhenAJobAsked_data();
    void powersOffOnlyWhenAJobAsked();
};

void TestShutdownSequence::runsStepsInOrderOnce() {
    ShutdownSequence sequence;
    QStringList trace;
    // Filled out of order, as subsystems register them; they must run in shutdown order.
    sequence.setStep(ShutdownSequence::SaveColumnWidths, [&] { trace << "columns"; });
    sequence.setStep(ShutdownSequence::StopPlayback, [&] { trace << "playback"; });
    sequence.setStep(ShutdownSequence::SaveSettings, [&] { trace << "settings"; });
    sequence.setStep(ShutdownSequence::ResetQuickFilter, [&] { trace << "filter"; });
    sequence.setStep(ShutdownSequence::FreeAudioEngine, [&] { trace << "audio"; });
    QVERIFY(!sequence.hasRun());
    sequence.run();
    sequence.run(); // a SIGTERM after the window closed must not save twice
    QCOMPARE(trace, QStringList({"playback", "audio", "filter", "settings", "columns"}));
    QVERIFY(sequence.hasRun());
}

void TestShutdownSequence::powersOffOnlyWhenAJobAsked_data() {
    QTest::addColumn<bool>("requested");
    QTest::newRow("job asked") << true;
    QTest::newRow("no request") << false;
}

void TestShutdownSequence::powersOffOnlyWhenAJobAsked() {
    QFETCH(bool, requested);
    TProgramFlags flags;
    CountingShutdownService service;
    ShutdownSequence sequence;
    // Starts as false, so the last check also fails if the save step did not run, not only if it
    // ran after the power-off.
    bool settingsSavedBeforePowerOff = false;
    sequence.setStep(ShutdownSequence::SaveSettings,
                     [&] { settingsSavedBeforePowerOff = service.calls == 0; });
    // Registered before the request is set: the sequence has to look at flags when it runs, as a
    // value read here would miss the assignment below.
    sequence.setPowerOff(flags, service);
    flags.shutdownAfterJobRequested = requested; // set after registration, as a job does
    sequence.run();
    QCOMPARE(service.calls, requested ? 1 : 0);
    QVERIFY(settingsSavedBeforePowerOff);
}

QTEST_GUILESS_MAIN(TestShutdownSequence)
#include "tst_shutdownsequence.moc"
