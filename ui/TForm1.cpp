#include "TForm1.h"

#include "Accessibility.h"
#include "ClipboardTransfer.h"
#include "FormLayout.h"
#include "TablePrinter.h"
#include "core/AppServices.h"
#include "core/EventGuard.h"
#include "core/IntegerText.h"
#include "core/ProfileFile.h"
#include "core/SettingsFile.h"
#include "numedit/KeyCodes.h"
#include "resources/Pictures.h"
#include "table/TableTransfer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace kalvo {

namespace {

template<class W>
W* Create(QWidget* parent, QStringView name, const QString& accessibleName)
{
    auto* w = new W(parent);
    w->setObjectName(name.toString());
    ApplyLayoutFont(w, 1);
    w->setAccessibleName(accessibleName);
    return w;
}

// A label reads as the text it shows; what that text means is its description.
ClickableLabel* CreateLabel(QWidget* parent, QStringView name, const QString& text,
                            const QString& description, Qt::Alignment alignment)
{
    auto* label = Create<ClickableLabel>(parent, name, QString());
    label->setAccessibleDescription(description);
    label->setText(text);
    label->setAlignment(alignment);
    label->setTextFormat(Qt::PlainText);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(p);
    return label;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    // Before anything asks for the window's interface.
    InstallFormAccessibility();
    setObjectName(QStringLiteral("Form1"));
    // Before the controls, which take it over as they are made.
    ApplyLayoutFont(this, 1);
    setWindowTitle(QStringLiteral("Tarvo Mehrwertsteuer"));
    setAccessibleName(QStringLiteral("Tarvo Mehrwertsteuer"));
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    setAutoFillBackground(true);

    CreateControls();
    ReadLocaleSeparators();
    WireEvents();
    FormCreate();
    qApp->installEventFilter(this);
}

TForm1::~TForm1()
{
    qApp->removeEventFilter(this);
    // The window is going away, not being closed: no settings are written. The grid goes
    // first, while the table it shows still exists.
    m_destroying = true;
    delete PageControl1;
}

void TForm1::ReadLocaleSeparators()
{
    // The user's locale (QLocale::system() unless the default was set).
    const QLocale locale;
    const QString decimal = locale.decimalPoint(), group = locale.groupSeparator();
    m_separators = {decimal.isEmpty() ? QChar(u'.') : decimal[0],
                    group.isEmpty() ? QChar(u',') : group[0]};
    for (TJvCalcEdit* field : {Edit1, Edit3, Edit4})
        field->SetSeparators(m_separators);
    ShowRateList();
}

void TForm1::ShowRateList()
{
    for (int row = 0; row < StateCount; ++row)
        ListBox1->item(row)->setText(m_rates.ListText(row, m_separators));
}

// --- Creation -------------------------------------------------------------------------------

void TForm1::CreateControls()
{
    const Qt::Alignment centred = Qt::AlignCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

    Label1 = CreateLabel(this, u"Label1", QStringLiteral("%"), QStringLiteral("Prozent"),
                         Qt::AlignLeft | Qt::AlignVCenter);
    Label2 = CreateLabel(this, u"Label2", QStringLiteral("Netto"), QString(), right);
    Label3 = CreateLabel(this, u"Label3", QStringLiteral("MwSt."), QString(), right);
    L2 = CreateLabel(this, u"L2", QStringLiteral("DEM"), QStringLiteral("Währung der MwSt."),
                     centred);
    Label5 = CreateLabel(this, u"Label5", QStringLiteral("Brutto"), QString(), right);
    L1 = CreateLabel(this, u"L1", QStringLiteral("DEM"), QStringLiteral("Währung des Nettobetrags"),
                     centred);
    L3 = CreateLabel(this, u"L3", QStringLiteral("DEM"),
                     QStringLiteral("Währung des Bruttobetrags"), centred);
    Shape1 = Create<EllipseShape>(this, u"Shape1", QStringLiteral("Staatskennzeichen"));
    HideFromScreenReaders(Shape1); // the letter code on top of it says it all
    oval = CreateLabel(this, u"oval", QStringLiteral("D"), QStringLiteral("Staatskennzeichen"),
                       centred);
    oval->setAutoFillBackground(true);
    {
        QPalette p = oval->palette();
        p.setColor(QPalette::Window, Qt::white);
        oval->setPalette(p);
    }
    SpeedButton1 = Create<TJvxSpeedButton>(this, u"SpeedButton1",
                                           QStringLiteral("Seitenteil ein- und ausblenden"));
    SpeedButton1->setText(QStringLiteral(">"));
    SpeedButton1->SetTextColor(Qt::black);
    ggg = Create<PixelArtImage>(this, u"ggg", QStringLiteral("Flagge"));
    ggg->setAccessibleDescription(QStringLiteral("Flagge"));
    ggg->SetTransparent(true);
    SpeedButton2 = Create<TJvxSpeedButton>(this, u"SpeedButton2", QStringLiteral("Zurück"));
    SpeedButton2->setText(QStringLiteral("<"));
    SpeedButton2->hide();
    Zufug =
        Create<TJvxSpeedButton>(this, u"Zufug", QStringLiteral("Zeile in die Tabelle übernehmen"));
    Zufug->SetGlyph(TransparentBitmap(LoadBitmap(u"ZUFUG")));
    Zufug->SetNumGlyphs(2);
    Zufug->setEnabled(false);

    Edit2 = Create<KeyMappingLineEdit>(this, u"Edit2", QStringLiteral("Steuersatz in Prozent"));
    Edit2->setText(QStringLiteral("0"));
    {
        QPalette p = Edit2->palette();
        p.setColor(QPalette::Base, QColor(255, 255, 128));
        p.setColor(QPalette::Text, Qt::black);
        Edit2->setPalette(p);
    }
    SpinButton1 =
        Create<SpinArrows>(this, u"SpinButton1", QStringLiteral("Steuersatz erhöhen oder senken"));
    Edit5 = Create<QPlainTextEdit>(this, u"Edit5", QStringLiteral("Zwischenablage"));
    Edit5->setFocusPolicy(Qt::NoFocus);
    HideFromScreenReaders(Edit5); // a buffer for the clipboard, never seen
    Edit5->setPlainText(QString());

    PageControl1 =
        Create<FixedTabHeightTabWidget>(this, u"PageControl1", QStringLiteral("Seitenteil"));
    TabSheet1 = Create<QWidget>(nullptr, u"TabSheet1", QStringLiteral("Tabelle"));
    PageControl1->addTab(TabSheet1, QStringLiteral("&Tab"));
    Tabelle = Create<TextGridView>(TabSheet1, u"Tabelle", QStringLiteral("Tabelle der Datensätze"));
    // The grid fills its page and follows the page's client area.
    auto* page = new QVBoxLayout(TabSheet1);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(Tabelle);
    {
        QPalette p = Tabelle->palette();
        p.setColor(QPalette::Text, Qt::black);
        Tabelle->setPalette(p);
    }
    TabSheet2 = Create<QWidget>(nullptr, u"TabSheet2", QStringLiteral("Steuersätze"));
    PageControl1->addTab(TabSheet2, QStringLiteral("&USt"));
    Label7 = CreateLabel(TabSheet2, u"Label7", QStringLiteral("Mehrwertsteuersätze"), QString(),
                         centred);
    ListBox1 =
        Create<ClickingListWidget>(TabSheet2, u"ListBox1", QStringLiteral("Mehrwertsteuersätze"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const TStateEntry& row : StateCatalogue)
        ListBox1->addItem(row.ListText.toString());
    TabSheet3 = Create<QWidget>(nullptr, u"TabSheet3", QStringLiteral("Infos"));
    PageControl1->addTab(TabSheet3, QStringLiteral("&!"));
    Label4 =
        CreateLabel(TabSheet3, u"Label4",
                    QStringLiteral("Über Mehrwertsteuer\nund andere Infos um\nAbgaben & Steuern!"),
                    QStringLiteral("Infos"), centred);
    Label4->setWordWrap(true);
    Label4->hide();
    Label6 = CreateLabel(TabSheet3, u"Label6", WebAddress(), QStringLiteral("Homepage"), centred);
    {
        QPalette p = Label6->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        Label6->setPalette(p);
    }
    Image1 = Create<PixelArtImage>(TabSheet3, u"Image1", QStringLiteral("Über den Autor"));
    Image1->SetPicture(LoadBitmap(u"IMAGE1").toImage());
    PageControl1->setCurrentWidget(TabSheet1);

    Edit1 = Create<TJvCalcEdit>(this, u"Edit1", QStringLiteral("Nettobetrag"));
    Edit3 = Create<TJvCalcEdit>(this, u"Edit3", QStringLiteral("Mehrwertsteuerbetrag"));
    Edit4 = Create<TJvCalcEdit>(this, u"Edit4", QStringLiteral("Bruttobetrag"));
    for (TJvCalcEdit* field : {Edit1, Edit3, Edit4}) {
        field->SetDisplayFormat(QStringLiteral(",0.00"));
        field->SetNumGlyphs(2);
        field->Button()->setAccessibleName(QStringLiteral("Rechner zum ") +
                                           field->accessibleName());
    }

    setTabOrder(Edit2, Edit1);
    setTabOrder(Edit1, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, PageControl1);

    // The grid's defaults as laid out.
    Tabelle->SetDefaultColWidth(27);
    Tabelle->SetDefaultRowHeight(12);
    m_tableModel = new RecordTableModel(m_table, this);
    Tabelle->setModel(m_tableModel);

    ApplyFormLayout(this, 1);
    SetClientSize(455, 445);

    PopupMenu2 = new ItemTableMenu(u"PopupMenu2", OptionsMenu(), this);
    PopupMenu2->setAccessibleName(QStringLiteral("Optionen"));
    PopupMenu3 = new ItemTableMenu(u"PopupMenu3", StateMenu(), this);
    PopupMenu3->setAccessibleName(QStringLiteral("Länderauswahl"));
    for (ItemTableMenu* menu : {PopupMenu2, PopupMenu3}) {
        for (QAction* action : menu->actions())
            action->setChecked(false);
    }
}

void TForm1::WireEvents()
{
    // Every handler runs as one piece of an event's work: a failure stops the whole operation
    // and is reported once.
    for (ClickableLabel* label : {Label1, Label2, Label3, L2, Label5, L1, L3, oval})
        connect(label, &ClickableLabel::DblClick, this, Guarded(this, &TForm1::FormDblClick));
    connect(oval, &ClickableLabel::Click, this, Guarded(this, &TForm1::ovalClick));
    connect(ggg, &PixelArtImage::Click, this, Guarded(this, &TForm1::gggClick));
    connect(SpeedButton1, &QAbstractButton::clicked, this,
            Guarded(this, &TForm1::SpeedButton1Click));
    connect(Zufug, &QAbstractButton::clicked, this, Guarded(this, &TForm1::ZufugClick));
    connect(Edit2, &QLineEdit::textChanged, this, Guarded(this, &TForm1::Edit2Change));
    Edit2->OnKeyPress = [this](QChar key) { return Edit111KeyPress(key); };
    connect(SpinButton1, &SpinArrows::UpClick, this, Guarded(this, &TForm1::SpinButton1UpClick));
    connect(SpinButton1, &SpinArrows::DownClick, this,
            Guarded(this, &TForm1::SpinButton1DownClick));
    connect(Edit2, &KeyMappingLineEdit::UpKey, this, Guarded(this, &TForm1::SpinButton1UpClick));
    connect(Edit2, &KeyMappingLineEdit::DownKey, this,
            Guarded(this, &TForm1::SpinButton1DownClick));
    connect(ListBox1, &ClickingListWidget::Click, this, Guarded(this, &TForm1::ListBox1Click));
    connect(Label6, &ClickableLabel::Click, this, Guarded(this, &TForm1::Label6Click));
    connect(Image1, &PixelArtImage::Click, this, Guarded(this, &TForm1::ber1Click));
    connect(Edit1, &TJvCustomComboEdit::Change, this, Guarded(this, &TForm1::Edit1Change));
    connect(Edit3, &TJvCustomComboEdit::Change, this, Guarded(this, &TForm1::Edit3Change));
    connect(Edit4, &TJvCustomComboEdit::Change, this, Guarded(this, &TForm1::Edit4Change));
    for (ItemTableMenu* menu : {PopupMenu2, PopupMenu3})
        menu->OnItemClick = [this](const MenuItemSpec& item) {
            RunGuarded([&] { RunMenuCommand(item); });
        };
}

void TForm1::FormCreate()
{
    // The window starts collapsed to its calculator part.
    SetClientSize(SpeedButton1->geometry().right() + 1, SpeedButton1->geometry().bottom() + 1);
    SetHint(ggg, QStringLiteral("Deutschland"));
    ggg->setAccessibleName(QStringLiteral("Deutschland"));
    m_state.StdZeilenHoehe = Tabelle->DefaultRowHeight();
    m_state.StdSpaltenBreite = Tabelle->DefaultColWidth();
    m_table.SetUp(m_state, m_separators);
    m_tableModel->Refresh();
    m_state.Satz = RateFromText(Edit2->text(), m_separators);
    m_state.Netto = m_state.Steuer = m_state.Brutto = 0;
    PopupMenu2->Item(u"raus")->setText(QStringLiteral("Sch&ließen\tAlt+F4"));
    QImage surface(ggg->size(), QImage::Format_ARGB32);
    surface.fill(palette().color(QPalette::Window));
    ggg->SetPicture(surface);
    SetHint(oval, QStringLiteral("rechte Maus zur \nLänderauswahl"));
    SetHint(Zufug, QStringLiteral("Übernahme eines Datensatzes\nin die Tabelle (auch F2)"));
    SetHint(ListBox1, QStringLiteral("Stand 1.11.2001"));
    SetHint(Label6, QStringLiteral("Die Homepage des Autors.\nEinen Besuch wert!"));
    SetHint(Image1, QStringLiteral("...über den Autor"));
}

bool TForm1::PlatformPlacesWindows()
{
    // A Wayland client can neither read nor set its place on the screen: pos() reports the
    // offset of its own title bar.
    return !QGuiApplication::platformName().startsWith(u"wayland");
}

void TForm1::setVisible(bool visible)
{
    if (visible && !m_placedBeforeShow) {
        m_placedBeforeShow = true;
        RunGuarded([this] { PlaceBeforeShow(); });
    }
    QWidget::setVisible(visible);
    if (visible)
        WatchWindowState();
}

void TForm1::PlaceBeforeShow()
{
    // Mapped at its place from the start: some window managers ignore a move after mapping
    // (weston's for X clients). A stored place that is no integer is reported by the first
    // activation; the window waits for it at the default place.
    if (!PlatformPlacesWindows())
        return;
    const SettingsFile settings(SettingsPath());
    const std::optional<std::int32_t> left = ReadInteger(settings.ReadString(
        QStringLiteral("Lage"), QStringLiteral("links"), QStringLiteral("290")));
    const std::optional<std::int32_t> top = ReadInteger(
        settings.ReadString(QStringLiteral("Lage"), QStringLiteral("oben"), QStringLiteral("180")));
    if (left && top)
        PlaceWindow(*left, *top);
    else
        PlaceWindow(290, 180);
}

void TForm1::PlaceWindow(int left, int top)
{
    if (!PlatformPlacesWindows())
        return;
    // Kept on the primary screen; a window that ends exactly at an edge stays where it is. Before
    // the first show the frame is not known yet: the first activation places the window again
    // with it, which moves it only near the screen's right or bottom edge.
    const QRect outer = frameGeometry();
    const QSize frame = outer.size();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    if (left > screen.width() - frame.width())
        left = screen.width() - frame.width() - 20;
    if (top > screen.height() - frame.height())
        top = screen.height() - frame.height() - 20;
    if (!isVisible() || outer.topLeft() != QPoint(left, top))
        MoveFrame({left, top});
}

void TForm1::MoveFrame(QPoint position)
{
    // Before the first show Qt puts the frame at a window's position itself and learns where the
    // client area went. A shown window may not be framed yet: the frame's position is given, so
    // that the frame lands there however wide it turns out.
    QWindow* window = windowHandle();
    if (isVisible() && window)
        window->setFramePosition(position);
    else
        move(position);
}

void TForm1::WatchWindowState()
{
    QWindow* window = windowHandle();
    if (!window || window == m_watchedWindow)
        return;
    m_watchedWindow = window;
    connect(window, &QWindow::windowStateChanged, this, Guarded(this, &TForm1::WindowStateChanged));
}

void TForm1::WindowStateChanged(Qt::WindowState state)
{
    if (state != Qt::WindowMaximized && state != Qt::WindowFullScreen)
        return;
    // On Wayland the compositor now wants the next frame in its own size, which a window of fixed
    // size cannot give: a protocol error would end the connection. Nothing is painted until the
    // state is undone.
    if (!PlatformPlacesWindows() && !m_paintHeld) {
        m_paintHeld = true;
        setUpdatesEnabled(false);
    }
    // Not from inside the platform's own call (a click on Qt's title bar sends us here). On
    // Wayland the native window goes: not before the last frame painted has come back, since
    // Qt 6.4 can free the frame callback of a surface it destroys twice (a race with its event
    // thread, which aborts in libwayland).
    QTimer::singleShot(PlatformPlacesWindows() ? 0 : 100, this,
                       Guarded(this, &TForm1::RefuseWindowState));
}

void TForm1::RefuseWindowState()
{
    const Qt::WindowStates refused = Qt::WindowMaximized | Qt::WindowFullScreen;
    QWindow* window = windowHandle();
    if (window && ((window->windowStates() | windowState()) & refused)) {
        const bool recreate = !PlatformPlacesWindows();
        // A Wayland compositor keeps a state that was never painted: a new native window starts
        // over in the normal state, and the old one is never painted again.
        if (recreate)
            hide();
        setWindowState(windowState() & ~refused);
        window->setWindowStates(window->windowStates() & ~refused);
        if (recreate)
            show();
    }
    if (m_paintHeld) {
        m_paintHeld = false;
        setUpdatesEnabled(true);
    }
}

void TForm1::SetClientSize(int width, int height)
{
    // At a fractional screen scale Qt hands the window manager a resize increment of 2 device
    // pixels (1 pixel scaled and rounded); with the size itself as the base the window manager
    // keeps every odd size instead of trimming it to the increment.
    setBaseSize(width, height);
    setFixedSize(width, height);
}

// --- Life -----------------------------------------------------------------------------------

bool TForm1::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && !m_activated)
        RunGuarded([this] { FormActivate(); });
    else if (event->type() == QEvent::LocaleChange)
        ReadLocaleSeparators();
    return QWidget::event(event);
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window that is never activated (Wayland, focus-stealing prevention) still reads its
    // settings.
    if (!m_activated)
        QTimer::singleShot(0, this, Guarded(this, &TForm1::FormActivate));
}

