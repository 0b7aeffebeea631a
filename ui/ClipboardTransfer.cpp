/*
 * Implements the clipboard operations over Qt's system clipboard, plus a checked way to put text
 * on it. PlaceText first saves a copy of every format, then writes the text and reads it back. If
 * the text read back differs, it restores the saved copy and throws EClipboardError.
 */
#include "ClipboardTransfer.h"

#include "core/Errors.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kalvo {

namespace {

QClipboard& Clipboard()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A null clipboard from QGuiApplication raises EClipboardError in every member that reaches it
    // through here.
    if (!clipboard)
        throw EClipboardError();
    return *clipboard;
}

} // namespace

std::unique_ptr<QMimeData> SystemClipboard::Save() const
{
    auto copy = std::make_unique<QMimeData>();
    if (const QMimeData* held = Clipboard().mimeData()) {
        // The bytes of each format are copied out, so the saved data stays intact when the
        // clipboard is later overwritten.
        for (const QString& format : held->formats())
            copy->setData(format, held->data(format));
    }
    return copy;
}

void SystemClipboard::SetText(const QString& text)
{
    Clipboard().setText(text);
}

QString SystemClipboard::Text() const
{
    return Clipboard().text();
}

void SystemClipboard::Restore(std::unique_ptr<QMimeData> saved)
{
    // The clipboard takes the data over.
    Clipboard().setMimeData(saved.release());
}

void PlaceText(ClipboardAccess& clipboard, const QString& text)
{
    std::unique_ptr<QMimeData> before = clipboard.Save();
    clipboard.SetText(text);
    // Success is judged only by reading the text back; any difference counts as failure.
    if (clipboard.Text() == text)
        return;
    clipboard.Restore(std::move(before));
    throw EClipboardError();
}

} // namespace kalvo
