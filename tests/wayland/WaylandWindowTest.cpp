// The main window as a Wayland client of a headless weston (tests/wayland/session). The
// compositor has no seat, so the tests drive the window from inside; a protocol error ends the
// connection and Qt ends the process, which fails the test run.
#include "Form1Controls.h"
#include "MainWindowFixture.h"
#include "WidgetTestSupport.h"
#include "core/ProfileFile.h"
#include "core/SettingsFile.h"
#include "numedit/TJvCustomComboEdit.h"
#include "ui/TForm1.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace kalvo;
using kalvo::test::Recorded;
using kalvo::test::Settle;
using namespace Qt::StringLiterals;

using kalvo::test::Controls;
using kalvo::test::MainWindowFixture;
using kalvo::test::ReadFile;
using kalvo::test::WriteFile;

namespace {

class OnWayland : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // Not the offscreen platform by accident: these tests are about the compositor.
        ASSERT_EQ(QGuiApplication::platformName(), u"wayland");
        MainWindowFixture::SetUp();
    }

    TForm1& Start()
    {
        Form = std::make_unique<TForm1>();
        Form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        // Without a seat the window is never activated: the first activation runs after the show.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Form->Activated(); }));
        return *Form;
    }

    // Runs the event loop for a while, with the window repainting all the time: a frame the
    // compositor refuses ends the connection within this time.
    void PaintFor(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            Form->update();
            Controls(*Form).Edit5->setPlainText(QString::number(clock.elapsed()));
            QTest::qWait(5);
        }
    }

    // A window that is never activated has no focus widget: the window takes the keys meant
    // for it.
    void Key(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(to, key, modifiers);
        Settle();
    }
};

TEST_F(OnWayland, TheWindowStartsWithItsSizeAndTellsTheCompositorItIsFixed)
{
    TForm1& f = Start();
    EXPECT_EQ(f.size(), QSize(207, 131));
    EXPECT_EQ(f.windowHandle()->minimumSize(), QSize(207, 131));
    EXPECT_EQ(f.windowHandle()->maximumSize(), QSize(207, 131));
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Controls(f).Edit2->text(), u"19,0"); // the first activation ran
    EXPECT_TRUE(Recorded().Errors.isEmpty());
}

TEST_F(OnWayland, MaximizeAndFullScreenRequestsAreSurvived)
{
    TForm1& f = Start();
    const struct
    {
        const char* Name;
        std::function<void()> Request;
    } requests[] = {
        // What a click on the maximize button of Qt's own title bar does.
        {"QWindow::setWindowStates",
         [&] { f.windowHandle()->setWindowStates(Qt::WindowMaximized); }},
        {"QWindow::showMaximized", [&] { f.windowHandle()->showMaximized(); }},
        {"QWidget::showMaximized", [&] { f.showMaximized(); }},
        {"QWidget::showFullScreen", [&] { f.showFullScreen(); }},
    };
    for (const QSize size : {QSize(207, 131), QSize(414, 262)}) {
        if (size.width() > 207)
            Key(&f, Qt::Key_F12);
        for (const auto& request : requests) {
            SCOPED_TRACE(std::string(request.Name) + " at width " + std::to_string(size.width()));
            request.Request();
            PaintFor(400);
            EXPECT_TRUE(f.isVisible());
            EXPECT_TRUE(f.updatesEnabled());
            EXPECT_EQ(f.windowHandle()->windowStates() & ~Qt::WindowActive, Qt::WindowNoState);
            EXPECT_EQ(f.size(), size);
            EXPECT_EQ(f.windowHandle()->minimumSize(), size);
            EXPECT_EQ(f.windowHandle()->maximumSize(), size);
        }
    }
    // Still a working window.
    Key(&f, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Controls(f).oval->text().toStdString(), "CH");
    EXPECT_TRUE(Recorded().Errors.isEmpty());
}

TEST_F(OnWayland, ThePopupCalculatorHandsItsResultBack)
{
    TForm1& f = Start();
    Controls(f).Edit1->setFocus();
    Settle();
    Key(Controls(f).Edit1, Qt::Key_Down, Qt::AltModifier);
    QWidget* popup = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &f && w->isVisible() && w->windowType() == Qt::ToolTip)
                popup = w;
        return popup != nullptr;
    }));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(popup));
    for (const Qt::Key key : {Qt::Key_2, Qt::Key_Plus, Qt::Key_3})
        Key(Controls(f).Edit1, key);
    Key(Controls(f).Edit1, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }));
    EXPECT_EQ(Controls(f).Edit1->text(), u"5");
    EXPECT_EQ(Controls(f).Edit4->text(), u"5,95");
    PaintFor(200);
}

TEST_F(OnWayland, ClosingKeepsTheStoredPlace)
{
    const struct
    {
        const char* Before;
        const char16_t* After;
    } cases[] = {
        {"[Staat]\nNummer=9\n[Lage]\nlinks=100\noben=50\n[Darstellung]\ngross=0\n",
         u"[Staat]\nNummer=23\n[Lage]\nlinks=100\noben=50\n[Darstellung]\ngross=1\n"},
        // No place stored: none is made up.
        {"", u"[Staat]\nNummer=23\n[Darstellung]\ngross=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Before);
        QFile::remove(SettingsPath());
        if (*c.Before)
            WriteFile(SettingsPath(), c.Before);
        TForm1& f = Start();
        Key(&f, Qt::Key_C, Qt::ControlModifier); // Schweiz
        Key(&f, Qt::Key_F12);
        EXPECT_TRUE(f.close());
        EXPECT_EQ(ReadFile(SettingsPath()).toStdString(),
                  QString::fromUtf16(c.After).toStdString());
        Form.reset();
    }
}

} // namespace