void TForm1::FormActivate()
{
    if (m_activated)
        return;
    m_activated = true;

    const SettingsFile settings(SettingsPath());
    const auto read = [&](const QString& section, const QString& key, const QString& fallback) {
        const QString text = settings.ReadString(section, key, fallback);
        const std::optional<std::int32_t> value = ReadInteger(text);
        if (!value) {
            // A value that is no integer: nothing else is done; the window stays visible where
            // it was mapped, so that the user sees it beside the message.
            throw EConvertError::NotAnInteger(text);
        }
        return *value;
    };
    const int state = read(QStringLiteral("Staat"), QStringLiteral("Nummer"), QStringLiteral("4"));
    const int left = read(QStringLiteral("Lage"), QStringLiteral("links"), QStringLiteral("290"));
    const int top = read(QStringLiteral("Lage"), QStringLiteral("oben"), QStringLiteral("180"));
    const int gross =
        read(QStringLiteral("Darstellung"), QStringLiteral("gross"), QStringLiteral("0"));
    ApplyRatesInForce(RatesInForce::FromSection(settings.ReadSection(RatesSection.toString())));

    const QCursor hand = HandCursor();
    for (QWidget* w : std::initializer_list<QWidget*>{SpinButton1, SpeedButton2, SpeedButton1, oval,
                                                      Label6, Image1, ggg})
        w->setCursor(hand);
    m_state.Netto = m_state.Steuer = m_state.Brutto = 0;
    if (state >= 0 && state < StateCount)
        SelectState(state);

    PlaceWindow(left, top);

    if (gross == 1)
        PopupMenu2->Item(u"gross")->setChecked(true);
    if (PopupMenu2->Item(u"gross")->isChecked())
        DoubleSizeOn();
}

