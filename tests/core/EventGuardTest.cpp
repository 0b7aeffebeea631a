/*
 * Checks how RunGuarded handles an exception thrown from work it runs. The outermost call reports
 * the message through AppServices().ReportError and returns false. A nested call keeps the failure
 * until one of three things happens: RethrowNestedFailure throws it again, DiscardNestedFailure
 * drops it, or the outermost call ends and reports it.
 */
#include "core/EventGuard.h"

#include "core/AppServices.h"
#include "core/Errors.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

using namespace kalvo;

namespace {

// Records the reports; a nested handler stands for one that Qt runs from inside a Qt call.
class EventGuard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each report lands in Reports. TearDown clears the hook so that no later code calls into
        // a destroyed fixture.
        AppServices().ReportError = [this](const QString& message) { Reports << message; };
    }
    void TearDown() override { AppServices().ReportError = nullptr; }

    QStringList Reports;
};

TEST_F(EventGuard, AnOutermostFailureIsReportedOnce)
{
    // RunGuarded returns whether the work ran to its end.
    EXPECT_FALSE(RunGuarded([] { throw EOverflow(); }));
    // A call after a failure succeeds and adds no report, so nothing carries over between calls.
    EXPECT_TRUE(RunGuarded([] {}));
    EXPECT_EQ(Reports, QStringList{QStringLiteral("Gleitkommaüberlauf")});
}

TEST_F(EventGuard, ANestedFailureStopsTheOuterWorkWhereItsQtCallReturns)
{
    QStringList steps;
    const bool completed = RunGuarded([&] {
        steps << QStringLiteral("before");
        // The Qt call ran a handler that failed; the call itself returns normally.
        RunGuarded([] { throw EZeroDivide(); });
        EXPECT_TRUE(Reports.isEmpty()) << "a nested failure is not reported on its own";
        // The rethrow ends the outer work at this point, which is why "after" is never recorded
        // and the outer call reports the failure.
        RethrowNestedFailure();
        steps << QStringLiteral("after");
    });
    EXPECT_FALSE(completed);
    EXPECT_EQ(steps, QStringList{QStringLiteral("before")});
    EXPECT_EQ(Reports, QStringList{QStringLiteral("Gleitkommadivision durch Null")});
}

TEST_F(EventGuard, ANestedFailureNobodyRethrowsIsStillReportedOnceAtTheEnd)
{
    RunGuarded([] {
        RunGuarded([] { throw EZeroDivide(); });
        RunGuarded([] { throw EOverflow(); }); // the first failure counts
    });
    EXPECT_EQ(Reports, QStringList{QStringLiteral("Gleitkommadivision durch Null")});
    RethrowNestedFailure(); // nothing is left over for the next event
}

TEST_F(EventGuard, AFailureCanPassThroughSeveralNestedLevels)
{
    RunGuarded([] {
        RunGuarded([] {
            // The failure is rethrown once at each level until the outermost call reports it.
            RunGuarded([] { throw EInvalidOp(); });
            RethrowNestedFailure();
        });
        RethrowNestedFailure();
        ADD_FAILURE() << "the outer work went on after the failure";
    });
    EXPECT_EQ(Reports, QStringList{QStringLiteral("Ungültige Gleitkommaoperation")});
}

TEST_F(EventGuard, AModalLoopsEventsAreOutermostPiecesOfTheirOwn)
{
    RunGuarded([&] {
        // Inside a modal loop scope a nested call counts as outermost, so it reports at once,
        // before the outer call returns.
        const ModalLoopScope modal;
        RunGuarded([] { throw EOverflow(); });
        EXPECT_EQ(Reports, QStringList{QStringLiteral("Gleitkommaüberlauf")});
    });
    EXPECT_EQ(Reports.size(), 1);
}

TEST_F(EventGuard, AReportCanWaitUntilTheEventIsDone)
{
    int argc = 1;
    char name[] = "core_tests";
    char* argv[] = {name, nullptr};
    // The deferred report is run by the event loop, so this test needs an application object for
    // processEvents to serve.
    QCoreApplication app(argc, argv);
    RunGuardedReportLater([] { throw EOverflow(); });
    EXPECT_TRUE(Reports.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(Reports, QStringList{QStringLiteral("Gleitkommaüberlauf")});
}

TEST_F(EventGuard, DiscardedFailuresAreGone)
{
    RunGuarded([] {
        RunGuarded([] { throw EOverflow(); });
        // Discarding inside the outer work leaves nothing for the outermost call to report.
        DiscardNestedFailure();
    });
    EXPECT_TRUE(Reports.isEmpty());
}

} // namespace
