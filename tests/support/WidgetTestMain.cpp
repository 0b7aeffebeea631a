/*
 * Runs the widget tests under gtest inside one QApplication. It uses the offscreen platform unless
 * QT_QPA_PLATFORM is already set. The program's service hooks are swapped for the shared Recorder,
 * a watchdog dismisses stray modal windows, and a listener resets things between tests.
 */
#include "WidgetTestSupport.h"
#include "core/AppServices.h"

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace kalvo::test {

Recorder& Recorded()
{
    // Built on first use and shared by all tests; the listener clears it.
    static Recorder recorder;
    return recorder;
}

namespace {

// Clears the recorder before each test and closes what a test left open.
class RecorderListener : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override { Recorded().Clear(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        // Lets the close events finish before the next test starts.
        Settle();
    }
};

} // namespace

} // namespace kalvo::test

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which is when the platform plugin is chosen.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);

    using kalvo::test::Recorded;
    kalvo::ServiceHooks& services = kalvo::AppServices();
    services.Beep = [] { ++Recorded().Beeps; };
    services.ReportError = [](const QString& m) { Recorded().Errors << m; };
    services.ShowInformation = [](const QString& t) { Recorded().Informations << t; };
    services.OpenUrl = [](const QString& address) { Recorded().Urls << address; };

    // A modal box that a test did not expect would wait for a user forever.
    QTimer watchdog;
    // Fires only while events are processed; a modal dialog's own event loop does that.
    QObject::connect(&watchdog, &QTimer::timeout, &app, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "unexpected modal window: " << modal->windowTitle().toStdString();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
    watchdog.start(200);

    ::testing::UnitTest::GetInstance()->listeners().Append(new kalvo::test::RecorderListener);
    return RUN_ALL_TESTS();
}