void TForm1::ApplyRatesInForce(RatesInForce rates)
{
    m_rates = std::move(rates);
    ShowRateList();
    // A line of the section that does not hold is reported, and the start goes on.
    if (!m_rates.Problems().isEmpty())
        ReportError(m_rates.Problems().join(u'\n'));
}

void TForm1::FormClose()
{
    SettingsFile settings(SettingsPath());
    settings.WriteInteger(QStringLiteral("Staat"), QStringLiteral("Nummer"), m_state.StaatNummer);
    // A place the platform does not know is not stored: the stored one is kept.
    if (PlatformPlacesWindows()) {
        const QPoint position = frameGeometry().topLeft();
        settings.WriteInteger(QStringLiteral("Lage"), QStringLiteral("links"), position.x());
        settings.WriteInteger(QStringLiteral("Lage"), QStringLiteral("oben"), position.y());
    }
    settings.WriteString(QStringLiteral("Darstellung"), QStringLiteral("gross"),
                         PopupMenu2->Item(u"gross")->isChecked() ? QStringLiteral("1")
                                                                 : QStringLiteral("0"));
    settings.UpdateFile();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A failed write keeps the window open and the program running.
    event->ignore();
    RunGuarded([&] {
        if (!m_destroying)
            FormClose();
        event->accept();
    });
}

