/*
 * Builds the German messages that the exception classes carry and the text of the error box. Each
 * exception keeps its message as a QString and as a UTF-8 copy that what() returns; factories
 * build the fixed printer and conversion cases.
 */
#include "Errors.h"

namespace kalvo {

// m_utf8 is initialized after m_message because it is declared after it, so the conversion reads
// the moved-in text.
Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

EConvertError EConvertError::NotAFloat(const QString& text)
{
    return EConvertError(QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(text));
}

EConvertError EConvertError::NotAnInteger(const QString& text)
{
    return EConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text));
}

EZeroDivide::EZeroDivide() : EMathError(QStringLiteral("Gleitkommadivision durch Null")) {}
EInvalidOp::EInvalidOp() : EMathError(QStringLiteral("Ungültige Gleitkommaoperation")) {}
EOverflow::EOverflow() : EMathError(QStringLiteral("Gleitkommaüberlauf")) {}

EWriteError::EWriteError(const QString& fileName)
    : Exception(QStringLiteral("In %1 kann nicht geschrieben werden").arg(fileName))
{}

EPrinterError EPrinterError::NoDefaultPrinter()
{
    return EPrinterError(QStringLiteral("Zur Zeit ist kein Standard-Drucker gewählt"));
}

EPrinterError EPrinterError::SystemError(int code, const QString& text)
{
    return EPrinterError(
        QStringLiteral("Systemfehler.  Code: %1.\r\n%2").arg(QString::number(code), text));
}

EPrinterError EPrinterError::NotAvailable()
{
    return EPrinterError(QStringLiteral("Operation auf ausgewähltem Drucker nicht verfügbar"));
}

EPrinterError EPrinterError::InvalidPrinter()
{
    return EPrinterError(QStringLiteral("Ausgewählter Drucker ist ungültig"));
}

EPrinterError EPrinterError::Printing()
{
    return EPrinterError(QStringLiteral("Druckvorgang läuft"));
}

EClipboardError::EClipboardError()
    : Exception(QStringLiteral("Zwischenablage kann nicht geöffnet werden"))
{}

QString ErrorBoxText(const QString& message)
{
    // The last character decides: "Fehler" ends in 'r', above '.', giving "Fehler."; "Fehler!" and
    // "Fehler." stay as they are, as '!' and '.' are not above '.'; an empty message stays empty.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

} // namespace kalvo
