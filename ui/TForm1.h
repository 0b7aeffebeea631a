// The main window "Tarvo Mehrwertsteuer": the calculator part on the left, the record table, the
// rate list and the about page on a tab control to the right. Its methods are the handlers of
// its controls' events.
#pragma once

#include "Controls.h"
#include "MenuModel.h"
#include "core/CalcState.h"
#include "core/RateOverrides.h"
#include "core/VatComputation.h"
#include "numedit/TJvCustomNumEdit.h"
#include "table/RecordTable.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace kalvo {

class TForm1 : public QWidget, private AmountFields
{
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    const TCalcState& State() const { return m_state; }
    const RecordTable& Table() const { return m_table; }
    bool Activated() const { return m_activated; }

    // The moments of the window's life.
    void FormCreate();
    void FormActivate();
    // Writes the settings; raises EWriteError when they cannot be written.
    void FormClose();

    // State selection.
    void SelectState(int row);
    void ListBox1Click();
    void ovalClick();
    void gggClick();

    // The computation.
    void Edit1Change();
    void Edit3Change();
    void Edit4Change();
    void Edit2Change();
    QChar Edit111KeyPress(QChar key);
    void SpinButton1UpClick();
    void SpinButton1DownClick();

    // The record table.
    void ZufugClick();
    void letzte1Click();
    void Tabschen1Click();
    void Tabdruck1Click();
    void Zwisch1Click();

    // The window commands.
    void Hilfe1Click();
    void Ontop1Click();
    void Tooltips1Click();
    void grossClick();
    void ber1Click();
    void rausClick();
    void SpeedButton1Click();
    void FormDblClick();
    // The key preview, after the menu shortcuts: F5 and F2.
    void FormKeyDown(int key);
    void Label6Click();

    // The text of the help and the about box, and the maker's web address.
    static QString HelpText();
    static QString AboutText();
    static QString WebAddress();

    // Whether the platform reports and sets the window's position on the screen (a Wayland client
    // knows neither).
    static bool PlatformPlacesWindows();

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls, by their component names: the calculator part, row by row.
    EllipseShape* Shape1;
    ClickableLabel* oval;
    PixelArtImage* ggg;
    KeyMappingLineEdit* Edit2;
    ClickableLabel* Label1;
    SpinArrows* SpinButton1;
    TJvxSpeedButton* Zufug;
    ClickableLabel* Label2;
    TJvCalcEdit* Edit1;
    ClickableLabel* L1;
    ClickableLabel* Label3;
    TJvCalcEdit* Edit3;
    ClickableLabel* L2;
    ClickableLabel* Label5;
    TJvCalcEdit* Edit4;
    ClickableLabel* L3;
    TJvxSpeedButton* SpeedButton1;
    TJvxSpeedButton* SpeedButton2;
    QPlainTextEdit* Edit5;
    // The side panel.
    FixedTabHeightTabWidget* PageControl1;
    QWidget* TabSheet1;
    TextGridView* Tabelle;
    QWidget* TabSheet2;
    ClickableLabel* Label7;
    ClickingListWidget* ListBox1;
    QWidget* TabSheet3;
    ClickableLabel* Label4;
    ClickableLabel* Label6;
    PixelArtImage* Image1;
    // The options menu and the state menu.
    ItemTableMenu* PopupMenu2;
    ItemTableMenu* PopupMenu3;

    void CreateControls();
    void WireEvents();
    void RunMenuCommand(const MenuItemSpec& item);
    // Shift+F10: the focused control's context menu, as the menu key opens it.
    void ContextMenuKey(QWidget* target);
    // Tells a screen reader the selected state and its currency, with the flag.
    void DescribeState(const TStateEntry& entry);
    // Whether w is the window's focused control (the focus guard of the change handlers).
    bool IsFocused(const QWidget* w) const;
    void SetClientSize(int width, int height);
    // Before the first show: the window at its stored place, so that it is mapped there.
    void PlaceBeforeShow();
    // The window at the wanted place, clamped to the screen.
    void PlaceWindow(int left, int top);
    void MoveFrame(QPoint position);
    // A fixed-size window is never maximized or full screen: such a state is undone.
    void WatchWindowState();
    void WindowStateChanged(Qt::WindowState state);
    void RefuseWindowState();
    void SpinStep(void (*step)(TCalcState&));
    // Qt calls that run handlers synchronously: a failure of theirs stops the caller here.
    void SetRateText(const QString& text);
    void FocusControl(QWidget* control);
    void DoubleSizeOn();
    void DoubleSizeOff();
    void ScaleControls(int factor);
    void SetStayOnTop(bool onTop);
    // Shows an information box; a window that stays on top steps back meanwhile.
    void ShowInfoBox(const QString& text);
    void DrawFlag(QStringView bitmap);
    void SetHint(QWidget* widget, const QString& hint);
    // Keeps the numbers' separators in step with the user's locale, here and in the fields.
    void ReadLocaleSeparators();

    void SetNetValue(double value) override;
    void SetVatValue(double value) override;
    void SetGrossValue(double value) override;

    // Takes the rates of the settings file's [Saetze] section: the list shows them, the state
    // selection applies them.
    void ApplyRatesInForce(RatesInForce rates);
    // The rate list's lines with the rates in force, in the locale's notation.
    void ShowRateList();

    TCalcState m_state;
    RatesInForce m_rates;
    NumberSeparators m_separators;
    RecordTable m_table;
    RecordTableModel* m_tableModel = nullptr;
    bool m_activated = false;
    bool m_showHints = false;
    bool m_destroying = false;
    bool m_placedBeforeShow = false;
    // The native window whose state changes are watched.
    QPointer<QWindow> m_watchedWindow;
    // Painting held back while a maximized or full-screen state is being undone on Wayland.
    bool m_paintHeld = false;
};

} // namespace kalvo