// --- State selection ------------------------------------------------------------------------

void TForm1::SelectState(int row)
{
    const TStateEntry& entry = StateCatalogue[static_cast<std::size_t>(row)];
    if (row == AustriaState)
        WriteProfileString(QStringLiteral("kalvo.INI"), QStringLiteral("Staat"),
                           QStringLiteral("Nummer"), QStringLiteral("13"));
    for (ClickableLabel* label : {L1, L2, L3})
        label->setText(entry.CurrencyLabel.toString());
    // The amounts' currency is heard where the focus is, not only seen beside them.
    for (TJvCalcEdit* field : {Edit1, Edit3, Edit4})
        field->setAccessibleDescription(entry.CurrencyLabel.toString());
    oval->setText(entry.LetterCode.toString());
    if (entry.HasRate) {
        m_state.Satz = m_rates.Rate(row);
        SetRateText(RateText(m_state.Satz, m_separators));
        FocusControl(Edit2);
        Edit2Change();
    }
    DrawFlag(entry.FlagBitmap);
    SetHint(ggg, entry.FlagHint.toString());
    m_state.StaatNummer = entry.Index;
    DescribeState(entry);
}

void TForm1::DescribeState(const TStateEntry& entry)
{
    // The flag reads as the state it shows; the rate field, where a selection puts the focus,
    // tells the state and its currency.
    ggg->setAccessibleName(entry.FlagHint.toString());
    Edit2->setAccessibleDescription(entry.FlagHint.toString() + QStringLiteral(", ") +
                                    entry.CurrencyLabel.toString());
}

