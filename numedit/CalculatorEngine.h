// The arithmetic of the drop-down calculator, free of any window.
//
// It consumes key characters and produces a display text, two notifications and beeps. It
// evaluates strictly from left to right, carries results on with the display's 15 digits, and
// leaves its error state only by clearing.
#pragma once

#include "core/NumberText.h"

#include <QChar>
#include <QString>

#include <functional>

namespace kalvo {

enum class TCalcEntryState
{
    cesFresh,    // the display shows a value that is not being typed
    cesEntering, // a number is being typed
    cesError,    // the display shows "Error"; every key but C is ignored
};

class CalculatorEngine
{
public:
    // Beeps go to `beep` (the platform's alert sound in the program, a recorder in tests).
    explicit CalculatorEngine(std::function<void()> beep = {});
    virtual ~CalculatorEngine() = default;

    // The single entry point of the arithmetic. May raise EOverflow (a result beyond the double
    // range) or EConvertError (a display text that does not read back); the key's processing
    // then stops where it got.
    void ProcessKey(QChar key);

    // Shows value, then the entry state becomes fresh and the pending operator "=".
    void LoadNumber(double value);
    // The display's number (0 in the error state); raises EConvertError when it does not read.
    double DisplayValue() const;
    // Writes value in the display format (GeneralNumberText with max(2, Precision) digits).
    void ShowNumber(double value);
    // Stores text and calls DisplayChanged() when it differs from the current display text.
    void SetDisplayText(const QString& text);

    const QString& DisplayText() const { return m_displayText; }
    TCalcEntryState EntryState() const { return m_entryState; }
    QChar PendingOperator() const { return m_pendingOperator; }
    double Operand() const { return m_operand; }

    int Precision() const { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision; }
    bool BeepOnError() const { return m_beepOnError; }
    void SetBeepOnError(bool beep) { m_beepOnError = beep; }

    // The separators of the display and of the decimal key ("." and "," until set).
    NumberSeparators Separators() const { return m_separators; }
    void SetSeparators(NumberSeparators separators);

    // Raised each time the display text actually changes.
    std::function<void()> OnDisplayChanged;
    // Raised after "=", "%" and Enter have been processed, whatever the state then is.
    std::function<void()> OnResultKey;

protected:
    // Called whenever the display text changes; raises OnDisplayChanged.
    virtual void DisplayChanged();
    // Called when the separators change (the decimal key's face follows them).
    virtual void SeparatorsChanged();
    void Beep() const;

private:
    // A fresh display starts an entry at "0"; otherwise nothing.
    void BeginEntry();
    void EnterError();
    void DigitKey(QChar digit);
    void BackspaceKey();
    // "+", "-", "*", "/", "=", "%" and Enter.
    void OperatorKey(QChar key);
    void SquareRootKey();
    void ReciprocalKey();
    int DigitLimit() const;

    QString m_displayText = QStringLiteral("0");
    TCalcEntryState m_entryState = TCalcEntryState::cesFresh;
    QChar m_pendingOperator = QChar(0);
    double m_operand = 0.0;
    int m_precision = 15;
    bool m_beepOnError = true;
    NumberSeparators m_separators;
    std::function<void()> m_beep;
};

} // namespace kalvo
