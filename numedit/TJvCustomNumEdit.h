// The numeric edit field: a combo edit that holds one number, tests every keystroke and paste,
// shows an edit text while it has the focus and paints the value in its display format (with
// grouped thousands) while it has not.
#pragma once

#include "TJvCustomComboEdit.h"
#include "numedit/NumEditLogic.h"

namespace kalvo {

class TJvCustomNumEdit : public TJvCustomComboEdit
{
    Q_OBJECT

public:
    explicit TJvCustomNumEdit(QWidget* parent = nullptr);
    ~TJvCustomNumEdit() override;

    // Reads the number afresh from the edit text; a text that is no number reads as MinValue.
    long double Value();
    // Clamps v, rewrites the edit text; Change fires when, and only when, the text changes.
    void SetValue(long double v);
    // The field's Text property: sets the number of s (EConvertError when it is none).
    void SetNumberText(const QString& s);
    void ClearValue();

    long double MinValue() const { return m_limits.MinValue; }
    void SetMinValue(long double value);
    long double MaxValue() const { return m_limits.MaxValue; }
    void SetMaxValue(long double value);
    unsigned DecimalPlaces() const { return m_decimalPlaces; }
    void SetDecimalPlaces(unsigned places);
    bool BeepOnError() const { return m_beepOnError; }
    void SetBeepOnError(bool beep);
    bool CheckOnExit() const { return m_checkOnExit; }
    void SetCheckOnExit(bool check) { m_checkOnExit = check; }
    bool ZeroEmpty() const { return m_zeroEmpty; }
    void SetZeroEmpty(bool zeroEmpty);
    bool FormatOnEditing() const { return m_formatOnEditing; }
    void SetFormatOnEditing(bool format);
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString& format);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);

    // True from focus enter to focus exit: the edit control shows the edit text.
    bool Editing() const { return m_editing; }
    // The text painted while the field is not being edited.
    QString DisplayText() { return PaintedText(); }
    // What the field shows now: the edit text while it is edited, the calculator's display while
    // the calculator is open, the painted text otherwise. Screen readers read this.
    QString ShownText();

protected:
    // The operations the numeric field adds.
    virtual void RefreshEditText();
    virtual QString StandardDisplayFormat() const;
    virtual bool IsAcceptableKey(QChar key);
    virtual QString PaintedText();
    virtual void ConfigurePopup();
    virtual void GroupWhileEditing();
    virtual void RevertText();

    QPixmap DefaultGlyph() const override;
    void TakePopupValue(const QVariant& value) override;
    bool KeyPress(QChar& key) override;
    void TextChanged() override;
    void PasteFromClipboard(QClipboard::Mode mode) override;
    void FocusEnter(Qt::FocusReason reason) override;
    void FocusExit() override;

    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The field's font, or a smaller size of it in which text is at most room pixels wide.
    QFont FittingFont(const QString& text, int room) const;
    void SetEditing(bool editing);
    void ParseEditText();
    void CheckRangeOnExit();
    // Runs f with the formatting guard set: the field's own text changes fire nothing.
    template<class F>
    void Formatting(F&& f);

    long double m_value = 0;
    ValueLimits m_limits;
    unsigned m_decimalPlaces = 2;
    bool m_beepOnError = true;
    bool m_checkOnExit = false;
    bool m_zeroEmpty = true;
    bool m_formatOnEditing = false;
    bool m_editing = false;
    bool m_formatting = false;
    QString m_displayFormat;
    TAlignment m_alignment = TAlignment::taRightJustify;
};

// Creates the drop-down calculator.
class TJvCustomCalcEdit : public TJvCustomNumEdit
{
    Q_OBJECT

public:
    explicit TJvCustomCalcEdit(QWidget* parent = nullptr);
    ~TJvCustomCalcEdit() override;

protected:
    void ConfigurePopup() override;
};

// The amount field of the program.
class TJvCalcEdit final : public TJvCustomCalcEdit
{
    Q_OBJECT

public:
    using TJvCustomCalcEdit::TJvCustomCalcEdit;
};

} // namespace kalvo