void TForm1::DrawFlag(QStringView bitmap)
{
    const QImage flag = LoadBitmap(bitmap).toImage();
    QImage& surface = ggg->Canvas();
    QPainter painter(&surface);
    painter.drawImage(QPoint(0, 0), flag);
    painter.end();
    ggg->repaint();
}

void TForm1::ListBox1Click()
{
    const int row = ListBox1->currentRow();
    if (row >= 0 && row < StateCount)
        SelectState(row);
    FocusControl(ListBox1);
}

void TForm1::ovalClick()
{
    // Beside the window on its left: 5 pixels to spare, as a 180-pixel menu at 185 would have.
    const QRect frame = frameGeometry();
    const int width = std::max(180, PopupMenu3->sizeHint().width());
    PopupMenu3->popup(QPoint(frame.left() - 5 - width, frame.top() + 20));
}

void TForm1::gggClick()
{
    const QRect frame = frameGeometry();
    PopupMenu3->popup(QPoint(frame.left() + frame.width() + 10, frame.top() + 20));
}

// --- The computation ------------------------------------------------------------------------

bool TForm1::IsFocused(const QWidget* w) const
{
    return focusWidget() == w;
}

void TForm1::SetNetValue(double value)
{
    Edit1->SetValue(value);
}

void TForm1::SetVatValue(double value)
{
    Edit3->SetValue(value);
}

