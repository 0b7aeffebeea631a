/*
 * Implements the drop-down calculator as a popup window holding a calculator panel.
 * WritePopupValue loads the field's text as the starting number, using the field's separators. The
 * panel's callbacks repaint the field when its display changes, end the popup and accept the
 * result on the result key, and close without accepting when a key fails. ReadPopupValue returns
 * the displayed value, or 0 when the panel is in its error state.
 */
#include "TJvPopupCalculator.h"

#include "core/AppServices.h"
#include "numedit/NumEditLogic.h"

#include <QApplication>

namespace kalvo {

namespace {

// The field's text as a start number: grouping allowed, then the plain reader, else 0.
double StartNumber(const QVariant& value, NumberSeparators separators)
{
    if (value.isNull())
        return 0;
    const QString text = value.toString();
    QString ungrouped = text;
    // Removal is skipped when both separators are the same character, since it would also delete
    // the decimal point. With '.' for thousands, "1.234,5" becomes "1234,5".
    if (separators.Decimal != separators.Thousands)
        ungrouped.remove(separators.Thousands);
    for (const QString& candidate : {ungrouped, text}) {
        if (const auto number = ReadNumber(candidate, separators)) {
            const double d = static_cast<double>(*number);
            // A number beyond the range of double moves on to the next candidate and finally falls
            // back to 0.
            if (std::isfinite(d))
                return d;
        }
    }
    return 0;
}

} // namespace

TJvPopupCalculator::TJvPopupCalculator(TJvCustomComboEdit* editor) : TJvPopupWindow(editor)
{
    QFont font = QApplication::font("QMessageBox");
    font.setBold(true);
    setFont(font);
    resize(OuterSize);
    setAccessibleName(QStringLiteral("Rechner"));

    m_panel = new TJvLocCalculator(this);
    m_panel->setGeometry(1, 1, OuterSize.width() - 2, OuterSize.height() - 2);
    m_panel->SetPrecision(15);
    m_panel->OnDisplayChanged = [this] { RepaintField(); };
    m_panel->OnResultKey = [this] { CalculatorResult(); };
    m_panel->OnKeyFailure = [this] { KeyFailed(); };
}

QVariant TJvPopupCalculator::ReadPopupValue()
{
    if (m_panel->EntryState() == TCalcEntryState::cesError) {
        if (m_panel->BeepOnError())
            Beep();
        // In the error state the value is 0, with a beep if the panel's BeepOnError is set.
        return QVariant(0);
    }
    m_panel->ShowNumber(m_panel->DisplayValue());
    return QVariant(m_panel->DisplayValue());
}

void TJvPopupCalculator::WritePopupValue(const QVariant& value)
{
    // The separators are refreshed on every load, so a change to the field's separators applies
    // from the next opening.
    m_panel->SetSeparators(Editor()->Separators());
    m_panel->LoadNumber(StartNumber(value, Editor()->Separators()));
}

QString TJvPopupCalculator::PopupDisplayText() const
{
    return m_panel->DisplayText();
}

void TJvPopupCalculator::KeyPress(QChar key)
{
    try {
        m_panel->PressKey(key);
    } catch (...) {
        // The calculator's own recovery first; the failure goes on to be reported once.
        KeyFailed();
        // The popup is already closed when the exception continues to the caller.
        throw;
    }
}

void TJvPopupCalculator::KeyFailed()
{
    // A key that fails (an overflow) ends the calculator without taking its value; the field
    // keeps its text and the failure is reported.
    Editor()->ClosePopup(false);
}

void TJvPopupCalculator::CalculatorResult()
{
    // The result key does nothing while in the error state, so the calculator stays open.
    if (m_panel->EntryState() == TCalcEntryState::cesError)
        return;
    m_panel->ShowNumber(m_panel->DisplayValue());
    EndPopup(true);
}

TJvPopupWindow* CreatePopupCalculator(TJvCustomComboEdit* field)
{
    return new TJvPopupCalculator(field);
}

void ConfigureCalculator(TJvPopupWindow* popup, int precision, bool beep)
{
    if (auto* calculator = qobject_cast<TJvPopupCalculator*>(popup)) {
        // Precision is kept at 2 or more.
        calculator->Panel()->SetPrecision(std::max(2, precision));
        calculator->Panel()->SetBeepOnError(beep);
    }
}

} // namespace kalvo
