// Putting the record table's text on the clipboard without losing what the clipboard held.
#pragma once

#include <QMimeData>
#include <QString>

#include <memory>

namespace kalvo {

// What the transfer needs of a clipboard; the program uses the system clipboard.
class ClipboardAccess
{
public:
    virtual ~ClipboardAccess() = default;
    // A copy of everything the clipboard holds now, every format.
    virtual std::unique_ptr<QMimeData> Save() const = 0;
    virtual void SetText(const QString& text) = 0;
    virtual QString Text() const = 0;
    virtual void Restore(std::unique_ptr<QMimeData> saved) = 0;
};

class SystemClipboard final : public ClipboardAccess
{
public:
    std::unique_ptr<QMimeData> Save() const override;
    void SetText(const QString& text) override;
    QString Text() const override;
    void Restore(std::unique_ptr<QMimeData> saved) override;
};

// Places text on the clipboard as plain text. When the clipboard does not hold it afterwards,
// puts back what it held before and raises EClipboardError: a failure leaves the clipboard as
// it was.
void PlaceText(ClipboardAccess& clipboard, const QString& text);

} // namespace kalvo