void TForm1::SetGrossValue(double value)
{
    Edit4->SetValue(value);
}

void TForm1::Edit1Change()
{
    if (!IsFocused(Edit1))
        return;
    ReadRate(m_state, Edit2->text(), m_separators);
    ComputeFromNet(m_state, Edit1->Value(), *this);
    Zufug->setEnabled(AddLineAllowed(m_state));
}

void TForm1::Edit3Change()
{
    if (!IsFocused(Edit3))
        return;
    ReadRate(m_state, Edit2->text(), m_separators);
    ComputeFromVat(m_state, Edit3->Value(), *this);
}

void TForm1::Edit4Change()
{
    if (!IsFocused(Edit4))
        return;
    ReadRate(m_state, Edit2->text(), m_separators);
    ComputeFromGross(m_state, Edit4->Value(), *this);
}

void TForm1::Edit2Change()
{
    if (!IsFocused(Edit2))
        return;
    ReadRate(m_state, Edit2->text(), m_separators);
    ComputeFromNet(m_state, Edit1->Value(), *this);
}

QChar TForm1::Edit111KeyPress(QChar key)
{
    return MapRateKey(key, m_separators);
}

void TForm1::SpinButton1UpClick()
{
    SpinStep(SpinUp);
}

void TForm1::SpinButton1DownClick()
{
    SpinStep(SpinDown);
}

void TForm1::SpinStep(void (*step)(TCalcState&))
{
    FocusControl(Edit2);
    step(m_state);
    // The focused rate field runs the rate-driven computation when its text changes; the
    // computation here also covers a text that stays the same.
    SetRateText(RateText(m_state.Satz, m_separators));
    ComputeFromNet(m_state, m_state.Netto, *this);
}

void TForm1::SetRateText(const QString& text)
{
    Edit2->setText(text);
    RethrowNestedFailure();
}

void TForm1::FocusControl(QWidget* control)
{
    control->setFocus(Qt::OtherFocusReason);
    RethrowNestedFailure();
}

// --- The record table -----------------------------------------------------------------------

void TForm1::ZufugClick()
{
    const TableLine line{Edit1->Value(), Edit4->Value(), Edit3->Value(), m_state.Satz};
    const int row = m_state.TabellenZeile;
    if (!m_table.AddLine(m_state, line, m_separators))
        return;
    m_tableModel->Refresh();
    // The first line takes the place of the placeholder line; later ones are new rows.
    AnnounceRow(Tabelle, row - RecordTable::FixedRows, row > RecordTable::FixedRows);
    for (QStringView item : {u"Tabschen1", u"Tabdruck1", u"Zwisch1", u"letzte1"})
        PopupMenu2->Item(item)->setEnabled(true);
    for (TJvCalcEdit* field : {Edit1, Edit3, Edit4}) {
        if (IsFocused(field))
            field->SelectWholeText();
    }
}

void TForm1::letzte1Click()
{
    m_table.DeleteLastLine(m_state, m_separators);
    m_tableModel->Refresh();
}

void TForm1::Tabschen1Click()
{
    m_table.Clear(m_state, m_separators);
    m_tableModel->Refresh();
}

void TForm1::Tabdruck1Click()
{
    PrintTable(m_table, m_state.TabellenZeile, m_separators);
}

void TForm1::Zwisch1Click()
{
    const QString text = TableClipboardText(m_table, m_state.TabellenZeile);
    // Replacing the content empties the clipboard only once the text is sure to be there.
    SystemClipboard clipboard;
    PlaceText(clipboard, text);
    Edit5->setPlainText(text);
    Edit5->selectAll();
}

// --- Window commands ------------------------------------------------------------------------

void TForm1::RunMenuCommand(const MenuItemSpec& item)
{
    switch (item.Command) {
    case MenuCommand::SelectState:
        SelectState(item.State);
        break;
    case MenuCommand::Hilfe:
        Hilfe1Click();
        break;
    case MenuCommand::Ontop:
        Ontop1Click();
        break;
    case MenuCommand::Tooltips:
        Tooltips1Click();
        break;
    case MenuCommand::Gross:
        grossClick();
        break;
    case MenuCommand::Tabdruck:
        Tabdruck1Click();
        break;
    case MenuCommand::Tabschen:
        Tabschen1Click();
        break;
    case MenuCommand::Letzte:
        letzte1Click();
        break;
    case MenuCommand::Zwisch:
        Zwisch1Click();
        break;
    case MenuCommand::About:
        ber1Click();
        break;
    case MenuCommand::Raus:
        rausClick();
        break;
    case MenuCommand::Submenu:
    case MenuCommand::Separator:
        break;
    }
}

QString TForm1::HelpText()
{
    return QStringList{
        QStringLiteral("Tastatur:"),
        QStringLiteral("Menüs: F5 oder rechte Maus"),
        QStringLiteral("Auswahl über Tasten,"),
        QStringLiteral("ShortCuts, Tabulator."),
        QString(),
        QStringLiteral("Zwischenablage:"),
        QStringLiteral("Kopiert wird das Feld"),
        QStringLiteral("mit dem Cursor!"),
        QString(),
        QStringLiteral("Steuersätze:"),
        QStringLiteral("Stand 01.03.2024, keine Gewähr!"),
        QStringLiteral("Änderung über Spinbutton oder"),
        QStringLiteral("direkte Eingabe."),
        QString(),
        QStringLiteral("Tabelle füllen auch mit F2!"),
    }
        .join(u'\n');
}

QString TForm1::WebAddress()
{
    // Short enough for the web-link label's fixed box.
    return QStringLiteral("quorvath-software.example");
}

QString TForm1::AboutText()
{
    return QStringList{
        QStringLiteral("Tarvo Mehrwertsteuer  -  Umsatzsteuerrechner"),
        QStringLiteral("Version 5.0  -  01.03.2024"),
        QString(),
        QStringLiteral("Ein Programm von:"),
        QStringLiteral("Quorvath Software"),
        QStringLiteral("Beispielweg 0"),
        QStringLiteral("00000 Musterstadt"),
        QStringLiteral("Tel.\t0000 000000"),
        QStringLiteral("Email\tinfo@quorvath-software.example"),
        WebAddress(),
    }
        .join(u'\n');
}

void TForm1::ShowInfoBox(const QString& text)
{
    const bool onTop = windowFlags() & Qt::WindowStaysOnTopHint;
    if (onTop)
        SetStayOnTop(false);
    ShowInformation(text);
    if (onTop)
        SetStayOnTop(true);
}

void TForm1::Hilfe1Click()
{
    ShowInfoBox(HelpText());
}

void TForm1::ber1Click()
{
    ShowInfoBox(AboutText());
}

void TForm1::SetStayOnTop(bool onTop)
{
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == onTop)
        return;
    const QRect client = geometry();
    const bool visible = isVisible();
    // Changing the flag creates the native window anew, which must be shown again. It goes back
    // where its client area was, a place Qt knows for certain (and it keeps the frame it knew
    // until the window manager has framed the new window). A frame position given here would
    // stand for the client area's until the window manager reports a move, which it does not
    // when the frame stays where it was: everything reading the place afterwards was off by the
    // frame.
    const bool active = isActiveWindow();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible) {
        setGeometry(client);
        show();
    }
    // Qt forgets that the window is the active one when its native window is created anew, and
    // the focus coming back to the same window tells it nothing new: without this, the controls
    // would see no focus changes (an amount field left with Tab would skip its exit check).
    if (active)
        QApplication::setActiveWindow(this);
}

void TForm1::Ontop1Click()
{
    // The check mark was reversed when the item was chosen; the style follows it.
    SetStayOnTop(PopupMenu2->Item(u"Ontop1")->isChecked());
}

void TForm1::SetHint(QWidget* widget, const QString& hint)
{
    widget->setProperty("kalvoHint", hint);
    widget->setToolTip(m_showHints ? hint : QString());
}

void TForm1::Tooltips1Click()
{
    m_showHints = PopupMenu2->Item(u"Tooltips1")->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{Zufug, Edit1, Edit3, Edit4, oval, Label6,
                                                      Image1, ggg, ListBox1})
        w->setToolTip(m_showHints ? w->property("kalvoHint").toString() : QString());
}

void TForm1::ScaleControls(int factor)
{
    ApplyFormLayout(this, factor);
    for (TJvCalcEdit* field : {Edit1, Edit3, Edit4}) {
        field->SetButtonWidth(20 * factor);
        field->SetGlyphScale(factor);
    }
    Zufug->SetGlyphScale(factor);
    SpinButton1->SetArrowScale(factor);
    // The size comes from the buttons just laid out, never from the current size: at a
    // fractional screen scale the window's size reads back rounded, and each switch would drift.
    const TJvxSpeedButton* edge = SpeedButton1->text() == u">" ? SpeedButton1 : SpeedButton2;
    SetClientSize(edge->geometry().right() + 1, SpeedButton1->geometry().bottom() + 1);
}

void TForm1::DoubleSizeOn()
{
    ScaleControls(2);
    PageControl1->SetTabHeight(30);
    Tabelle->SetDefaultRowHeight(Tabelle->DefaultRowHeight() * 2);
    Tabelle->SetDefaultColWidth(Tabelle->DefaultColWidth() * 2);
}

void TForm1::DoubleSizeOff()
{
    ScaleControls(1);
    PageControl1->SetTabHeight(20);
    Tabelle->SetDefaultRowHeight(m_state.StdZeilenHoehe);
    Tabelle->SetDefaultColWidth(m_state.StdSpaltenBreite);
    ggg->repaint();
}

void TForm1::grossClick()
{
    // The check mark was reversed when the item was chosen: set now means "switch on".
    if (PopupMenu2->Item(u"gross")->isChecked())
        DoubleSizeOn();
    else
        DoubleSizeOff();
}

void TForm1::rausClick()
{
    // Ends the program without the close step: no settings are written.
    QCoreApplication::exit(0);
}

void TForm1::SpeedButton1Click()
{
    SetClientSize(SpeedButton2->geometry().right() + 1, height());
    Label4->show();
    Label6->show();
    if (SpeedButton1->text() == u">") {
        SpeedButton1->setText(QStringLiteral("<"));
        AnnounceShown(PageControl1, true);
    } else {
        SpeedButton1->setText(QStringLiteral(">"));
        SetClientSize(SpeedButton1->geometry().right() + 1, height());
        AnnounceShown(PageControl1, false);
    }
}

void TForm1::FormDblClick()
{
    const QRect frame = frameGeometry();
    PopupMenu2->popup(QPoint(frame.left() + 10, frame.top() + 40));
}

void TForm1::FormKeyDown(int key)
{
    if (key == vk::F5)
        FormDblClick();
    else if (key == vk::F2)
        ZufugClick();
}

void TForm1::Label6Click()
{
    OpenUrl(QStringLiteral("https://") + WebAddress());
}

void TForm1::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only the window's own background: double clicks that the side panel's controls pass on
    // are none of the window's business. The captions report their own.
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint()))
        FormDblClick();
}

void TForm1::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint position = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        if (const QWidget* focused = focusWidget())
            position = focused->mapToGlobal(QPoint(0, 0));
    }
    // The letter code and the flag have the state menu; the fields their own text menus.
    const QWidget* under = childAt(mapFromGlobal(event->globalPos()));
    if (event->reason() != QContextMenuEvent::Keyboard && (under == oval || under == ggg))
        PopupMenu3->popup(position);
    else
        PopupMenu2->popup(position);
    event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // Only keys meant for this window, once: at the control that has the focus.
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = this;
    if (watched != target || target->window() != this)
        return QWidget::eventFilter(watched, event);

    auto* key = static_cast<QKeyEvent*>(event);
    const ShortCutValue shortCut = ShortCutFromKeyEvent(key);
    const int item = PopupMenu2->FindShortCut(shortCut);
    if (item >= 0) {
        // The options menu's shortcuts win over everything; a disabled item swallows its key.
        key->accept();
        if (type == QEvent::KeyPress && PopupMenu2->ItemUsable(item))
            PopupMenu2->ItemAt(item)->trigger();
        return true;
    }
    if (type == QEvent::KeyPress) {
        RunGuarded([&] { FormKeyDown(VirtualKey(key->key())); });
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            RunGuarded([&] { ContextMenuKey(target); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::ContextMenuKey(QWidget* target)
{
    // What the keyboard's menu key does: the context menu of the control that has the focus.
    const QPoint position = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, position, target->mapToGlobal(position));
    QApplication::sendEvent(target, &menu);
    RethrowNestedFailure();
}

} // namespace kalvo
